// Editing of the reference data: teachers, classes, the teaching load, rooms
// and the auto-locked subjects, as the "Нагрузка" and "Настройки" pages do it.
//
// Every call takes the program state, the database and the prompt. Questions
// ("Удалить ...?") are asked through Prompt::Dial; refusals and the closing
// words of an operation are shown through Prompt::Rct_SoobPokaz with the exact
// Russian text, so the window only has to refresh what the result names.
// A database error is shown the same way ("Ошибка базы данных: ..."), and
// because every operation runs in one Database::Transaction nothing of it is
// left behind: the schema and the data change whole or not at all.
//
// After an edit mas_Ped and mas_Klass are current. The load (mas_Nagruzka)
// and the weekly grid (Setka) are re-read in the shape of the new class list
// when classes change, so no mirror is ever narrower than mas_Klass; the
// subject list and index follow when the load page is left (loadAll).
#pragma once

#include "core/prompt.h"
#include "core/state.h"

#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

// What the window must redraw after a call.
enum EditRefresh : unsigned {
    RefreshNothing = 0,
    RefreshTeachers = 1u << 0, // SGPedFIO (re-query "PedFIO", then the teacher view)
    RefreshLoad = 1u << 1,     // SGPredmet: the selected teacher's load row and its height
    RefreshClasses = 1u << 2,  // the class columns of SGPredmet (names, count, order)
    RefreshPages = 1u << 3,    // offer pages: tab1vis says whether "Расписание"/"Сетка" are enabled
    RefreshRooms = 1u << 4,    // SGKab (mas_kab is rebuilt already)
    RefreshBlocked = 1u << 5,  // SGBlockPredm
    RefreshShift = 1u << 6,    // the second-shift boundary was reset in memory (vt_sm_x, vt_sm_y)
};

struct EditResult
{
    enum Status {
        Done,      // the data changed
        Unchanged, // nothing to do (an empty room field, a subject already blocked)
        Refused,   // a check refused or the user did not answer "Да"; message was shown
        Failed,    // the database failed; message was shown, nothing was changed
    };
    Status status = Unchanged;
    QString message;       // the text shown through Rct_SoobPokaz (the last one), if any
    unsigned refresh = RefreshNothing;
    bool closePanel = false;  // the add/rename or subjects panel may be closed
    QString teacherId;        // the teacher row to select afterwards (empty: keep / none left)
    int column = 0;           // the load column to select afterwards (class moves)
    int rowHeight = 0;        // SGPredmet row height after a load cell was saved

    bool done() const { return status == Done; }
};

// ---- Pure helpers of the load page --------------------------------------

// "5" + "а" -> "5а".
QString className(const QString &number, const QString &letter);
// Items of ComboBox4: "1" .. "12".
QStringList classNumbers();
// Items of ComboBox5: the lower-case Russian letters without "ъ", "ы", "ь".
QStringList classLetters();
// Text of a load cell from the lines of Memo2: empty lines skipped, blanks at
// the end of a line cut (a line of blanks only stays as it is), every line
// followed by one carriage return.
QString loadCellText(const QStringList &memoLines);
// The same from the memo's whole text (lines split at CR LF, CR or LF).
QString loadCellTextFromMemo(const QString &memoText);

// Enabling of the class menu's "Сдвинуть ←" / "Сдвинуть →" for a column.
struct MoveEnabling
{
    bool left = false;
    bool right = false;
};
MoveEnabling moveEnabling(int column, int classCount);

// Load cell click: X_SGPredmet := column, zagol_SGPredmet := header in lower
// case; returns the enabling of the two move entries.
MoveEnabling SGPredmetClick(ProgramState &st, int column, const QString &header);

// The "Справка" text of the schedule page's cell menu.
QString spravkaText();

// ---- Opening the panels (checks only) -----------------------------------

// "Добавить класс": refused with "Добавьте сначала хотя бы одного учителя"
// while there is no teacher.
EditResult canAddClass(ProgramState &st, Prompt &prompt);
// "Переименовать" / "Удалить" / "Сдвинуть": refused with "Щелкните сначала в
// ячейку под названием класса" while no class cell was clicked.
EditResult checkClassChosen(ProgramState &st, Prompt &prompt);

// ---- Teachers -------------------------------------------------------------

// "Добавить учителя": blank -> "Заполните ФИО учителя", forbidden character ->
// soob_zapret_simv, an existing name -> "Такой учитель уже существует". The new
// row gets the next colour and empty class cells. teacherId of the result: the new row.
EditResult addTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &name);
// "Изменить ФИО" of the teacher with this id: an existing name (the unchanged
// one included) is refused first, then a forbidden character; a blank name is
// refused like on adding.
EditResult renameTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId,
                         const QString &newName);
// "Удалить из нагрузки": the only teacher while classes exist is refused;
// asks "Удалить данные об учителе\r\n<name>?". teacherId of the result: the
// first teacher left (empty when none).
EditResult deleteTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId);
// "Очистить нагрузку учителя": asks, then a new colour and empty class cells.
EditResult clearTeacherLoad(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId);
// "Очистить нагрузку у ВСЕХ учителей": asks, then the same for every teacher in
// mas_Ped order.
EditResult ClearNagruz(ProgramState &st, Database &db, Prompt &prompt);

// ---- The load -------------------------------------------------------------

// "Сохранить" of the subjects panel: the cell of teacher teacherId and class
// classId gets loadCellText(memoLines); a forbidden character is refused with
// soob_zapret_simv (the panel stays). rowHeight of the result: the new height.
EditResult saveLoadCell(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId,
                        const QString &classId, const QStringList &memoLines);

// ---- Classes --------------------------------------------------------------

// "Добавить класс" with the two lists: "Такой класс уже существует" for a
// name in use; a number outside 1..12 or a letter not in classLetters() is
// refused too. The class column appears in Nagruzka and the fourteen grid tables.
EditResult addClass(ProgramState &st, Database &db, Prompt &prompt, const QString &number,
                    const QString &letter);
// "Переименовать" of the class zagol_SGPredmet (set by SGPredmetClick).
EditResult renameClass(ProgramState &st, Database &db, Prompt &prompt, const QString &number,
                       const QString &letter);
// "Удалить" of the class zagol_SGPredmet: asks "Удалить <name> класс?"; any
// other answer says "А зачем тогда щелкаете удалить?". Drops its column from
// the fifteen tables, offers pages and resets the second-shift boundary in memory.
EditResult deleteClass(ProgramState &st, Database &db, Prompt &prompt);
// "Сдвинуть ←" (step -1) / "Сдвинуть →" (step +1) of the class at column
// X_SGPredmet: the two classes exchange names, every load cell and every grid
// cell; ids and columns stay. column of the result: the new column of the class.
EditResult Mov_KLass_SGPredmet(ProgramState &st, Database &db, Prompt &prompt, int step);
// "Удалить ВСЁ": asks "Удалить абсолютно ВСЁ ...?"; classes and teachers go, rooms,
// auto-locked subjects, settings and the grid rows stay. Says "Ну, готово".
EditResult deleteAll(ProgramState &st, Database &db, Prompt &prompt);

// ---- Settings page: rooms and auto-locked subjects -------------------------

// "Добавить": an empty field does nothing; an existing room text says "Такой
// кабинет уже есть".
EditResult addRoom(ProgramState &st, Database &db, Prompt &prompt, const QString &room);
// "Удалить" of the SGKab row with this id; no selection (empty id) says
// "А выбирать кабинет я за Вас буду?\r\nОно мне надо?".
EditResult deleteRoom(ProgramState &st, Database &db, Prompt &prompt, const QString &roomId);
// "▶": the subject selected in SGSpisPredm (empty or not in that list: "Выберите
// предмет") joins BlockPredm unless it is there already.
EditResult blockSubject(ProgramState &st, Database &db, Prompt &prompt, const QString &subject);
// "◀": removes the SGBlockPredm row with this id (empty: "Выберите предмет").
EditResult unblockSubject(ProgramState &st, Database &db, Prompt &prompt, const QString &blockId);

} // namespace raspedit

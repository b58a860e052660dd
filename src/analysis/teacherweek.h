// A teacher's week from the weekly grid, and moving a grid lesson to another
// weekday through it.
//
// RaspisanieUcitelya starts from a cell of the grid day on screen: its teacher
// hint names the teacher (two teachers need a choice first). RaspUchSetki
// builds the timetable: for every weekday and lesson row the lessons of the
// teacher's load that the grid holds, one "subject ( class )" line each. In
// move mode every slot where the lesson cannot go is marked "✕", so the blank
// slots are where the class and the teacher are both free on another day;
// completing the move is the editing module's Rectangle44Click.
//
// The dialogs are the window's; this module keeps what they show in plain
// records (TeacherWeek for Rct_rasp_ucitelya, TeacherChoice for
// Rct_uch_rasp_set) and returns the HTML table the copy icon puts on the
// clipboard.
#pragma once

#include "analysis/grid.h"
#include "core/prompt.h"
#include "core/state.h"
#include "schedule/daytable.h"
#include "schedule/editing.h"

#include <QList>
#include <QString>
#include <QStringList>

class QRandomGenerator;

namespace raspedit {

inline constexpr int kWeekRowLine = 21;     // row height per lesson line
inline constexpr int kWeekNumWidth = 30;    // column "№"
inline constexpr int kWeekDayWidth = 85;    // weekday columns
inline constexpr int kWeekGridWidth = 660;
inline const QString kWeekCross = QStringLiteral("✕");

// The teacher timetable dialog Rct_rasp_ucitelya.
struct TeacherWeek
{
    bool visible = false;
    QString Label32;  // title
    QString Label33;  // "Учитель " + teacher
    QString teacher;
    int reg = 0;      // 0 show, 1 move
    QStringList header;        // "№" and the seven weekday names
    QList<QStringList> cells;  // max_ur rows of 8 texts; column 0 is the row number
    int rowHeight = kWeekRowLine;
    bool Image14 = false;      // copy icon
    bool Rectangle44 = false;  // "Выполнить"
    bool Suda = false;         // callout over the chosen slot
    QString Label65;
    int selCol = -1, selRow = -1; // selected cell of StringGrid3, -1 none

    int rows() const { return int(cells.size()); }
    bool moveMode() const;     // the title is not the one of show mode
    // Text of (col, row) of StringGrid3, empty outside it.
    QString cell(int col, int row) const;
    // The seven weekday texts of lesson row r (0-based).
    QStringList dayTexts(int row) const;
};

// The teacher choice dialog Rct_uch_rasp_set.
struct TeacherChoice
{
    bool visible = false;
    QString RadioButton7, RadioButton8;
    bool RadioButton7Checked = true;
    QString Label67; // "0" show, "1" move
};

QString weekTitle();                        // "Расписание уроков на неделю"
QString teacherChoiceTitle();               // "По данному предмету указано два учителя"
QString teacherChoiceQuestion();            // "Для какого учителя вывести расписание?"

// What opening the timetable led to.
enum class WeekOpen { Refused, Choice, Shown };

// Prepares the dialog for the lesson of cell hint `s` ("row;col") with mode
// reg. No teacher: a toast says why (Refused). Two teachers: the choice dialog
// is filled and shown (Choice). One: the timetable is built (Shown).
WeekOpen RaspisanieUcitelya(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &s, int reg,
                            TeacherWeek &w, TeacherChoice &ch);

// The context menu's "Расписание учителя" (show) or "Перенести" (move) on the
// cell whose hint is `hint`.
WeekOpen MenuItem25Click(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &caption,
                         const QString &hint, TeacherWeek &w, TeacherChoice &ch);

// "Продолжить" of the choice dialog: the checked teacher's timetable.
void Button7Click(ProgramState &st, const DayTable &t, TeacherChoice &ch, TeacherWeek &w);

// The same opening where the choice is a question through the prompt: the
// answer "Да" takes the preselected first teacher, an answer naming one of
// the two takes that one, anything else cancels (Refused).
WeekOpen openTeacherWeek(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &s, int reg,
                         TeacherWeek &w);

// Fills the timetable of `uch` (mode reg) and shows it with Monday's first
// lesson selected (vibr_den_nov := 1, vibr_ur_y_nov := 1). A name that no
// load row carries gives an empty timetable.
void RaspUchSetki(ProgramState &st, const DayTable &t, const QString &uch, int reg, TeacherWeek &w);

// A click on a slot in move mode: the callout's words (drawn from rng, or
// "Нельзя" on a taken slot) and the target vibr_den_nov / vibr_ur_y_nov.
// Outside move mode or outside the grid nothing happens.
void StringGrid3CellClick(ProgramState &st, TeacherWeek &w, int column, int row, QRandomGenerator &rng);

// Where the callout Suda goes for slot (column, row) of a grid at (gridX, gridY)
// scrolled by scrollY.
struct WeekPoint
{
    double x = 0, y = 0;
};
WeekPoint sudaPos(const TeacherWeek &w, int column, int row, double gridX, double gridY, double scrollY);

// "Выполнить": completes the move chosen in the timetable (the editing
// module's Rectangle44Click), shows its message when it refuses, otherwise
// closes the dialog and refreshes the counters. True when the lesson moved.
bool completeMove(EditContext &c, TeacherWeek &w, GridBar &bar, Prompt &prompt);

// The copy icon: the timetable as an HTML table (header row and one row per
// lesson row). Texts are HTML-escaped.
QString Image14Click(const TeacherWeek &w);

} // namespace raspedit

/*
 * Carries out the user's edits of the reference data (teachers, the load, classes, rooms and
 * blocked subjects) against the Database and keeps the in-memory lists of ProgramState in step
 * with it. Each edit follows the same order: check what was typed, re-read the list it concerns
 * from the database, refuse duplicates or unknown ids, make the change inside one Transaction,
 * then re-read the affected mirrors. A refusal or database failure is shown through Prompt and
 * returned as an EditResult; a success returns refresh flags naming what the window must redraw,
 * and sometimes the teacher, column or row height to show next. Changes to the class list also
 * rebuild the load and grid mirrors, because their rows carry one cell per class.
 */
#include "editing.h"

#include "core/helpers.h"
#include "database.h"
#include "loading.h"
#include "session.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

namespace raspedit {

namespace {

// Table names used by more than one edit.
const QString kNagruzka = QStringLiteral("Nagruzka");
const QString kKlass = QStringLiteral("Klass");

QString msgChooseClassCell() { return QStringLiteral("Щелкните сначала в ячейку под названием класса"); }
QString msgTeacherExists() { return QStringLiteral("Такой учитель уже существует"); }
QString msgClassExists() { return QStringLiteral("Такой класс уже существует"); }
QString msgFillName() { return QStringLiteral("Заполните ФИО учителя"); }
QString msgChooseSubject() { return QStringLiteral("Выберите предмет"); }
// Our own texts for calls that name something the data does not hold
// (the window always passes a selected row; the CLI passes typed names).
QString msgNoTeacher() { return QStringLiteral("Выберите учителя"); }
QString msgNoClass() { return QStringLiteral("Такого класса нет"); }
QString msgBadClassName() { return QStringLiteral("Выберите номер класса (1-12) и букву из списка"); }
// Shows the limit kMaxSubjectLength and the offending subject on the next line.
QString msgSubjectTooLong(const QString &subject)
{
    return QStringLiteral("Название предмета длиннее %1 символов:\r%2").arg(kMaxSubjectLength).arg(subject);
}

// The save of the add/rename panel keeps the settings handlers quiet.
class ZapretScope
{
public:
    // Sets zapret to 1 for the life of the scope and restores the earlier value on destruction, so
    // every early return of an edit also restores it.
    explicit ZapretScope(ProgramState &st) : m_st(st), m_old(st.zapret) { st.zapret = 1; }
    ~ZapretScope() { m_st.zapret = m_old; }
    ZapretScope(const ZapretScope &) = delete;
    ZapretScope &operator=(const ZapretScope &) = delete;

private:
    ProgramState &m_st;
    int m_old;
};

// Builds the result and shows its message; an empty text shows nothing, which is how cancelled()
// stays silent.
EditResult say(Prompt &prompt, EditResult::Status status, const QString &text)
{
    EditResult r;
    r.status = status;
    r.message = text;
    // A refusal of what was typed is the ordinary message; a database that
    // failed is an error.
    if (!text.isEmpty())
        prompt.Rct_SoobPokaz(text, status == EditResult::Failed ? Prompt::Error : Prompt::Info);
    return r;
}

// A refusal of typed input, shown as an ordinary message.
EditResult refuse(Prompt &prompt, const QString &text) { return say(prompt, EditResult::Refused, text); }

// A database failure, shown as an error that carries the database's own reason from lastError().
EditResult dbFailed(Prompt &prompt, Database &db)
{
    return say(prompt, EditResult::Failed, QStringLiteral("Ошибка базы данных: ") + db.lastError());
}

// A silent refusal: the user answered no, so no message and no refresh.
EditResult cancelled()
{
    EditResult r;
    r.status = EditResult::Refused;
    return r;
}

EditResult done(unsigned refresh)
{
    EditResult r;
    r.status = EditResult::Done;
    r.refresh = refresh;
    return r;
}

// One change in its own transaction: it happens whole or not at all.
template <class Change>
bool inTransaction(Database &db, Change &&change)
{
    // Short-circuit order matters: change runs only when the transaction began, commit only when
    // change succeeded; otherwise the Transaction destructor rolls everything back.
    Database::Transaction tx(db);
    return tx.ok() && change() && tx.commit();
}

// A change of one reference list (rooms, blocked subjects), then the list
// read again; `refresh` names what the window redraws.
template <class Change>
EditResult changeList(ProgramState &st, Database &db, Prompt &prompt, Change &&change,
                      bool (*requery)(ProgramState &, Database &), unsigned refresh)
{
    // requery runs only after a committed change, so a failed change leaves the in-memory list as
    // it was.
    if (!inTransaction(db, std::forward<Change>(change)) || !requery(st, db))
        return dbFailed(prompt, db);
    return done(refresh);
}

// The list of allowed characters, then the first character of `text` outside it.
QString zapretText(const ProgramState &st, const QString &text)
{
    // Falls back to the standard message when the settings hold no text of their own.
    const QString allowed = st.soob_zapret_simv.isEmpty() ? zapretSimvMessage() : st.soob_zapret_simv;
    return allowed + u'\r' + zapretSimvNamed(text);
}

// Row of mas_Ped with this id, or -1.
qsizetype teacherRow(const ProgramState &st, const QString &id)
{
    // An empty id never matches, even a row whose id column is empty.
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < st.mas_Ped.size(); ++i)
        if (st.mas_Ped[i].value(0) == id)
            return i;
    return -1;
}

// Compares the full name exactly, so names differing only in case or spaces count as different.
bool teacherNameExists(const ProgramState &st, const QString &name)
{
    return std::any_of(st.mas_Ped.cbegin(), st.mas_Ped.cend(),
                       [&](const QStringList &r) { return r.value(1) == name; });
}

bool classNameExists(const ProgramState &st, const QString &name)
{
    return std::any_of(st.mas_Klass.cbegin(), st.mas_Klass.cend(),
                       [&](const QStringList &r) { return r.value(1) == name; });
}

// Position (0-based) of the class named by a lower-cased header, or -1.
qsizetype classByHeader(const ProgramState &st, const QString &header)
{
    // An exact match is tried first; only when none exists does a case-insensitive match decide,
    // since the stored header is lower-cased and the class name may not be.
    for (qsizetype i = 0; i < st.mas_Klass.size(); ++i)
        if (st.mas_Klass[i].value(1) == header)
            return i;
    for (qsizetype i = 0; i < st.mas_Klass.size(); ++i)
        if (st.mas_Klass[i].value(1).toLower() == header.toLower())
            return i;
    return -1;
}

bool validClassParts(const QString &number, const QString &letter)
{
    // Both parts must come from the fixed lists, so for example "5" with "а" passes and "13" or a
    // Latin letter does not.
    return classNumbers().contains(number) && classLetters().contains(letter);
}

// The load and the weekly grid are re-read in the shape of the new class list,
// so no in-memory mirror is narrower than mas_Klass.
bool syncMirrors(ProgramState &st, Database &db)
{
    // The load is read before the grid; if the load fails the grid is not read and false is
    // returned.
    return readNagruzka(st, db) && LoadSetkaDB(st, db);
}

// Offer pages: the schedule and grid pages exist only with classes.
void offerPages(ProgramState &st) { st.tab1vis = st.mas_Klass.isEmpty() ? 0 : 1; }

QString firstTeacherByName(const ProgramState &st)
{
    if (st.mas_Ped.isEmpty())
        return {};
    // min_element keeps the first of several equal names, so ties go to the earlier row; the empty
    // list gives the empty id.
    const auto it = std::min_element(st.mas_Ped.cbegin(), st.mas_Ped.cend(), [](const QStringList &a, const QStringList &b) {
        return refLess(a.value(1), b.value(1));
    });
    return it->value(0);
}

} // namespace

// ---- Pure helpers -----------------------------------------------------------

QString className(const QString &number, const QString &letter) { return number + letter; }

// The class numbers as texts "1" to "12", in ascending order.
QStringList classNumbers()
{
    QStringList l;
    for (int i = 1; i <= 12; ++i)
        l << QString::number(i);
    return l;
}

QStringList classLetters()
{
    // Built once on first call and shared after that.
    static const QStringList letters = QStringLiteral("а б в г д е ё ж з и й к л м н о п р с т у ф х ц ч ш щ э ю я")
                                           .split(u' ');
    return letters;
}

// Turns the lines of the memo into one cell text: empty lines are skipped, trailing blanks are
// cut, and every kept line ends with '\r'. For example ["5а ", "", "7"] gives "5а\r7\r".
QString loadCellText(const QStringList &memoLines)
{
    QString text;
    for (const QString &line : memoLines) {
        if (line.isEmpty())
            continue;
        qsizetype end = line.size();
        // Cuts trailing blanks but stops at one character, so "ab  " becomes "ab" and "   " would
        // become " ".
        while (end > 1 && line.at(end - 1) == u' ')
            --end;
        // A line of blanks only is kept whole.
        if (end == 1 && line.at(0) == u' ')
            end = line.size();
        // A blank-only line such as "   " keeps all three blanks because of the step above.
        text += QStringView(line).left(end);
        text += u'\r';
    }
    return text;
}

QString loadCellTextFromMemo(const QString &memoText)
{
    // Accepts Windows, old Mac and Unix line ends alike; "\r\n" is tried first so it counts as one
    // break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return loadCellText(memoText.split(breaks));
}

// Columns are 1-based class positions. With 3 classes, column 1 can move only right, column 3 only
// left, and column 0 or 4 neither way.
MoveEnabling moveEnabling(int column, int classCount)
{
    MoveEnabling m;
    m.left = column > 1 && column <= classCount;
    m.right = column >= 1 && column < classCount;
    return m;
}

MoveEnabling SGPredmetClick(ProgramState &st, int column, const QString &header)
{
    // Remembers the clicked column and its lower-cased header, which classByHeader later uses to
    // find the class.
    st.X_SGPredmet = column;
    st.zagol_SGPredmet = header.toLower();
    return moveEnabling(column, st.classCount());
}

QString spravkaText()
{
    return QStringLiteral("Если предмет ведется в двух кабинетах, то разделите номера кабинетов знаком / или \\\r"
                          "Например 31/20 или 31\\20");
}

// ---- Opening the panels -------------------------------------------------------

EditResult canAddClass(ProgramState &st, Prompt &prompt)
{
    // A class cannot be added while the teacher list is empty; deleteTeacher keeps that rule from
    // the other side.
    if (st.mas_Ped.isEmpty())
        return refuse(prompt, QStringLiteral("Добавьте сначала хотя бы одного учителя"));
    return {};
}

EditResult checkClassChosen(ProgramState &st, Prompt &prompt)
{
    // Rename, delete and move of a class all need a clicked class header first.
    if (st.zagol_SGPredmet.isEmpty())
        return refuse(prompt, msgChooseClassCell());
    return {};
}

// ---- Teachers -------------------------------------------------------------------

EditResult addTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &name)
{
    // The name is checked for blanks and forbidden characters before any database read.
    ZapretScope quiet(st);
    if (name.trimmed().isEmpty())
        return refuse(prompt, msgFillName());
    if (ZapretSimv(name))
        return refuse(prompt, zapretText(st, name));
    // The list is re-read so the duplicate check sees the database, not a stale mirror.
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    if (teacherNameExists(st, name))
        return refuse(prompt, msgTeacherExists());

    // Zapolnit_Predmeti_Pust advances st.collor for a Nagruzka row; the old value is kept so a
    // failed save does not use up a colour the rolled-back row never got.
    const int colour = st.collor;
    QString id;
    {
        Database::Transaction tx(db);
        bool ok = tx.ok() && db.Dob_v_Tabl_Stroku(kNagruzka, name, QStringLiteral("fio"));
        if (ok) {
            // The id of the new row is read at once, before any other statement can change
            // lastInsertId.
            id = db.lastInsertId();
            ok = db.Zapolnit_Predmeti_Pust(st, kNagruzka, id) && tx.commit();
        }
        if (!ok) {
            // The transaction rolls back on leaving this block, and the colour counter is put back
            // to match.
            st.collor = colour;
            return dbFailed(prompt, db);
        }
    }
    // The teacher list is read again so the new row, with its database id, is in the mirror the
    // window draws.
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    EditResult r = done(RefreshTeachers | RefreshLoad);
    r.closePanel = true;
    r.teacherId = id;
    return r;
}

EditResult renameTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId,
                         const QString &newName)
{
    ZapretScope quiet(st);
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    // A typed or stale id that is not in the fresh list is refused before any write.
    if (teacherRow(st, teacherId) < 0)
        return refuse(prompt, msgNoTeacher());
    // The duplicate check comes before the blank and character checks, so an unchanged name is
    // refused as existing.
    if (teacherNameExists(st, newName))
        return refuse(prompt, msgTeacherExists());
    // A nameless teacher could not be told apart in any list.
    if (newName.trimmed().isEmpty())
        return refuse(prompt, msgFillName());
    if (ZapretSimv(newName))
        return refuse(prompt, zapretText(st, newName));
    if (!inTransaction(db, [&] { return db.ZapisDan(kNagruzka, QStringLiteral("fio"), newName, teacherId); }))
        return dbFailed(prompt, db);
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    EditResult r = done(RefreshTeachers | RefreshLoad);
    r.closePanel = true;
    r.teacherId = teacherId;
    return r;
}

EditResult deleteTeacher(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId)
{
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    const qsizetype row = teacherRow(st, teacherId);
    if (row < 0)
        return refuse(prompt, msgNoTeacher());
    // The last teacher may go only when no class remains, which matches canAddClass requiring a
    // teacher before a class.
    if (st.mas_Ped.size() == 1 && !st.mas_Klass.isEmpty())
        return refuse(prompt, QStringLiteral("Пока существует хотя бы один класс, список учителей не может быть пустым"));
    const QString name = st.mas_Ped[row].value(1);
    if (!Prompt::yes(prompt.Dial(QStringLiteral("Удалить данные об учителе\r\n") + name + u'?')))
        return cancelled();
    if (!inTransaction(db, [&] { return db.DelStrokTable(kNagruzka, QStringLiteral("id=") + teacherId); }))
        return dbFailed(prompt, db);
    // The load and grid mirrors are re-read as well, since the deleted row's cells were part of
    // them.
    if (!loadMasPed(st, db) || !syncMirrors(st, db))
        return dbFailed(prompt, db);
    EditResult r = done(RefreshTeachers | RefreshLoad);
    r.closePanel = true;
    // After the deletion the window moves to the alphabetically first remaining teacher, or to
    // none when the list is now empty.
    r.teacherId = firstTeacherByName(st);
    return r;
}

EditResult clearTeacherLoad(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId)
{
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    const qsizetype row = teacherRow(st, teacherId);
    if (row < 0)
        return refuse(prompt, msgNoTeacher());
    const QString name = st.mas_Ped[row].value(1);
    if (!Prompt::yes(prompt.Dial(QStringLiteral("Очистить у ") + name + QStringLiteral(" информацию о нагрузке?"))))
        return cancelled();
    if (!db.Zapolnit_Predmeti_Pust(st, kNagruzka, teacherId)) // one transaction of its own
        return dbFailed(prompt, db);
    // Only the load and grid mirrors are re-read; the teacher list keeps its row.
    if (!syncMirrors(st, db))
        return dbFailed(prompt, db);
    EditResult r = done(RefreshTeachers | RefreshLoad);
    r.teacherId = teacherId;
    return r;
}

EditResult ClearNagruz(ProgramState &st, Database &db, Prompt &prompt)
{
    if (!Prompt::yes(prompt.Dial(QStringLiteral("Очистить информацию о нагрузке для ВСЕХ учителей?"))))
        return cancelled();
    if (!loadMasPed(st, db))
        return dbFailed(prompt, db);
    // All teachers are cleared in one transaction: a failure part way leaves every row as it was
    // and restores the colour counter.
    const int colour = st.collor;
    {
        Database::Transaction tx(db);
        bool ok = tx.ok();
        for (qsizetype i = 0; ok && i < st.mas_Ped.size(); ++i)
            ok = db.Zapolnit_Predmeti_Pust(st, kNagruzka, st.mas_Ped[i].value(0));
        if (!ok || !tx.commit()) {
            st.collor = colour;
            return dbFailed(prompt, db);
        }
    }
    if (!syncMirrors(st, db))
        return dbFailed(prompt, db);
    return done(RefreshTeachers | RefreshLoad);
}

// ---- The load -------------------------------------------------------------------

EditResult saveLoadCell(ProgramState &st, Database &db, Prompt &prompt, const QString &teacherId,
                        const QString &classId, const QStringList &memoLines)
{
    // The text is built in its stored form first, so the character and length checks see exactly
    // what will be saved.
    const QString text = loadCellText(memoLines);
    if (ZapretSimv(text))
        return refuse(prompt, zapretText(st, text));
    // A lesson box holds 20 characters: a longer subject would be cut when picked.
    for (const QString &subject : text.split(u'\r', Qt::SkipEmptyParts))
        if (subject.size() > kMaxSubjectLength)
            return refuse(prompt, msgSubjectTooLong(subject));
    if (teacherRow(st, teacherId) < 0)
        return refuse(prompt, msgNoTeacher());
    qsizetype k = -1;
    // Finds the position of the class with this id in the class list; it sets the column written
    // below and the mirror cell updated afterwards.
    for (qsizetype i = 0; i < st.mas_Klass.size(); ++i)
        if (st.mas_Klass[i].value(0) == classId)
            k = i;
    if (k < 0)
        return refuse(prompt, msgNoClass());
    const auto write = [&] {
        return db.ZapisDan(kNagruzka, Database::classColumn(classId), text, teacherId);
    };
    if (!inTransaction(db, write))
        return dbFailed(prompt, db);
    // Only the mirror cell is updated instead of re-reading the load: a load row is [id, fio,
    // colour, class cells...], so the class at position 0 is cell 3. The size check skips a row
    // too short for that cell.
    for (QStringList &row : st.mas_Nagruzka)
        if (row.value(0) == teacherId && 3 + k < row.size())
            row[3 + k] = text;
    EditResult r = done(RefreshLoad);
    r.closePanel = true;
    r.teacherId = teacherId;
    // The row height is computed again because the new text may have more or fewer lines than
    // before.
    r.rowHeight = MaxStrokTablNagruz(st, db, teacherId);
    return r;
}

// ---- Classes ---------------------------------------------------------------------

EditResult addClass(ProgramState &st, Database &db, Prompt &prompt, const QString &number, const QString &letter)
{
    ZapretScope quiet(st);
    if (!validClassParts(number, letter))
        return refuse(prompt, msgBadClassName());
    const QString name = className(number, letter);
    // The class list is re-read so the duplicate check sees the database.
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    if (classNameExists(st, name))
        return refuse(prompt, msgClassExists());
    {
        Database::Transaction tx(db);
        // The class row and its {id}_kl columns are added in one transaction; the new id from the
        // insert names the columns, so the two calls must stay in this order.
        bool ok = tx.ok() && db.Dob_v_Tabl_Stroku(kKlass, name, QStringLiteral("klass"));
        ok = ok && db.addClassColumnEverywhere(db.lastInsertId()) && tx.commit();
        if (!ok)
            return dbFailed(prompt, db);
    }
    // The load and grid mirrors gain the new class column here; offerPages then shows the class
    // pages now that a class exists.
    if (!loadMasKlass(st, db) || !syncMirrors(st, db))
        return dbFailed(prompt, db);
    offerPages(st);
    EditResult r = done(RefreshTeachers | RefreshLoad | RefreshClasses | RefreshPages);
    r.closePanel = true;
    return r;
}

EditResult renameClass(ProgramState &st, Database &db, Prompt &prompt, const QString &number, const QString &letter)
{
    ZapretScope quiet(st);
    if (st.zagol_SGPredmet.isEmpty())
        return refuse(prompt, msgChooseClassCell());
    if (!validClassParts(number, letter))
        return refuse(prompt, msgBadClassName());
    const QString name = className(number, letter);
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    if (classNameExists(st, name))
        return refuse(prompt, msgClassExists());
    // The class is found by the clicked header, which was stored lower-cased.
    const qsizetype k = classByHeader(st, st.zagol_SGPredmet);
    if (k < 0)
        return refuse(prompt, msgNoClass());
    const auto write = [&] {
        // Only the name in Klass changes; the id, and so every {id}_kl column, stays.
        return db.ZapisDan(kKlass, QStringLiteral("klass"), name, st.mas_Klass[k].value(0));
    };
    if (!inTransaction(db, write))
        return dbFailed(prompt, db);
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    // The clicked cell now shows the new name.
    st.zagol_SGPredmet = name.toLower();
    EditResult r = done(RefreshTeachers | RefreshLoad | RefreshClasses);
    r.closePanel = true;
    // Class columns are 1-based, so position k is column k+1.
    r.column = static_cast<int>(k + 1);
    return r;
}

EditResult deleteClass(ProgramState &st, Database &db, Prompt &prompt)
{
    if (st.zagol_SGPredmet.isEmpty())
        return refuse(prompt, msgChooseClassCell());
    // A no answer is shown as a refusal message rather than passed silently.
    if (!Prompt::yes(prompt.Dial(QStringLiteral("Удалить ") + st.zagol_SGPredmet + QStringLiteral(" класс?"))))
        return refuse(prompt, QStringLiteral("А зачем тогда щелкаете удалить?"));
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    const qsizetype k = classByHeader(st, st.zagol_SGPredmet);
    // A header that matches no class, for example after another change removed it, ends the edit
    // without a write.
    if (k < 0)
        return {};
    if (!inTransaction(db, [&] { return db.dropClassColumnEverywhere(st.mas_Klass[k].value(0)); }))
        return dbFailed(prompt, db);
    if (!loadMasKlass(st, db) || !syncMirrors(st, db))
        return dbFailed(prompt, db);
    offerPages(st);
    // The view shift is reset, since the columns it pointed into have changed.
    st.vt_sm_x = 0;
    st.vt_sm_y = 0;
    // The clicked column is gone.
    st.zagol_SGPredmet.clear();
    st.X_SGPredmet = 0;
    return done(RefreshTeachers | RefreshLoad | RefreshClasses | RefreshPages | RefreshShift);
}

EditResult Mov_KLass_SGPredmet(ProgramState &st, Database &db, Prompt &prompt, int step)
{
    if (st.zagol_SGPredmet.isEmpty())
        return refuse(prompt, msgChooseClassCell());
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    // Positions are 1-based: with 3 classes, a = 2 and step = 1 gives b = 3, while a = 3 and step
    // = 1 gives b = 4 and stops below.
    const int a = st.X_SGPredmet;
    const int b = a + step;
    const int n = st.classCount();
    if ((step != 1 && step != -1) || a < 1 || a > n || b < 1 || b > n)
        return {}; // the menu entry is disabled there
    const QString idA = st.mas_Klass[a - 1].value(0);
    const QString idB = st.mas_Klass[b - 1].value(0);
    const QString nameA = st.mas_Klass[a - 1].value(1);
    const QString nameB = st.mas_Klass[b - 1].value(1);
    const QString colA = Database::quoted(Database::classColumn(idA));
    const QString colB = Database::quoted(Database::classColumn(idB));
    // The column names go into the SQL text itself, so both are checked against the identifier
    // alphabet before use.
    if (!Database::isIdentifier(Database::classColumn(idA)) || !Database::isIdentifier(Database::classColumn(idB)))
        return refuse(prompt, msgNoClass());
    {
        Database::Transaction tx(db);
        bool ok = tx.ok();
        // Every right-hand side reads the row as it was, so this exchanges the
        // two cells of every teacher row and of every grid row.
        QStringList tables{kNagruzka};
        tables << Database::gridTables();
        for (const QString &t : tables) {
            if (!ok)
                break;
            // Runs for Nagruzka and for each grid table; the first failure stops the loop and
            // leaves the transaction to roll back.
            ok = db.exec(QStringLiteral("UPDATE %1 SET %2 = %3, %3 = %2").arg(Database::quoted(t), colA, colB));
        }
        // Swapping the names too means the class at position a now carries the name and data of
        // the class that was at b, and the other way round, so to the user the class has moved one
        // column while the ids keep their places.
        ok = ok && db.ZapisDan(kKlass, QStringLiteral("klass"), nameB, idA) &&
             db.ZapisDan(kKlass, QStringLiteral("klass"), nameA, idB) && tx.commit();
        if (!ok)
            return dbFailed(prompt, db);
    }
    if (!loadMasKlass(st, db) || !syncMirrors(st, db))
        return dbFailed(prompt, db);
    // The selection follows the moved class to its new column b.
    SGPredmetClick(st, b, nameA);
    EditResult r = done(RefreshTeachers | RefreshLoad | RefreshClasses);
    r.column = b;
    return r;
}

EditResult deleteAll(ProgramState &st, Database &db, Prompt &prompt)
{
    if (!Prompt::yes(prompt.Dial(QStringLiteral("Удалить абсолютно ВСЁ и ничего не оставить?\rВы уверены?"))))
        return refuse(prompt, QStringLiteral("А что так? Страшно? Не бойтесь."));
    if (!loadMasKlass(st, db))
        return dbFailed(prompt, db);
    {
        Database::Transaction tx(db);
        bool ok = tx.ok();
        // Every class column is dropped first, from Nagruzka and the grid tables; after that Klass
        // and Nagruzka are emptied, all within one transaction.
        for (qsizetype i = 0; ok && i < st.mas_Klass.size(); ++i)
            ok = db.dropClassColumnEverywhere(st.mas_Klass[i].value(0));
        ok = ok && db.DelStrokTable(kKlass, QString()) && db.DelStrokTable(kNagruzka, QString()) && tx.commit();
        if (!ok)
            return dbFailed(prompt, db);
    }
    // The selection and the class pages are reset before the re-read, because no class remains.
    st.tab1vis = 0;
    st.zagol_SGPredmet.clear();
    st.X_SGPredmet = 0;
    if (!loadMasPed(st, db) || !loadMasKlass(st, db) || !syncMirrors(st, db))
        return dbFailed(prompt, db);
    // Done with a message, so the user is told the deletion succeeded.
    EditResult r = say(prompt, EditResult::Done, QStringLiteral("Ну, готово"));
    r.refresh = RefreshTeachers | RefreshLoad | RefreshClasses | RefreshPages;
    return r;
}

// ---- Rooms and auto-locked subjects -------------------------------------------

EditResult addRoom(ProgramState &st, Database &db, Prompt &prompt, const QString &room)
{
    // An empty room name is ignored without a message.
    if (room.isEmpty())
        return {};
    // The room list is re-read so the duplicate check sees the database.
    if (!requeryKab(st, db))
        return dbFailed(prompt, db);
    if (st.mas_kab.contains(room))
        return refuse(prompt, QStringLiteral("Такой кабинет уже есть"));
    const auto change = [&] {
        return db.Dob_v_Tabl_Stroku(QStringLiteral("Kab"), room, QStringLiteral("kab"));
    };
    return changeList(st, db, prompt, change, requeryKab, RefreshRooms);
}

EditResult deleteRoom(ProgramState &st, Database &db, Prompt &prompt, const QString &roomId)
{
    // Only an id from the shown room list is accepted, so the deleted row is one the user could
    // see.
    const bool listed = std::any_of(st.SGKab.cbegin(), st.SGKab.cend(), [&](const RefRow &r) { return r.id == roomId; });
    if (roomId.isEmpty() || !listed)
        return refuse(prompt, QStringLiteral("А выбирать кабинет я за Вас буду?\r\nОно мне надо?"));
    const auto change = [&] {
        return db.DelStrokTable(QStringLiteral("Kab"), QStringLiteral("id=") + roomId);
    };
    return changeList(st, db, prompt, change, requeryKab, RefreshRooms);
}

EditResult blockSubject(ProgramState &st, Database &db, Prompt &prompt, const QString &subject)
{
    // Only a subject from the shown subject list may be blocked.
    const bool listed =
        std::any_of(st.SGSpisPredm.cbegin(), st.SGSpisPredm.cend(), [&](const RefRow &r) { return r.text == subject; });
    if (subject.isEmpty() || !listed)
        return refuse(prompt, msgChooseSubject());
    // A subject already blocked is left as it is, without a write or a message.
    if (std::any_of(st.SGBlockPredm.cbegin(), st.SGBlockPredm.cend(), [&](const RefRow &r) { return r.text == subject; }))
        return {};
    const auto change = [&] {
        return db.Dob_v_Tabl_Stroku(QStringLiteral("BlockPredm"), subject, QStringLiteral("nam"));
    };
    return changeList(st, db, prompt, change, requeryBlockPredm, RefreshBlocked);
}

EditResult unblockSubject(ProgramState &st, Database &db, Prompt &prompt, const QString &blockId)
{
    // The id must belong to a row of the shown blocked list before that row is deleted.
    const bool listed =
        std::any_of(st.SGBlockPredm.cbegin(), st.SGBlockPredm.cend(), [&](const RefRow &r) { return r.id == blockId; });
    if (blockId.isEmpty() || !listed)
        return refuse(prompt, msgChooseSubject());
    const auto change = [&] {
        return db.DelStrokTable(QStringLiteral("BlockPredm"), QStringLiteral("id=") + blockId);
    };
    return changeList(st, db, prompt, change, requeryBlockPredm, RefreshBlocked);
}

} // namespace raspedit

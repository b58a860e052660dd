// Editing of teachers, classes, load, rooms and auto-locked subjects: the
// refusals with their exact texts, the questions, and what each edit does to
// the database (whole, and nothing besides).
#include "refdata/editing.h"
#include "refdata/loading.h"
#include "refdata/session.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;

namespace {

// Every table of the database with its columns and rows, for "nothing else changed".
using Dump = QMap<QString, TMasRecord2>;

// Reads every user table listed in sqlite_master, skipping SQLite's own sqlite_ tables. Each entry
// starts with a header row of column names, followed by all rows ordered by id. Two dumps are
// therefore equal only when every table has the same columns, in the same order, and the same
// rows. QMap keeps the tables sorted by name.
Dump dumpDb(Database &db)
{
    Dump d;
    const TMasRecord2 tables = db.select(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_qs);
    for (const QStringList &t : tables) {
        const QString tbl = t.value(0);
        TMasRecord2 rows;
        QStringList cols;
        for (const QStringList &c : db.select(u"PRAGMA table_info(%1)"_qs.arg(Database::quoted(tbl))))
            cols << c.value(1);
        rows << cols;
        // Ordering by id keeps row order stable between dumps, so this relies on every table
        // having an id column.
        rows << db.select(u"SELECT * FROM %1 ORDER BY id"_qs.arg(Database::quoted(tbl)));
        d.insert(tbl, rows);
    }
    return d;
}

// Index of a column in a dumped table.
qsizetype col(const Dump &d, const QString &tbl, const QString &column) { return d.value(tbl).value(0).indexOf(column); }

} // namespace

// Qt Test runs init before and cleanup after every slot below, so each test starts from a freshly
// prepared and loaded database in its own temporary directory.
class TstEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // If prepare or load fails, QVERIFY ends this init and the test function is reported as
    // failed. The prompt is reset so that messages, questions and answers recorded by an earlier
    // test do not leak into the next one.
    void init();
    // The session is deleted first, while its directory still exists.
    void cleanup();

    void helpers();
    void cellText_data();
    void cellText();
    void moveEnabling_data();
    void moveEnabling();

    void addTeacherChecks_data();
    void addTeacherChecks();
    void addTeacherGivesColourAndEmptyCells();
    void renameTeacher();
    void deleteTeacher();
    void clearLoad();

    void addClass();
    void addClassIsWholeOrNothing();
    void renameClass();
    void saveLoadCell();
    void deleteClass();
    void moveSecondClassLeft();
    void moveRight();

    void deleteAllKeepsRoomsAndBlocked();
    void rooms();
    void blockedSubjects();

private:
    QString teacher(const QString &fio);
    QString klass(const QString &number, const QString &letter);
    ProgramState &st() { return m_s->state(); }
    Database &db() { return m_s->db(); }
    QTemporaryDir *m_dir = nullptr;
    Session *m_s = nullptr;
    // Records every message and question the editing functions show and replays the scripted
    // answers. A question with no scripted answer left is taken as agreement, as the later
    // successful calls after a "Нет" show.
    ScriptedPrompt m_p;
};

void TstEditing::init()
{
    m_dir = new QTemporaryDir;
    m_s = new Session(m_dir->path());
    QVERIFY(m_s->prepare());
    QVERIFY(m_s->load());
    m_p = ScriptedPrompt();
}

void TstEditing::cleanup()
{
    delete m_s;
    delete m_dir;
}

QString TstEditing::teacher(const QString &fio)
{
    // On refusal this only warns and still returns r.teacherId, so a test that depends on the id
    // checks it itself.
    const EditResult r = addTeacher(st(), db(), m_p, fio);
    if (!r.done())
        qWarning() << "addTeacher" << r.message;
    return r.teacherId;
}

QString TstEditing::klass(const QString &number, const QString &letter)
{
    const EditResult r = raspedit::addClass(st(), db(), m_p, number, letter);
    if (!r.done())
        qWarning() << "addClass" << r.message;
    // The id is looked up through the class's full name (number followed by letter) in the Klass
    // table, not taken from the result.
    return db().ShitId(u"Klass"_qs, u"klass"_qs, number + letter);
}

void TstEditing::helpers()
{
    QCOMPARE(className(u"5"_qs, u"а"_qs), u"5а"_qs);
    // Class numbers run up to "12", twelve in all.
    QCOMPARE(classNumbers().size(), 12);
    QCOMPARE(classNumbers().last(), u"12"_qs);
    const QStringList letters = classLetters();
    // Thirty letters are the Russian alphabet without the three signs checked below; "ё" is
    // included.
    QCOMPARE(letters.size(), 30);
    QCOMPARE(letters.first(), u"а"_qs);
    QCOMPARE(letters.last(), u"я"_qs);
    QVERIFY(letters.contains(u"ё"_qs));
    for (const char *no : {"ъ", "ы", "ь"})
        QVERIFY(!letters.contains(QString::fromUtf8(no)));
    // Lines in texts shown to the user are separated by a bare CR.
    QCOMPARE(spravkaText(), u"Если предмет ведется в двух кабинетах, то разделите номера кабинетов знаком / или \\"
                            "\rНапример 31/20 или 31\\20"_qs);
}

// Memo lines, separated by LF or CR LF, become CR-terminated cell lines. Empty lines are dropped
// and trailing blanks are cut, but a line made only of blanks is kept unchanged. An empty memo
// gives an empty cell.
void TstEditing::cellText_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("cell");
    QTest::newRow("empty line skipped, trailing blanks cut")
        << u"Математика\n\nФизика  "_qs << u"Математика\rФизика\r"_qs;
    QTest::newRow("CR LF lines") << u"Алгебра\r\nГеометрия\r\n"_qs << u"Алгебра\rГеометрия\r"_qs;
    QTest::newRow("blank-only line kept as it is") << u"Химия\n   \n"_qs << u"Химия\r   \r"_qs;
    QTest::newRow("leading blanks stay") << u"  ИЗО "_qs << u"  ИЗО\r"_qs;
    QTest::newRow("nothing") << QString() << QString();
}

void TstEditing::cellText()
{
    QFETCH(QString, memo);
    QFETCH(QString, cell);
    QCOMPARE(loadCellTextFromMemo(memo), cell);
}

// Columns are counted from 1. Left is enabled when the column is above 1, right when it is below
// count, and column 0 (no selection) disables both.
void TstEditing::moveEnabling_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::newRow("first of three") << 1 << 3 << false << true;
    QTest::newRow("middle") << 2 << 3 << true << true;
    QTest::newRow("last") << 3 << 3 << true << false;
    QTest::newRow("the only class") << 1 << 1 << false << false;
    QTest::newRow("no column") << 0 << 3 << false << false;
}

void TstEditing::moveEnabling()
{
    QFETCH(int, column);
    QFETCH(int, count);
    QFETCH(bool, left);
    QFETCH(bool, right);
    const MoveEnabling m = raspedit::moveEnabling(column, count);
    QCOMPARE(m.left, left);
    QCOMPARE(m.right, right);
}

void TstEditing::addTeacherChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // A name made only of blanks counts as empty.
    QTest::newRow("three blanks") << u"   "_qs << u"Заполните ФИО учителя"_qs;
    QTest::newRow("empty") << QString() << u"Заполните ФИО учителя"_qs;
    QTest::newRow("apostrophe") << u"О'Нил"_qs << zapretSimvMessage() + u"\rНедопустимый символ: «'»"_qs;
    QTest::newRow("existing") << u"Иванов И.И."_qs << u"Такой учитель уже существует"_qs;
}

// A teacher is added first, so the "existing" row really meets a duplicate. Comparing dumps proves
// that a refusal writes nothing. closePanel stays false so the panel remains open for correction,
// and zapret stays 0.
void TstEditing::addTeacherChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    teacher(u"Иванов И.И."_qs);
    const Dump before = dumpDb(db());
    const EditResult r = addTeacher(st(), db(), m_p, name);
    QCOMPARE(r.status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), message);
    QVERIFY(!r.closePanel);
    QCOMPARE(dumpDb(db()), before);
    QCOMPARE(st().zapret, 0);
}

// Colours are handed out in order of addition: 1 for the first teacher, 2 for the second. A
// teacher added after a class already exists gets an empty text in that class's column.
void TstEditing::addTeacherGivesColourAndEmptyCells()
{
    const QString k = klass(u"5"_qs, u"а"_qs);
    const QString a = teacher(u"Петров"_qs);
    const QString b = teacher(u"Сидоров"_qs);
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    QCOMPARE(db().SchitDan(u"color"_qs, u"Nagruzka"_qs, a, 0), u"1"_qs);
    QCOMPARE(db().SchitDan(u"color"_qs, u"Nagruzka"_qs, b, 0), u"2"_qs);
    // A class's column in Nagruzka is named after the class id with "_kl" appended.
    QVERIFY(!db().select(u"SELECT 1 FROM Nagruzka WHERE id = ? AND [%1_kl] = ''"_qs.arg(k), {b}).isEmpty());
    QCOMPARE(st().mas_Ped.size(), 2);
    QCOMPARE(st().mas_Ped.last().value(1), u"Сидоров"_qs);
}

// Renaming a teacher to the current name is refused as a duplicate, not treated as a no-op. A
// successful rename closes the panel and updates both the Nagruzka row and mas_Ped.
void TstEditing::renameTeacher()
{
    const QString a = teacher(u"Петров"_qs);
    teacher(u"Сидоров"_qs);
    EditResult r = raspedit::renameTeacher(st(), db(), m_p, a, u"Петров"_qs);
    QCOMPARE(r.status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Такой учитель уже существует"_qs);
    r = raspedit::renameTeacher(st(), db(), m_p, a, u"Сидоров"_qs);
    QCOMPARE(m_p.messages.last(), u"Такой учитель уже существует"_qs);
    r = raspedit::renameTeacher(st(), db(), m_p, a, u"Петров;"_qs);
    QCOMPARE(m_p.messages.last(), zapretSimvMessage() + u"\rНедопустимый символ: «;»"_qs);
    // Names with "ё" are names like any other.
    r = raspedit::renameTeacher(st(), db(), m_p, a, u"Королёва Алёна Петровна"_qs);
    QVERIFY(r.done());
    r = raspedit::renameTeacher(st(), db(), m_p, a, u"Петрова А.Б."_qs);
    QVERIFY(r.done());
    QVERIFY(r.closePanel);
    QCOMPARE(db().SchitDan(u"fio"_qs, u"Nagruzka"_qs, a, 0), u"Петрова А.Б."_qs);
    QCOMPARE(st().mas_Ped.first().value(1), u"Петрова А.Б."_qs);
}

// Even when deletion is allowed, a "Нет" answer refuses it and leaves mas_Ped as it was.
void TstEditing::deleteTeacher()
{
    const QString a = teacher(u"Петров"_qs);
    // No classes: the only teacher may go, after the question.
    m_p.answers = {u"Нет"_qs};
    EditResult r = raspedit::deleteTeacher(st(), db(), m_p, a);
    QCOMPARE(r.status, EditResult::Refused);
    QCOMPARE(m_p.questions.last(), u"Удалить данные об учителе\r\nПетров?"_qs);
    QCOMPARE(st().mas_Ped.size(), 1);

    klass(u"5"_qs, u"а"_qs);
    // The question count is taken now, so the comparison below proves the refusal came before any
    // question.
    const int asked = static_cast<int>(m_p.questions.size());
    r = raspedit::deleteTeacher(st(), db(), m_p, a);
    QCOMPARE(r.status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Пока существует хотя бы один класс, список учителей не может быть пустым"_qs);
    QCOMPARE(m_p.questions.size(), asked); // refused before asking

    const QString b = teacher(u"Сидоров"_qs);
    r = raspedit::deleteTeacher(st(), db(), m_p, a);
    // With a second teacher present the deletion succeeds. The result names the remaining teacher,
    // and the deleted one's row is gone from Nagruzka and from both mirrors.
    QVERIFY(r.done());
    QCOMPARE(r.teacherId, b);
    QCOMPARE(st().mas_Ped.size(), 1);
    QCOMPARE(st().mas_Nagruzka.size(), 1);
    QVERIFY(db().SchitDan(u"fio"_qs, u"Nagruzka"_qs, a, 0).isEmpty());
}

// Clearing one teacher empties that teacher's cells and gives a fresh colour, here 3, after 1 and
// 2. Another teacher's cells are untouched.
void TstEditing::clearLoad()
{
    const QString k = klass(u"5"_qs, u"а"_qs);
    const QString a = teacher(u"Петров"_qs);
    const QString b = teacher(u"Сидоров"_qs);
    QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, a, k, {u"Физика"_qs}).done());
    QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, b, k, {u"Химия"_qs}).done());

    EditResult r = clearTeacherLoad(st(), db(), m_p, a);
    QVERIFY(r.done());
    QCOMPARE(m_p.questions.last(), u"Очистить у Петров информацию о нагрузке?"_qs);
    QCOMPARE(db().SchitDan(k + u"_kl"_qs, u"Nagruzka"_qs, a, 0), QString());
    QCOMPARE(db().SchitDan(u"color"_qs, u"Nagruzka"_qs, a, 0), u"3"_qs); // a new colour
    QCOMPARE(db().SchitDan(k + u"_kl"_qs, u"Nagruzka"_qs, b, 0), u"Химия\r"_qs);

    m_p.answers = {u"Нет"_qs};
    // When the answer for all teachers is "Нет", nothing is cleared. When agreed, every cell is
    // emptied and each teacher is recoloured in turn, 4 and then 5, so colours keep counting up
    // rather than starting again.
    QCOMPARE(ClearNagruz(st(), db(), m_p).status, EditResult::Refused);
    QCOMPARE(m_p.questions.last(), u"Очистить информацию о нагрузке для ВСЕХ учителей?"_qs);
    QCOMPARE(db().SchitDan(k + u"_kl"_qs, u"Nagruzka"_qs, b, 0), u"Химия\r"_qs);
    QVERIFY(ClearNagruz(st(), db(), m_p).done());
    QCOMPARE(db().SchitDan(k + u"_kl"_qs, u"Nagruzka"_qs, b, 0), QString());
    QCOMPARE(db().SchitDan(u"color"_qs, u"Nagruzka"_qs, a, 0), u"4"_qs);
    QCOMPARE(db().SchitDan(u"color"_qs, u"Nagruzka"_qs, b, 0), u"5"_qs);
}

void TstEditing::addClass()
{
    // Unchanged from canAddClass means the check passed but nothing was written.
    QCOMPARE(canAddClass(st(), m_p).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Добавьте сначала хотя бы одного учителя"_qs);
    teacher(u"Петров"_qs);
    QCOMPARE(canAddClass(st(), m_p).status, EditResult::Unchanged);

    // tab1vis goes from 0 to 1 when the first class appears.
    QCOMPARE(st().tab1vis, 0);
    const EditResult r = raspedit::addClass(st(), db(), m_p, u"5"_qs, u"а"_qs);
    QVERIFY(r.done());
    QVERIFY(r.refresh & RefreshPages);
    QCOMPARE(st().tab1vis, 1);
    const QString id = st().mas_Klass.value(0).value(0);
    QCOMPARE(st().mas_Klass.value(0).value(1), u"5а"_qs);
    const Dump d = dumpDb(db());
    QStringList tables = Database::gridTables();
    tables << u"Nagruzka"_qs;
    for (const QString &t : tables) {
        const qsizetype c = col(d, t, id + u"_kl"_qs);
        // c > 0 because column 0 is id. Every grid table and Nagruzka must carry the new class
        // column.
        QVERIFY2(c > 0, qPrintable(t));
        for (qsizetype row = 1; row < d.value(t).size(); ++row)
            QCOMPARE(d.value(t)[row].value(c), QString()); // the empty text in every row
    }
    // In-memory mirrors follow the class list.
    QCOMPARE(st().Setka[3].SetkaMasUr.value(1).size(), 2);

    const EditResult twice = raspedit::addClass(st(), db(), m_p, u"5"_qs, u"а"_qs);
    QCOMPARE(twice.status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Такой класс уже существует"_qs);
    // Each of these is refused: a number outside the list, a sign not among the letters, an
    // upper-case letter, and an empty number.
    for (const auto &[n, l] : {std::pair{u"13"_qs, u"а"_qs}, {u"5"_qs, u"ъ"_qs}, {u"5"_qs, u"А"_qs}, {QString(), u"а"_qs}})
        QCOMPARE(raspedit::addClass(st(), db(), m_p, n, l).status, EditResult::Refused);
    QCOMPARE(st().mas_Klass.size(), 1);
}

void TstEditing::addClassIsWholeOrNothing()
{
    // The dump is taken after the table is dropped. Equality afterwards means no Klass row and no
    // partial columns are left in the other tables.
    teacher(u"Петров"_qs);
    // The last of the fifteen tables cannot take the column.
    QVERIFY(db().exec(u"DROP TABLE [SetkaKab_7]"_qs));
    const Dump before = dumpDb(db());
    const EditResult r = raspedit::addClass(st(), db(), m_p, u"7"_qs, u"в"_qs);
    // The failure is reported with the database error text and leaves mas_Klass empty.
    QCOMPARE(r.status, EditResult::Failed);
    QVERIFY(m_p.messages.last().startsWith(u"Ошибка базы данных: "_qs));
    QCOMPARE(dumpDb(db()), before);
    QVERIFY(st().mas_Klass.isEmpty());
}

// Renaming needs a selected class header. The rename keeps the class id and changes only the
// stored name.
void TstEditing::renameClass()
{
    teacher(u"Петров"_qs);
    const QString a = klass(u"5"_qs, u"а"_qs);
    klass(u"6"_qs, u"б"_qs);
    QCOMPARE(raspedit::renameClass(st(), db(), m_p, u"7"_qs, u"в"_qs).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Щелкните сначала в ячейку под названием класса"_qs);
    // A header text in upper case is stored in lower case in zagol_SGPredmet.
    SGPredmetClick(st(), 1, u"5А"_qs); // upper-case letters in the headers
    QCOMPARE(st().zagol_SGPredmet, u"5а"_qs);
    QCOMPARE(raspedit::renameClass(st(), db(), m_p, u"6"_qs, u"б"_qs).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Такой класс уже существует"_qs);
    QVERIFY(raspedit::renameClass(st(), db(), m_p, u"7"_qs, u"в"_qs).done());
    QCOMPARE(db().SchitDan(u"klass"_qs, u"Klass"_qs, a, 0), u"7в"_qs);
    QCOMPARE(st().mas_Klass.first().value(1), u"7в"_qs);
}

// The lines are joined by the same rule as loadCellTextFromMemo. The row height is 19 per line, so
// two lines give 38.
void TstEditing::saveLoadCell()
{
    const QString t = teacher(u"Петров"_qs);
    const QString id = klass(u"5"_qs, u"а"_qs);
    EditResult r = raspedit::saveLoadCell(st(), db(), m_p, t, id, {u"Математика"_qs, QString(), u"Физика  "_qs});
    QVERIFY(r.done());
    QCOMPARE(db().SchitDan(id + u"_kl"_qs, u"Nagruzka"_qs, t, 0), u"Математика\rФизика\r"_qs);
    QCOMPARE(r.rowHeight, 38);
    QCOMPARE(st().mas_Nagruzka.first().value(3), u"Математика\rФизика\r"_qs);

    // One forbidden character refuses the whole save, and the cell keeps its previous text.
    r = raspedit::saveLoadCell(st(), db(), m_p, t, id, {u"Физ-ра"_qs, u"Труд;"_qs});
    QCOMPARE(r.status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), zapretSimvMessage() + u"\rНедопустимый символ: «;»"_qs);
    QVERIFY(!r.closePanel);
    QCOMPARE(db().SchitDan(id + u"_kl"_qs, u"Nagruzka"_qs, t, 0), u"Математика\rФизика\r"_qs);

    // Twenty characters fit a lesson box; a longer subject is refused, naming it.
    const QString twenty(20, u'ж');
    QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, t, id, {twenty}).done());
    // A single subject of 21 characters refuses the save, valid lines included. The message ends
    // with that subject, and the earlier twenty-character text stays stored.
    r = raspedit::saveLoadCell(st(), db(), m_p, t, id, {u"Физика"_qs, twenty + u"ы"_qs});
    QCOMPARE(r.status, EditResult::Refused);
    QVERIFY(m_p.messages.last().endsWith(twenty + u"ы"_qs));
    QCOMPARE(db().SchitDan(id + u"_kl"_qs, u"Nagruzka"_qs, t, 0), twenty + u"\r"_qs);
}

void TstEditing::deleteClass()
{
    teacher(u"Петров"_qs);
    const QString a = klass(u"5"_qs, u"а"_qs);
    // These are set to non-zero values so the reset after deletion can be seen.
    st().vt_sm_x = 1;
    st().vt_sm_y = 3;
    QCOMPARE(raspedit::deleteClass(st(), db(), m_p).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Щелкните сначала в ячейку под названием класса"_qs);

    SGPredmetClick(st(), 1, u"5а"_qs);
    m_p.answers = {u"Нет"_qs};
    // After a "Нет" answer, a further message follows the question, and the class is kept.
    QCOMPARE(raspedit::deleteClass(st(), db(), m_p).status, EditResult::Refused);
    QCOMPARE(m_p.questions.last(), u"Удалить 5а класс?"_qs);
    QCOMPARE(m_p.messages.last(), u"А зачем тогда щелкаете удалить?"_qs);
    QCOMPARE(st().mas_Klass.size(), 1);

    // The accepted deletion empties mas_Klass, resets tab1vis and both vt_sm values to 0, and
    // removes the class column from every table header.
    const EditResult r = raspedit::deleteClass(st(), db(), m_p);
    QVERIFY(r.done());
    QVERIFY(st().mas_Klass.isEmpty());
    QCOMPARE(st().tab1vis, 0);
    QCOMPARE(st().vt_sm_x, 0);
    QCOMPARE(st().vt_sm_y, 0);
    QCOMPARE(db().SchitDan(u"set_2"_qs, u"Setting"_qs, u"4"_qs, 0), u"0"_qs); // stored boundary untouched
    const Dump d = dumpDb(db());
    for (auto it = d.cbegin(); it != d.cend(); ++it)
        QVERIFY2(!it.value().value(0).contains(a + u"_kl"_qs), qPrintable(it.key()));
}

// The second class moved left changes places with the first: names, every
// teacher's load cell and every weekly-grid cell; nothing else changes.
void TstEditing::moveSecondClassLeft()
{
    const QString t1 = teacher(u"Петров"_qs);
    const QString t2 = teacher(u"Сидоров"_qs);
    const QString a = klass(u"5"_qs, u"а"_qs);
    const QString b = klass(u"5"_qs, u"б"_qs);
    const QString c = klass(u"6"_qs, u"а"_qs);
    const QStringList ids{a, b, c};
    // Each teacher–class pair gets its own text, so any cell that moves to the wrong place shows
    // up.
    for (const QString &t : {t1, t2})
        for (const QString &k : ids)
            QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, t, k, {u"Предмет "_qs + t + u'-' + k}).done());
    for (const QString &tbl : Database::gridTables())
        for (const QString &k : ids)
            QVERIFY(db().exec(u"UPDATE %1 SET [%2_kl] = '%1:' || id || ':%2'"_qs.arg(Database::quoted(tbl), k)));
    const Dump before = dumpDb(db());

    SGPredmetClick(st(), 2, u"5б"_qs);
    // Direction -1 moves the selected class one column left.
    const EditResult r = Mov_KLass_SGPredmet(st(), db(), m_p, -1);
    QVERIFY(r.done());
    // Column 2 becomes column 1. X_SGPredmet follows, and the header text stays with the moved
    // class.
    QCOMPARE(r.column, 1);
    QCOMPARE(st().X_SGPredmet, 1);
    QCOMPARE(st().zagol_SGPredmet, u"5б"_qs);
    // The ids stay in their positions and only the names exchange. The move therefore swaps data
    // between the two ids rather than renumbering the classes.
    QCOMPARE(st().mas_Klass.value(0), (QStringList{a, u"5б"_qs}));
    QCOMPARE(st().mas_Klass.value(1), (QStringList{b, u"5а"_qs}));

    // Expected: the dump before with the two classes' columns and names exchanged.
    Dump expected = before;
    // Tables without the class columns (ca < 0) are skipped. Wherever a's column exists, b's is
    // assumed to exist too.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const qsizetype ca = col(before, it.key(), a + u"_kl"_qs);
        const qsizetype cb = col(before, it.key(), b + u"_kl"_qs);
        if (ca < 0)
            continue;
        for (qsizetype row = 1; row < it.value().size(); ++row)
            it.value()[row].swapItemsAt(ca, cb);
    }
    // Row 0 is the header, so rows 1 and 2 are the first two classes by id order.
    TMasRecord2 &klassRows = expected[u"Klass"_qs];
    klassRows[1][1] = u"5б"_qs;
    klassRows[2][1] = u"5а"_qs;
    QCOMPARE(dumpDb(db()), expected);
    // The mirrors follow.
    QCOMPARE(st().mas_Nagruzka.value(0).value(3), u"Предмет "_qs + t1 + u'-' + b + u'\r');
    // After the move, the first class's cell in the SetkaKab_2 mirror holds what the second
    // class's column held before.
    QCOMPARE(st().Setka[2].SetkaMasKab.value(1).value(1), before.value(u"SetkaKab_2"_qs).value(1).value(col(before, u"SetkaKab_2"_qs, b + u"_kl"_qs)));
}

void TstEditing::moveRight()
{
    teacher(u"Петров"_qs);
    const QString a = klass(u"5"_qs, u"а"_qs);
    klass(u"5"_qs, u"б"_qs);
    // Moving needs a selected class header first.
    QCOMPARE(Mov_KLass_SGPredmet(st(), db(), m_p, 1).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Щелкните сначала в ячейку под названием класса"_qs);
    SGPredmetClick(st(), 2, u"5б"_qs);
    const Dump before = dumpDb(db());
    // The last column cannot move right. The result is Unchanged and the database is left
    // untouched.
    QCOMPARE(Mov_KLass_SGPredmet(st(), db(), m_p, 1).status, EditResult::Unchanged); // no column 3
    QCOMPARE(dumpDb(db()), before);
    SGPredmetClick(st(), 1, u"5а"_qs);
    // Moving right from column 1 ends in column 2. The ids stay in place.
    const EditResult r = Mov_KLass_SGPredmet(st(), db(), m_p, 1);
    QVERIFY(r.done());
    QCOMPARE(r.column, 2);
    QCOMPARE(st().mas_Klass.value(1).value(1), u"5а"_qs);
    QCOMPARE(st().mas_Klass.value(0).value(0), a);
}

void TstEditing::deleteAllKeepsRoomsAndBlocked()
{
    const QString t = teacher(u"Петров"_qs);
    const QString k = klass(u"5"_qs, u"а"_qs);
    QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, t, k, {u"Физика"_qs}).done());
    QVERIFY(addRoom(st(), db(), m_p, u"12"_qs).done());
    // The load is read first, because blockSubject refuses a subject not found in the load.
    QVERIFY(LoadNagruzkaBD(st(), db()));
    QVERIFY(blockSubject(st(), db(), m_p, u"Физика"_qs).done());
    // The grid's row count is kept to show that deleting everything keeps the grid rows.
    const qsizetype gridRows = dumpDb(db()).value(u"SetkaUr_1"_qs).size();

    m_p.answers = {u"Нет"_qs};
    QCOMPARE(deleteAll(st(), db(), m_p).status, EditResult::Refused);
    QCOMPARE(m_p.questions.last(), u"Удалить абсолютно ВСЁ и ничего не оставить?\rВы уверены?"_qs);
    QCOMPARE(m_p.messages.last(), u"А что так? Страшно? Не бойтесь."_qs);
    QCOMPARE(st().mas_Klass.size(), 1);

    // Teachers and classes are removed, while rooms (header plus one row) and the blocked subject
    // are kept. Grid tables keep their rows but lose their class columns, leaving id and nam.
    // Nagruzka is left with id, fio and color.
    const EditResult r = deleteAll(st(), db(), m_p);
    QVERIFY(r.done());
    QCOMPARE(m_p.messages.last(), u"Ну, готово"_qs);
    QVERIFY(st().mas_Ped.isEmpty());
    QVERIFY(st().mas_Klass.isEmpty());
    QCOMPARE(st().tab1vis, 0);
    const Dump d = dumpDb(db());
    QCOMPARE(d.value(u"Kab"_qs).size(), 2);
    QCOMPARE(d.value(u"BlockPredm"_qs).value(1).value(1), u"Физика"_qs);
    QCOMPARE(d.value(u"SetkaUr_1"_qs).size(), gridRows);
    QCOMPARE(d.value(u"SetkaUr_1"_qs).value(0), (QStringList{u"id"_qs, u"nam"_qs}));
    QCOMPARE(d.value(u"Nagruzka"_qs).value(0), (QStringList{u"id"_qs, u"fio"_qs, u"color"_qs}));
}

void TstEditing::rooms()
{
    // An empty room name is ignored, with status Unchanged rather than Refused.
    QCOMPARE(addRoom(st(), db(), m_p, QString()).status, EditResult::Unchanged);
    QVERIFY(addRoom(st(), db(), m_p, u"31/20"_qs).done());
    QVERIFY(addRoom(st(), db(), m_p, u"12"_qs).done());
    // mas_kab is kept sorted, so "12" comes before "31/20" regardless of the order rooms were
    // added.
    QCOMPARE(st().mas_kab, (QStringList{u"12"_qs, u"31/20"_qs}));
    QCOMPARE(addRoom(st(), db(), m_p, u"12"_qs).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Такой кабинет уже есть"_qs);

    // Deleting with no room id is refused with a message.
    QCOMPARE(deleteRoom(st(), db(), m_p, QString()).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"А выбирать кабинет я за Вас буду?\r\nОно мне надо?"_qs);
    const int asked = static_cast<int>(m_p.questions.size());
    // The first entry of SGKab is "12", as the remaining list shows. A room is deleted without a
    // question.
    QVERIFY(deleteRoom(st(), db(), m_p, st().SGKab.first().id).done());
    QCOMPARE(m_p.questions.size(), asked); // without asking
    QCOMPARE(st().mas_kab, (QStringList{u"31/20"_qs}));
}

// Blocking requires a selected subject that appears in the load. Blocking the same subject twice
// gives Unchanged and keeps one entry. Unblocking is done by the entry's id.
void TstEditing::blockedSubjects()
{
    const QString t = teacher(u"Петров"_qs);
    const QString k = klass(u"5"_qs, u"а"_qs);
    QVERIFY(raspedit::saveLoadCell(st(), db(), m_p, t, k, {u"Физика"_qs, u"Химия"_qs}).done());
    QVERIFY(LoadNagruzkaBD(st(), db()));

    QCOMPARE(blockSubject(st(), db(), m_p, QString()).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Выберите предмет"_qs);
    QCOMPARE(blockSubject(st(), db(), m_p, u"Астрономия"_qs).status, EditResult::Refused);
    QVERIFY(blockSubject(st(), db(), m_p, u"Химия"_qs).done());
    QCOMPARE(blockSubject(st(), db(), m_p, u"Химия"_qs).status, EditResult::Unchanged);
    QCOMPARE(st().SGBlockPredm.size(), 1);

    QCOMPARE(unblockSubject(st(), db(), m_p, QString()).status, EditResult::Refused);
    QCOMPARE(m_p.messages.last(), u"Выберите предмет"_qs);
    QVERIFY(unblockSubject(st(), db(), m_p, st().SGBlockPredm.first().id).done());
    QVERIFY(st().SGBlockPredm.isEmpty());
}

QTEST_GUILESS_MAIN(TstEditing)
#include "tst_editing.moc"

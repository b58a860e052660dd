// Import of the old version's text files on the first start: a small sound
// set of files (Windows-1251), the order and the once-only guard, and damaged
// files that must be taken as far as they are sound without hanging.
#include "core/cp1251.h"
#include "legacy/oldformat.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/session.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;

namespace {

// Folder holding the sound old-format files (setting.ini, nagruz.ini and setka/<day>.ini). It is
// built at compile time from the RASPEDIT_TEST_DATA string literal.
const QString kData = QStringLiteral(RASPEDIT_TEST_DATA "/legacy");

// Writes raw bytes to a file and creates its parent folders first, so tests can place files under
// setka/ directly. A failing QVERIFY here returns only from this helper, but QTest still records
// the failure against the running test.
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The old program's files are Windows-1251, so the test text is encoded the same way before it is
// written.
QByteArray ansi(const QString &s) { return cp1251::encode(s); }

// Makes n pseudo-random bytes over the full range 0..255, NUL and control bytes included. The
// fixed seed gives each data row the same bytes on every run, so a failure can be repeated.
QByteArray noise(int n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = static_cast<char>(g.bounded(256));
    return b;
}

} // namespace

// QTest uses one object for all slots. init and cleanup give every test function its own temporary
// folder and prepared Session, and the first-start import runs against that folder.
class TstOldFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void fields();

    void fullImport();
    void secondStartImportsNothing();
    void noOldFiles();
    void settingsDefaults();
    void damagedNagruz_data();
    void damagedNagruz();
    void damagedSetting_data();
    void damagedSetting();
    void damagedSetka();
    void encodedNagruzRefused();
    void databaseFailureLeavesNothing();

private:
    // Reads one cell as text with flag 0. tst_database shows that this flag gives empty text, not
    // "0", for NULL or missing cells, so the tests can tell "empty" apart from "zero".
    QString cell(const QString &tbl, const QString &col, const QString &id) { return m_s->db().SchitDan(col, tbl, id, 0); }
    // Setting rows are addressed by their numeric id, so row 1 of set_1 is the cell whose id is
    // "1".
    QString setting(const QString &col, int row) { return cell(u"Setting"_qs, col, QString::number(row)); }
    // Looks up the id of the class row with this name. The result is empty when no row matches.
    QString classId(const QString &name) { return m_s->db().ShitId(u"Klass"_qs, u"klass"_qs, name); }
    QString teacherId(const QString &fio) { return m_s->db().ShitId(u"Nagruzka"_qs, u"fio"_qs, fio); }
    // Counts rows by selecting their ids. The table name goes through Database::quoted before it
    // is put into the statement.
    int rows(const QString &tbl) { return m_s->db().select(u"SELECT id FROM %1"_qs.arg(Database::quoted(tbl))).size(); }
    // Runs the first-start import on this test's session and scripted prompt. ok is optional, so
    // tests that only need the side effects can ignore it.
    FirstStartImport run(bool *ok = nullptr) { return firstStartImport(m_s->state(), m_s->db(), m_p, ok); }
    QString adr() const { return m_dir->path(); }
    QTemporaryDir *m_dir = nullptr;
    Session *m_s = nullptr;
    // Collects the messages the import shows. It is replaced in init so that messages from one
    // test never reach the next.
    ScriptedPrompt m_p;
};

// prepare() must succeed before any import: it sets up the working folder and database that
// firstStartImport reads and writes.
void TstOldFormat::init()
{
    m_dir = new QTemporaryDir;
    m_s = new Session(m_dir->path());
    QVERIFY(m_s->prepare());
    m_p = ScriptedPrompt();
}

// The session is deleted before the folder, so its database file is closed before QTemporaryDir
// removes the folder.
void TstOldFormat::cleanup()
{
    delete m_s;
    delete m_dir;
}

void TstOldFormat::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // A final line break does not add a trailing empty line, while the empty lines inside the file
    // are kept (next rows).
    QTest::newRow("CR LF, final break") << QByteArray("a\r\nb\r\n") << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("LF and CR") << QByteArray("a\nb\rc") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("empty lines kept") << QByteArray("a\r\n\r\nb") << QStringList{u"a"_qs, QString(), u"b"_qs};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("Windows-1251") << ansi(u"Понедельник|"_qs) << QStringList{u"Понедельник|"_qs};
    // The UTF-8 byte-order mark is removed and the rest is decoded as UTF-8, not as Windows-1251.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + u"Среда"_qs.toUtf8() << QStringList{u"Среда"_qs};
    QTest::newRow("UTF-8 without mark") << u"Химия|"_qs.toUtf8() << QStringList{u"Химия|"_qs};
    // Reading ends at the first line holding a control byte. Only the lines before it are
    // returned, so the sound line after the damaged one is lost too.
    QTest::newRow("stops at noise") << QByteArray("a|\r\nb\x01x|\r\nc|\r\n", 14) << QStringList{u"a|"_qs};
    // The explicit length of 7 is needed: without it QByteArray would stop at the embedded NUL.
    // Here the NUL starts the second line, and only "a" is returned.
    QTest::newRow("stops at NUL") << QByteArray("a\r\n\0b\r\n", 7) << QStringList{u"a"_qs};
}

void TstOldFormat::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(oldLinesFromBytes(bytes), lines);
}

// closedFields keeps only the fields that end with the separator. In "a|b||" the empty third field
// counts, but a trailing field that has no closing "|" is dropped.
void TstOldFormat::fields()
{
    QCOMPARE(closedFields(u"a|b||"_qs, u'|'), (QStringList{u"a"_qs, u"b"_qs, QString()}));
    QCOMPARE(closedFields(u"a|b"_qs, u'|'), (QStringList{u"a"_qs})); // b lacks its "|"
    QCOMPARE(closedFields(QString(), u'|'), QStringList{});
    // oldCellText turns each ';'-terminated subject into a '\r'-terminated one, the form the
    // Nagruzka cells hold.
    QCOMPARE(oldCellText(u"Алгебра;Геометрия;"_qs), u"Алгебра\rГеометрия\r"_qs);
    // Neither the empty item nor the unterminated tail adds anything, so only the first subject
    // survives.
    QCOMPARE(oldCellText(u"Алгебра;;хвост"_qs), u"Алгебра\r"_qs);
    QCOMPARE(oldCellText(QString()), QString());
    // oldClassName removes the space between number and letter and lowercases the letter, so "5 а"
    // and "6 Б" match the names written by the program.
    QCOMPARE(oldClassName(u"5 а"_qs), u"5а"_qs);
    QCOMPARE(oldClassName(u"6 Б"_qs), u"6б"_qs);
    QCOMPARE(oldClassName(u"10 А 1"_qs), u"10а 1"_qs); // only the first space
}

// settings, a load with two classes and grid files with eight lessons.
void TstOldFormat::fullImport()
{
    // Copies the sound set into the fresh working folder, where the import looks for setting.ini,
    // nagruz.ini and setka/<day>.ini.
    QVERIFY(QFile::copy(kData + u"/setting.ini"_qs, adr() + u"/setting.ini"_qs));
    QVERIFY(QFile::copy(kData + u"/nagruz.ini"_qs, adr() + u"/nagruz.ini"_qs));
    // QFile::copy does not create folders, so setka/ has to exist before the day files are copied
    // into it.
    QDir(adr()).mkpath(u"setka"_qs);
    // Only Monday and Wednesday are given, which leaves Tuesday to show that a missing day file
    // stays empty.
    for (const QString &d : {u"Понедельник"_qs, u"Среда"_qs})
        QVERIFY(QFile::copy(kData + u"/setka/"_qs + d + u".ini"_qs, adr() + u"/setka/"_qs + d + u".ini"_qs));
    // The template holds 0 in set_1 row 1. After the import the row holds 1 (checked below), and
    // this flag is the once-only guard that a second start reads.
    QCOMPARE(setting(u"set_1"_qs, 1), u"0"_qs);

    bool ok = false;
    const FirstStartImport f = run(&ok);
    QVERIFY(ok);
    // pending is true on the start that does the import. secondStartImportsNothing shows it is
    // false once the guard is set.
    QVERIFY(f.pending);
    QVERIFY(f.report.messages.isEmpty());
    QVERIFY(f.report.settingsImported && f.report.loadImported);
    // The day numbers are the indexes into Setka: Monday is 1 and Wednesday is 3.
    QCOMPARE(f.report.gridDays, (QList<int>{1, 3}));
    QCOMPARE(setting(u"set_1"_qs, 1), u"1"_qs);
    ProgramState &st = m_s->state();

    // setting.ini
    QCOMPARE(st.mas_kab, (QStringList{u"12"_qs, u"31/20"_qs, u"Спортзал"_qs}));
    QCOMPARE(st.SGBlockPredm.size(), 1); // taught by the load, so it stays locked
    // Settings lines are stored in order: seven values go to set_1 rows 3..9. The password with an
    // apostrophe checks that quoting survives the whole import, and settings.sEdit4 shows the same
    // text.
    const QStringList set1{u"192.168.0.10"_qs, u"5000"_qs, u"admin"_qs, u"pa'ss"_qs, u"0"_qs, u"0"_qs, u"1"_qs};
    for (int row = 3; row <= 9; ++row)
        QCOMPARE(setting(u"set_1"_qs, row), set1[row - 3]);
    // The next seven values go to set_2 rows 1..7. Row 3 holds the lesson count, "8", which also
    // becomes max_ur.
    const QStringList set2{u"1"_qs, u"0"_qs, u"8"_qs, u"2"_qs, u"1"_qs, u"0"_qs, u"1"_qs};
    for (int row = 1; row <= 7; ++row)
        QCOMPARE(setting(u"set_2"_qs, row), set2[row - 1]);
    QCOMPARE(setting(u"set_2"_qs, 9), u"3"_qs);
    QCOMPARE(setting(u"set_3"_qs, 1), u"1"_qs);
    QCOMPARE(setting(u"set_3"_qs, 2), u"0"_qs);
    QCOMPARE(st.max_ur, 8);
    QCOMPARE(st.settings.sEdit4, u"pa'ss"_qs);

    // nagruz.ini: classes 5а and 6б, three teachers
    QCOMPARE(st.mas_Klass.size(), 2);
    // mas_Klass rows are [id, name], and the names have already been through oldClassName.
    QCOMPARE(st.mas_Klass[0].value(1), u"5а"_qs);
    QCOMPARE(st.mas_Klass[1].value(1), u"6б"_qs);
    // tab1vis is 1 only when load data was imported. noOldFiles shows it stays 0 without files.
    QCOMPARE(st.tab1vis, 1);
    // Class columns in Nagruzka and the grid tables are named "<class id>_kl".
    const QString k1 = st.mas_Klass[0].value(0) + u"_kl"_qs;
    const QString k2 = st.mas_Klass[1].value(0) + u"_kl"_qs;
    const QString iv = teacherId(u"Иванов И.И."_qs), pe = teacherId(u"Петрова А.А."_qs), si = teacherId(u"Сидоров С.С."_qs);
    // A teacher's cell for a class lists the subjects, each ended by '\r', in the form oldCellText
    // produces.
    QCOMPARE(cell(u"Nagruzka"_qs, k1, iv), u"Математика\rФизика\r"_qs);
    QCOMPARE(cell(u"Nagruzka"_qs, k2, iv), u"Математика\r"_qs);
    QCOMPARE(cell(u"Nagruzka"_qs, k2, pe), u"Литература\rРусский язык\r"_qs);
    QCOMPARE(cell(u"Nagruzka"_qs, k1, si), u"Химия\rБиология\r"_qs);
    // A teacher with nothing in a class gets empty text, and the query below confirms that no row
    // holds NULL in either class column.
    QCOMPARE(cell(u"Nagruzka"_qs, k2, si), QString());
    QVERIFY(m_s->db().select(u"SELECT 1 FROM Nagruzka WHERE [%1] IS NULL OR [%2] IS NULL"_qs.arg(k1, k2)).isEmpty());
    // The import gives each teacher row its own colour number in the color column.
    QCOMPARE(cell(u"Nagruzka"_qs, u"color"_qs, iv), u"1"_qs);
    QCOMPARE(cell(u"Nagruzka"_qs, u"color"_qs, si), u"3"_qs);
    QCOMPARE(st.RaspUrPredm.Count, 6); // the subject index was built after the import
    QCOMPARE(st.mas_Nagruzka.size(), 3);

    // grid: rows 7 and 8 exist in every day table; both classes filled on Monday and Wednesday
    for (const QString &t : Database::gridTables())
        QCOMPARE(rows(t), 8);
    // For lesson j and class column c the room cell is j*10+c. For example, lesson 3 of the second
    // class must hold "32", which shows that rows and columns are not shifted.
    for (int j = 1; j <= 8; ++j) {
        QCOMPARE(st.Setka[1].SetkaMasUr[j][1], u"Урок пн %1 5а"_qs.arg(j));
        QCOMPARE(st.Setka[1].SetkaMasUr[j][2], u"Урок пн %1 6б"_qs.arg(j));
        QCOMPARE(st.Setka[3].SetkaMasUr[j][2], u"Урок ср %1 6б"_qs.arg(j));
        QCOMPARE(st.Setka[1].SetkaMasKab[j][1], u"%1"_qs.arg(j * 10 + 1));
        QCOMPARE(st.Setka[3].SetkaMasKab[j][2], u"%1"_qs.arg(j * 10 + 2));
        QCOMPARE(st.Setka[2].SetkaMasUr[j][1], QString()); // no Tuesday file
    }
}

// The guard stops the second run: pending is false, and the room, class and teacher counts stay as
// they were. Importing the same files again would show up as higher counts.
void TstOldFormat::secondStartImportsNothing()
{
    QVERIFY(QFile::copy(kData + u"/setting.ini"_qs, adr() + u"/setting.ini"_qs));
    QVERIFY(QFile::copy(kData + u"/nagruz.ini"_qs, adr() + u"/nagruz.ini"_qs));
    run();
    const int rooms = rows(u"Kab"_qs), classes = rows(u"Klass"_qs), teachers = rows(u"Nagruzka"_qs);
    const FirstStartImport again = run();
    QVERIFY(!again.pending);
    QCOMPARE(rows(u"Kab"_qs), rooms);
    QCOMPARE(rows(u"Klass"_qs), classes);
    QCOMPARE(rows(u"Nagruzka"_qs), teachers);
}

// With no old files the import still succeeds and sets the guard. Files placed in the folder later
// are therefore not imported on the next start.
void TstOldFormat::noOldFiles()
{
    bool ok = false;
    const FirstStartImport f = run(&ok);
    QVERIFY(ok);
    QVERIFY(f.pending);
    QVERIFY(!f.report.settingsImported && !f.report.loadImported && f.report.gridDays.isEmpty());
    QVERIFY(m_p.messages.isEmpty());
    QCOMPARE(setting(u"set_1"_qs, 1), u"1"_qs);
    QCOMPARE(m_s->state().tab1vis, 0);
    QCOMPARE(rows(u"Klass"_qs), 0);
}

void TstOldFormat::settingsDefaults()
{
    // Empty values where defaults apply; a lesson count of 40 is no lesson count.
    QStringList l{u"~end~"_qs, u"~end~"_qs, u"ip"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs,
                  u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"2"_qs, u""_qs, u""_qs};
    // After the two ~end~ markers the values follow one per line. l[2] is set_1 row 3, l[9..15]
    // are set_2 rows 1..7, and so l[11] is the lesson count and l[15] is set_2 row 7.
    put(adr() + u"/setting.ini"_qs, ansi(l.join(u"\r\n"_qs) + u"\r\n"_qs));
    run();
    // Empty values take defaults: set_1 row 7 becomes 0, and rows 8 and 9 become 1.
    QCOMPARE(setting(u"set_1"_qs, 7), u"0"_qs); // server use
    QCOMPARE(setting(u"set_1"_qs, 8), u"1"_qs);
    QCOMPARE(setting(u"set_1"_qs, 9), u"1"_qs);
    // An empty lesson count falls back to 6, both in the table and in max_ur.
    QCOMPARE(setting(u"set_2"_qs, 3), u"6"_qs);
    QCOMPARE(m_s->state().max_ur, 6);
    for (int row : {4, 5, 6})
        QCOMPARE(setting(u"set_2"_qs, row), u"0"_qs);
    QCOMPARE(setting(u"set_2"_qs, 7), u"0"_qs); // "2" is not "1"
    // set_2 row 9 also takes the default 1 when its line is empty.
    QCOMPARE(setting(u"set_2"_qs, 9), u"1"_qs);

    // A second folder and session are needed, because the guard in the first folder is already set
    // and a second import there would do nothing.
    QTemporaryDir other;
    Session s(other.path());
    QVERIFY(s.prepare());
    // A lesson count of 40 is rejected and replaced by the same default 6 as an empty value.
    l[11] = u"40"_qs;
    put(other.path() + u"/setting.ini"_qs, ansi(l.join(u"\r\n"_qs) + u"\r\n"_qs));
    ScriptedPrompt p;
    firstStartImport(s.state(), s.db(), p);
    QCOMPARE(s.db().SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 0), u"6"_qs);
    QCOMPARE(s.state().max_ur, 6);
}

void TstOldFormat::damagedNagruz_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("teachers");
    QTest::addColumn<QString>("firstCell"); // first teacher, first class
    // A sound class line and one sound teacher line. Several rows add a damaged tail to this head
    // and expect these first lines to survive.
    const QByteArray head = ansi(u"5 а|6 Б|\r\nИванов|Алгебра;|Химия;|\r\n"_qs);
    // With no ~end~ and no final line break, the last closed teacher line is still taken.
    QTest::newRow("no ~end~") << head + ansi(u"Петров|Физика;|"_qs) << QStringList{u"5а"_qs, u"6б"_qs}
                              << QStringList{u"Иванов"_qs, u"Петров"_qs} << u"Алгебра\r"_qs;
    // The second load cell lacks its "|", so only the first class cell is kept for the teacher.
    QTest::newRow("load field without |") << ansi(u"5 а|6 Б|\r\nИванов|Алгебра;|Химия;\r\n~end~\r\n"_qs)
                                          << QStringList{u"5а"_qs, u"6б"_qs} << QStringList{u"Иванов"_qs}
                                          << u"Алгебра\r"_qs;
    // The class line without its final "|" yields only 5а, and the teacher's second cell has no
    // class to go to.
    QTest::newRow("class without |") << ansi(u"5 а|6 Б\r\nИванов|Алгебра;|Химия;|\r\n~end~"_qs)
                                     << QStringList{u"5а"_qs} << QStringList{u"Иванов"_qs} << u"Алгебра\r"_qs;
    // A teacher line with no closed field is not taken as a teacher.
    QTest::newRow("teacher without |") << head + ansi(u"Петров\r\n~end~\r\n"_qs) << QStringList{u"5а"_qs, u"6б"_qs}
                                       << QStringList{u"Иванов"_qs} << u"Алгебра\r"_qs;
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{} << QString();
    // Reading stops at the noise, and the sound lines before it are imported.
    QTest::newRow("noise after sound lines") << head + noise(4096, 7) << QStringList{u"5а"_qs, u"6б"_qs}
                                             << QStringList{u"Иванов"_qs} << u"Алгебра\r"_qs;
    QTest::newRow("only noise") << noise(65536, 11) << QStringList{} << QStringList{} << QString();
    // A class line of 5000 empty closed fields makes the whole file refused: there are neither
    // classes nor teachers.
    QTest::newRow("a class line of thousands") << QByteArray(5000, '|') + ansi(u"\r\nИванов|Алгебра;|\r\n"_qs)
                                               << QStringList{} << QStringList{} << QString();
    // 201 numbered class names on one line cause the whole file to be refused.
    QByteArray classLine;
    for (int i = 1; i <= 201; ++i)
        classLine += QByteArray::number(i) + '|';
    QTest::newRow("201 class names") << classLine + ansi(u"\r\nИванов|Алгебра;|\r\n"_qs) << QStringList{}
                                     << QStringList{} << QString();
    // The loop runs i = 0..1000, writing 1001 teacher lines, and the whole file is refused.
    QByteArray manyTeachers = ansi(u"5 а|\r\n"_qs);
    for (int i = 0; i <= 1000; ++i)
        manyTeachers += 'T' + QByteArray::number(i) + "|x;|\r\n";
    QTest::newRow("1001 teachers") << manyTeachers << QStringList{} << QStringList{} << QString();
    // Cells beyond the number of classes are ignored, and the first cell is kept.
    QTest::newRow("more cells than classes") << ansi(u"5 а|\r\nИванов|Алгебра;|Химия;|Труд;|\r\n~end~"_qs)
                                             << QStringList{u"5а"_qs} << QStringList{u"Иванов"_qs} << u"Алгебра\r"_qs;
}

// For each damaged case the import must still report ok. The test then compares the class names
// (mas_Klass column 1) and the teacher names (mas_Ped column 1) that were kept.
void TstOldFormat::damagedNagruz()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, classes);
    QFETCH(QStringList, teachers);
    QFETCH(QString, firstCell);
    put(adr() + u"/nagruz.ini"_qs, bytes);
    bool ok = false;
    run(&ok);
    QVERIFY(ok);
    const ProgramState &st = m_s->state();
    QStringList gotClasses, gotTeachers;
    for (const QStringList &k : st.mas_Klass)
        gotClasses << k.value(1);
    for (const QStringList &p : st.mas_Ped)
        gotTeachers << p.value(1);
    QCOMPARE(gotClasses, classes);
    QCOMPARE(gotTeachers, teachers);
    // The first cell is compared only when a teacher exists, because value() on an empty list
    // would give empty text anyway.
    if (!teachers.isEmpty())
        QCOMPARE(st.mas_Nagruzka.value(0).value(3), firstCell);
    // The grid tables fit the class list, whatever the file held.
    QVERIFY(LoadSetkaDB(m_s->state(), m_s->db()));
}

void TstOldFormat::damagedSetting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rooms");
    QTest::addColumn<QString>("ip");
    // Without any ~end~ every line is taken as a room, including the third one that looks like a
    // settings value. No settings are stored, so set_1 row 3 stays empty.
    QTest::newRow("no ~end~ at all") << ansi(u"12\r\n14\r\n192.168.0.1\r\n"_qs)
                                     << QStringList{u"12"_qs, u"14"_qs, u"192.168.0.1"_qs} << QString();
    // The file ends after two settings values. The first value is stored in set_1 row 3, and the
    // missing rest does not make the import fail.
    QTest::newRow("ends inside the settings") << ansi(u"12\r\n~end~\r\n~end~\r\n10.0.0.1\r\n80"_qs)
                                              << QStringList{u"12"_qs} << u"10.0.0.1"_qs;
    // Empty room lines and repeated rooms are dropped, which leaves one room.
    QTest::newRow("duplicates and empty rooms") << ansi(u"12\r\n\r\n12\r\n~end~\r\n"_qs) << QStringList{u"12"_qs}
                                                << QString();
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QString();
    QTest::newRow("noise") << noise(8192, 3) << QStringList{} << QString();
}

void TstOldFormat::damagedSetting()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rooms);
    QFETCH(QString, ip);
    put(adr() + u"/setting.ini"_qs, bytes);
    bool ok = false;
    run(&ok);
    QVERIFY(ok);
    if (QTest::currentDataTag() != QLatin1String("noise")) // noise may hold a sound first line
        QCOMPARE(m_s->state().mas_kab, rooms);
    QCOMPARE(setting(u"set_1"_qs, 3), ip);
    // The guard is set to 1 however damaged setting.ini was.
    QCOMPARE(setting(u"set_1"_qs, 1), u"1"_qs);
}

void TstOldFormat::damagedSetka()
{
    // Two classes are needed so that the grid has two class columns for the Monday lines to fill.
    put(adr() + u"/nagruz.ini"_qs, ansi(u"5 а|6 Б|\r\nИванов|Алгебра;|Химия;|\r\n~end~\r\n"_qs));
    // Monday: a lesson line without its last "|" and the file ends early;
    // Tuesday: empty; Wednesday: noise; Thursday: unreadable (a folder).
    put(adr() + u"/setka/Понедельник.ini"_qs, ansi(u"1|Алгебра|Химия\r\n2|Физика|Труд|\r\n"_qs));
    put(adr() + u"/setka/Вторник.ini"_qs, QByteArray());
    put(adr() + u"/setka/Среда.ini"_qs, noise(2048, 5));
    // A folder with the day file's name cannot be read as a file, so this day produces the only
    // message.
    QDir(adr()).mkpath(u"setka/Четверг.ini"_qs);
    bool ok = false;
    const FirstStartImport f = run(&ok);
    QVERIFY(ok);
    const ProgramState &st = m_s->state();
    // Lesson 1's line lacks its last "|", so Химия is dropped and only the first class gets its
    // lesson. Lesson 2's line is closed, so Труд reaches the second class.
    QCOMPARE(st.Setka[1].SetkaMasUr[1][1], u"Алгебра"_qs);
    QCOMPARE(st.Setka[1].SetkaMasUr[1][2], QString());
    QCOMPARE(st.Setka[1].SetkaMasUr[2][2], u"Труд"_qs);
    // The Monday lines hold no room fields, so the room cells stay empty.
    QCOMPARE(st.Setka[1].SetkaMasKab[1][1], QString());
    // Without setting.ini the lesson count is the default 6. The table therefore has that size,
    // even though the file held only two lesson lines.
    QCOMPARE(st.Setka[1].SetkaMasUr.size(), 7); // row 0 + six lessons
    // A partly read day still counts as imported, while the unreadable Thursday does not.
    QVERIFY(f.report.gridDays.contains(1));
    QVERIFY(!f.report.gridDays.contains(4));
    QCOMPARE(f.report.messages.size(), 1); // the unreadable Thursday file
    QVERIFY(f.report.messages.first().contains(u"Четверг.ini"_qs));
}

void TstOldFormat::encodedNagruzRefused()
{
    // These bytes are not taken as a load file. The import refuses the file, creates no classes
    // and shows exactly one message through the prompt.
    put(adr() + u"/nagruz.ini"_qs, QByteArray("\xd0\xee\xeb\xe0\xea\xee\r\n\xc2|\xc3|\r\n"));
    run();
    QCOMPARE(m_s->state().mas_Klass.size(), 0);
    QCOMPARE(m_p.messages.size(), 1);
    QVERIFY(m_p.messages.first().startsWith(u"Файл nagruz.ini не распознан"_qs));

    // The marker in plain text: the plain lines that follow are read.
    QTemporaryDir other;
    // A separate folder is used, because the guard in the first folder is already set.
    Session s(other.path());
    QVERIFY(s.prepare());
    // The plain-text marker line is skipped, and the lines after it are read as the class line and
    // a load line.
    put(other.path() + u"/nagruz.ini"_qs, ansi(u"Закодированно\r\n7 в|\r\nОрлов|ИЗО;|\r\n~end~\r\n"_qs));
    ScriptedPrompt p;
    firstStartImport(s.state(), s.db(), p);
    QCOMPARE(s.state().mas_Klass.value(0).value(1), u"7в"_qs);
    QCOMPARE(s.state().mas_Nagruzka.value(0).value(3), u"ИЗО\r"_qs);
}

void TstOldFormat::databaseFailureLeavesNothing()
{
    // With SpisPredm dropped, the step that empties the subject list fails. The import must then
    // undo all of nagruz.ini's changes.
    QVERIFY(QFile::copy(kData + u"/nagruz.ini"_qs, adr() + u"/nagruz.ini"_qs));
    // The import cannot empty the subject list: the file must leave nothing behind.
    QVERIFY(m_s->db().exec(u"DROP TABLE [SpisPredm]"_qs));
    // firstStartImportBegin reports the failure through report.dbFailed and through a message at
    // the end of the prompt's list.
    const FirstStartImport f = firstStartImportBegin(m_s->state(), m_s->db(), m_p);
    QVERIFY(f.report.dbFailed);
    QVERIFY(m_p.messages.last().startsWith(u"Не удалось перенести данные из файла nagruz.ini"_qs));
    // No classes or teachers remain from the failed file.
    QCOMPARE(rows(u"Klass"_qs), 0);
    QCOMPARE(rows(u"Nagruzka"_qs), 0);
    // SetkaUr_1 still has only its two own columns, so the class columns added during the import
    // were taken back too.
    QCOMPARE(m_s->db().select(u"PRAGMA table_info([SetkaUr_1])"_qs).size(), 2); // id, nam
    // The colour counter is back at 0: colours handed out to rows of the failed import are taken
    // back.
    QCOMPARE(m_s->state().collor, 0);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstOldFormat)
#include "tst_oldformat.moc"

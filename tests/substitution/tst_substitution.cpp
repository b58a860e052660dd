// Absences and substitutions: the layout upgrade of an older data.bcs, the
// store, their effect on the derived teachers of a day (coincidences, gaps,
// hours, open lessons), and the absence / subst commands of raspedit-cli.
#include "../cli/clirunner.h"
#include "fixture.h"

#include "analysis/dayengine.h"
#include "analysis/teachers.h"
#include "refdata/database.h"
#include "refdata/schema.h"
#include "refdata/session.h"
#include "substitution/cover.h"
#include "substitution/store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

// Every table's definition and rows, ordered, as text.
QString dumpTables(Database &db, const QStringList &skip = {})
{
    QString out;
    // Tables are read from sqlite_master sorted by name, and each table's rows are sorted too, so
    // two dumps of the same contents compare equal whatever order the rows were stored in.
    for (const QStringList &t : db.select(u"SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"_s)) {
        if (skip.contains(t.value(0)))
            continue;
        out += u"## "_s + t.value(0) + u'\n' + t.value(1) + u'\n';
        // sqlite_sequence has only the name and seq columns, so it is ordered by name; every other
        // table dumped here is ordered by its id column.
        const QString order = t.value(0) == u"sqlite_sequence"_s ? u"name"_s : u"id"_s;
        // Each row becomes one tab-joined line under its table's "## name" header and definition.
        // The upgrade test later splits the dump on that header.
        for (const QStringList &r : db.select(u"SELECT * FROM [%1] ORDER BY %2"_s.arg(t.value(0), order)))
            out += r.join(u'\t') + u'\n';
    }
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array. Two unreadable files therefore compare
    // equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kA = u"Алексеева А.А."_s; // Математика in 1А and 2А
const QString kB = u"Борисов Б.Б."_s;   // Физика in 1А, 2А, 3А
const QString kC = u"Васильева В.В."_s; // Русский in 1А, 2А, 3А
const QString kD = u"Григорьев Г.Г."_s; // Английский in 1А (group 1)
const QString kE = u"Дмитриева Д.Д."_s; // Английский in 1А (group 2)

// Three classes, four rows:
//        1А            2А          3А
//   1  Математика    Русский     Физика
//   2  Английский    Физика      Русский
//   3  Математика    —           —
//   4  Русский       Математика  —
void smallSchool(ProgramState &st, DayTable &t)
{
    // Both the state and the table are reset, so the five teachers and the grid are the only
    // contents whichever test calls this.
    st = ProgramState();
    t = DayTable();
    // The table gets four rows and three class columns, matching the grid drawn above.
    fixture::makeTable(st, t, 4, 3);
    const QStringList m{u"Математика"_s}, f{u"Физика"_s}, r{u"Русский"_s}, e{u"Английский"_s};
    // Each list gives the teacher's subject per class column, with an empty entry for no subject
    // in that class. The numbers 1 to 5 match the ids used literally later: 2 for B and 3 for C.
    fixture::addTeacher(st, kA, 1, {m, m, {}});
    fixture::addTeacher(st, kB, 2, {f, f, f});
    fixture::addTeacher(st, kC, 3, {r, r, r});
    // D and E both teach English in 1А, so the row-2 cell of 1А gets the two teachers "D, E" that
    // the later tests expect.
    fixture::addTeacher(st, kD, 4, {e, {}, {}});
    fixture::addTeacher(st, kE, 5, {e, {}, {}});
    // The index is built once all five teachers have been added.
    fixture::buildSubjectIndex(st);
    const QStringList rows[4] = {{u"Математика"_s, u"Русский"_s, u"Физика"_s},
                                 {u"Английский"_s, u"Физика"_s, u"Русский"_s},
                                 {u"Математика"_s, {}, {}},
                                 {u"Русский"_s, u"Математика"_s, {}}};
    // Cells are addressed from 1, while the rows array is indexed from 0, hence the -1. An empty
    // entry leaves the cell without a lesson.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            t.cell(i, j).ur = rows[i - 1][j - 1];
}

Absence absence(const ProgramState &st, const QString &name, const QString &reason, int first = 0, int last = 0)
{
    // Every record uses the same date, 1 December 2026, the date each test day uses. A first and
    // last row of 0 marks a whole-day absence, as A's absence in openLessons shows.
    return Absence{QDate(2026, 12, 1), teacherIdOf(st, name), name, reason, first, last};
}

Substitution cover(int row, const QString &klass, const QString &before, const QString &teachersBefore,
                   const QString &after, const QString &teacher, const QString &kind, int teacherId)
{
    // The arguments come in a different order from the struct: the teacher id moves ahead of the
    // teacher's name, and the trailing note is left empty.
    return Substitution{QDate(2026, 12, 1), row, klass, before, teachersBefore, after, teacherId, teacher, kind, {}};
}

// The program's order of analyses after a day is loaded, through `an`.
void analyse(DayAnalysis &an)
{
    // The later steps rely on the teachers this first call fills in. coverMovesTeachers clears
    // every uch and calls this sequence to derive them again.
    an.PoiskUchit({}, 1);
    an.KabPoisk(1, 0, {});
    an.NetUchit();
    an.Okna(1, -1);
}

} // namespace

// Qt Test runs initTestCase first, then each slot in declaration order. Each _data slot supplies
// the rows of the slot with the same name.
class TstSubstitution : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void upgradeOfOlderDatabase_data();
    void upgradeOfOlderDatabase();
    void storeRoundTrip();
    void noRecordsLeaveTheDayAsItWas_data();
    void noRecordsLeaveTheDayAsItWas();
    void coverMovesTeachers();
    void teachersOfACoveredCell_data();
    void teachersOfACoveredCell();
    void editedCellDropsItsSubstitution();
    void openLessons();
    void cliHappyPath();
    void cliRefusesAndChangesNothing_data();
    void cliRefusesAndChangesNothing();

private:
    // The demo school lives for the whole run. Each CLI test works on its own copy, so changes
    // made by one row never reach another.
    QTemporaryDir m_demoDir;
    QString m_demo;    // a demonstration school made once
    QString m_demoDay; // its first saved day, dd.MM.yyyy
    QString copyDemo(QTemporaryDir &dir);
};

void TstSubstitution::initTestCase()
{
    m_demo = m_demoDir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(m_demo));
    // raspedit-cli's demo command builds a school with saved days in the directory given as base.
    const CliRun r = runCli(m_demo, {u"demo"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Day files are sorted by file name. Their names are dd.MM.yyyy, so "first" means first in
    // text order, not the earliest date.
    QStringList days = QDir(m_demo + u"/r_data"_s).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    // chopped(4) removes ".ini", leaving the date text the CLI takes as DAY.
    m_demoDay = days.first().chopped(4);
}

QString TstSubstitution::copyDemo(QTemporaryDir &dir)
{
    const QString to = dir.filePath(u"school"_s);
    // The copy walks every file under the demo, subdirectories included, and recreates each
    // relative path under the fresh directory before copying.
    QDirIterator it(m_demo, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString target = to + u'/' + QDir(m_demo).relativeFilePath(from);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(from, target);
    }
    return to;
}

void TstSubstitution::upgradeOfOlderDatabase_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("version 1") << 1;
    QTest::newRow("made before the number (0)") << 0;
}

// A school of layout 1 (a class, a teacher with load, grid rows, settings)
// opened at start-up: the two new tables appear, every older table keeps its
// definition and rows, and the file reads version 2.
void TstSubstitution::upgradeOfOlderDatabase()
{
    QFETCH(int, stored);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    QString before;
    {
        Database db(path);
        QVERIFY(db.open() && createSchema(db, 7));
        // A class row is added and its new id names the per-class column added to every table. The
        // load row then writes into that "<id>_kl" column.
        QVERIFY(db.Dob_v_Tabl_Stroku(u"Klass"_s, u"5а"_s, u"klass"_s));
        const QString klass = db.lastInsertId();
        QVERIFY(db.addClassColumnEverywhere(klass));
        // The apostrophe in the name and the trailing carriage return in the subject check that
        // quoting and raw values survive the upgrade unchanged.
        QVERIFY(db.Dob_v_Tabl_Stroku(u"Nagruzka"_s, u"О'Брайен"_s, u"fio"_s));
        QVERIFY(db.ZapisDan(u"Nagruzka"_s, klass + u"_kl"_s, u"Математика\r"_s, db.lastInsertId()));
        // The layout of version 1 had neither table.
        QVERIFY(db.exec(u"DROP TABLE [Otsutstvie]"_s) && db.exec(u"DROP TABLE [Zamena]"_s));
        QVERIFY(db.exec(u"PRAGMA user_version = %1"_s.arg(stored)));
        // The dump is taken while this connection is still open. The block then closes it before
        // Session opens the same file.
        before = dumpTables(db);
    }
    Session session(dir.path());
    // prepare and load are both called, in the order start-up uses, and either failure prints the
    // session's error text.
    QVERIFY2(session.prepare(), qPrintable(session.error()));
    QVERIFY2(session.load(), qPrintable(session.error()));
    Database &db = session.db();
    QCOMPARE(schemaVersion(db), 2);
    // SpisPredm is derived anew by every load.
    const QStringList fresh{u"Otsutstvie"_s, u"Zamena"_s, u"SpisPredm"_s, u"sqlite_sequence"_s};
    QString beforeKept;
    {
        // The same dump of the old file, without the tables a load rebuilds.
        QStringList parts = before.split(u"## "_s, Qt::SkipEmptyParts);
        for (const QString &p : parts)
            if (!fresh.contains(p.section(u'\n', 0, 0)))
                beforeKept += u"## "_s + p;
    }
    QCOMPARE(dumpTables(db, fresh), beforeKept);
    // The new tables work at once.
    QString error;
    // Writing to the newly created table right after the upgrade shows it accepts rows, and the
    // load below reads the one row back.
    QVERIFY2(saveAbsence(db, Absence{QDate(2026, 12, 1), 1, u"О'Брайен"_s, u"болезнь"_s, 0, 0}, &error), qPrintable(error));
    DaySubstitutions day;
    QVERIFY(loadDaySubstitutions(db, QDate(2026, 12, 1), day, &error));
    QCOMPARE(day.absences.size(), 1);
}

void TstSubstitution::storeRoundTrip()
{
    QTemporaryDir dir;
    Database db(databasePath(dir.path()));
    QVERIFY(db.open() && createSchema(db));
    const QDate d(2026, 12, 1), other(2026, 12, 2);
    QString error;
    // replaced starts true and found starts false. The checks that follow therefore show the calls
    // actually set these flags rather than leaving them untouched.
    bool replaced = true, found = false;
    const Absence whole{d, 3, u"Иванов И.И."_s, u"болезнь"_s, 0, 0};
    // Apostrophes in both the name and the reason exercise quoting in the SQL the store builds.
    const Absence part{d, 4, u"О'Нил"_s, u"курсы 'повышения'"_s, 2, 3};
    QVERIFY(saveAbsence(db, whole, &error, &replaced));
    QVERIFY(!replaced);
    QVERIFY(saveAbsence(db, part, &error));
    QVERIFY(saveAbsence(db, Absence{other, 3, u"Иванов И.И."_s, u"другое"_s, 0, 0}, &error));
    const Substitution s1{d, 2, u"5а"_s, u"Физика"_s, u"Иванов И.И."_s, u"Химия"_s, 7, u"Петров П.П."_s,
                          kVidZamenaPredmetom, u"с учебником"_s};
    // A cancelled lesson has no subject, no covering teacher and teacher id 0 after.
    const Substitution s2{d, 1, u"6б"_s, u"Алгебра"_s, u"Иванов И.И."_s, {}, 0, {}, kVidSnyat, {}};
    QVERIFY(saveSubstitution(db, s1, &error, &replaced));
    QVERIFY(!replaced);
    QVERIFY(saveSubstitution(db, s2, &error));

    DaySubstitutions day;
    QVERIFY(loadDaySubstitutions(db, d, day, &error));
    // Absences sorted by name put "Иванов" before "О'Нил" because И comes before О in Cyrillic
    // order. s2 at row 1 comes before s1 at row 2.
    QCOMPARE(day.absences, (QList<Absence>{whole, part})); // by name
    QCOMPARE(day.substitutions, (QList<Substitution>{s2, s1})); // by row

    // A second record of the same teacher / cell replaces the first.
    Absence again = whole;
    // The same date, id 3 and name make this a repeat of "whole", so it replaces that record. The
    // count stays 2 and the sorted first entry now reads row 4.
    again.firstRow = again.lastRow = 4;
    QVERIFY(saveAbsence(db, again, &error, &replaced));
    QVERIFY(replaced);
    Substitution s1b = s1;
    s1b.teacherAfter = u"Сидоров С.С."_s;
    // The key is the date, row and class, so the changed covering teacher overwrites s1 rather
    // than adding a third record.
    QVERIFY(saveSubstitution(db, s1b, &error, &replaced));
    QVERIFY(replaced);
    QVERIFY(loadDaySubstitutions(db, d, day, &error));
    QCOMPARE(day.absences.size(), 2);
    QCOMPARE(day.absences.first().firstRow, 4);
    QCOMPARE(day.substitutions.size(), 2);
    QCOMPARE(day.substitutions.last().teacherAfter, u"Сидоров С.С."_s);

    // Removal by id, by the recorded name (teacher gone from the load), and of nothing.
    QVERIFY(removeAbsence(db, d, 3, u"Иванов И.И."_s, &found, &error));
    QVERIFY(found);
    // Id 0 with only the recorded name still finds the record for O'Нил, whose id is 4.
    QVERIFY(removeAbsence(db, d, 0, u"О'Нил"_s, &found, &error));
    QVERIFY(found);
    // Removing a record that is already gone still returns true; only found turns false.
    QVERIFY(removeAbsence(db, d, 3, u"Иванов И.И."_s, &found, &error));
    QVERIFY(!found);
    // A substitution is removed by date, row and class.
    QVERIFY(removeSubstitution(db, d, 1, u"6б"_s, &found, &error));
    QVERIFY(found);
    QVERIFY(loadDaySubstitutions(db, d, day, &error));
    QVERIFY(day.absences.isEmpty());
    QCOMPARE(day.substitutions, QList<Substitution>{s1b});
    QVERIFY(loadDaySubstitutions(db, other, day, &error));
    QCOMPARE(day.absences.size(), 1); // the other date untouched
}

void TstSubstitution::noRecordsLeaveTheDayAsItWas_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("withAbsences");
    // Three seeds, each with and without absences, give six rows.
    for (quint32 seed : {1u, 7u, 42u}) {
        QTest::addRow("nothing recorded, seed %u", seed) << seed << false;
        QTest::addRow("absences but no substitution, seed %u", seed) << seed << true;
    }
}

// Deriving a day through SubstitutedAnalysis with nothing covered gives the
// very table the plain engine gives: teachers, colours, gaps, warnings.
void TstSubstitution::noRecordsLeaveTheDayAsItWas()
{
    QFETCH(quint32, seed);
    QFETCH(bool, withAbsences);
    ProgramState st;
    DayTable plain;
    fixture::realisticDay(st, plain, 25, 8, seed);
    // CheckBox4 is set before the copy, so both tables share the same setting.
    plain.CheckBox4 = true;
    // The copy is taken before any analysis, so the two tables start identical.
    DayTable covered = plain;
    ScriptedPrompt prompt;

    DayEngine plainEngine(st, plain, prompt);
    analyse(plainEngine);

    DaySubstitutions day;
    day.date = QDate(2026, 12, 1);
    if (withAbsences)
        day.absences = {absence(st, st.mas_Ped.at(0).at(1), u"болезнь"_s),
                        absence(st, st.mas_Ped.at(1).at(1), u"курсы"_s, 2, 4)};
    DayEngine inner(st, covered, prompt);
    // The wrapper analyses the covered table through the inner engine, with the day's records.
    SubstitutedAnalysis an(st, covered, inner, day);
    analyse(an);

    for (int i = 1; i <= plain.rows(); ++i)
        for (int j = 1; j <= plain.cols(); ++j)
            QVERIFY2(covered.cell(i, j) == plain.cell(i, j), qPrintable(u"cell %1,%2"_s.arg(i).arg(j)));
    QCOMPARE(covered.Memo1, plain.Memo1);
    // Both the table's Memo1 and the engine's Memo1 must match the plain run.
    QCOMPARE(inner.Memo1, plainEngine.Memo1);
}

// A covers nothing, C covers A's row-1 maths: C is then busy twice in row 1
// (a coincidence in C's colour), A is free (A's row-1 lesson no longer counts
// the gap before row 3), and the hours move from A to C.
void TstSubstitution::coverMovesTeachers()
{
    ProgramState st;
    DayTable t;
    smallSchool(st, t);
    t.CheckBox4 = true;
    ScriptedPrompt prompt;
    DayEngine inner(st, t, prompt);
    DaySubstitutions day;
    day.date = QDate(2026, 12, 1);
    // A is absent only in row 1, and no substitution is recorded yet.
    day.absences = {absence(st, kA, u"болезнь"_s, 1, 1)};
    SubstitutedAnalysis an(st, t, inner, day);

    // An absence alone moves nobody. A keeps the 1А row-1 cell. A teaches in rows 1 and 3 of 1А
    // and row 4 of 2А, giving 3 lessons. C teaches Russian in row 1 of 2А, row 2 of 3А and row 4
    // of 1А, also giving 3.
    analyse(an);
    QCOMPARE(t.cell(1, 1).uch, kA);
    QCOMPARE(t.cell(1, 1).okna, u"1"_s); // A: rows 1 and 3, one free row between
    QCOMPARE(t.cell(1, 1).fill, kFillWhite);
    QCOMPARE(KolUrUUchVDen(t, kA), 3);
    QCOMPARE(KolUrUUchVDen(t, kC), 3);

    day.substitutions = {cover(1, u"1А"_s, u"Математика"_s, kA, u"Математика"_s, kC, kVidZamena, teacherIdOf(st, kC))};
    // setDay swaps in the records. It does not redo the derivation, hence the clearing of uch
    // below.
    an.setDay(day);
    for (int i = 1; i <= t.rows(); ++i) // a fresh derivation, as after a load
        for (int j = 1; j <= t.cols(); ++j)
            t.cell(i, j).uch.clear();
    analyse(an);
    QCOMPARE(t.cell(1, 1).uch, kC);
    QVERIFY(an.applied().value(0).applied);
    // Both of C's row-1 cells take the same fill.
    QCOMPARE(t.cell(1, 1).fill, colorr[3]);
    QCOMPARE(t.cell(1, 2).fill, colorr[3]); // C also teaches 2А in row 1
    QCOMPARE(t.cell(1, 1).urColor, kFontWhite);
    QCOMPARE(t.cell(1, 1).okna, u""_s);    // C's next lesson (row 2, 3А) follows at once
    QCOMPARE(t.cell(3, 1).okna, u""_s);    // A's remaining lessons: rows 3 and 4, no gap
    // A drops from 3 lessons to 2, keeping rows 3 and 4. C rises from 3 to 4, adding row 1 in 1А.
    QCOMPARE(KolUrUUchVDen(t, kA), 2);
    QCOMPARE(KolUrUUchVDen(t, kC), 4);
    QCOMPARE(busyColumn(t, kA, 1), 0);
    // With column 2 given, the lookup for C in row 1 reports column 1, the other cell C holds
    // there. For A it reports 0, no column.
    QCOMPARE(busyColumn(t, kC, 1, 2), 1);
}

void TstSubstitution::teachersOfACoveredCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("klass");
    QTest::addColumn<QString>("absent");   // absent for the whole day
    QTest::addColumn<QString>("cellAfter"); // the cell's subject after
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QString>("expected");

    QTest::newRow("same subject") << 1 << u"1А"_s << kA << u"Математика"_s << kVidZamena << kB << kB;
    QTest::newRow("own subject") << 1 << u"1А"_s << kA << u"Физика"_s << kVidZamenaPredmetom << kB << kB;
    // Row 2 of 1А plans "D, E". Only the absent teacher's place is taken, so C replaces D and E
    // stays.
    QTest::newRow("one of two teachers absent") << 2 << u"1А"_s << kD << u"Английский"_s << kVidZamena << kC
                                                 << kC + u", "_s + kE;
    // With E absent, C takes the second place, giving "D, C".
    QTest::newRow("absent one is the second") << 2 << u"1А"_s << kE << u"Английский"_s << kVidZamena << kC
                                               << kD + u", "_s + kC;
    // When nobody is recorded absent, the covering teacher replaces the whole planned list.
    QTest::newRow("nobody recorded absent") << 2 << u"1А"_s << QString() << u"Английский"_s << kVidZamena << kC << kC;
    QTest::newRow("cancelled") << 1 << u"1А"_s << kA << QString() << kVidSnyat << QString() << QString();
    // A joined lesson leaves only B, even though just D of the pair is absent.
    QTest::newRow("joined") << 2 << u"1А"_s << kD << u"Английский"_s << kVidObedinenie << kB << kB;
}

void TstSubstitution::teachersOfACoveredCell()
{
    QFETCH(int, row);
    QFETCH(QString, klass);
    QFETCH(QString, absent);
    QFETCH(QString, cellAfter);
    QFETCH(QString, kind);
    QFETCH(QString, teacher);
    QFETCH(QString, expected);
    ProgramState st;
    DayTable t;
    smallSchool(st, t);
    const int col = classColumnOf(st, klass);
    // The planned subject is read before the cell is overwritten, because the substitution records
    // it as "before".
    const QString before = t.cell(row, col).ur;
    t.cell(row, col).ur = cellAfter; // the cell holds what is taught
    ScriptedPrompt prompt;
    DayEngine engine(st, t, prompt);
    // Only the teacher search runs, so the cell holds its load teachers before the substitution is
    // applied.
    engine.PoiskUchit({}, 1);
    DaySubstitutions day;
    day.date = QDate(2026, 12, 1);
    if (!absent.isEmpty())
        day.absences = {absence(st, absent, u"болезнь"_s)};
    // Row 2 of 1А is the English pair and row 1 is A's maths, matching the rows used in the data.
    const QString planned = row == 2 ? kD + u", "_s + kE : kA;
    day.substitutions = {cover(row, klass, before, planned, cellAfter, teacher, kind, teacherIdOf(st, teacher))};
    // applySubstitutions is called directly, without SubstitutedAnalysis.
    const QList<AppliedSubstitution> applied = applySubstitutions(st, t, day);
    QVERIFY(applied.value(0).applied);
    QCOMPARE(t.cell(row, col).uch, expected);
    // Applying twice changes nothing (an edit re-derives only missing teachers).
    applySubstitutions(st, t, day);
    QCOMPARE(t.cell(row, col).uch, expected);
}

// A cell whose subject was changed after its substitution was recorded keeps
// the teachers of its load, and the absent teacher's lesson is open again.
void TstSubstitution::editedCellDropsItsSubstitution()
{
    ProgramState st;
    DayTable t;
    smallSchool(st, t);
    ScriptedPrompt prompt;
    DayEngine inner(st, t, prompt);
    DaySubstitutions day;
    day.date = QDate(2026, 12, 1);
    day.absences = {absence(st, kA, u"болезнь"_s)};
    // Both records name B with id 2. The first expects Физика in a cell that still reads
    // Математика, and the second names a class the table does not have.
    day.substitutions = {cover(1, u"1А"_s, u"Математика"_s, kA, u"Физика"_s, kB, kVidZamenaPredmetom, 2),
                         cover(1, u"9Я"_s, u"Математика"_s, kA, u"Математика"_s, kB, kVidZamena, 2)};
    SubstitutedAnalysis an(st, t, inner, day);
    analyse(an); // the cell still says Математика: not what the substitution recorded
    QCOMPARE(t.cell(1, 1).uch, kA);
    QCOMPARE(an.applied().size(), 2);
    QVERIFY(!an.applied()[0].applied);
    QCOMPARE(an.applied()[0].reason, u"В клетке записан «Математика» вместо «Физика»"_s);
    QVERIFY(!an.applied()[1].applied);
    QCOMPARE(an.applied()[1].reason, u"Класса 9Я нет в расписании"_s);
    // With both records refused, every lesson of A, absent all day, stays open: row 1 and row 3 in
    // 1А, and row 4 in 2А, which makes 3.
    QCOMPARE(raspedit::openLessons(st, t, an.day(), an.applied()).size(), 3);
}

void TstSubstitution::openLessons()
{
    ProgramState st;
    DayTable t;
    smallSchool(st, t);
    ScriptedPrompt prompt;
    DayEngine inner(st, t, prompt);
    DaySubstitutions day;
    day.date = QDate(2026, 12, 1);
    // A all day; E (second teacher of row-2 English) rows 2-3; B rows 3-4 (no lesson there).
    day.absences = {absence(st, kA, u"болезнь"_s), absence(st, kE, u"курсы"_s, 2, 3),
                    absence(st, kB, u"другое"_s, 3, 4)};
    // A's row-3 lesson is cancelled and the row-4 lesson in 2А goes to C, whose id is 3.
    day.substitutions = {cover(3, u"1А"_s, u"Математика"_s, kA, {}, {}, kVidSnyat, 0),
                         cover(4, u"2А"_s, u"Математика"_s, kA, u"Математика"_s, kC, kVidZamena, 3)};
    // A cancellation records an empty subject after, so the cell is emptied to match. Otherwise
    // the record is refused the way the edited-cell test shows.
    t.cell(3, 1).ur.clear(); // cancelled
    SubstitutedAnalysis an(st, t, inner, day);
    analyse(an);
    const QList<OpenLesson> open = raspedit::openLessons(st, t, an.day(), an.applied());
    // A's rows 3 and 4 are handled, leaving row 1. E's only lesson, the row-2 English, is open. B
    // has nothing in rows 3 and 4. That makes two.
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].row, 1);
    QCOMPARE(open[0].klass, u"1А"_s);
    QCOMPARE(open[0].absent, kA);
    QCOMPARE(open[0].reason, u"болезнь"_s);
    QCOMPARE(open[1].row, 2);
    QCOMPARE(open[1].teachers, kD + u", "_s + kE);
    QCOMPARE(open[1].absent, kE);
    QCOMPARE(open[1].reason, u"курсы"_s);
    // C, covering row 4 in 2А, is busy there twice now (1А Русский as well).
    QCOMPARE(busyColumn(t, kC, 4, 2), 1);
    // Renamed since the absence was recorded: found by id under the new name.
    st.mas_Ped[0][1] = u"Алексеева-Петрова А.А."_s;
    QVERIFY(absenceAt(st, an.day(), u"Алексеева-Петрова А.А."_s, 1));
    QVERIFY(!absenceAt(st, an.day(), kA, 1));
}

void TstSubstitution::cliHappyPath()
{
    QTemporaryDir dir;
    const QString base = copyDemo(dir);
    const QString day = m_demoDay;
    const QString file = base + u"/r_data/"_s + day + u".ini"_s;
    // "cells" is an array of rows, each an array of class cells. [0][0] is row 1 of the first
    // class.
    const QJsonArray cells0 = runCli(base, {u"day"_s, u"show"_s, day}).json()[u"cells"_s].toArray();
    // The teacher of the first class's first lesson, and one who is free then.
    const QString absent = cells0[0].toArray()[0].toObject()[u"uch"_s].toString().section(u", "_s, 0, 0);
    const QString subject = cells0[0].toArray()[0].toObject()[u"ur"_s].toString();
    const QString klass = runCli(base, {u"day"_s, u"show"_s, day}).json()[u"classes"_s].toArray()[0].toString();
    QVERIFY(!absent.isEmpty());
    const QJsonArray teachers = runCli(base, {u"load"_s}).json()[u"teachers"_s].toArray();
    QString free;
    // The first load teacher whose name appears in no row-1 cell is chosen. contains is a
    // substring test on the joined teacher lists.
    for (const QJsonValue &v : teachers) {
        const QString n = v.toObject()[u"fio"_s].toString();
        bool busy = false;
        for (const QJsonValue &c : cells0[0].toArray())
            busy = busy || c.toObject()[u"uch"_s].toString().contains(n);
        if (!busy) {
            free = n;
            break;
        }
    }
    QVERIFY(!free.isEmpty());

    CliRun r = runCli(base, {u"absence"_s, u"add"_s, day, absent, u"--reason"_s, u"болезнь"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    r = runCli(base, {u"absence"_s, u"list"_s, day});
    QCOMPARE(r.json().array().size(), 1);
    QCOMPARE(r.json().array()[0][u"reason"_s].toString(), u"болезнь"_s);
    r = runCli(base, {u"subst"_s, u"open"_s, day});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The absent teacher has a lesson in row 1, so at least one lesson is open.
    const int open0 = r.json()[u"count"_s].toInt();
    QVERIFY(open0 >= 1);
    QCOMPARE(r.json()[u"open"_s].toArray()[0][u"klass"_s].toString(), klass);

    // Another subject by a free teacher: the day file's cell changes, nothing else.
    const QByteArray fileBefore = readFile(file);
    // Row 1 of the first class gets a free teacher and a different subject, so the kind is
    // recorded as a substitution by another subject.
    r = runCli(base, {u"subst"_s, u"set"_s, day, u"1"_s, klass, u"--teacher"_s, free, u"--subject"_s, u"Чтение"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.json()[u"kind"_s].toString(), kVidZamenaPredmetom);
    QCOMPARE(r.json()[u"subjectBefore"_s].toString(), subject);
    const QByteArray fileAfter = readFile(file);
    QVERIFY(fileAfter != fileBefore);
    const QJsonArray cells1 = runCli(base, {u"day"_s, u"show"_s, day}).json()[u"cells"_s].toArray();
    QCOMPARE(cells1[0].toArray()[0][u"ur"_s].toString(), u"Чтение"_s);
    // Every cell except row 1 of the first class keeps its subject.
    for (int i = 0; i < cells0.size(); ++i)
        for (int j = 0; j < cells0[i].toArray().size(); ++j)
            if (i || j)
                QCOMPARE(cells1[i].toArray()[j][u"ur"_s], cells0[i].toArray()[j][u"ur"_s]);
    r = runCli(base, {u"subst"_s, u"open"_s, day});
    // Covering that lesson closes exactly one open lesson.
    QCOMPARE(r.json()[u"count"_s].toInt(), open0 - 1);

    // Cancelling the same lesson replaces that substitution and empties the cell.
    r = runCli(base, {u"subst"_s, u"set"_s, day, u"1"_s, klass, u"--cancel"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.json()[u"kind"_s].toString(), kVidSnyat);
    QCOMPARE(r.json()[u"subjectBefore"_s].toString(), subject); // the planned lesson is kept
    QVERIFY(r.json()[u"replaced"_s].toBool());
    const QJsonArray cells2 = runCli(base, {u"day"_s, u"show"_s, day}).json()[u"cells"_s].toArray();
    QCOMPARE(cells2[0].toArray()[0][u"ur"_s].toString(), QString());
    QCOMPARE(cells2[0].toArray()[0][u"kab"_s].toString(), QString());
    r = runCli(base, {u"subst"_s, u"list"_s, day});
    QCOMPARE(r.json().array().size(), 1);
    // teachersBefore still begins with the absent teacher, so it comes from the planned lesson,
    // not from the replaced substitution.
    QCOMPARE(r.json().array()[0][u"teachersBefore"_s].toString().section(u", "_s, 0, 0), absent);

    // With the absence removed, nothing remains open, whatever the substitutions.
    r = runCli(base, {u"absence"_s, u"remove"_s, day, absent});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"count"_s].toInt(), 0);

    // Help needs no school, so no base directory is passed.
    const CliRun help = runCli({}, {u"--help"_s});
    QVERIFY(help.out.contains("absence add DATE TEACHER"));
    QVERIFY(help.out.contains("subst open DATE"));
}

void TstSubstitution::cliRefusesAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("args"); // DAY stands for the demo's day, T1 / T2 for teachers
    QTest::addColumn<QString>("message");
    QTest::newRow("absence of an unknown teacher") << QStringList{u"absence"_s, u"add"_s, u"DAY"_s, u"Нет Такого"_s}
                                                   << u"Учитель «Нет Такого» не найден в нагрузке"_s;
    QTest::newRow("absence rows beyond the day")
        << QStringList{u"absence"_s, u"add"_s, u"DAY"_s, u"T1"_s, u"--rows"_s, u"3-9"_s}
        << u"Уроки отсутствия указываются как A-B, номера от 1 до 7: 3-9"_s;
    QTest::newRow("absence rows reversed") << QStringList{u"absence"_s, u"add"_s, u"DAY"_s, u"T1"_s, u"--rows"_s, u"4-2"_s}
                                           << u"номера от 1 до 7: 4-2"_s;
    // Only T1 is recorded absent beforehand, so T2 has no absence to remove.
    QTest::newRow("removing an absence never recorded") << QStringList{u"absence"_s, u"remove"_s, u"DAY"_s, u"T2"_s}
                                                        << u"не отмечен отсутствующим"_s;
    QTest::newRow("unknown class") << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"1"_s, u"12я"_s, u"--cancel"_s}
                                   << u"Класс «12я» не найден"_s;
    // Both 8 and 0 fall outside the range in the message.
    QTest::newRow("row out of range") << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"8"_s, u"5а"_s, u"--cancel"_s}
                                      << u"Номер урока должен быть от 1 до 7: 8"_s;
    QTest::newRow("row zero") << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"0"_s, u"5а"_s, u"--cancel"_s}
                              << u"Номер урока должен быть от 1 до 7: 0"_s;
    QTest::newRow("unknown covering teacher")
        << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"1"_s, u"5а"_s, u"--teacher"_s, u"Нет Такого"_s}
        << u"Учитель «Нет Такого» не найден в нагрузке"_s;
    QTest::newRow("covering teacher busy in that row")
        << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"1"_s, u"5а"_s, u"--teacher"_s, u"T2"_s}
        << u"уже занят на 1-м уроке"_s;
    // T1 is the teacher recorded absent, and the refusal quotes that absence's reason.
    QTest::newRow("covering teacher absent") << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"1"_s, u"5а"_s, u"--teacher"_s, u"T1"_s}
                                             << u"отсутствует на 1-м уроке (болезнь)"_s;
    QTest::newRow("forbidden character in the subject")
        << QStringList{u"subst"_s, u"set"_s, u"DAY"_s, u"1"_s, u"5а"_s, u"--teacher"_s, u"T3"_s, u"--subject"_s, u"Физ#ра"_s}
        << u"Недопустимый символ: «#»"_s;
    // No day file exists for this date, so both commands refuse.
    QTest::newRow("date without a saved day")
        << QStringList{u"subst"_s, u"set"_s, u"01.01.2001"_s, u"1"_s, u"5а"_s, u"--cancel"_s}
        << u"А расписания на 01.01.2001 не существует"_s;
    QTest::newRow("open lessons of a date without a day") << QStringList{u"subst"_s, u"open"_s, u"01.01.2001"_s}
                                                          << u"А расписания на 01.01.2001 не существует"_s;
}

// Each refusal: exit 1, the reason in Russian on stderr, and neither the
// database nor the day file changed. T1 is recorded absent beforehand; T2
// teaches in row 1 elsewhere; T3 is free in row 1.
void TstSubstitution::cliRefusesAndChangesNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString base = copyDemo(dir);
    const QJsonObject show = runCli(base, {u"day"_s, u"show"_s, m_demoDay}).json().object();
    const QJsonArray row1 = show[u"cells"_s].toArray()[0].toArray();
    const QJsonArray classes = show[u"classes"_s].toArray();
    QVERIFY(classes.contains(u"5а"_s));
    // The column of "5а" in the class list picks 5а's row-1 cell, and its first teacher becomes
    // T1.
    const QString t1 = row1[classes.toVariantList().indexOf(u"5а"_s)][u"uch"_s].toString().section(u", "_s, 0, 0);
    QString t2, t3;
    for (const QJsonValue &c : row1) {
        const QString n = c[u"uch"_s].toString().section(u", "_s, 0, 0);
        // T2 is the first row-1 teacher other than T1. Once set, it is not overwritten by later
        // cells.
        if (!n.isEmpty() && n != t1 && t2.isEmpty())
            t2 = n;
    }
    for (const QJsonValue &v : runCli(base, {u"load"_s}).json()[u"teachers"_s].toArray()) {
        const QString n = v[u"fio"_s].toString();
        bool busy = false;
        for (const QJsonValue &c : row1)
            busy = busy || c[u"uch"_s].toString().contains(n);
        // T3 is the first load teacher found in no row-1 cell.
        if (!busy && t3.isEmpty())
            t3 = n;
    }
    QVERIFY(!t1.isEmpty() && !t2.isEmpty() && !t3.isEmpty());
    // T1's absence is recorded before either snapshot, so it belongs to both.
    QCOMPARE(runCli(base, {u"absence"_s, u"add"_s, m_demoDay, t1, u"--reason"_s, u"болезнь"_s}).exitCode, 0);

    for (QString &a : args)
        a = a == u"DAY"_s ? m_demoDay : a == u"T1"_s ? t1 : a == u"T2"_s ? t2 : a == u"T3"_s ? t3 : a;
    const QString file = base + u"/r_data/"_s + m_demoDay + u".ini"_s;
    const QByteArray fileBefore = readFile(file);
    QString dbBefore;
    {
        Database db(databasePath(base));
        QVERIFY(db.open());
        // SpisPredm is rebuilt by every load and sqlite_sequence can change with it, so both are
        // left out of the comparison.
        dbBefore = dumpTables(db, {u"SpisPredm"_s, u"sqlite_sequence"_s});
    }
    const CliRun r = runCli(base, args);
    QCOMPARE(r.exitCode, 1);
    // The expected text only needs to appear within stderr; it need not match the whole output.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(readFile(file), fileBefore);
    Database db(databasePath(base));
    QVERIFY(db.open());
    QCOMPARE(dumpTables(db, {u"SpisPredm"_s, u"sqlite_sequence"_s}), dbBefore);
}

// No GUI is needed, so a core application drives the tests. The .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstSubstitution)
#include "tst_substitution.moc"

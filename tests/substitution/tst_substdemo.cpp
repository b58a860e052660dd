// The demonstration school's week of substitutions, seen through the
// command line.
#include "../cli/clirunner.h"
#include "../export/readback.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// initTestCase fills one demo school that every test reads, except
// dayCopyLeavesSubstitutionsBehind, which makes its own copy. The tests expect the demo's absences
// and substitutions in the week containing today, found through m_monday. Tests that add an
// absence to the shared school remove it again before ending, so later tests still see the demo's
// state.
class TstSubstDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void demoWeekHasSubstitutions();
    void dayShowNamesWhoTeaches();
    void dayShowWithoutRecordsIsUnchanged();
    void dayCopyLeavesSubstitutionsBehind();
    void exportMarksCoveredCells();
    void exportWithoutSubstitutionsIsUnchanged();

private:
    QTemporaryDir m_dir;
    QString m_base;
    QDate m_monday; // of this week
    // Gives the dd.MM.yyyy form the command line takes; 9 December 2026 becomes "09.12.2026".
    static QString ds(QDate d) { return d.toString(u"dd.MM.yyyy"_s); }
};

void TstSubstDemo::initTestCase()
{
    m_base = m_dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(m_base));
    const CliRun r = runCli(m_base, {u"demo"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QDate today = QDate::currentDate();
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). On a Thursday (4), addDays(-3) lands on
    // Monday; on a Sunday (7), addDays(-6) does.
    m_monday = today.addDays(1 - today.dayOfWeek());
}

// Two absences this week, each with recorded substitutions of both sorts,
// exactly one lesson left open, and the day files hold the lessons as taught.
void TstSubstDemo::demoWeekHasSubstitutions()
{
    QStringList kinds;
    int absences = 0, open = 0;
    // Checks all seven days. Days with no absence must also have no substitutions, and absences
    // may only fall on Monday to Friday (d < 5).
    for (int d = 0; d < 7; ++d) {
        const QString date = ds(m_monday.addDays(d));
        const QJsonArray abs = runCli(m_base, {u"absence"_s, u"list"_s, date}).json().array();
        const QJsonArray subs = runCli(m_base, {u"subst"_s, u"list"_s, date}).json().array();
        absences += int(abs.size());
        if (abs.isEmpty()) {
            QVERIFY(subs.isEmpty());
            continue;
        }
        QVERIFY2(d < 5, qPrintable(date));
        QVERIFY(!subs.isEmpty());
        const CliRun openRun = runCli(m_base, {u"subst"_s, u"open"_s, date});
        QCOMPARE(openRun.exitCode, 0);
        // A "stale" key would mean some recorded substitution no longer matches the day's lessons.
        QVERIFY(!openRun.json().object().contains(u"stale"_s)); // every record still holds
        // Open lessons are added up over the week, and the week must end with exactly one.
        open += openRun.json()[u"count"_s].toInt();

        const QJsonObject show = runCli(m_base, {u"day"_s, u"show"_s, date}).json().object();
        const QJsonArray classes = show[u"classes"_s].toArray();
        const QJsonArray cells = show[u"cells"_s].toArray();
        for (const QJsonValue &v : subs) {
            kinds << v[u"kind"_s].toString();
            // The record names its class, which is looked up among the day's class columns. The
            // record's row is 1-based, so one is taken off to index cells.
            const int col = int(classes.toVariantList().indexOf(v[u"klass"_s].toString()));
            QVERIFY(col >= 0);
            const QJsonObject cell = cells[v[u"row"_s].toInt() - 1].toArray()[col].toObject();
            // The day file holds the subject as taught after the substitution. A "снят"
            // (cancelled) lesson also keeps no room.
            QCOMPARE(cell[u"ur"_s].toString(), v[u"subjectAfter"_s].toString());
            if (v[u"kind"_s].toString() == u"снят"_s)
                QVERIFY(cell[u"kab"_s].toString().isEmpty());
        }
    }
    QCOMPARE(absences, 2);
    QCOMPARE(open, 1);
    QVERIFY(kinds.contains(u"замена"_s));
    // Besides a plain "замена", at least one of the other two kinds must occur.
    QVERIFY(kinds.contains(u"замена предметом"_s) || kinds.contains(u"снят"_s));

    // The week's report counts what was recorded.
    const CliRun rep = runCli(m_base, {u"report"_s, u"substitutions"_s, ds(m_monday), ds(m_monday.addDays(6))});
    QCOMPARE(rep.exitCode, 0);
    QVERIFY(!rep.json()[u"rows"_s].toArray().isEmpty());
}

// Thursday: the covered cells show the covering teacher and how they are
// covered, the lesson left open shows who is away; other cells say nothing.
void TstSubstDemo::dayShowNamesWhoTeaches()
{
    // Thursday is Monday plus 3.
    const QString date = ds(m_monday.addDays(3));
    const QJsonArray subs = runCli(m_base, {u"subst"_s, u"list"_s, date}).json().array();
    const QJsonArray open = runCli(m_base, {u"subst"_s, u"open"_s, date}).json()[u"open"_s].toArray();
    QVERIFY(!subs.isEmpty() && open.size() == 1);
    const QJsonObject show = runCli(m_base, {u"day"_s, u"show"_s, date}).json().object();
    const QVariantList classes = show[u"classes"_s].toArray().toVariantList();
    const QJsonArray cells = show[u"cells"_s].toArray();
    const auto cellOf = [&](const QJsonValue &v) {
        return cells[v[u"row"_s].toInt() - 1].toArray()[int(classes.indexOf(v[u"klass"_s].toString()))].toObject();
    };
    // Counts every cell marked as covered or as absent; a cell with both counts twice. An equal
    // total shows that no cell outside the records carries a mark.
    int marked = 0;
    for (const QJsonValue &r : cells)
        for (const QJsonValue &c : r.toArray())
            marked += int(c.toObject().contains(u"substitution"_s)) + int(c.toObject().contains(u"absent"_s));
    QCOMPARE(marked, int(subs.size() + open.size()));
    for (const QJsonValue &v : subs) {
        const QJsonObject c = cellOf(v);
        QCOMPARE(c[u"substitution"_s].toString(), v[u"kind"_s].toString());
        if (v[u"kind"_s].toString() != u"снят"_s)
            QCOMPARE(c[u"uch"_s].toString(), v[u"teacher"_s].toString());
        // The covering teacher shown never includes the absent teacher's name.
        QVERIFY(!c[u"uch"_s].toString().contains(open[0][u"absent"_s].toString()));
    }
    QCOMPARE(cellOf(open[0])[u"absent"_s].toString(), open[0][u"absent"_s].toString());
}

// A date without records shows exactly what it showed before: an absence
// added and removed again leaves not a byte changed.
void TstSubstDemo::dayShowWithoutRecordsIsUnchanged()
{
    const QString date = ds(m_monday);
    const CliRun before = runCli(m_base, {u"day"_s, u"show"_s, date});
    QCOMPARE(before.exitCode, 0);
    QVERIFY(!before.out.contains("\"substitution\"") && !before.out.contains("\"absent\""));
    // Takes the first cell's teacher; when several are listed with ", ", only the first name is
    // used.
    const QString teacher = before.json()[u"cells"_s].toArray()[0].toArray()[0][u"uch"_s].toString().section(u", "_s, 0, 0);
    QCOMPARE(runCli(m_base, {u"absence"_s, u"add"_s, date, teacher}).exitCode, 0);
    const CliRun during = runCli(m_base, {u"day"_s, u"show"_s, date});
    QVERIFY(during.out.contains("\"absent\""));
    QCOMPARE(runCli(m_base, {u"absence"_s, u"remove"_s, date, teacher}).exitCode, 0);
    // The output must be byte for byte what it was before the absence.
    QCOMPARE(runCli(m_base, {u"day"_s, u"show"_s, date}).out, before.out);
}

// A day copied to another date takes its lessons, not its absences or
// substitutions: nothing is covered or open on the new date.
void TstSubstDemo::dayCopyLeavesSubstitutionsBehind()
{
    // A separate school, so copying into a date two weeks on leaves the shared demo as it was.
    QTemporaryDir dir;
    const QString base = dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(runCli(base, {u"demo"_s}).exitCode, 0);
    // to is Monday plus 17, the Thursday two weeks after from.
    const QString from = ds(m_monday.addDays(3)), to = ds(m_monday.addDays(17));
    QCOMPARE(runCli(base, {u"day"_s, u"copy"_s, from, to}).exitCode, 0);
    QVERIFY(runCli(base, {u"subst"_s, u"list"_s, to}).json().array().isEmpty());
    QVERIFY(runCli(base, {u"absence"_s, u"list"_s, to}).json().array().isEmpty());
    QCOMPARE(runCli(base, {u"subst"_s, u"open"_s, to}).json()[u"count"_s].toInt(), 0);
    const CliRun show = runCli(base, {u"day"_s, u"show"_s, to});
    QCOMPARE(show.exitCode, 0);
    QVERIFY(!show.out.contains("\"substitution\"") && !show.out.contains("\"absent\""));
    // The source day still has its records after the copy.
    QVERIFY(!runCli(base, {u"subst"_s, u"list"_s, from}).json().array().isEmpty());
}

// The day's documents of both days with substitutions: each covered cell,
// and only those, carries the covering teacher's surname (or the mark of a
// cancelled lesson) in italics under the subject.
void TstSubstDemo::exportMarksCoveredCells()
{
    // Tuesday and Thursday, the two days holding substitutions.
    for (int d : {1, 3}) {
        const QString date = ds(m_monday.addDays(d));
        const QJsonArray subs = runCli(m_base, {u"subst"_s, u"list"_s, date}).json().array();
        QVERIFY(!subs.isEmpty());
        const QVariantList classes =
            runCli(m_base, {u"day"_s, u"show"_s, date}).json()[u"classes"_s].toArray().toVariantList();
        QHash<QString, QString> expected; // "row/col" of the table -> the mark
        for (const QJsonValue &v : subs) {
            const QString kind = v[u"kind"_s].toString();
            const QString surname = v[u"teacher"_s].toString().section(u' ', 0, 0);
            // "снят" is marked by the kind alone, "объединение" by the kind and surname, and any
            // other kind by the surname alone. For a teacher "X Y" with kind "замена", the mark is
            // "X".
            const QString mark = kind == u"снят"_s ? kind : kind == u"объединение"_s ? kind + u' ' + surname : surname;
            // The key is the record's 1-based row plus two and its 0-based class index plus two.
            // Row 1 of the first class gives "3/2". The docx cells (i+1, j+1) and the xlsx
            // reference "B3" both come out as that key.
            expected.insert(u"%1/%2"_s.arg(v[u"row"_s].toInt() + 2).arg(classes.indexOf(v[u"klass"_s].toString()) + 2),
                            mark);
        }
        for (const QString &format : {u"docx"_s, u"xlsx"_s}) {
            const CliRun r = runCli(m_base, {u"export"_s, u"day"_s, date, u"--format"_s, format});
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            QString error;
            // The command prints the written file's path, which readBack opens.
            const QJsonObject o = raspedit::testing::readBack(QString::fromUtf8(r.out.trimmed()), &error);
            QVERIFY2(!o.isEmpty(), qPrintable(error));
            QHash<QString, QString> found;
            if (format == u"docx"_s) {
                const QJsonArray rows = o[u"tables"_s].toArray()[0][u"cells"_s].toArray();
                for (int i = 0; i < rows.size(); ++i)
                    for (int j = 0; j < rows[i].toArray().size(); ++j)
                        for (const QJsonValue &n : rows[i].toArray()[j][u"italic"_s].toArray())
                            found.insert(u"%1/%2"_s.arg(i + 1).arg(j + 1), n.toString());
            } else {
                const QJsonObject italic = o[u"italic"_s].toObject();
                for (auto it = italic.begin(); it != italic.end(); ++it) {
                    const QString ref = it.key();
                    // A reference such as "B3" splits into row "3" and column B = 2. This reading
                    // handles one-letter columns only.
                    found.insert(u"%1/%2"_s.arg(ref.mid(1)).arg(ref.at(0).unicode() - u'A' + 1),
                                 it.value().toArray()[0].toString());
                }
            }
            // Equal hashes mean every covered cell, and only those, carries its italic mark.
            QCOMPARE(found, expected);
        }
    }
}

// A date with an absence but no substitution exports the same documents as
// without the absence, part by part (the workbook's creation time aside).
void TstSubstDemo::exportWithoutSubstitutionsIsUnchanged()
{
    // Monday has no substitutions in the demo, so adding an absence there must leave the documents
    // as they were.
    const QString date = ds(m_monday);
    const auto parts = [&](const QString &format) {
        const CliRun r = runCli(m_base, {u"export"_s, u"day"_s, date, u"--format"_s, format});
        QJsonObject p = r.exitCode == 0 ? raspedit::testing::readParts(QString::fromUtf8(r.out.trimmed())) : QJsonObject();
        // docProps/core.xml carries the creation time, which differs from one export to the next.
        p.remove(u"docProps/core.xml"_s);
        return p;
    };
    const QJsonObject docx = parts(u"docx"_s), xlsx = parts(u"xlsx"_s);
    QVERIFY(!docx.isEmpty() && !xlsx.isEmpty());
    const QString teacher = runCli(m_base, {u"day"_s, u"show"_s, date})
                                .json()[u"cells"_s]
                                .toArray()[0]
                                .toArray()[0][u"uch"_s]
                                .toString()
                                .section(u", "_s, 0, 0);
    QCOMPARE(runCli(m_base, {u"absence"_s, u"add"_s, date, teacher}).exitCode, 0);
    QCOMPARE(parts(u"docx"_s), docx);
    QCOMPARE(parts(u"xlsx"_s), xlsx);
    // Removing the absence gives the shared school back to the tests that follow.
    QCOMPARE(runCli(m_base, {u"absence"_s, u"remove"_s, date, teacher}).exitCode, 0);
}

QTEST_GUILESS_MAIN(TstSubstDemo)
#include "tst_substdemo.moc"

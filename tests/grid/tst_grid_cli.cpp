// raspedit-cli grid show / fill / count and teacher-week on a small folder.
#include "gridfixture.h"

#include "../cli/clirunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// The slots share one fixture and one folder, set up once in initTestCase. Each slot launches the
// command-line tool, which reads the saved grid from that folder.
class TstGridCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void show();
    void fill();
    void count();
    void teacherWeek();
    void refusals_data();
    void refusals();

private:
    GridFixture f;
    QString base;
};

// Two classes; Иванова: Математика in 5а, Математика and Физика in 6б;
// Monday: Математика (room 21) in 5а and Химия in 6б at lesson 1;
// Физика in 6б on Wednesday lesson 3 and Thursday lesson 2.
void TstGridCli::initTestCase()
{
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    f.addTeacher(u"Иванова"_s, {u"Математика\r"_s, u"Математика\rФизика\r"_s});
    auto &g = f.st().Setka;
    g[1].SetkaMasUr[1][1] = u"Математика"_s;
    g[1].SetkaMasKab[1][1] = u"21"_s;
    g[1].SetkaMasUr[1][2] = u"Химия"_s;
    g[3].SetkaMasUr[3][2] = u"Физика"_s;
    g[4].SetkaMasUr[2][2] = u"Физика"_s;
    // The grid is written to the database here because the tool sees only what is stored, not the
    // in-memory Setka.
    QVERIFY(writeSetka(f.st(), f.db(), true, nullptr));
    base = f.dir.path();
    f.session.reset();
}

void TstGridCli::show()
{
    // "grid show 1" prints day 1 as JSON without a date. The cells are indexed by zero-based row
    // and then class, so [0][0] is lesson 1 of 5а, with its room and with its teacher taken from
    // the load.
    const CliRun r = runCli(base, {u"grid"_s, u"show"_s, u"1"_s});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = r.json().object();
    QCOMPARE(o.value(u"day"_s).toInt(), 1);
    QVERIFY(!o.contains(u"date"_s));
    QCOMPARE(o.value(u"rows"_s).toInt(), 6);
    const QJsonObject c = o.value(u"cells"_s).toArray()[0].toArray()[0].toObject();
    QCOMPARE(c.value(u"ur"_s).toString(), u"Математика"_s);
    QCOMPARE(c.value(u"kab"_s).toString(), u"21"_s);
    QCOMPARE(c.value(u"uch"_s).toString(), u"Иванова"_s);
    // Химия has no teacher in the load.
    QVERIFY(o.value(u"netUch"_s).toString().contains(u"Химия"_s));
}

void TstGridCli::fill()
{
    // The arguments give no option for rooms, so the room comes back empty although the grid has
    // 21. With --save, the day is written to r_data as a file named after the date.
    const CliRun r = runCli(base, {u"grid"_s, u"fill"_s, u"14.12.2026"_s, u"--save"_s}); // a Monday
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = r.json().object();
    QCOMPARE(o.value(u"date"_s).toString(), u"14.12.2026"_s);
    const QJsonObject c = o.value(u"cells"_s).toArray()[0].toArray()[0].toObject();
    QCOMPARE(c.value(u"ur"_s).toString(), u"Математика"_s);
    QCOMPARE(c.value(u"kab"_s).toString(), QString()); // rooms only on request
    QVERIFY(QFile::exists(base + u"/r_data/14.12.2026.ini"_s));
}

void TstGridCli::count()
{
    // The arguments are day, row and class. The tool counts the lesson found in that cell, Физика,
    // over the week. perDay has seven entries from Monday, with 1 on Wednesday and Thursday, for a
    // total of 2.
    const CliRun r = runCli(base, {u"grid"_s, u"count"_s, u"3"_s, u"3"_s, u"6б"_s});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = r.json().object();
    QCOMPARE(o.value(u"lesson"_s).toString(), u"Физика"_s);
    QCOMPARE(o.value(u"perDay"_s).toArray(), (QJsonArray{0, 0, 1, 1, 0, 0, 0}));
    QCOMPARE(o.value(u"total"_s).toInt(), 2);
}

void TstGridCli::teacherWeek()
{
    // The week has six rows, each lesson at the base height of 21. Each row lists the seven
    // weekdays from Monday, and each entry reads "lesson ( class )".
    CliRun r = runCli(base, {u"teacher-week"_s, u"Иванова"_s});
    QCOMPARE(r.exitCode, 0);
    QJsonObject o = r.json().object();
    QCOMPARE(o.value(u"teacher"_s).toString(), u"Иванова"_s);
    QCOMPARE(o.value(u"rows"_s).toInt(), 6);
    QCOMPARE(o.value(u"rowHeight"_s).toInt(), 21);
    QJsonArray cells = o.value(u"cells"_s).toArray();
    QCOMPARE(cells.size(), 6);
    QCOMPARE(cells[0].toArray(), (QJsonArray{u"Математика ( 5а )"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}));
    QCOMPARE(cells[2].toArray()[2].toString(), u"Физика ( 6б )"_s);

    // --move takes day, row and class. The title names the moved lesson in capitals. The source
    // day, Monday, is crossed in every row, and her busy Wednesday lesson 3 keeps its text.
    r = runCli(base, {u"teacher-week"_s, u"Иванова"_s, u"--move"_s, u"1"_s, u"1"_s, u"5а"_s});
    QCOMPARE(r.exitCode, 0);
    o = r.json().object();
    QCOMPARE(o.value(u"title"_s).toString(), u"На какой день перенести МАТЕМАТИКА для 5а класса ?"_s);
    cells = o.value(u"cells"_s).toArray();
    for (const QJsonValue &row : cells)
        QCOMPARE(row.toArray()[0].toString(), u"✕"_s);
    QCOMPARE(cells[2].toArray()[2].toString(), u"Физика ( 6б )"_s);
    QCOMPARE(cells[2].toArray()[1].toString(), QString());
}

void TstGridCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // A row with an empty message checks only the exit code, because every string contains the
    // empty string. Malformed arguments exit with 2.
    QTest::newRow("day 8") << QStringList{u"grid"_s, u"show"_s, u"8"_s} << 2 << QString();
    QTest::newRow("bad date") << QStringList{u"grid"_s, u"fill"_s, u"31.02.2026"_s} << 2 << QString();
    QTest::newRow("row 7 of 6") << QStringList{u"grid"_s, u"count"_s, u"1"_s, u"7"_s, u"5а"_s} << 2 << QString();
    // A failed lookup exits with 1 and names the problem on stderr.
    QTest::newRow("unknown class") << QStringList{u"grid"_s, u"count"_s, u"1"_s, u"1"_s, u"9в"_s} << 1
                                   << u"Нет такого класса: 9в"_s;
    QTest::newRow("unknown teacher") << QStringList{u"teacher-week"_s, u"Никто"_s} << 1 << u"Никто"_s;
    QTest::newRow("lesson without teacher")
        << QStringList{u"teacher-week"_s, u"Иванова"_s, u"--move"_s, u"1"_s, u"1"_s, u"6б"_s} << 1
        << u"По данному предмету в данном классе\r\nне указан учитель в нагрузке"_s;
    // Lesson 2 of 5а on Monday is empty in the grid, so there is nothing to move.
    QTest::newRow("empty cell") << QStringList{u"teacher-week"_s, u"Иванова"_s, u"--move"_s, u"2"_s, u"1"_s, u"1"_s}
                                << 1 << u"Шутите?\r\nПредмет не указан."_s;
}

// Every refusal leaves stdout empty. The stderr text is shown if the check fails.
void TstGridCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const CliRun r = runCli(base, args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TstGridCli)
#include "tst_grid_cli.moc"

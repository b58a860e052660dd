// The "Замены за период" report through raspedit-cli: a period with a
// holiday and a teacher renamed in between, and the refusals of bad periods;
// the day's sheet "Замены на <date>" as .docx and .xlsx, read back by an
// independent reader.
#include "../cli/clirunner.h"
#include "../export/readback.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How many lessons of the day `teacher` teaches in rows first..last (0: all).
int lessonsOf(const QJsonArray &cells, const QString &teacher, int first = 0, int last = 0)
{
    // Rows are counted from 1 (index i is row i + 1), and a cell counts only when it holds a
    // subject ("ur") and its ", "-separated teacher list contains `teacher` exactly. A lesson
    // shared by two teachers therefore counts once for each of them.
    int n = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // With first = 0 the range check is skipped and `last` is ignored. For example, first = 1
        // and last = 3 keep indexes 0, 1 and 2.
        if (first > 0 && (i + 1 < first || i + 1 > last))
            continue;
        for (const QJsonValue &c : cells[i].toArray())
            if (!c[u"ur"_s].toString().isEmpty() && c[u"uch"_s].toString().split(u", "_s).contains(teacher))
                ++n;
    }
    return n;
}

} // namespace

// Qt runs the slots in declaration order on one object. All of them share the school that
// initTestCase builds, and sheetReadBack reads the absence, substitutions and rename that
// periodWithHolidayAndRename records.
class TstSubstReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void periodWithHolidayAndRename();
    void refusals_data();
    void refusals();
    void sheetReadBack();
    void sheetRefusals_data();
    void sheetRefusals();

private:
    // The temporary directory lives as long as the test object, so the school folder survives from
    // one slot to the next.
    QTemporaryDir m_dir;
    QString m_base;
    // It stays empty until periodWithHolidayAndRename reaches its assignment; sheetReadBack checks
    // this first.
    QString m_coveredDay; // a date with substitutions, set by periodWithHolidayAndRename
};

void TstSubstReport::initTestCase()
{
    // Every later CLI call receives m_base, so all slots work on the one demo school created here.
    m_base = m_dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(m_base));
    const CliRun r = runCli(m_base, {u"demo"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

void TstSubstReport::periodWithHolidayAndRename()
{
    // The demonstration saves the school days of this week and the three
    // before, except a holiday: the Wednesday two weeks ago.
    const QDate today = QDate::currentDate();
    // dayOfWeek runs from 1 (Monday) to 7. On a Thursday (4), 1 - 4 = -3 lands on this week's
    // Monday, and -14 moves back two weeks. From there the holiday is +2 (Wednesday) and the
    // period ends at +4 (Friday).
    const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-14);
    const QString d1 = monday.toString(u"dd.MM.yyyy"_s), d2 = monday.addDays(1).toString(u"dd.MM.yyyy"_s);
    const QString holiday = monday.addDays(2).toString(u"dd.MM.yyyy"_s);
    const QString from = d1, to = monday.addDays(4).toString(u"dd.MM.yyyy"_s);
    // Each saved day is the file r_data/<dd.MM.yyyy>.ini, so the holiday must have no file.
    QVERIFY(QFile::exists(m_base + u"/r_data/"_s + d1 + u".ini"_s));
    m_coveredDay = d1;
    QVERIFY(!QFile::exists(m_base + u"/r_data/"_s + holiday + u".ini"_s));
    // cells2 is read before the rename, so lessonsOf on it below still matches the old name.
    const QJsonArray cells1 = runCli(m_base, {u"day"_s, u"show"_s, d1}).json()[u"cells"_s].toArray();
    const QJsonArray cells2 = runCli(m_base, {u"day"_s, u"show"_s, d2}).json()[u"cells"_s].toArray();
    const QJsonArray classes = runCli(m_base, {u"day"_s, u"show"_s, d1}).json()[u"classes"_s].toArray();
    // The absent teacher: the sole teacher of some lesson in row 1.
    QString absent, klass;
    // The search stops at the first column whose row-1 teacher field holds a single name, with no
    // ", ". That class is where row 1 gets covered.
    for (qsizetype j = 0; j < classes.size() && absent.isEmpty(); ++j) {
        const QString uch = cells1[0].toArray()[j][u"uch"_s].toString();
        if (!uch.isEmpty() && !uch.contains(u", "_s)) {
            absent = uch;
            klass = classes[j].toString();
        }
    }
    QVERIFY(!absent.isEmpty());
    // missed1 counts the whole day d1. missed2 counts only rows 1..3 of d2, matching the "--rows
    // 1-3" given to that absence.
    const int missed1 = lessonsOf(cells1, absent);
    const int missed2 = lessonsOf(cells2, absent, 1, 3);
    // Since row 1 is covered below, this leaves at least one more of the teacher's lessons for the
    // cancel.
    QVERIFY(missed1 >= 2);

    QCOMPARE(runCli(m_base, {u"absence"_s, u"add"_s, d1, absent, u"--reason"_s, u"болезнь"_s}).exitCode, 0);
    // Row 1 covered by a free teacher, and one more lesson of the day cancelled.
    QString cover;
    // Teachers are tried in load-list order, skipping the absent one. The first whose "subst set"
    // exits with 0 becomes the cover.
    for (const QJsonValue &v : runCli(m_base, {u"load"_s}).json()[u"teachers"_s].toArray()) {
        const QString n = v[u"fio"_s].toString();
        if (n != absent && runCli(m_base, {u"subst"_s, u"set"_s, d1, u"1"_s, klass, u"--teacher"_s, n}).exitCode == 0) {
            cover = n;
            break;
        }
    }
    QVERIFY(!cover.isEmpty());
    // Row 1 of klass is covered by now, so open[0] is another lesson of the day, and it gets the
    // --cancel.
    const QJsonArray open = runCli(m_base, {u"subst"_s, u"open"_s, d1}).json()[u"open"_s].toArray();
    QVERIFY(!open.isEmpty());
    QCOMPARE(runCli(m_base, {u"subst"_s, u"set"_s, d1, QString::number(open[0][u"row"_s].toInt()),
                             open[0][u"klass"_s].toString(), u"--cancel"_s})
                 .exitCode,
             0);

    // Renamed before the second absence; the holiday's absence counts nothing.
    const QString renamed = absent + u" (Иванова)"_s;
    // The rename comes after d1's absence and before the other two. The report must still gather
    // both days' absences under the new name, which the loop over rows checks.
    QCOMPARE(runCli(m_base, {u"ref"_s, u"rename-teacher"_s, absent, renamed}).exitCode, 0);
    QCOMPARE(runCli(m_base, {u"absence"_s, u"add"_s, d2, renamed, u"--reason"_s, u"курсы"_s, u"--rows"_s, u"1-3"_s}).exitCode, 0);
    // The holiday has no saved day, so this absence finds no lessons to count.
    QCOMPARE(runCli(m_base, {u"absence"_s, u"add"_s, holiday, renamed, u"--reason"_s, u"учёба"_s}).exitCode, 0);

    const CliRun r = runCli(m_base, {u"report"_s, u"substitutions"_s, from, to});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonArray header = r.json()[u"header"_s].toArray();
    // There are ten columns. Only "болезнь" and "курсы" get a reason column; "учёба" does not.
    QCOMPARE(header.size(), 10); // no column for the holiday's reason
    QCOMPARE(header[1].toString(), u"Пропущено (болезнь)"_s);
    QCOMPARE(header[2].toString(), u"Пропущено (курсы)"_s);
    const QJsonArray rows = r.json()[u"rows"_s].toArray();
    auto num = [](const QJsonValue &v) { return v.toString().toInt(); };
    // The three rows are: the renamed teacher once, not twice; the cover; and the "Итого" totals.
    QCOMPARE(rows.size(), 3); // the absent teacher once, the covering one, the totals
    for (const QJsonValue &row : rows)
        QVERIFY(row[0].toString() != absent);
    for (const QJsonValue &row : rows) {
        const QString who = row[0].toString();
        if (who == renamed) {
            // The counts come from the day's timetable, so the covered lesson and the cancelled
            // one are both included.
            QCOMPARE(num(row[1]), missed1); // the cancelled lesson and the covered one included
            QCOMPARE(num(row[2]), missed2);
            // Column 5 is the sum of the two reason columns. For example, missed1 = 4 and missed2
            // = 2 give 6.
            QCOMPARE(num(row[5]), missed1 + missed2);
            QCOMPARE(num(row[9]), 0);
        } else if (who == cover) {
            QCOMPARE(num(row[5]), 0);
            QCOMPARE(num(row[6]), 1);
            // The totals also hold 1 in column 9, so the cancelled lesson adds nothing to that
            // column.
            QCOMPARE(num(row[9]), 1);
        } else {
            QCOMPARE(who, u"Итого"_s);
            QCOMPARE(num(row[5]), missed1 + missed2);
            QCOMPARE(num(row[9]), 1);
        }
    }

    const CliRun html = runCli(m_base, {u"report"_s, u"substitutions"_s, from, to, u"--html"_s});
    QCOMPARE(html.exitCode, 0);
    // --html writes the report to stdout: a bold title with both dates as given, followed by the
    // table.
    QVERIFY(QString::fromUtf8(html.out).startsWith(u"<b>Замены за период с %1 по %2</b><br><br><table"_s.arg(from, to)));
    QVERIFY(QString::fromUtf8(html.out).contains(u"<td><b>"_s + renamed.toHtmlEscaped() + u"</b></td>"_s));
}

void TstSubstReport::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("FROM after TO") << QStringList{u"05.12.2026"_s, u"01.12.2026"_s}
                                   << u"Последняя дата периода (01.12.2026) раньше первой (05.12.2026)"_s;
    QTest::newRow("no such day") << QStringList{u"32.12.2026"_s, u"01.01.2027"_s}
                                 << u"Неверная дата «32.12.2026»: нужна дата вида дд.ММ.гггг"_s;
    // A yyyy-MM-dd date is refused as well; only the start of the message is matched.
    QTest::newRow("ISO date") << QStringList{u"01.12.2026"_s, u"2026-12-31"_s}
                              << u"Неверная дата «2026-12-31»"_s;
}

void TstSubstReport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliRun r = runCli(m_base, QStringList{u"report"_s, u"substitutions"_s} + args);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A refused period prints nothing to stdout.
    QVERIFY(r.out.isEmpty());
}

void TstSubstReport::sheetReadBack()
{
    QVERIFY(!m_coveredDay.isEmpty());
    const QJsonArray list = runCli(m_base, {u"subst"_s, u"list"_s, m_coveredDay}).json().array();
    // The two records are the covered row 1 and the cancel, expected in that order.
    QCOMPARE(list.size(), 2); // row 1 covered, one lesson cancelled
    const QJsonObject covered = list[0].toObject(), cancelled = list[1].toObject();
    QCOMPARE(covered[u"row"_s].toInt(), 1);
    QCOMPARE(cancelled[u"kind"_s].toString(), u"снят"_s);
    // The room of the covered lesson, as the day shows it.
    const QJsonObject show = runCli(m_base, {u"day"_s, u"show"_s, m_coveredDay}).json().object();
    // The class column is found by name among "classes", which run in the same order as the cells
    // of a row.
    const int col = int(show[u"classes"_s].toArray().toVariantList().indexOf(covered[u"klass"_s].toString()));
    QVERIFY(col >= 0);
    // The room comes from row 1 (index 0), the covered lesson's row.
    const QString room = show[u"cells"_s].toArray()[0].toArray()[col][u"kab"_s].toString();
    // The absent teacher was renamed after the day: the sheet names them as today.
    const QString absentNow = runCli(m_base, {u"absence"_s, u"list"_s, m_coveredDay}).json().array()
                                  [0][u"teacher"_s].toString();
    QVERIFY(absentNow.endsWith(u" (Иванова)"_s));

    // The top header row spans "Было" and "Стало" over two columns each. The second row names
    // subject and teacher under them; elsewhere both rows hold the same text.
    const QStringList head{u"Урок"_s, u"Класс"_s, u"Было"_s, u"Было"_s, u"Стало"_s, u"Стало"_s, u"Кабинет"_s, u"Вид замены"_s};
    const QStringList sub{u"Урок"_s, u"Класс"_s, u"Предмет"_s, u"Учитель"_s, u"Предмет"_s, u"Учитель"_s, u"Кабинет"_s, u"Вид замены"_s};
    const QStringList line1{u"1"_s, covered[u"klass"_s].toString(), covered[u"subjectBefore"_s].toString(), absentNow,
                            covered[u"subjectAfter"_s].toString(), covered[u"teacher"_s].toString(), room, u"замена"_s};
    // The cancel shows "—" as its new subject and teacher. Its room and kind are not checked (c <=
    // 6 below).
    const QStringList line2{QString::number(cancelled[u"row"_s].toInt()), cancelled[u"klass"_s].toString(),
                            cancelled[u"subjectBefore"_s].toString(), absentNow, u"—"_s, u"—"_s};

    // Word: landscape, the title, one table of two header rows and a row per substitution.
    CliRun r = runCli(m_base, {u"export"_s, u"substitutions"_s, m_coveredDay, u"--format"_s, u"docx"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Exports go to raspisanie/<date>-zameny.<ext>, and stdout prints the path with native
    // separators.
    const QString docPath = m_base + u"/raspisanie/"_s + m_coveredDay + u"-zameny.docx"_s;
    QCOMPARE(QString::fromUtf8(r.out).trimmed(), QDir::toNativeSeparators(docPath));
    QString error;
    const QJsonObject doc = raspedit::testing::readBack(docPath, &error);
    // readBack returns an empty object on failure and fills `error`.
    QVERIFY2(!doc.isEmpty(), qPrintable(error));
    QVERIFY(doc[u"landscape"_s].toBool());
    const QJsonArray tables = doc[u"tables"_s].toArray();
    QCOMPARE(tables.size(), 1);
    const QJsonObject t = tables[0].toObject();
    // The expected 4 rows are the two header rows plus the covered and the cancelled substitution.
    QCOMPARE(t[u"rows"_s].toInt(), 4);
    QCOMPARE(t[u"cols"_s].toInt(), 8);
    for (int c = 1; c <= 8; ++c) {
        QCOMPARE(raspedit::testing::docText(t, 1, c), head[c - 1] == u"Было"_s || head[c - 1] == u"Стало"_s ? head[c - 1] : sub[c - 1]);
        QCOMPARE(raspedit::testing::docText(t, 3, c), line1[c - 1]);
        if (c <= line2.size())
            QCOMPARE(raspedit::testing::docText(t, 4, c), line2[c - 1]);
    }
    QCOMPARE(raspedit::testing::docText(t, 2, 3), u"Предмет"_s);

    // Excel: the title over the table, the same lines from row 5.
    r = runCli(m_base, {u"export"_s, u"substitutions"_s, m_coveredDay, u"--format"_s, u"xlsx"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonObject xl = raspedit::testing::readBack(m_base + u"/raspisanie/"_s + m_coveredDay + u"-zameny.xlsx"_s, &error);
    QVERIFY2(!xl.isEmpty(), qPrintable(error));
    // In the sheet, the title sits in A1 merged over A1:H1, row 2 is empty, the headers take rows
    // 3 and 4, and the lines start at row 5.
    QCOMPARE(raspedit::testing::xlValue(xl, "A1").toString(), u"Замены на "_s + m_coveredDay);
    const QStringList merges = raspedit::testing::xlMerges(xl);
    for (const char *m : {"A1:H1", "A3:A4", "C3:D3", "E3:F3", "H3:H4"})
        QVERIFY2(merges.contains(QLatin1String(m)), m);
    QCOMPARE(raspedit::testing::xlValue(xl, "C3").toString(), u"Было"_s);
    QCOMPARE(raspedit::testing::xlValue(xl, "F4").toString(), u"Учитель"_s);
    // The lesson number is stored as a number, so it is compared as a double; the other cells are
    // strings.
    QCOMPARE(raspedit::testing::xlValue(xl, "A5").toDouble(), 1.0);
    for (int c = 2; c <= 8; ++c) {
        // The cell name is a column letter plus "5": c = 2 gives "B5", c = 8 gives "H5".
        const QByteArray ref = QByteArray(1, char('A' + c - 1)) + "5";
        QCOMPARE(raspedit::testing::xlValue(xl, ref.constData()).toString(), line1[c - 1]);
    }
    QCOMPARE(raspedit::testing::xlValue(xl, "E6").toString(), u"—"_s);
    QVERIFY(raspedit::testing::xlBordered(xl, 3, 1, 6, 8));
    // maxRow 6 means nothing is written below the cancel's line.
    QCOMPARE(xl[u"maxRow"_s].toInt(), 6);
}

void TstSubstReport::sheetRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad date") << QStringList{u"31.02.2026"_s, u"--format"_s, u"docx"_s} << u"Неверная дата «31.02.2026»"_s;
    // The date is valid, but no day file exists for it.
    QTest::newRow("date without a saved day") << QStringList{u"01.01.2001"_s, u"--format"_s, u"xlsx"_s}
                                              << u"А расписания на 01.01.2001 не существует"_s;
    // This is this week's Monday. Nothing above adds absences on it, so it has no substitutions.
    const QString today = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek()).toString(u"dd.MM.yyyy"_s);
    QTest::newRow("day without substitutions") << QStringList{today, u"--format"_s, u"docx"_s}
                                               << u"На %1 замен нет"_s.arg(today);
}

// Refused: exit 1, the reason on stderr, no file written.
void TstSubstReport::sheetRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The export folder's file list is taken before the call and compared after it, so any file
    // written would show.
    const QStringList before = QDir(m_base + u"/raspisanie"_s).entryList(QDir::Files);
    const CliRun r = runCli(m_base, QStringList{u"export"_s, u"substitutions"_s} + args);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(QDir(m_base + u"/raspisanie"_s).entryList(QDir::Files), before);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstSubstReport)
#include "tst_substreport.moc"

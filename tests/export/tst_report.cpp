// The hours reports: counting saved day files by class name, the old layout,
// the weekly grid, ordinal sorting, plan against delivery, the copied HTML
// and its clipboard payloads, and raspedit-cli report.
#include "../schedule/dayfixture.h"

#include "analysis/grid.h"
#include "core/cp1251.h"
#include "core/helpers.h"
#include "export/htmlclip.h"
#include "export/report.h"
#include "schedule/dayfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

namespace {

// A current-layout day file: classes, then lesson rows (rooms empty).
QByteArray dayFile(const QStringList &classes, const QList<QStringList> &lessons)
{
    // The current layout starts with "ver.2.0", then the lesson row count and the class count,
    // each ended by '#'; three rows of three classes give "3#3#".
    QString s = u"ver.2.0\r\n%1#%2#\r\n"_s.arg(lessons.size()).arg(classes.size());
    // One line of class names, each followed by '#', in the order the file's columns use.
    for (const QString &k : classes)
        s += k + u'#';
    s += u"\r\n"_s;
    // One line per lesson row, with a subject text per class; an empty text leaves an empty field
    // between the '#' marks.
    for (const QStringList &row : lessons) {
        for (const QString &t : row)
            s += t + u'#';
        s += u"\r\n"_s;
    }
    // The rooms section has the same number of lines as the lessons, each holding only as many '#'
    // as there are classes, so every room is empty.
    for (int r = 0; r < lessons.size(); ++r)
        s += QString(classes.size(), u'#') + u"\r\n"_s;
    // An empty line after the rooms closes the file.
    s += u"\r\n"_s;
    // The text is encoded to CP1251 before it is written.
    return cp1251::encode(s);
}

// The table as texts: header, then rows.
QList<QStringList> texts(const ReportTable &r) { return reportTexts(r); }

// A local copy of the runner's result; exitCode stays -1 when the process does not finish.
struct CliRun
{
    int exitCode = -1;
    QByteArray out, err;
};

// Runs the binary named by RASPEDIT_CLI with "--base base" before the arguments. It waits up to 60
// s, and on a timeout it returns -1 with empty outputs.
CliRun cli(const QString &base, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RASPEDIT_CLI), QStringList{u"--base"_s, base} + args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TstReport : public QObject
{
    Q_OBJECT
private slots:
    void fulfilmentCounts();
    void oneDayPeriod();
    void ordinalSorting();
    void gridCount();
    void planAgainstDelivery();
    void copiedHtml();
    void clipboardPayload_data();
    void clipboardPayload();
    void cli();
};

// The same text in two classes, three times in one class; another class
// order, an upper-case name and a deleted class; an old-layout file
// converted in place and counted by position.
void TstReport::fulfilmentCounts()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 3));
    // 5а gets Математика and Русский, 5б one Математика, 6а three Физика.
    f.write(dayFileName(QDate(2026, 9, 1)), dayFile({u"5а"_s, u"5б"_s, u"6а"_s},
                                                    {{u"Математика"_s, u"Математика"_s, u"Физика"_s},
                                                     {u"Русский"_s, QString(), u"Физика"_s},
                                                     {QString(), QString(), u"Физика"_s}}));
    // The order of the classes differs here. "7в" is not a class of the school, so its История is
    // dropped; "5Б" is matched to the 5б column.
    f.write(dayFileName(QDate(2026, 9, 2)),
            dayFile({u"6а"_s, u"7в"_s, u"5Б"_s}, {{u"Алгебра"_s, u"История"_s, u"Математика"_s}}));
    // An old-layout file with no version line, counted by position. Химия and Физика go to the
    // first class (5а), and "<b" goes to the second (5б).
    f.write(dayFileName(QDate(2026, 9, 3)), cp1251::encode(u"1|Химия|<b|\r\n2|Физика||\r\n12|14|\r\n|7|\r\n"
                                                           u"Заметка\r\n~end~\r\n"_s));
    ReportTable r = ReportTable::NachZapolSG(f.st());
    QList<int> progress;
    QList<QDate> files;
    ReportProgress p;
    p.fileStarts = [&](QDate d) { files << d; };
    p.dateDone = [&](int n) {
        progress << n;
        return true;
    };
    // 31.08 to 04.09 spans five dates, so dateDone reports 1 to 5, while fileStarts fires only for
    // the three dates that have files.
    const FulfilmentRun run = countFulfilment(f.st(), f.db(), r, QDate(2026, 8, 31), QDate(2026, 9, 4), p);
    QCOMPARE(run.files, 3);
    QVERIFY(run.skipped.isEmpty());
    QCOMPARE(files, (QList<QDate>{QDate(2026, 9, 1), QDate(2026, 9, 2), QDate(2026, 9, 3)}));
    QCOMPARE(progress, (QList<int>{1, 2, 3, 4, 5}));
    // Математика in 5б is 2, from 1 Sept plus the "5Б" lesson of 2 Sept. Физика in 5а is the old
    // file's second row. Rows are sorted, and "<b" comes before the Cyrillic names.
    const QList<QStringList> expected = {
        {u"Предмет"_s, u"5а"_s, u"5б"_s, u"6а"_s},
        {u"<b"_s, QString(), u"1"_s, QString()},
        {u"Алгебра"_s, QString(), QString(), u"1"_s},
        {u"Математика"_s, u"1"_s, u"2"_s, QString()},
        {u"Русский"_s, u"1"_s, QString(), QString()},
        {u"Физика"_s, u"1"_s, QString(), u"3"_s},
        {u"Химия"_s, u"1"_s, QString(), QString()},
    };
    QCOMPARE(texts(r), expected);
    // Counting rewrote the old-layout file in the current layout.
    QVERIFY(isCurrentLayout(f.read(dayFileName(QDate(2026, 9, 3)))));

    // Upper-case class letters: headers and matching follow the setting.
    f.st().settings.RadioButton10 = true;
    ReportTable up = ReportTable::NachZapolSG(f.st());
    countFulfilment(f.st(), f.db(), up, QDate(2026, 9, 2), QDate(2026, 9, 2));
    QCOMPARE(texts(up), (QList<QStringList>{{u"Предмет"_s, u"5А"_s, u"5Б"_s, u"6А"_s},
                                            {u"Алгебра"_s, QString(), QString(), u"1"_s},
                                            {u"Математика"_s, QString(), u"1"_s, QString()}}));

    // A damaged file is named and not counted; the others are.
    f.write(dayFileName(QDate(2026, 9, 4)), "ver.2.0\r\nnonsense\r\n");
    ReportTable d = ReportTable::NachZapolSG(f.st());
    // The unreadable 4 Sept file is listed in skipped and not in damaged; only the files of 2 and
    // 3 Sept count.
    const FulfilmentRun bad = countFulfilment(f.st(), f.db(), d, QDate(2026, 9, 2), QDate(2026, 9, 4));
    QCOMPARE(bad.files, 2);
    QCOMPARE(bad.skipped.size(), 1);
    QVERIFY(bad.damaged.isEmpty());

    // A file cut short counts as far as it goes and is named as damaged.
    const QByteArray whole = dayFile({u"5а"_s}, {{u"Химия"_s}, {u"Физика"_s}});
    // The first four lines are kept: the version, the counts, the class line and the first lesson
    // row "Химия#". The second row, the rooms and the closing line are lost.
    f.write(dayFileName(QDate(2026, 9, 4)), whole.split('\n').mid(0, 4).join('\n') + '\n'); // rooms and note lost
    ReportTable cut = ReportTable::NachZapolSG(f.st());
    const FulfilmentRun part = countFulfilment(f.st(), f.db(), cut, QDate(2026, 9, 4), QDate(2026, 9, 4));
    QCOMPARE(part.files, 1);
    QCOMPARE(part.damaged.size(), 1);
    QVERIFY2(part.damaged.first().contains(u"повреждён"_s), qPrintable(part.damaged.first()));
}

void TstReport::oneDayPeriod()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 2));
    f.write(dayFileName(QDate(2026, 9, 1)), dayFile({u"5а"_s}, {{u"Химия"_s}, {u"Химия"_s}}));
    ReportTable r = ReportTable::NachZapolSG(f.st());
    int steps = 0;
    ReportProgress p;
    p.dateDone = [&](int) { return ++steps, true; };
    // A one-day period has a daysTo of 0, yet dateDone is still called once.
    QCOMPARE(QDate(2026, 9, 1).daysTo(QDate(2026, 9, 1)), 0); // the progress maximum
    QCOMPARE(countFulfilment(f.st(), f.db(), r, QDate(2026, 9, 1), QDate(2026, 9, 1), p).files, 1);
    QCOMPARE(steps, 1);
    // rows() leaves out the header; the two Химия lessons of the single class count as 2.
    QCOMPARE(r.rows(), (QList<QStringList>{{u"Химия"_s, u"2"_s}}));
}

// Upper-case Latin before lower-case, Latin before Cyrillic, "Ё" before "А".
void TstReport::ordinalSorting()
{
    // A state with no classes gives no class columns, so add() has nothing to count into.
    ReportTable r = ReportTable::NachZapolSG(ProgramState{});
    for (const QString &t : {u"яблоко"_s, u"b"_s, u"Алгебра"_s, u"Z"_s, u"Ёлка"_s, u"a"_s, u"Я"_s})
        r.add(t, 1);
    QCOMPARE(r.classColumns(), 0); // no classes: nothing counted
    ProgramState st;
    st.mas_Klass = {{u"1"_s, u"5а"_s}};
    st.klassvis = 1;
    ReportTable s = ReportTable::NachZapolSG(st);
    for (const QString &t : {u"яблоко"_s, u"b"_s, u"Алгебра"_s, u"Z"_s, u"Ёлка"_s, u"a"_s, u"Я"_s})
        s.add(t, 1);
    // Ordering is by code point: Latin before Cyrillic, "Ё" (U+0401) before "А" (U+0410), and
    // upper case before lower in each script.
    s.sortRows();
    QStringList order;
    for (int i = 0; i < s.rowCount(); ++i)
        order << s.text(i);
    QCOMPARE(order, (QStringList{u"Z"_s, u"a"_s, u"b"_s, u"Ёлка"_s, u"Алгебра"_s, u"Я"_s, u"яблоко"_s}));
}

// Columns by position over the seven weekdays.
void TstReport::gridCount()
{
    ProgramState st;
    st.mas_Klass = {{u"1"_s, u"5а"_s}, {u"2"_s, u"6а"_s}};
    st.klassvis = 2;
    st.max_ur = 2;
    for (int d = 1; d <= kWeekdays; ++d)
        st.Setka[d].SetkaMasUr = TMasRecord2(3, QStringList(3));
    st.Setka[1].SetkaMasUr[1][1] = u"Химия"_s;
    st.Setka[1].SetkaMasUr[2][1] = u"Химия"_s;
    // Sunday (day 7) counts like any weekday: Химия totals 2 for 5а and 1 for 6а.
    st.Setka[7].SetkaMasUr[1][2] = u"Химия"_s;
    st.Setka[3].SetkaMasUr[2][2] = u"Биология"_s;
    ReportTable r = ReportTable::NachZapolSG(st);
    countGrid(st, r);
    QCOMPARE(r.rows(), (QList<QStringList>{{u"Биология"_s, QString(), u"1"_s}, {u"Химия"_s, u"2"_s, u"1"_s}}));
}

// Monday and Wednesday have schedules, Tuesday was a holiday: the grid's
// Tuesday is not planned. Russian was planned on Monday and not given.
void TstReport::planAgainstDelivery()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"6а"_s}, 2));
    QString error;
    // This fills the grid structures for the fixture's classes before single cells are assigned.
    QVERIFY(enterGridData(f.st(), f.db(), f.table, &error));
    ProgramState &st = f.st();
    st.Setka[1].SetkaMasUr[1][1] = u"Математика"_s;
    st.Setka[1].SetkaMasUr[2][1] = u"Русский"_s;
    st.Setka[2].SetkaMasUr[1][1] = u"Математика"_s;
    st.Setka[2].SetkaMasUr[1][2] = u"Химия"_s;
    st.Setka[3].SetkaMasUr[1][2] = u"Физика"_s;
    const QDate monday(2026, 9, 7);
    QCOMPARE(monday.dayOfWeek(), 1);
    // Monday gives 5а Математика and Музыка. Wednesday gives 6а Физика. Tuesday has no file, so
    // its Математика and Химия are not planned.
    f.write(dayFileName(monday), dayFile({u"5а"_s, u"6а"_s}, {{u"Математика"_s, QString()}, {u"Музыка"_s, QString()}}));
    f.write(dayFileName(monday.addDays(2)), dayFile({u"5а"_s, u"6а"_s}, {{QString(), u"Физика"_s}, {}}));

    ReportTable r = ReportTable::NachZapolSG(st);
    QCOMPARE(countFulfilment(st, f.db(), r, monday, monday.addDays(2)).files, 2);
    // Without the comparison only the lessons given.
    QCOMPARE(r.rows(), (QList<QStringList>{{u"Математика"_s, u"1"_s, QString()},
                                          {u"Музыка"_s, u"1"_s, QString()},
                                          {u"Физика"_s, QString(), u"1"_s}}));
    r.showPlan = true;
    // Each cell reads "given/planned": Музыка was given without a plan (1/0), and Русский was
    // planned and not given (0/1).
    QCOMPARE(r.rows(), (QList<QStringList>{{u"Математика"_s, u"1/1"_s, QString()},
                                          {u"Музыка"_s, u"1/0"_s, QString()},
                                          {u"Русский"_s, u"0/1"_s, QString()},
                                          {u"Физика"_s, QString(), u"1/1"_s}}));
    // shortfall(row, column) holds only where less was given than planned: row 2 is Русский at
    // 0/1. Математика (1/1), Музыка (1/0) and Физика (1/1) do not qualify.
    QVERIFY(r.shortfall(2, 1));
    QVERIFY(!r.shortfall(0, 1) && !r.shortfall(1, 1) && !r.shortfall(3, 2));
    const QString html = reportHtml(r, fulfilmentTitle(monday, monday.addDays(2)));
    QVERIFY(html.startsWith(u"<b>Выполнение программы в период с 07.09.2026 по 09.09.2026 (выдано / по сетке)</b><br><br>"_s));
    // A shortfall cell is written with the pink background.
    QVERIFY(html.contains(u"<tr><td><b>Русский</b></td><td style=\"background-color:#F4B6B6;\">0/1</td><td></td></tr>"_s));
    // The grid in memory is not changed by the report.
    QCOMPARE(st.Setka[2].SetkaMasUr[1][2], u"Химия"_s);
}

// Title, two line breaks, the table; the header row first, then every row
// (the first one included); texts escaped.
void TstReport::copiedHtml()
{
    ProgramState st;
    st.mas_Klass = {{u"1"_s, u"5а"_s}, {u"2"_s, u"5&б"_s}};
    st.klassvis = 2;
    ReportTable r = ReportTable::NachZapolSG(st);
    // The second argument is the class position, counted from 1. Химия goes to 5&б, and the two
    // "<b" adds sum to 2 in 5а.
    r.add(u"Химия"_s, 2);
    r.add(u"<b"_s, 1);
    r.add(u"<b"_s, 1);
    r.sortRows();
    QCOMPARE(reportHtml(r, gridCaption()),
             u"<b>Соответствие часов учебному плану</b><br><br><table border=\"1\" style=\"border-collapse: collapse;\">"
             u"<tr><td><b>Предмет</b></td><td><b>5а</b></td><td><b>5&amp;б</b></td></tr>"
             u"<tr><td><b>&lt;b</b></td><td>2</td><td></td></tr>"
             u"<tr><td><b>Химия</b></td><td></td><td>1</td></tr></table>"_s);
    QVERIFY(reportHtml(r, fulfilmentTitle(QDate(2026, 9, 1), QDate(2026, 9, 30)))
                .startsWith(u"<b>Выполнение программы в период с 01.09.2026 по 30.09.2026</b><br><br><table "_s));
    // Plain text: a tab-separated table; a tab or line break in a cell becomes a space.
    QCOMPARE(tabSeparated(reportTexts(r)), u"Предмет\t5а\t5&б\n<b\t2\t\nХимия\t\t1\n"_s);
    QCOMPARE(tabSeparated({{u"a\tb"_s, u"c\rd\n"_s}}), u"a b\tc d\n"_s);
}

void TstReport::clipboardPayload_data()
{
    QTest::addColumn<int>("htmlBytes");
    QTest::addColumn<QByteArray>("digits");
    // The header is 81 bytes and StartFragment is 81. EndFragment is 81 plus the HTML bytes plus
    // 2: 100 gives 183, 0 gives 83, 12345 gives 12428.
    QTest::newRow("100 bytes") << 100 << QByteArray("000183");
    QTest::newRow("empty") << 0 << QByteArray("000083");
    QTest::newRow("five digits") << 12345 << QByteArray("012428");
}

void TstReport::clipboardPayload()
{
    QFETCH(int, htmlBytes);
    QFETCH(QByteArray, digits);
    const QByteArray html(htmlBytes, 'x');
    const QByteArray data = FormatHTMLClipboardHeader(html);
    QCOMPARE(data.left(81), "Version:0.9\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:000081\r\nEndFragment:" + digits +
                                "\r\n");
    // The header, the HTML and a closing CRLF, and nothing more.
    QCOMPARE(data.size(), 81 + htmlBytes + 2);
    QCOMPARE(data.mid(81, htmlBytes), html);
    QVERIFY(data.endsWith("\r\n"));
    // UTF-8 bytes are counted, not characters; the payload ends with a zero byte.
    const ClipboardTable t = clipboardTable(u"<b>Химия</b>"_s, {{u"Химия"_s}});
    // "<b>Химия</b>" is 7 ASCII bytes plus 5 Cyrillic letters of 2 bytes each, 17 in all.
    // EndFragment is then 81 + 17 + 2 = 100, and the zero byte adds one.
    QCOMPARE(t.payload.size(), 81 + 17 + 2 + 1);
    QVERIFY(t.payload.contains("EndFragment:000100\r\n"));
    QCOMPARE(t.payload.back(), '\0');
    QCOMPARE(t.text, u"Химия\n"_s);
}

// report fulfilment|grid as JSON and HTML; a reversed period is refused.
void TstReport::cli()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 2));
    QString error;
    QVERIFY(enterGridData(f.st(), f.db(), f.table, &error));
    f.st().Setka[1].SetkaMasUr[1][1] = u"Химия"_s;
    f.st().Setka[1].SetkaMasUr[2][1] = u"Химия"_s;
    // The grid is saved to the database so that the separate CLI process sees it.
    QVERIFY(writeSetka(f.st(), f.db(), true, &error));
    const QDate monday(2026, 9, 7);
    f.write(dayFileName(monday), dayFile({u"5а"_s}, {{u"Химия"_s}, {u"Физика"_s}}));
    const QString base = f.dir.path();

    // The week holds only the Monday file, so Химия and Физика count 1 each, and the rows are
    // sorted.
    CliRun r = ::cli(base, {u"report"_s, u"fulfilment"_s, u"07.09.2026"_s, u"13.09.2026"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(r.out).object(),
             QJsonDocument::fromJson(R"({"header":["Предмет","5а"],"rows":[["Физика","1"],["Химия","1"]]})").object());
    r = ::cli(base, {u"report"_s, u"fulfilment"_s, u"07.09.2026"_s, u"13.09.2026"_s, u"--plan"_s});
    QCOMPARE(r.exitCode, 0);
    // Monday's grid plans two Химия for 5а, so Химия is 1/2 and the unplanned Физика is 1/0.
    QCOMPARE(QJsonDocument::fromJson(r.out).object()[u"rows"_s].toArray(),
             QJsonDocument::fromJson(R"([["Физика","1/0"],["Химия","1/2"]])").array());
    r = ::cli(base, {u"report"_s, u"grid"_s, u"--html"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out).trimmed(),
             u"<b>Соответствие часов учебному плану</b><br><br><table border=\"1\" style=\"border-collapse: collapse;\">"
             u"<tr><td><b>Предмет</b></td><td><b>5а</b></td></tr><tr><td><b>Химия</b></td><td>2</td></tr></table>"_s);
    // A period whose end is before its start fails with exit code 1 and a message on stderr.
    r = ::cli(base, {u"report"_s, u"fulfilment"_s, u"13.09.2026"_s, u"07.09.2026"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(!r.err.isEmpty());
    // A date not written as dd.MM.yyyy is rejected as an argument with exit code 2.
    QCOMPARE(::cli(base, {u"report"_s, u"fulfilment"_s, u"7.9.26"_s, u"13.09.2026"_s}).exitCode, 2);
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"

// What the day and grid documents look like on paper: each export is printed
// to PDF by LibreOffice (headless, as the administrator's desktop opens it)
// and the PDF's words are read with their boxes by pdftotext -bbox-layout.
// For every document:
//   - the conversion ends within 30 s (a hung office program is killed);
//   - every word of the document's cells (subjects, rooms, class names,
//     titles, notes) prints whole on one line as often as the document holds
//     it: a word found fewer times is named with the page and the pieces it
//     was broken into, or as not printed whole when no pieces are found
//     (clipped by a cell);
//   - no text is smaller than the floor: 9 pt for the day, 7 pt for the grid;
//   - the first table line of every page is a header line ("№" / "День" with
//     the class names or lesson numbers), after the title lines when the
//     title is repeated.
// Documents: the demonstration school (raspedit-cli demo) in every layout
// and shift form the printing options give, and the 63-class two-shift
// school of largeschool.h in the main layouts.
//
// Skipped when soffice or pdftotext is not installed (scripts/bootstrap
// installs both). Conversions run one at a time. RASPEDIT_PRINT_KEEP=1
// keeps the documents and PDFs and prints where they are.
#include "../cli/clirunner.h"
#include "export/schedexport.h"
#include "largeschool.h"
#include "readback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr int kConversionLimitMs = 30000;

// pdftotext's word box is (ascent + descent) of the font times its size; for
// the fonts LibreOffice prints these documents with (Liberation Serif for
// Times New Roman, Carlito for Calibri, regular and bold) the box is 1.30
// times the size (measured: 7, 9, 10 and 20 pt give 9.10, 11.72, 13.01 and
// 26.02). A word's size is its box height / 1.30 (its width for text turned
// upward); it passes the floor when at most 0.2 pt below it, which covers
// rounding of the coordinates and of the scale an office program prints at.
constexpr double kBoxPerPoint = 1.30;
constexpr double kSizeTolerance = 0.2;

struct PdfWord
{
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double w() const { return x1 - x0; }
    double h() const { return y1 - y0; }
    double cx() const { return (x0 + x1) / 2; }
};

using PdfPage = QList<PdfWord>;

QList<PdfPage> parseBbox(const QByteArray &xhtml, QString *error)
{
    QList<PdfPage> pages;
    QXmlStreamReader x(xhtml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == "page"_L1) {
            pages.append(PdfPage());
        } else if (x.name() == "word"_L1 && !pages.isEmpty()) {
            const QXmlStreamAttributes a = x.attributes();
            PdfWord w;
            w.x0 = a.value("xMin"_L1).toDouble();
            w.y0 = a.value("yMin"_L1).toDouble();
            w.x1 = a.value("xMax"_L1).toDouble();
            w.y1 = a.value("yMax"_L1).toDouble();
            w.text = x.readElementText();
            pages.last().append(w);
        }
    }
    if (x.hasError())
        *error = x.errorString();
    return pages;
}

const QStringList &weekdayNames()
{
    static const QStringList l = {u"Понедельник"_s, u"Вторник"_s, u"Среда"_s,      u"Четверг"_s,
                                  u"Пятница"_s,     u"Суббота"_s, u"Воскресенье"_s};
    return l;
}

// A weekday name (or a piece of one) printed upward in the grid's "День"
// column: taller than wide; a single letter of it is wider than tall (a
// letter printed upright never is: its box is 1.3 times the size high).
bool upward(const PdfWord &w)
{
    if (w.text.size() == 1)
        return w.w() > w.h();
    if (w.h() <= w.w())
        return false;
    return std::any_of(weekdayNames().cbegin(), weekdayNames().cend(),
                       [&](const QString &d) { return d.contains(w.text); });
}

double sizeOf(const PdfWord &w) { return (upward(w) ? w.w() : w.h()) / kBoxPerPoint; }

QStringList words(const QString &text) { return text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts); }

// Every text the document's cells hold, read back independently of our
// writer (python-docx / openpyxl).
QStringList cellTexts(const QJsonObject &doc)
{
    QStringList out;
    for (const QJsonValue &tb : doc[u"tables"_s].toArray())
        for (const QJsonValue &row : tb.toObject()[u"cells"_s].toArray())
            for (const QJsonValue &c : row.toArray())
                out << c.toObject()[u"text"_s].toString();
    const QJsonObject cells = doc[u"cells"_s].toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonValue v = it.value().toObject()[u"value"_s];
        if (v.isString())
            out << v.toString();
        else if (v.isDouble())
            out << QString::number(v.toDouble());
    }
    return out;
}

// Where word `whole` was broken: a piece of it on `page` with the next piece
// right under it, in the same column of the table.
QString piecesOf(const QString &whole, const PdfPage &page)
{
    for (const PdfWord &a : page) {
        if (a.text.size() >= whole.size() || !whole.startsWith(a.text))
            continue;
        const QString rest = whole.mid(a.text.size());
        for (const PdfWord &b : page) {
            const bool below = b.y0 > a.y0 + a.h() * 0.5 && b.y0 < a.y1 + a.h() * 1.5;
            const bool column = std::abs(b.cx() - a.cx()) < std::max(a.w(), b.w()) + 4;
            if (below && column && rest.startsWith(b.text))
                return u"\"%1\" / \"%2\"%3"_s.arg(a.text, b.text, b.text == rest ? QString() : u" / …"_s);
        }
    }
    return {};
}

// Lines of a page from the top: words grouped by where they start, upward
// words left out (they span many lines).
QList<QStringList> linesFromTop(const PdfPage &page)
{
    QList<PdfWord> ws;
    for (const PdfWord &w : page)
        if (!upward(w))
            ws << w;
    std::sort(ws.begin(), ws.end(), [](const PdfWord &a, const PdfWord &b) { return a.y0 < b.y0; });
    QList<QStringList> lines;
    double top = -1e9;
    for (const PdfWord &w : ws) {
        if (lines.isEmpty() || w.y0 > top + w.h() * 0.5) {
            lines.append(QStringList());
            top = w.y0;
        }
        lines.last() << w.text;
    }
    return lines;
}

bool titleLine(const QStringList &line)
{
    return std::any_of(line.cbegin(), line.cend(), [](const QString &w) {
        return weekdayNames().contains(w) || w == u"смена"_s;
    });
}

// "№" may run into the next column's text when the columns are very narrow.
bool headerLine(const QStringList &line)
{
    return std::any_of(line.cbegin(), line.cend(),
                       [](const QString &w) { return w.startsWith(u"№"_s) || w == u"День"_s; });
}

// The problems of one printed document (empty when it prints well).
QStringList checkPrinted(const QList<PdfPage> &pages, const QStringList &texts, double floorPt)
{
    QStringList problems;
    QHash<QString, int> wanted, printed;
    for (const QString &t : texts)
        for (const QString &w : words(t))
            ++wanted[w];
    for (const PdfPage &p : pages)
        for (const PdfWord &w : p)
            ++printed[w.text];
    QStringList missing;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        if (printed.value(it.key()) < it.value())
            missing << it.key();
    missing.sort();
    // The words in the order of the fewest printed whole, so that a long list
    // starts with the worst; beyond a dozen only their number.
    std::stable_sort(missing.begin(), missing.end(), [&](const QString &a, const QString &b) {
        return printed.value(a) * wanted.value(b) < printed.value(b) * wanted.value(a);
    });
    constexpr qsizetype kListed = 12;
    for (qsizetype k = 0; k < std::min(missing.size(), kListed); ++k) {
        const QString &w = missing[k];
        QStringList where;
        for (int i = 0; i < pages.size() && where.size() < 3; ++i)
            if (const QString pieces = piecesOf(w, pages[i]); !pieces.isEmpty())
                where << u"page %1: %2"_s.arg(i + 1).arg(pieces);
        problems << u"word \"%1\" printed whole %2 of %3 times; %4"_s.arg(w)
                        .arg(printed.value(w))
                        .arg(wanted.value(w))
                        .arg(where.isEmpty() ? u"cut off, or broken into pieces too small to tell apart"_s
                                             : u"broken across lines on "_s + where.join(u", "_s));
    }
    if (missing.size() > kListed)
        problems << u"and %1 more words not printed whole"_s.arg(missing.size() - kListed);

    double smallest = 1e9;
    QString smallestWord;
    int smallestPage = 0;
    for (int i = 0; i < pages.size(); ++i)
        for (const PdfWord &w : pages[i])
            if (sizeOf(w) < smallest) {
                smallest = sizeOf(w);
                smallestWord = w.text;
                smallestPage = i + 1;
            }
    if (smallest < floorPt - kSizeTolerance)
        problems << u"text of %1 pt (\"%2\" on page %3) is below the floor of %4 pt"_s.arg(smallest, 0, 'f', 1)
                        .arg(smallestWord)
                        .arg(smallestPage)
                        .arg(floorPt);

    for (int i = 0; i < pages.size(); ++i) {
        const QList<QStringList> lines = linesFromTop(pages[i]);
        qsizetype first = 0;
        while (first < lines.size() && titleLine(lines[first]))
            ++first;
        if (first < lines.size() && !headerLine(lines[first]))
            problems << u"page %1 of %2 begins without the header row: \"%3\""_s.arg(i + 1)
                            .arg(pages.size())
                            .arg(lines[first].join(u' ').left(80));
    }
    return problems;
}

// How a document is made: whose school, what, the format and the printing options.
enum class Shifts { One, OneTable, TwoTables };

struct Case
{
    bool large = false;
    bool grid = false;
    ExportFormat format = ExportFormat::Docx;
    bool landscape = false;
    bool columns = false;
    Shifts shifts = Shifts::One;
};

} // namespace

Q_DECLARE_METATYPE(Case)

class TstPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFindsFaults();
    void printed_data();
    void printed();

private:
    QString exportDemo(const Case &c, QString *error);
    QString exportLarge(const Case &c, QString *error);
    bool convert(const QString &file, QString *pdf, QString *error);

    QString m_soffice, m_pdftotext;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_demo;     // the demonstration school's base folder
    QString m_demoDate; // an ordinary day of it (no substitutions)
    int m_profile = 0;  // a fresh office profile after a killed conversion
    int m_n = 0;
};

void TstPrint::initTestCase()
{
    m_soffice = QStandardPaths::findExecutable(u"soffice"_s);
    m_pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (m_soffice.isEmpty() || m_pdftotext.isEmpty())
        return; // printed_data() skips the printing
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    if (qEnvironmentVariableIntValue("RASPEDIT_PRINT_KEEP")) {
        m_work->setAutoRemove(false);
        qInfo("documents and PDFs kept in %s", qPrintable(m_work->path()));
    }
    m_demo = m_work->filePath(u"demo"_s);
    const CliRun demo = runCli(m_demo, {u"demo"_s});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    // The earliest day file: the weeks before the current one have no absences,
    // so the day prints without the marks of covered lessons.
    QList<QDate> dates;
    for (const QString &f : QDir(m_demo + u"/r_data"_s).entryList({u"*.ini"_s}, QDir::Files))
        dates << QDate::fromString(f.chopped(4), u"dd.MM.yyyy"_s);
    QVERIFY(!dates.isEmpty());
    m_demoDate = std::ranges::min(dates).toString(u"dd.MM.yyyy"_s);
    // Two shifts when switched on: the first six classes, the second shift from lesson row 3.
    for (const QStringList &s : {QStringList{u"set_2"_s, u"5"_s, u"6"_s}, QStringList{u"set_2"_s, u"4"_s, u"2"_s},
                                 QStringList{u"set_3"_s, u"1"_s, u"1"_s}}) {
        const CliRun r = runCli(m_demo, QStringList{u"setting"_s} + s);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
}

void TstPrint::printed_data()
{
    if (m_soffice.isEmpty() || m_pdftotext.isEmpty())
        QSKIP("soffice (LibreOffice) or pdftotext (poppler-utils) is not installed; scripts/bootstrap installs them");
    QTest::addColumn<Case>("c");
    const auto name = [](const Case &c) {
        static const char *shifts[] = {"one shift", "both shifts in one table", "a table per shift"};
        return u"%1 %2 %3%4 %5, %6"_s.arg(c.large ? u"large"_s : u"demo"_s, c.grid ? u"grid"_s : u"day"_s,
                                          c.format == ExportFormat::Docx ? u"docx"_s : u"xlsx"_s,
                                          c.format == ExportFormat::Docx
                                              ? (c.landscape ? u" landscape"_s : u" portrait"_s)
                                              : QString(),
                                          c.columns ? u"classes in a column"_s : u"classes in a row"_s,
                                          QLatin1String(shifts[int(c.shifts)]));
    };
    const auto add = [&](const Case &c) { QTest::newRow(qPrintable(name(c))) << c; };
    // The demonstration school in every option the exports read (the page
    // orientation is Word's only).
    for (const bool grid : {false, true})
        for (const ExportFormat f : {ExportFormat::Docx, ExportFormat::Xlsx})
            for (const bool landscape : {false, true}) {
                if (f == ExportFormat::Xlsx && landscape)
                    continue;
                for (const bool columns : {false, true})
                    for (const Shifts s : {Shifts::One, Shifts::OneTable, Shifts::TwoTables})
                        if (!grid || s != Shifts::OneTable) // the grid has no shared table of both shifts
                            add({false, grid, f, landscape, columns, s});
            }
    // The large school: its day and week as printed by default (both shifts
    // in one table, classes in a row, portrait), with a table per shift, and
    // with classes in a column on a landscape page.
    for (const bool grid : {false, true})
        for (const ExportFormat f : {ExportFormat::Docx, ExportFormat::Xlsx}) {
            add({true, grid, f, false, false, Shifts::OneTable});
            add({true, grid, f, false, false, Shifts::TwoTables});
            add({true, grid, f, f == ExportFormat::Docx, true, Shifts::TwoTables});
        }
}

// The check on pages made by hand: each fault it must see, and a page that
// prints well.
void TstPrint::checkFindsFaults()
{
    // Words 11 pt high (box 14.3), a table of "№ 5а" over "1 Математика 101".
    const auto word = [](const QString &t, double x, double y, double w = 30, double h = 14.3) {
        return PdfWord{t, x, y, x + w, y + h};
    };
    const QStringList texts = {u"№"_s, u"5а"_s, u"1"_s, u"Математика\n101"_s};
    const PdfPage good = {word(u"№"_s, 10, 10, 8), word(u"5а"_s, 50, 10, 10), word(u"1"_s, 10, 30, 5),
                          word(u"Математика"_s, 40, 30, 50), word(u"101"_s, 55, 45, 15)};
    QCOMPARE(checkPrinted({good}, texts, 9), QStringList());

    PdfPage broken = good;
    broken[3] = word(u"Математи"_s, 40, 30, 42);
    broken.append(word(u"ка"_s, 55, 45, 10));
    broken[4].y0 += 15;
    broken[4].y1 += 15;
    const QStringList b = checkPrinted({broken}, texts, 9);
    QCOMPARE(b.size(), 1);
    QVERIFY2(b[0].contains(u"\"Математика\" printed whole 0 of 1"_s) && b[0].contains(u"page 1: \"Математи\" / \"ка\""_s),
             qPrintable(b[0]));

    // 8 pt text is below the day's floor and above the grid's; a weekday
    // printed upward is measured across (12 pt here), not along.
    PdfPage small = good;
    for (PdfWord &w : small)
        w.y1 = w.y0 + 8 * kBoxPerPoint;
    QCOMPARE(checkPrinted({small}, texts, 7), QStringList());
    const QStringList s = checkPrinted({small}, texts, 9);
    QVERIFY2(s.size() == 1 && s[0].startsWith(u"text of 8.0 pt"_s), qPrintable(s.join(u'\n')));
    PdfPage turned = good;
    turned.append(word(u"Понедельник"_s, 0, 10, 12 * kBoxPerPoint, 70));
    QCOMPARE(checkPrinted({turned}, texts + QStringList{u"Понедельник"_s}, 9), QStringList());

    // A second page that starts with lessons; the title lines above a header do not count.
    const PdfPage titled = {word(u"Среда"_s, 10, 0), word(u"Вторая"_s, 10, 15), word(u"смена"_s, 45, 15),
                            word(u"№"_s, 10, 30, 8)};
    const PdfPage lessons = {word(u"1"_s, 10, 30, 5), word(u"Математика"_s, 40, 30, 50)};
    const QStringList h = checkPrinted({titled, lessons}, {}, 9);
    QCOMPARE(h, QStringList{u"page 2 of 2 begins without the header row: \"1 Математика\""_s});
}

QString TstPrint::exportDemo(const Case &c, QString *error)
{
    const QList<QStringList> settings = {
        {u"set_1"_s, u"8"_s, c.landscape ? u"0"_s : u"1"_s},
        {u"set_1"_s, u"9"_s, c.columns ? u"0"_s : u"1"_s},
        {u"set_2"_s, u"6"_s, c.shifts == Shifts::One ? u"0"_s : u"1"_s},
        {u"set_2"_s, u"7"_s, c.shifts == Shifts::TwoTables ? u"0"_s : u"1"_s},
    };
    for (const QStringList &s : settings) {
        const CliRun r = runCli(m_demo, QStringList{u"setting"_s} + s);
        if (r.exitCode != 0) {
            *error = u"setting %1: %2"_s.arg(s.join(u' '), r.err);
            return {};
        }
    }
    const QString fmt = c.format == ExportFormat::Docx ? u"docx"_s : u"xlsx"_s;
    const CliRun r = runCli(m_demo, c.grid ? QStringList{u"export"_s, u"grid"_s, u"--format"_s, fmt}
                                           : QStringList{u"export"_s, u"day"_s, m_demoDate, u"--format"_s, fmt});
    if (r.exitCode != 0) {
        *error = u"export: "_s + r.err;
        return {};
    }
    return QString::fromUtf8(r.out).trimmed();
}

QString TstPrint::exportLarge(const Case &c, QString *error)
{
    ProgramState st;
    DayTable t;
    LargeSchool::build(st, t);
    st.adr = m_work->filePath(u"large"_s);
    st.settings.RadioButton1 = !c.landscape;
    st.settings.RadioButton3 = !c.columns;
    st.settings.CheckBox3 = c.shifts != Shifts::One;
    st.settings.RadioButton5 = c.shifts != Shifts::TwoTables;
    const ExportResult r = c.grid ? exportGrid(st, t, c.format)
                                  : exportDay(st, t, LargeSchool::date(), LargeSchool::kCBox12,
                                              LargeSchool::kCBox22, c.format);
    if (!r.ok)
        *error = r.error;
    return r.ok ? r.path : QString();
}

// soffice --convert-to pdf in a process group of its own, so that a hung
// office program (and the processes it started) can be killed as a whole.
bool TstPrint::convert(const QString &file, QString *pdf, QString *error)
{
    const QString out = m_work->filePath(u"pdf"_s);
    QProcess p;
    p.setChildProcessModifier([] { ::setsid(); });
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(m_soffice, {u"-env:UserInstallation=file://%1/profile-%2"_s.arg(m_work->path()).arg(m_profile),
                        u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, out, file});
    if (!p.waitForStarted()) {
        *error = u"soffice did not start"_s;
        return false;
    }
    if (!p.waitForFinished(kConversionLimitMs)) {
        ::kill(-pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        ++m_profile; // the killed one may have left its profile locked
        *error = u"conversion did not end within 30 s"_s;
        return false;
    }
    *pdf = out + u'/' + QFileInfo(file).completeBaseName() + u".pdf"_s;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFile::exists(*pdf)) {
        *error = u"conversion failed: "_s + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

void TstPrint::printed()
{
    QFETCH(Case, c);
    QString error;
    const QString exported = c.large ? exportLarge(c, &error) : exportDemo(c, &error);
    QVERIFY2(!exported.isEmpty(), qPrintable(error));
    const QJsonObject doc = readBack(exported, &error);
    QVERIFY2(!doc.isEmpty(), qPrintable(u"read back: "_s + error));

    // A name of its own for each document: the PDF is named after it.
    const QString file = m_work->filePath(u"doc-%1.%2"_s.arg(++m_n).arg(QFileInfo(exported).suffix()));
    QVERIFY(QFile::copy(exported, file));
    QString pdf;
    QElapsedTimer timer;
    timer.start();
    const bool converted = convert(file, &pdf, &error);
    const qint64 ms = timer.elapsed();
    QVERIFY2(converted, qPrintable(error));

    QProcess text;
    text.start(m_pdftotext, {u"-bbox-layout"_s, pdf, u"-"_s});
    QVERIFY(text.waitForFinished(60000));
    QVERIFY2(text.exitCode() == 0, text.readAllStandardError().constData());
    const QList<PdfPage> pages = parseBbox(text.readAllStandardOutput(), &error);
    QVERIFY2(!pages.isEmpty(), qPrintable(u"no pages in the PDF: "_s + error));
    qInfo("%s: %lld pages, printed in %.1f s", qPrintable(QFileInfo(file).fileName()), qint64(pages.size()),
          double(ms) / 1000.0);

    const QStringList problems = checkPrinted(pages, cellTexts(doc), c.grid ? 7.0 : 9.0);
    if (!problems.isEmpty()) {
        // One line each: Qt Test cuts a long failure message short.
        qWarning("%s (%s) prints badly:", qPrintable(QFileInfo(file).fileName()), qPrintable(exported));
        for (const QString &p : problems)
            qWarning("  %s", qPrintable(p));
        QFAIL(qPrintable(u"%1 problems, the first: %2"_s.arg(problems.size()).arg(problems.first())));
    }
}

QTEST_GUILESS_MAIN(TstPrint)
#include "tst_print.moc"

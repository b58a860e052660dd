// How the Word tables meet the printed page, read back by python-docx
// (wordfit.py): columns as wide as their texts and never narrower than a
// word, the page's width never exceeded, the font not below its floor,
// headers repeated and rows kept whole, a table too wide for the page cut
// into parts that each repeat the leading columns and the header rows.
#include "bigschool.h"
#include "export/schedexport.h"
#include "export/textmetrics.h"
#include "substitution/substsheet.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

namespace {

const QDate kDate(2026, 12, 14);

QJsonObject readFit(const QString &path)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(WORDFIT_PY), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("wordfit.py failed on %s: %s", qPrintable(path), p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject written(const ExportResult &r)
{
    if (!r.ok) {
        qWarning("export failed: %s", qPrintable(r.error));
        return {};
    }
    return readFit(r.path);
}

QJsonArray tables(const QJsonObject &doc) { return doc[u"tables"_s].toArray(); }
QJsonArray rowsOf(const QJsonObject &tb) { return tb[u"rows"_s].toArray(); }
QJsonArray cellsOf(const QJsonObject &tb, int r) { return rowsOf(tb).at(r - 1).toObject()[u"cells"_s].toArray(); }

// The texts of row r, one per written cell.
QStringList rowTexts(const QJsonObject &tb, int r)
{
    QStringList l;
    for (const QJsonValue &v : cellsOf(tb, r))
        l << v.toObject()[u"text"_s].toString();
    return l;
}

// Checks every table of a document against the page and the texts it holds:
// no wider than the page; every cell at least its widest word (a turned cell
// its lines' height) plus margins; no run below `floor`; the first
// `headerRows` rows repeat and no others; no row splits.
void checkFit(const QJsonObject &doc, double floor, int headerRows, const char *what)
{
    const double page = doc[u"textWidth"_s].toDouble();
    QVERIFY2(!tables(doc).isEmpty(), what);
    for (const QJsonValue &tv : tables(doc)) {
        const QJsonObject tb = tv.toObject();
        double sum = 0;
        std::vector<double> grid;
        for (const QJsonValue &g : tb[u"grid"_s].toArray()) {
            grid.push_back(g.toDouble());
            sum += g.toDouble();
        }
        QVERIFY2(sum <= page + 0.05, qPrintable(u"%1: table %2 pt on a %3 pt page"_s.arg(what).arg(sum).arg(page)));
        const QJsonArray rows = rowsOf(tb);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows[r].toObject();
            QVERIFY2(row[u"cantSplit"_s].toBool(), what);
            QCOMPARE(row[u"header"_s].toBool(), r < headerRows);
            size_t col = 0;
            for (const QJsonValue &cv : row[u"cells"_s].toArray()) {
                const QJsonObject c = cv.toObject();
                const int span = c[u"span"_s].toInt(1);
                double width = 0;
                for (int k = 0; k < span; ++k)
                    width += grid.at(col + size_t(k));
                QVERIFY(std::abs(c[u"width"_s].toDouble() - width) < 0.1);
                col += size_t(span);
                const QString text = c[u"text"_s].toString();
                if (c[u"continued"_s].toBool() || text.isEmpty())
                    continue;
                for (const QJsonValue &s : c[u"sizes"_s].toArray())
                    QVERIFY2(s.toDouble() >= floor, qPrintable(u"%1: \"%2\" at %3 pt"_s.arg(what, text).arg(s.toDouble())));
                const textmetrics::Font font{textmetrics::Family::TimesNewRoman,
                                             c[u"sizes"_s].toArray().at(0).toDouble(), c[u"bold"_s].toBool()};
                const double need = c[u"upward"_s].toBool()
                                        ? textmetrics::lineHeight(font) * double(textmetrics::lines(text).size())
                                        : textmetrics::widestWord(text, font);
                QVERIFY2(width >= need + 2 * docx::kCellMargin,
                         qPrintable(u"%1: \"%2\" needs %3 pt, has %4"_s.arg(what, text).arg(need).arg(width)));
            }
        }
    }
}

} // namespace

class TstWordFit : public QObject
{
    Q_OBJECT

private slots:
    void smallSchoolKeepsItsTables_data();
    void smallSchoolKeepsItsTables();
    void bigSchoolDay_data();
    void bigSchoolDay();
    void bigSchoolGrid_data();
    void bigSchoolGrid();
    void substitutionSheet();
};

void TstWordFit::smallSchoolKeepsItsTables_data()
{
    QTest::addColumn<bool>("rowLayout");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<QList<int>>("partCols");
    QTest::addColumn<double>("size");
    QTest::newRow("rows, landscape") << true << false << QList<int>{12} << 10.5;
    QTest::newRow("rows, portrait") << true << true << QList<int>{7, 6} << 9.0;
    QTest::newRow("columns, portrait") << false << true << QList<int>{7} << 11.0;
}

// Eleven classes of ordinary subjects. Across a landscape page (or with the
// classes in a column) the day is one table, its font as large as fits;
// eleven columns of whole words at 9 pt are wider than a portrait page, so
// there the classes go into two even parts. Narrow "№" and "День" columns,
// the spare width to the class (or lesson) columns; the day may still
// auto-fit, the grid not.
void TstWordFit::smallSchoolKeepsItsTables()
{
    QFETCH(bool, rowLayout);
    QFETCH(bool, portrait);
    QFETCH(QList<int>, partCols);
    QFETCH(double, size);
    QTemporaryDir dir;
    ProgramState st;
    st.adr = dir.path();
    st.max_ur = 6;
    st.settings.RadioButton1 = portrait;
    st.settings.RadioButton3 = rowLayout;
    const QStringList subjects = {u"Математика"_s, u"Русский язык"_s, u"Физкультура"_s, u"Технология"_s,
                                  u"Английский"_s, u"Литература"_s};
    for (int j = 1; j <= 11; ++j)
        st.mas_Klass.append({QString::number(j), u"%1а"_s.arg(j)});
    DayTable t;
    KlassCreate(st, t);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 11; ++j) {
            t.cell(i, j).ur = subjects[(i + j) % subjects.size()];
            t.cell(i, j).kab = QString::number(100 + j);
            st.Setka[1].SetkaMasUr[i][j] = subjects[(i * j) % subjects.size()];
        }

    const QJsonObject day = written(exportDay(st, t, kDate, 6, 6, ExportFormat::Docx));
    checkFit(day, 9, 2, "day");
    QCOMPARE(tables(day).size(), partCols.size());
    for (qsizetype p = 0; p < partCols.size(); ++p) {
        const QJsonObject dt = tables(day).at(p).toObject();
        QCOMPARE(dt[u"layout"_s].toString(), u"autofit"_s);
        QCOMPARE(dt[u"grid"_s].toArray().size(), partCols[p]);
        QCOMPARE(cellsOf(dt, 3).at(1).toObject()[u"sizes"_s].toArray().at(0).toDouble(), size);
        const QJsonArray grid = dt[u"grid"_s].toArray();
        double sum = 0;
        for (const QJsonValue &g : grid) {
            sum += g.toDouble();
            QVERIFY(g.toDouble() >= grid.at(0).toDouble()); // "№" is the narrowest
        }
        QVERIFY(std::abs(sum - day[u"textWidth"_s].toDouble()) < 1); // the page's width, filled
        QVERIFY(grid.at(0).toDouble() < 30);
    }

    const QJsonObject week = written(exportGrid(st, t, ExportFormat::Docx));
    checkFit(week, 7, 1, "grid");
    const QJsonObject gt = tables(week).at(0).toObject();
    QCOMPARE(gt[u"layout"_s].toString(), u"fixed"_s);
    // "День": as wide as the turned weekday's line (or the word "День"), not its length.
    const double dayCol = gt[u"grid"_s].toArray().at(0).toDouble();
    const textmetrics::Font twelve{textmetrics::Family::TimesNewRoman, 12, true};
    QVERIFY(dayCol >= textmetrics::lineHeight(twelve) + 2 * docx::kCellMargin);
    QVERIFY(dayCol < textmetrics::width(u"Понедельник"_s, twelve));
}

void TstWordFit::bigSchoolDay_data()
{
    QTest::addColumn<bool>("rowLayout");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("oneTable");
    QTest::newRow("rows, portrait, one table") << true << true << true;
    QTest::newRow("rows, landscape, two tables") << true << false << false;
    QTest::newRow("columns, portrait, two tables") << false << true << false;
    QTest::newRow("columns, landscape, one table") << false << false << true;
}

// 63 classes do not fit a page at any size down to 9 pt in rows: the classes
// go into parts, in order, every part with its "№" column, title, header and
// note. In columns the lessons fit after a smaller font or go into parts.
void TstWordFit::bigSchoolDay()
{
    QFETCH(bool, rowLayout);
    QFETCH(bool, portrait);
    QFETCH(bool, oneTable);
    QTemporaryDir dir;
    BigSchool s(dir.path());
    s.st.settings.RadioButton3 = rowLayout;
    s.st.settings.RadioButton1 = portrait;
    s.st.settings.RadioButton5 = oneTable;
    const QJsonObject doc = written(exportDay(s.st, s.t, kDate, BigSchool::kLessons, BigSchool::kLessons,
                                              ExportFormat::Docx));
    checkFit(doc, 9, 2, "day");
    const QString title = day(kDate) + u' ' + DataSlov(kDate);
    QStringList classes;
    QList<int> lessons;
    for (const QJsonValue &tv : tables(doc)) {
        const QJsonObject tb = tv.toObject();
        QCOMPARE(rowTexts(tb, 1).first().split(u'\n').first(), title);
        QCOMPARE(rowTexts(tb, 2).first(), u"№"_s);
        QVERIFY(rowTexts(tb, rowsOf(tb).size()).first().startsWith(u"Дежурный"_s));
        if (rowLayout) {
            QVERIFY(rowTexts(tb, 2).last() != u"№"_s); // the second shift's "№" goes with its classes
            for (const QString &c : rowTexts(tb, 2).mid(1))
                if (c != u"№"_s)
                    classes << c;
        } else {
            for (const QString &n : rowTexts(tb, 2).mid(1))
                lessons << n.toInt();
            classes << rowTexts(tb, 3).first(); // the first class of every part
        }
    }
    if (rowLayout) {
        QVERIFY(tables(doc).size() > 2); // cut into parts
        QStringList all;
        for (int j = 1; j <= BigSchool::kClasses; ++j)
            all << s.t.header(j);
        QCOMPARE(classes, all);
    } else {
        // Every part starts with the first class of its shift, and each
        // shift's lessons 1..7 stand once over its parts.
        QList<int> expected;
        for (int n = 1; n <= BigSchool::kLessons; ++n)
            expected << n;
        if (oneTable)
            QCOMPARE(lessons, expected);
        else
            QCOMPARE(lessons, expected + expected);
        QCOMPARE(classes.first(), s.t.header(1));
    }
}

void TstWordFit::bigSchoolGrid_data()
{
    QTest::addColumn<bool>("rowLayout");
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<bool>("oneTable");
    QTest::newRow("rows, portrait, one table") << true << true << true;
    QTest::newRow("rows, landscape, two tables") << true << false << false;
    QTest::newRow("columns, landscape, one table") << false << false << true;
}

// The week of 63 classes: parts that each start with "День" and "№", the
// turned weekday in a column one line wide, weekdays' rows high enough for
// their names.
void TstWordFit::bigSchoolGrid()
{
    QFETCH(bool, rowLayout);
    QFETCH(bool, portrait);
    QFETCH(bool, oneTable);
    QTemporaryDir dir;
    BigSchool s(dir.path());
    s.st.settings.RadioButton3 = rowLayout;
    s.st.settings.RadioButton1 = portrait;
    s.st.settings.RadioButton5 = oneTable;
    const QJsonObject doc = written(exportGrid(s.st, s.t, ExportFormat::Docx));
    checkFit(doc, 7, 1, "grid");
    QStringList classes;
    for (const QJsonValue &tv : tables(doc)) {
        const QJsonObject tb = tv.toObject();
        QCOMPARE(rowTexts(tb, 1).mid(0, 2), (QStringList{u"День"_s, u"№"_s}));
        const QJsonObject monday = cellsOf(tb, 2).at(0).toObject();
        QCOMPARE(monday[u"text"_s].toString(), u"Понедельник"_s);
        QVERIFY(monday[u"upward"_s].toBool());
        if (rowLayout)
            classes << rowTexts(tb, 1).mid(2);
    }
    if (rowLayout) {
        QVERIFY(tables(doc).size() > 2); // cut into parts
        QStringList all;
        for (int j = 1; j <= BigSchool::kClasses; ++j)
            all << s.t.header(j);
        QCOMPARE(classes, all);
    }
}

// The substitutions sheet: narrow lesson, class and room columns, the spare
// width to the teachers, the two header rows repeated.
void TstWordFit::substitutionSheet()
{
    QList<SheetLine> lines;
    for (int i = 1; i <= 40; ++i)
        lines << SheetLine{i % 7 + 1, u"%1б"_s.arg(i % 11 + 1), u"Обществознание"_s, u"Константинопольская А. А."_s,
                           u"Математика"_s, u"Иванова И. И."_s, u"214"_s, u"Замена"_s};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"z.docx"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(docx::toDocx(wordSubstDocument(kDate, lines)));
    f.close();
    const QJsonObject doc = readFit(path);
    checkFit(doc, 12, 2, "substitutions");
    const QJsonArray g = tables(doc).at(0).toObject()[u"grid"_s].toArray();
    for (int narrow : {0, 1, 6})
        for (int teacher : {3, 5})
            QVERIFY(g.at(narrow).toDouble() < g.at(teacher).toDouble());
}

QTEST_GUILESS_MAIN(TstWordFit)
#include "tst_wordfit.moc"

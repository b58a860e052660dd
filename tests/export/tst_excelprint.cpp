// How the Excel documents print, read back by openpyxl: A4, the orientation,
// a scale that never takes the font below the floor (9 pt for the day, 7 pt
// for the grid), the header rows and the "№"/"День" columns on every page,
// page breaks only between classes and weekdays, pages that hold their
// columns, columns no narrower than their widest word and turned weekday
// names no longer than their rows. On a large two-shift school (63 classes
// with long subject names) in both layouts and all shift forms, and on small
// sheets that fit one page.
#include "core/helpers.h"
#include "export/schedexport.h"
#include "export/textmetrics.h"
#include "readback.h"
#include "substitution/substsheet.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

namespace {

const QDate kDate(2026, 12, 14); // a Monday

// LibreOffice prints a column of one stored character this wide (the digit
// width of Calibri 11, measured on a converted sheet), in points.
constexpr double kPtPerChar = 5.55;
constexpr double kA4Short = 595.28, kA4Long = 841.89;

const QStringList kSubjects = {u"Русский язык"_s,         u"Литературное чтение"_s, u"Изобразительное иск."_s,
                               u"Основы безопасности"_s,  u"Физическая культура"_s, u"Английский язык"_s,
                               u"Обществознание"_s,       u"Алгебра и геометрия"_s, u"Информатика и ИКТ"_s,
                               u"Окружающий мир"_s,       u"Технология"_s,          u"Биология"_s};

enum Form { OneShift, OneTable, TwoTables };

// A school of `classes` classes, the first `first` of them in the first shift
// (lessons 1..7), the others in the second (lessons 6..12), every weekday
// from Monday to Saturday in the grid, with rooms.
struct School
{
    QTemporaryDir dir;
    ProgramState st;
    DayTable t;

    School(int classes, int first)
    {
        st.adr = dir.path();
        st.max_ur = 12;
        st.vt_sm_x = first;
        st.vt_sm_y = 5;
        st.settings.CheckBox5 = true;
        for (int j = 0; j < classes; ++j)
            st.mas_Klass.append({QString::number(j + 1), u"%1%2"_s.arg(5 + j % 7).arg(QChar(u'а' + j / 7))});
        KlassCreate(st, t);
        for (int j = 1; j <= classes; ++j) {
            const int from = j <= first ? 1 : 6;
            for (int i = from; i < from + 7; ++i) {
                t.cell(i, j).ur = kSubjects[(i * 5 + j) % kSubjects.size()];
                t.cell(i, j).kab = QString::number(100 + j);
                for (int d = 1; d <= 6; ++d) {
                    st.Setka[size_t(d)].SetkaMasUr[i][j] = kSubjects[(i * 7 + j + d) % kSubjects.size()];
                    st.Setka[size_t(d)].SetkaMasKab[i][j] = QString::number(200 + j);
                }
            }
        }
    }
    void form(Form f)
    {
        st.settings.CheckBox3 = f != OneShift;
        st.settings.RadioButton5 = f == OneTable;
    }
    QJsonObject read(const ExportResult &r)
    {
        if (!r.ok) {
            qWarning("export failed: %s", qPrintable(r.error));
            return {};
        }
        return readBack(r.path);
    }
};

QString ref(int r, int c)
{
    QString col;
    for (int n = c; n > 0; n = (n - 1) / 26)
        col.prepend(QChar(u'A' + (n - 1) % 26));
    return col + QString::number(r);
}

QJsonValue value(const QJsonObject &sh, int r, int c)
{
    return sh[u"cells"_s].toObject()[ref(r, c)].toObject()[u"value"_s];
}

// Printed widths and heights in points, by column and row number.
double width(const QJsonObject &sh, int c)
{
    const QString letter = ref(1, c).chopped(1);
    return sh[u"page"_s][u"widths"_s][letter].toDouble(8.43) * kPtPerChar;
}
double height(const QJsonObject &sh, int r) { return sh[u"heights"_s][QString::number(r)].toDouble(15); }

int lastColumn(const QJsonObject &sh)
{
    int c = 0;
    for (const QChar ch : sh[u"maxColumn"_s].toString())
        c = c * 26 + (ch.unicode() - u'A' + 1);
    return c;
}

QList<int> ints(const QJsonValue &v)
{
    QList<int> l;
    for (const QJsonValue &x : v.toArray())
        l << x.toInt();
    return l;
}

textmetrics::Font calibri(bool bold)
{
    return textmetrics::Font{textmetrics::Family::Calibri, 11, bold, false};
}

const QRegularExpression kWeekdayMerge(u"^A\\d+:A\\d+$"_s);

// The first cells of the merges in column A (the turned weekday names).
QList<int> weekdayStarts(const QJsonObject &sh)
{
    QList<int> l;
    for (const QJsonValue &m : sh[u"merges"_s].toArray())
        if (kWeekdayMerge.match(m.toString()).hasMatch())
            l << m.toString().section(u':', 0, 0).mid(1).toInt();
    return l;
}

// Every page holds its columns at the sheet's scale: the table one page wide,
// or each run of columns between breaks together with the repeated ones.
void checkPagesHoldColumns(const QJsonObject &sh)
{
    const QJsonObject page = sh[u"page"_s].toObject();
    const double scale = page[u"scale"_s].toInt() / 100.0;
    const double room = (page[u"landscape"_s].toBool() ? kA4Long : kA4Short) - 72; // half-inch margins
    QList<int> starts = ints(page[u"colBreaks"_s]);
    starts.prepend(1);
    starts.append(lastColumn(sh) + 1);
    const int repeated = page[u"titleCols"_s].toString().isEmpty() ? 0
                         : page[u"titleCols"_s].toString() == u"$A:$A"_s ? 1 : 2;
    for (qsizetype k = 0; k + 1 < starts.size(); ++k) {
        double w = 0;
        for (int c = 1; k > 0 && c <= repeated; ++c)
            w += width(sh, c);
        for (int c = starts[k]; c < starts[k + 1]; ++c)
            w += width(sh, c);
        QVERIFY2(w * scale <= room, qPrintable(u"page from column %1: %2 pt"_s.arg(starts[k]).arg(w * scale)));
    }
}

} // namespace

class TstExcelPrint : public QObject
{
    Q_OBJECT

private slots:
    void largeSchool_data();
    void largeSchool();
    void oneRowWeekday();
    void smallSheets();
};

void TstExcelPrint::largeSchool_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<int>("form");
    for (const bool grid : {false, true})
        for (const bool rows : {true, false})
            for (const int form : {OneShift, OneTable, TwoTables}) {
                if (grid && form == OneTable)
                    continue; // the grid knows one table or two
                const QByteArray name = QByteArray(grid ? "grid" : "day") + (rows ? ", classes in a row" : ", classes in a column")
                                        + (form == OneShift ? ", one shift" : form == OneTable ? ", shifts in one table" : ", two tables");
                QTest::newRow(name.constData()) << grid << rows << form;
            }
}

void TstExcelPrint::largeSchool()
{
    QFETCH(bool, grid);
    QFETCH(bool, rows);
    QFETCH(int, form);
    School s(63, 30);
    s.st.settings.RadioButton3 = rows;
    s.form(Form(form));
    const QJsonObject sh = s.read(grid ? exportGrid(s.st, s.t, ExportFormat::Xlsx)
                                       : exportDay(s.st, s.t, kDate, 12, 12, ExportFormat::Xlsx));
    QVERIFY(!sh.isEmpty());
    const QJsonObject page = sh[u"page"_s].toObject();
    QCOMPARE(page[u"paper"_s].toInt(), 9);
    QVERIFY(!page[u"fitToPage"_s].toBool());
    const int floor = grid ? 64 : 82; // 7 / 11 and 9 / 11 of Calibri 11
    QVERIFY2(page[u"scale"_s].toInt() >= floor && page[u"scale"_s].toInt() <= 100,
             qPrintable(QString::number(page[u"scale"_s].toInt())));
    checkPagesHoldColumns(sh);
    if (QTest::currentTestFailed())
        return;

    // Print titles: the header rows of a sheet of one table, the "№" (and weekday) columns.
    const QString titleRows = form == TwoTables ? QString()
                              : grid            ? u"$1:$1"_s
                              : !rows && form == OneTable ? u"$2:$2"_s
                                                          : u"$1:$2"_s;
    QCOMPARE(page[u"titleRows"_s].toString(), titleRows);
    QCOMPARE(page[u"titleCols"_s].toString(), grid ? u"$A:$B"_s : u"$A:$A"_s);

    // Pages start between classes: at a class column (or the second shift's
    // "№" column) of a header row, never between a "№" column and its class;
    // in the column layout between lessons.
    QList<int> headerRows;
    for (int r = 1; r <= sh[u"maxRow"_s].toInt(); ++r)
        if (value(sh, r, grid ? 2 : 1).toString() == u"№"_s)
            headerRows << r;
    for (int c : ints(page[u"colBreaks"_s])) {
        bool between = false;
        for (int r : headerRows)
            between = between || (rows ? value(sh, r, c).isString() && value(sh, r, c - 1).toString() != u"№"_s
                                       : value(sh, r, c).isDouble());
        QVERIFY2(between, qPrintable(u"column %1"_s.arg(c)));
    }
    if (rows)
        QVERIFY(!page[u"colBreaks"_s].toArray().isEmpty()); // 63 classes take several pages
    // ... and below: at a weekday of the grid (each fits a page in the row
    // layout), a table's title, or a class row.
    const QList<int> starts = weekdayStarts(sh);
    for (int r : ints(page[u"rowBreaks"_s])) {
        const bool weekday = starts.contains(r);
        const bool title = xlMerges(sh).filter(QRegularExpression(u"^[AB]%1:[A-Z]+%1$"_s.arg(r))).size() > 0;
        const bool header = title || value(sh, r, grid ? 2 : 1).toString() == u"№"_s;
        const bool classRow = !rows && !value(sh, r, grid ? 2 : 1).toString().isEmpty();
        QVERIFY2(weekday || header || classRow, qPrintable(u"row %1"_s.arg(r)));
        if (grid && rows)
            QVERIFY2(weekday || header, qPrintable(u"row %1"_s.arg(r)));
    }

    // Two tables: a page that continues a table starts with a copy of its
    // header rows (the title and "№" row of the day, the class row of the
    // grid) that looks as the table's own header: texts, looks, lines,
    // heights and merges.
    if (form == TwoTables) {
        QSet<int> used;
        for (const QString &k : sh[u"cells"_s].toObject().keys())
            used.insert(k.mid(k.indexOf(QRegularExpression(u"\\d"_s))).toInt());
        QList<int> tableStarts;
        for (int r = 1; r <= sh[u"maxRow"_s].toInt(); ++r)
            if (used.contains(r) && !used.contains(r - 1))
                tableStarts << r;
        QCOMPARE(tableStarts.size(), 2);
        const int tableHeader = grid ? 1 : 2;
        const QStringList merges = xlMerges(sh);
        int copies = 0;
        for (int r : ints(page[u"rowBreaks"_s])) {
            if (tableStarts.contains(r))
                continue;
            const int t = r > tableStarts[1] ? tableStarts[1] : tableStarts[0];
            ++copies;
            for (int k = 0; k < tableHeader; ++k) {
                QCOMPARE(height(sh, r + k), height(sh, t + k));
                for (int c = 1; c <= lastColumn(sh); ++c)
                    QVERIFY2(sh[u"cells"_s][ref(r + k, c)] == sh[u"cells"_s][ref(t + k, c)],
                             qPrintable(u"%1 is not a copy of %2"_s.arg(ref(r + k, c), ref(t + k, c))));
            }
            for (const QString &m : merges) {
                const int r1 = m.section(u':', 0, 0).remove(QRegularExpression(u"[A-Z]"_s)).toInt();
                const int r2 = m.section(u':', 1).remove(QRegularExpression(u"[A-Z]"_s)).toInt();
                if (r1 >= t && r2 < t + tableHeader) {
                    const QString moved = m.section(u':', 0, 0).remove(QRegularExpression(u"\\d"_s))
                                          + QString::number(r1 - t + r) + u':'
                                          + m.section(u':', 1).remove(QRegularExpression(u"\\d"_s))
                                          + QString::number(r2 - t + r);
                    QVERIFY2(merges.contains(moved), qPrintable(moved));
                }
            }
        }
        // Every table of the day in a row fits its page; the others run over.
        QCOMPARE(copies > 0, grid || !rows);
    }

    // No word is wider than its column; every weekday name fits its rows.
    const QJsonObject cells = sh[u"cells"_s].toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        if (c[u"value"_s].isNull() || c[u"rotation"_s].toInt() == 90 || (it.key().startsWith(u'A') && !rows))
            continue;
        QString letters = it.key();
        while (letters.back().isDigit())
            letters.chop(1);
        int col = 0;
        for (const QChar ch : letters)
            col = col * 26 + (ch.unicode() - u'A' + 1);
        const bool merged = std::any_of(sh[u"merges"_s].toArray().begin(), sh[u"merges"_s].toArray().end(),
                                        [&](const QJsonValue &m) { return m.toString().startsWith(it.key() + u':'); });
        if (merged)
            continue;
        const QString text = c[u"value"_s].isDouble() ? QString::number(c[u"value"_s].toInt()) : c[u"value"_s].toString();
        const double word = textmetrics::widestWord(text, calibri(c[u"bold"_s].toBool()));
        QVERIFY2(word <= width(sh, col), qPrintable(it.key() + u": "_s + text));
    }
    for (const QJsonValue &m : sh[u"merges"_s].toArray()) {
        const QString range = m.toString();
        if (!kWeekdayMerge.match(range).hasMatch())
            continue;
        const int r1 = range.section(u':', 0, 0).mid(1).toInt();
        const int r2 = range.section(u':', 1).mid(1).toInt();
        double h = 0;
        for (int r = r1; r <= r2; ++r)
            h += height(sh, r);
        QVERIFY(h >= textmetrics::width(value(sh, r1, 1).toString(), calibri(true)));
    }
}

// A weekday of one lesson row without rooms: its row is as tall as the
// turned name, and the weekday column as wide as one line of it.
void TstExcelPrint::oneRowWeekday()
{
    School s(3, 3);
    s.st.settings.CheckBox5 = false;
    for (int d = 1; d <= 7; ++d)
        for (int i = 1; i <= 12; ++i)
            for (int j = 1; j <= 3; ++j)
                s.st.Setka[size_t(d)].SetkaMasUr[i][j].clear();
    s.st.Setka[1].SetkaMasUr[2][1] = u"Химия"_s;
    s.st.Setka[6].SetkaMasUr[1][2] = u"Музыка"_s; // Saturday: one row
    const QJsonObject sh = s.read(exportGrid(s.st, s.t, ExportFormat::Xlsx));
    QVERIFY(!sh.isEmpty());
    QCOMPARE(value(sh, 4, 1).toString(), u"Суббота"_s);
    QCOMPARE(sh[u"cells"_s][u"A4"_s][u"rotation"_s].toInt(), 90);
    QVERIFY(height(sh, 4) >= textmetrics::width(u"Суббота"_s, calibri(true)));
    QVERIFY(height(sh, 2) + height(sh, 3) >= textmetrics::width(u"Понедельник"_s, calibri(true)));
    QVERIFY(width(sh, 1) >= textmetrics::lineHeight(calibri(true)));
    QVERIFY(width(sh, 1) < 30); // a line, not the name's length
}

// Sheets that fit one page print whole at full size: a small school's day
// in landscape (wider than tall), its grid in portrait, the substitutions
// with their two header rows on every page.
void TstExcelPrint::smallSheets()
{
    School s(6, 6);
    s.form(OneShift);
    const QJsonObject day = s.read(exportDay(s.st, s.t, kDate, 7, 7, ExportFormat::Xlsx));
    QVERIFY(!day.isEmpty());
    QJsonObject page = day[u"page"_s].toObject();
    QCOMPARE(page[u"paper"_s].toInt(), 9);
    QVERIFY(page[u"landscape"_s].toBool());
    QCOMPARE(page[u"scale"_s].toInt(), 100);
    QVERIFY(ints(page[u"colBreaks"_s]).isEmpty() && ints(page[u"rowBreaks"_s]).isEmpty());
    // A class column holds "Литературное чтение" on one line where the page allows.
    QVERIFY(width(day, 2) >= textmetrics::width(u"Литературное чтение"_s, calibri(false)));

    School narrow(4, 4);
    narrow.form(OneShift);
    const QJsonObject grid = narrow.read(exportGrid(narrow.st, narrow.t, ExportFormat::Xlsx));
    QVERIFY(!grid.isEmpty());
    page = grid[u"page"_s].toObject();
    QVERIFY(!page[u"landscape"_s].toBool());
    QCOMPARE(page[u"scale"_s].toInt(), 100);
    QVERIFY(ints(page[u"colBreaks"_s]).isEmpty());
    QVERIFY(!ints(page[u"rowBreaks"_s]).isEmpty()); // six weekdays of 7 rows: several pages
    const QList<int> starts = weekdayStarts(grid);
    for (int r : ints(page[u"rowBreaks"_s]))
        QVERIFY(starts.contains(r));

    SheetLine l;
    l.row = 2;
    l.klass = u"5а"_s;
    l.wasSubject = u"Изобразительное искусство"_s;
    l.wasTeacher = u"Константинопольская А. В."_s;
    l.nowSubject = u"Литература"_s;
    l.nowTeacher = u"Иванова И. И."_s;
    l.room = u"12"_s;
    l.kind = u"Замена"_s;
    const ExportResult r = exportSubstSheet(s.st, kDate, QList<SheetLine>(60, l), ExportFormat::Xlsx);
    QVERIFY(r.ok);
    const QJsonObject subst = readBack(r.path);
    page = subst[u"page"_s].toObject();
    QCOMPARE(page[u"paper"_s].toInt(), 9);
    QCOMPARE(page[u"titleRows"_s].toString(), u"$3:$4"_s);
    QVERIFY(width(subst, 4) >= textmetrics::width(l.wasTeacher, calibri(false)));
    checkPagesHoldColumns(subst);
}

QTEST_GUILESS_MAIN(TstExcelPrint)
#include "tst_excelprint.moc"

// The day and grid tables in Word.
//
// Table coordinates follow the documents' own: rows and columns from 1. In
// the Word tables class columns are counted from x1 = 0 (the lesson-number
// column is class "0"), in the Excel sheet from x1 = 1, which is why the two
// layouts differ by one in their offsets.
#include "schedexport.h"
#include "schedexport_p.h"

#include "analysis/grid.h"
#include "core/helpers.h"
#include "textmetrics.h"

#include <algorithm>
#include <variant>

using namespace Qt::StringLiterals;

namespace raspedit {

using namespace exportdetail;

namespace {

// ---- Word: the day ----

// One day table: the classes x1+1 .. x2 (x1 = 0 or vt_x), max_strok lesson
// rows; reg 0 one shift (or the first of two tables), 1 both shifts in one
// table, 2 the second of two tables.
void WordSaveRasp(const DayData &d, docx::Table &tb, QDate date, int x1, int x2, int max_strok, int vt_x, int vt_y,
                  int reg)
{
    const QString T = title(date);
    auto put = [&tb](int r, int c, const QString &text, bool bold, double size = 0) {
        if (r < 1 || c < 1 || r > tb.rows() || c > tb.cols())
            return;
        docx::Cell &cell = tb.cell(r, c);
        cell.text = text;
        cell.bold = bold;
        if (size > 0)
            cell.size = size;
    };
    auto putLesson = [&](int r, int c, int i, int j) {
        put(r, c, d.lesson(i, j), false);
        if (const QString n = d.note(i, j); !n.isEmpty() && r >= 1 && c >= 1 && r <= tb.rows() && c <= tb.cols())
            tb.cell(r, c).note = n;
    };
    const int numOff = reg == 2 ? -vt_x : 0;
    if (d.st.settings.RadioButton3) { // classes in a row
        const int W = x2 - x1 + 1 + (reg == 1 ? 1 : 0);
        tb.merge(1, 1, 1, W);
        tb.merge(max_strok + 3, 1, max_strok + 3, W);
        put(1, 1, T, true, 14);
        put(2, 1, u"№"_s, true);
        if (reg == 1)
            put(2, vt_x + 2, u"№"_s, true);
        put(max_strok + 3, 1, d.memo(), false);
        for (int i = 0; i <= max_strok; ++i) {
            int dop = reg == 2 ? -vt_x : 0;
            int smes = reg == 2 ? vt_y : 0;
            for (int j = x1; j <= x2; ++j) {
                if (reg == 1 && j >= vt_x + 1) {
                    dop = 1;
                    smes = vt_y;
                }
                if (i >= 1 && (j == x1 || (reg == 1 && j == vt_x + 1)))
                    put(i + 2, j + 1 + numOff, QString::number(i), true);
                if (i == 0 && j >= x1 + 1)
                    put(2, j + 1 + dop, d.name(j), true);
                if (i >= 1 && j >= x1 + 1 && i + smes <= d.max_ur)
                    putLesson(i + 2, j + 1 + dop, i + smes, j);
            }
        }
        return;
    }
    // Classes in a column.
    const int H = x2 - x1 + 3 + (reg == 1 ? 1 : 0);
    tb.merge(1, 1, 1, max_strok + 1);
    tb.merge(H, 1, H, max_strok + 1);
    put(1, 1, reg == 1 ? T + u"\r\nПервая смена"_s : T, true, 14);
    put(2, 1, u"№"_s, true);
    if (reg == 1) {
        tb.merge(vt_x + 3, 1, vt_x + 3, max_strok + 1);
        put(vt_x + 3, 1, T + u"\r\n"_s + u"Вторая смена"_s, true, 14);
    }
    put(H, 1, d.memo(), false);
    for (int i = x1; i <= x2; ++i) {
        int off = reg == 2 ? -vt_x : 0;
        int shift = reg == 2 ? vt_y : 0;
        if (reg == 1 && i >= vt_x + 1) {
            off = 1;
            shift = vt_y;
        }
        for (int j = 0; j <= max_strok; ++j) {
            if (i == x1 && j >= 1)
                put(i + 2 + numOff, j + 1, QString::number(j), true);
            if (j == 0 && i >= x1 + 1)
                put(i + 2 + off, 1, d.name(i), true);
            if (j >= 1 && i >= x1 + 1 && j + shift <= d.max_ur)
                putLesson(i + 2 + off, j + 1, j + shift, i);
        }
    }
}

docx::Table dayTable(bool rowLayout, int classes, int max_strok, int dop)
{
    docx::Table tb = rowLayout ? docx::Table(max_strok + 3, classes + 1 + dop)
                               : docx::Table(classes + 3 + dop, max_strok + 1);
    tb.fontName = u"Times New Roman"_s;
    tb.fontSize = 11;
    return tb;
}

// ---- Word: the grid ----

void WordSaveSetka(const ProgramState &st, const DayTable &t, const TMas_St &mas_st, docx::Table &tb, int x1, int x2,
                   int vt_y, int max_obs)
{
    auto name = [&t](int j) { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); };
    auto put = [&tb](int r, int c, const QString &text, bool bold) {
        if (r < 1 || c < 1 || r > tb.rows() || c > tb.cols())
            return;
        tb.cell(r, c).text = text;
        tb.cell(r, c).bold = bold;
    };
    auto dayCell = [&tb](int r, int k) {
        if (r < 1 || r > tb.rows())
            return;
        docx::Cell &c = tb.cell(r, 1);
        c.text = daySet(k);
        c.bold = true;
        c.size = 12;
        c.upward = true;
    };
    const auto &ms = mas_st.mas_stolb;
    put(1, 1, u"День"_s, true);
    put(1, 2, u"№"_s, true);
    int str = 2;
    if (st.settings.RadioButton3) {
        for (int i = x1 + 1; i <= x2; ++i)
            put(1, i + 2 - x1, name(i), true);
        for (int k = 1; k <= kWeekdays; ++k) {
            const int count = ms[1][size_t(k)];
            if (count <= 0)
                continue;
            tb.merge(str, 1, str + count - 1, 1);
            dayCell(str, k);
            for (int i = 1; i <= count; ++i) {
                put(str + i - 1, 2, QString::number(i), true);
                for (int j = x1 + 1; j <= x2; ++j)
                    put(str + i - 1, j + 2 - x1, gridLesson(st, k, i + vt_y, j), false);
            }
            str += count;
        }
        return;
    }
    for (int i = 1; i <= max_obs; ++i)
        put(1, i + 2, QString::number(i), true);
    for (int k = 1; k <= kWeekdays; ++k) {
        if (ms[2][size_t(k)] != 1)
            continue;
        tb.merge(str, 1, str + (x2 - x1) - 1, 1);
        dayCell(str, k);
        for (int j = x1 + 1; j <= x2; ++j) {
            put(str + j - 1 - x1, 2, name(j), true);
            for (int i = 1; i <= max_obs; ++i)
                put(str + j - 1 - x1, i + 2, gridLesson(st, k, i + vt_y, j), false);
        }
        str += x2 - x1;
    }
}

docx::Table gridTable(bool rowLayout, const TMas_St &m, int classes, int max_obs)
{
    const auto &ms = m.mas_stolb;
    docx::Table tb = rowLayout ? docx::Table(ms[1][8] + 1, classes + 2) : docx::Table(ms[2][8] + 1, max_obs + 2);
    tb.fontName = u"Times New Roman"_s;
    tb.fontSize = 8;
    return tb;
}

docx::Document newDocument(const ProgramState &st, double fontSize)
{
    docx::Document doc;
    doc.fontName = u"Times New Roman"_s;
    doc.fontSize = fontSize;
    doc.landscape = !st.settings.RadioButton1;
    doc.leftMargin = 20;
    doc.rightMargin = 20;
    return doc;
}

// ---- Fitting the tables to the page ----
//
// Every column is as wide as its texts need and never narrower than its
// widest word. When a table is wider than the page, the font shrinks step by
// step down to a floor; when even that is too wide, the table is cut into
// parts by columns (classes, or lessons where classes stand in rows), one
// below the other, each repeating the leading columns and the header rows.

constexpr double kDayFloor = 9;  // points
constexpr double kGridFloor = 7; // points
constexpr double kStep = 0.5;    // points

// A table and how it may be cut.
struct Shaped
{
    docx::Table table;
    int keep = 1;                // the leading columns every part repeats
    std::vector<int> spread;     // the columns that take the spare width
    std::vector<int> gluedToNext; // a column that stays with the one after it
    bool keepBlocks = false;     // a merged weekday keeps its rows on one page
};

// The last row of the turned weekday name standing in row r's first cell
// (its merge, or r itself), 0 when row r starts none.
int turnedBlockEnd(const docx::Table &t, int r)
{
    const docx::Cell &name = t.cell(r, 1);
    const int m = t.mergeAt(r, 1);
    if (!name.upward || name.text.isEmpty() || (m >= 0 && t.merges()[size_t(m)].r1 != r))
        return 0;
    return m >= 0 ? t.merges()[size_t(m)].r2 : r;
}

// The height a turned name in row r's first cell needs to print whole.
double turnedNameNeed(const docx::Table &t, int r)
{
    const docx::Cell &name = t.cell(r, 1);
    const textmetrics::Font f{textmetrics::Family::TimesNewRoman, name.size > 0 ? name.size : t.fontSize, name.bold};
    return textmetrics::widestLine(name.text, f) * 1.15 + 2 * docx::kCellMargin;
}

// The rows under each merged first-column cell (a weekday of the grid) stay
// on one page where they fit on one with the header rows above them: a
// weekday's name is never cut in two.
void keepBlocksTogether(docx::Table &t, double pageHeight)
{
    double header = 0;
    for (int r = 1; r <= t.headerRows && r <= t.rows(); ++r)
        header += docx::rowHeight(t, r);
    t.keepWithNext.assign(size_t(t.rows()), false);
    // A turned weekday name needs its length in height: the rows beside it
    // (one row for a weekday with one lesson) grow until it fits whole.
    if (t.minRowHeights.size() < size_t(t.rows()))
        t.minRowHeights.resize(size_t(t.rows()), 0);
    for (int r = t.headerRows + 1; r <= t.rows(); ++r) {
        const int r2 = turnedBlockEnd(t, r);
        if (r2 == 0)
            continue;
        const double need = turnedNameNeed(t, r);
        double have = 0;
        for (int k = r; k <= r2; ++k)
            have += docx::rowHeight(t, k);
        if (have < need)
            for (int k = r; k <= r2; ++k)
                t.minRowHeights[size_t(k - 1)] = docx::rowHeight(t, k) + (need - have) / (r2 - r + 1);
    }
    for (const docx::Table::Merge &g : t.merges()) {
        if (g.c1 != 1 || g.r2 == g.r1)
            continue;
        // The rows get the heights their texts need from the start, so that
        // the turned name is laid out in the block as high as it prints.
        double block = 0;
        if (t.minRowHeights.size() < size_t(g.r2))
            t.minRowHeights.resize(size_t(g.r2), 0);
        for (int r = g.r1; r <= g.r2; ++r) {
            t.minRowHeights[size_t(r - 1)] = docx::rowHeight(t, r);
            block += t.minRowHeights[size_t(r - 1)];
        }
        // A fifth to spare for what the estimate misses (borders, rounding).
        int last = g.r2;
        if (header + block * 1.2 > pageHeight) {
            // Longer than a page: the name stands at the top of the block,
            // and the rows beside it stay together.
            docx::Cell &name = t.cell(g.r1, 1);
            name.atEnd = true;
            const textmetrics::Font f{textmetrics::Family::TimesNewRoman, name.size > 0 ? name.size : t.fontSize,
                                      name.bold};
            const double need = textmetrics::widestLine(name.text, f) * 1.2 + 2 * docx::kCellMargin;
            double beside = 0;
            for (last = g.r1; last < g.r2 && beside < need; ++last)
                beside += t.minRowHeights[size_t(last - 1)];
        }
        for (int r = g.r1; r < last; ++r)
            t.keepWithNext[size_t(r - 1)] = true;
    }
}

double leastWidth(const docx::Table &t)
{
    double sum = 0;
    for (double w : docx::columnNeeds(t).least)
        sum += w;
    return sum;
}

// The columns after `keep` as units: a glued column with the one after it.
std::vector<std::vector<int>> columnUnits(const Shaped &s)
{
    std::vector<std::vector<int>> units;
    const int cols = s.table.cols();
    for (int c = s.keep + 1; c <= cols;) {
        std::vector<int> unit{c};
        while (unit.back() < cols &&
               std::find(s.gluedToNext.begin(), s.gluedToNext.end(), unit.back()) != s.gluedToNext.end())
            unit.push_back(unit.back() + 1);
        units.push_back(unit);
        c = unit.back() + 1;
    }
    return units;
}

// The units in order, in groups of at most `room` points each (a unit wider
// than that alone in its group).
std::vector<std::vector<int>> packUnits(const std::vector<std::vector<int>> &units, const std::vector<double> &widths,
                                        double room)
{
    std::vector<std::vector<int>> groups;
    std::vector<int> cur;
    double used = 0;
    for (size_t u = 0; u < units.size(); ++u) {
        if (!cur.empty() && used + widths[u] > room) {
            groups.push_back(std::move(cur));
            cur.clear();
            used = 0;
        }
        cur.insert(cur.end(), units[u].begin(), units[u].end());
        used += widths[u];
    }
    if (!cur.empty())
        groups.push_back(std::move(cur));
    return groups;
}

// The columns after `keep` in as few groups as fit `room` points each by
// their least widths, as even as they can be (eleven classes as six and five,
// not eight and three).
std::vector<std::vector<int>> columnGroups(const Shaped &s, const std::vector<double> &least, double room)
{
    const std::vector<std::vector<int>> units = columnUnits(s);
    std::vector<double> widths;
    double widest = 0;
    for (const std::vector<int> &u : units) {
        double w = 0;
        for (int c : u)
            w += least[size_t(c - 1)];
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    const size_t fewest = packUnits(units, widths, room).size();
    // The least room that still gives that many groups.
    double lo = std::min(widest, room), hi = std::max(room, widest);
    for (int step = 0; step < 40 && hi - lo > 0.1; ++step) {
        const double mid = (lo + hi) / 2;
        if (packUnits(units, widths, mid).size() <= fewest)
            hi = mid;
        else
            lo = mid;
    }
    return packUnits(units, widths, hi);
}

// The table, or its parts one below the other, fitted to the page.
void appendFitted(docx::Document &doc, Shaped &s, double available)
{
    if (docx::fitColumns(s.table, available, s.spread)) {
        if (s.keepBlocks)
            keepBlocksTogether(s.table, docx::textHeight(doc));
        doc.body.emplace_back(std::move(s.table));
        return;
    }
    const std::vector<double> least = docx::columnNeeds(s.table).least;
    double keepW = 0;
    for (int c = 1; c <= s.keep; ++c)
        keepW += least[size_t(c - 1)];
    const std::vector<std::vector<int>> groups = columnGroups(s, least, available - keepW);
    if (groups.size() < 2) { // nothing to cut: the table at its least widths
        doc.body.emplace_back(std::move(s.table));
        return;
    }
    std::vector<docx::Table> parts = docx::splitColumns(s.table, s.keep, groups);
    for (size_t p = 0; p < parts.size(); ++p) {
        std::vector<int> spread;
        for (size_t k = 0; k < groups[p].size(); ++k)
            if (std::find(s.spread.begin(), s.spread.end(), groups[p][k]) != s.spread.end())
                spread.push_back(s.keep + int(k) + 1);
        docx::fitColumns(parts[p], available, spread);
        if (s.keepBlocks)
            keepBlocksTogether(parts[p], docx::textHeight(doc));
        if (p > 0)
            doc.body.emplace_back(docx::Paragraph{});
        doc.body.emplace_back(std::move(parts[p]));
    }
}

// Lays the tables out on the page: one font size for all of them, the
// largest from `base` down to `floor` at which each fits (or the floor), then
// each table fitted or cut. The second table (one per shift) stands two empty
// paragraphs below the first.
void layOut(docx::Document &doc, std::vector<Shaped> &tables, double base, double floor)
{
    const double available = docx::textWidth(doc);
    double size = base;
    for (Shaped &s : tables) {
        s.table.fontSize = size;
        while (size > floor && leastWidth(s.table) > available) {
            size = std::max(floor, size - kStep);
            s.table.fontSize = size;
        }
    }
    doc.fontSize = size;
    for (size_t i = 0; i < tables.size(); ++i) {
        docx::Table &t = tables[i].table;
        t.fontSize = size;
        // Notes under covered lessons are smaller, but not below the floor.
        for (int r = 1; r <= t.rows(); ++r)
            for (int c = 1; c <= t.cols(); ++c)
                if (docx::Cell &cell = t.cell(r, c); !cell.note.isEmpty() && cell.noteSize <= 0)
                    cell.noteSize = std::max(floor, (cell.size > 0 ? cell.size : size) * 0.8);
        if (i > 0) {
            doc.body.emplace_back(docx::Paragraph{});
            doc.body.emplace_back(docx::Paragraph{});
        }
        appendFitted(doc, tables[i], available);
    }
}

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int c = from; c <= to; ++c)
        v.push_back(c);
    return v;
}

// A day table: the title and the header row repeat on every page; a class
// column's spare width comes after "№". With both shifts in one table the
// second shift's "№" column (at vt_x + 2) stays with its first class.
Shaped dayShape(docx::Table &&t, bool rowLayout, int reg, int vt_x)
{
    Shaped s{std::move(t), 1, {}, {}};
    s.table.autofit = true;
    s.table.headerRows = 2;
    s.table.keepRows = true;
    s.keep = 1;
    const int numCol = rowLayout && reg == 1 ? vt_x + 2 : 0;
    for (int c = 2; c <= s.table.cols(); ++c)
        if (c != numCol)
            s.spread.push_back(c);
    if (numCol)
        s.gluedToNext.push_back(numCol);
    return s;
}

// A grid table: "День" and "№" lead every part, the header row repeats.
Shaped gridShape(docx::Table &&t)
{
    Shaped s{std::move(t), 1, {}, {}};
    s.table.headerRows = 1;
    s.table.keepRows = true;
    s.keep = 2;
    s.spread = range(3, s.table.cols());
    s.keepBlocks = true;
    return s;
}


} // namespace

docx::Document wordDayDocument(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                               const QList<CoveredCell> *covered)
{
    const DayData d(st, t, covered);
    const TStrokRasp s = MaxStrokRasp(st, CBox12, CBox22);
    const bool rows = st.settings.RadioButton3;
    docx::Document doc = newDocument(st, 11);
    std::vector<Shaped> tables;
    if (!twoShiftsApply(st)) {
        docx::Table tb = dayTable(rows, d.klassvis, s.max_strok, s.dop);
        WordSaveRasp(d, tb, date, 0, d.klassvis, s.max_strok, d.vt_x, d.vt_y, 0);
        tables.push_back(dayShape(std::move(tb), rows, 0, d.vt_x));
    } else if (s.dop == 1) {
        docx::Table tb = dayTable(rows, d.klassvis, s.max_strok, s.dop);
        WordSaveRasp(d, tb, date, 0, d.klassvis, s.max_strok, d.vt_x, d.vt_y, 1);
        tables.push_back(dayShape(std::move(tb), rows, 1, d.vt_x));
    } else {
        docx::Table first = dayTable(rows, d.vt_x, s.max_strok, 0);
        WordSaveRasp(d, first, date, 0, d.vt_x, s.max_strok, d.vt_x, d.vt_y, 0);
        docx::Table second = dayTable(rows, d.klassvis - d.vt_x, s.max_strok2, 0);
        WordSaveRasp(d, second, date, d.vt_x, d.klassvis, s.max_strok2, d.vt_x, d.vt_y, 2);
        tables.push_back(dayShape(std::move(first), rows, 0, d.vt_x));
        tables.push_back(dayShape(std::move(second), rows, 2, d.vt_x));
    }
    layOut(doc, tables, 11, kDayFloor);
    return doc;
}

// LibreOffice lays a turned weekday name out in the height of its block's
// first row when the block is moved to the top of a page, and cuts the rest
// of the name off there. The pages are estimated from the row heights, and
// the first row of a weekday that starts a page, or may start one (it ends
// in the last tenth of a page), is made tall enough for the whole name.
void holdNamesAtPageTops(docx::Document &doc)
{
    const double page = docx::textHeight(doc);
    const double paragraph = textmetrics::lineHeight({textmetrics::Family::TimesNewRoman, doc.fontSize});
    double y = 0;
    for (auto &item : doc.body) {
        if (!std::holds_alternative<docx::Table>(item)) {
            y += paragraph;
            if (y > page)
                y -= page;
            continue;
        }
        docx::Table &t = std::get<docx::Table>(item);
        if (t.minRowHeights.size() < size_t(t.rows()))
            t.minRowHeights.resize(size_t(t.rows()), 0);
        double header = 0;
        for (int r = 1; r <= t.headerRows && r <= t.rows(); ++r)
            header += docx::rowHeight(t, r);
        if (y + header > page)
            y = 0;
        y += header;
        for (int r = t.headerRows + 1; r <= t.rows();) {
            const int r2 = std::max(r, turnedBlockEnd(t, r));
            double block = 0;
            for (int k = r; k <= r2; ++k)
                block += docx::rowHeight(t, k);
            const bool kept = r2 > r && size_t(r2 - 1) < t.keepWithNext.size() && t.keepWithNext[size_t(r - 1)];
            if (turnedBlockEnd(t, r) > 0 && kept && header + block <= page && y + block > page * 0.9) {
                const double need = turnedNameNeed(t, r);
                if (docx::rowHeight(t, r) < need) {
                    block += need - docx::rowHeight(t, r);
                    t.minRowHeights[size_t(r - 1)] = need;
                }
                if (y + block > page)
                    y = header; // the block opens the next page under the repeated header
                y += block;
            } else {
                // Rows that may part: each whole row where it fits.
                for (int k = r; k <= r2; ++k) {
                    const double h = docx::rowHeight(t, k);
                    if (y + h > page)
                        y = header;
                    y += h;
                }
            }
            r = r2 + 1;
        }
    }
}

docx::Document wordGridDocument(const ProgramState &st, const DayTable &t)
{
    const GridCounts g = gridCounts(st, t);
    const int klassvis = std::clamp(st.klassvis, 0, t.cols());
    const int vt_x = std::clamp(st.vt_sm_x, 0, klassvis);
    const bool rows = st.settings.RadioButton3;
    docx::Document doc = newDocument(st, 8);
    std::vector<Shaped> tables;
    if (!g.twoTables) {
        docx::Table tb = gridTable(rows, g.mas_stolb, klassvis, g.max_obs);
        WordSaveSetka(st, t, g.mas_stolb, tb, 0, klassvis, 0, g.max_obs);
        tables.push_back(gridShape(std::move(tb)));
    } else {
        docx::Table first = gridTable(rows, g.mas_stolb, vt_x, g.max_obs);
        WordSaveSetka(st, t, g.mas_stolb, first, 0, vt_x, 0, g.max_obs);
        docx::Table second = gridTable(rows, g.mas_stolb2, klassvis - vt_x, g.max_obs2);
        WordSaveSetka(st, t, g.mas_stolb2, second, vt_x, klassvis, std::clamp(st.vt_sm_y, 0, st.max_ur),
                      g.max_obs2);
        tables.push_back(gridShape(std::move(first)));
        tables.push_back(gridShape(std::move(second)));
    }
    layOut(doc, tables, 8, kGridFloor);
    holdNamesAtPageTops(doc);
    return doc;
}

} // namespace raspedit

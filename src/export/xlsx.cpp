// The worksheet model and its workbook. libxlsxwriter writes only to a file,
// so the workbook is made in a private temporary folder and read back; the
// caller puts the bytes in place atomically.
#include "xlsx.h"

#include "docx.h"
#include "textmetrics.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace raspedit::xlsx {

namespace {

constexpr int kMaxCellText = 32767; // longest text a cell holds
constexpr double kLineHeight = 15;   // points per line of the default font
constexpr double kFontPt = 11;       // the workbook's default font, Calibri 11
constexpr double kNotePt = 9;
// A column width of one character (the width of "0" in the default font)
// as LibreOffice prints it; the workbook stores widths in characters, seven
// pixels each.
constexpr double kPtPerChar = 5.55;
constexpr double kPixelsPerChar = 7;
constexpr double kCellPad = 8;  // a cell's inner margins, both sides together
constexpr double kTurnedPad = 10;
// A4 and the margins the sheet prints with, in points (inches in the file).
constexpr double kA4Short = 595.28, kA4Long = 841.89;
constexpr double kMarginSide = 0.5, kMarginTopBottom = 0.6;

QByteArray cellText(const QString &s)
{
    // One line feed per line break; characters a workbook cannot hold are dropped.
    QString t = docx::textLines(docx::xmlSafe(s)).join(u'\n');
    if (t.size() > kMaxCellText)
        t.truncate(kMaxCellText);
    return t.toUtf8();
}

bool hasNote(const Cell &c) { return !c.isNumber && !c.note.isEmpty(); }

bool wraps(const Cell &c)
{
    return !c.isNumber && (c.text.contains(u'\n') || c.text.contains(u'\r') || hasNote(c));
}

// The lines a text cell shows: its text's, with the note under the first one.
QStringList shownLines(const Cell &c)
{
    if (c.isNumber)
        return {QString::number(c.number)};
    QStringList l = docx::textLines(c.text);
    if (hasNote(c))
        l.insert(1, c.note);
    return l;
}

// ---- How the sheet prints ----

textmetrics::Font fontOf(const Cell &c)
{
    textmetrics::Font f;
    f.family = textmetrics::Family::Calibri;
    f.pt = kFontPt;
    f.bold = c.look == Look::Heading || c.look == Look::Turned;
    return f;
}

textmetrics::Font noteFont()
{
    textmetrics::Font f;
    f.family = textmetrics::Family::Calibri;
    f.pt = kNotePt;
    f.italic = true;
    return f;
}

QString shownText(const Cell &c) { return c.isNumber ? QString::number(c.number) : c.text; }

// The printed width of a column of `pt` points, as the whole pixels it is stored in.
int columnPixels(double pt) { return int(std::ceil(pt / kPtPerChar * kPixelsPerChar - 1e-9)); }
double pixelsPt(int px) { return px / kPixelsPerChar * kPtPerChar; }

// The lines a cell shows in a column `width` points wide: a wrapping cell's
// lines broken at spaces where they are longer.
int wrappedLines(const Cell &c, double width)
{
    const QStringList l = shownLines(c);
    if (!wraps(c))
        return int(l.size());
    const double room = width - kCellPad;
    int n = 0;
    for (qsizetype k = 0; k < l.size(); ++k) {
        const textmetrics::Font f = hasNote(c) && k == 1 ? noteFont() : fontOf(c);
        const double space = textmetrics::width(u" "_s, f);
        double used = -1;
        ++n;
        for (const QString &w : l[k].split(u' ', Qt::SkipEmptyParts)) {
            const double ww = textmetrics::width(w, f);
            if (used >= 0 && used + space + ww > room) {
                ++n;
                used = ww;
            } else {
                used = used < 0 ? ww : used + space + ww;
            }
        }
    }
    return n;
}

struct Extent
{
    double least = 0;   // no word broken
    double longest = 0; // no line broken
};

// First pages at which the cumulative sizes overflow `room`, a page holding
// `repeat` of repeated size besides its own; pages start only at `allowed`
// entries (any when null) unless an overflowing stretch offers none.
std::vector<int> pageStarts(const std::map<int, double> &size, double room, double repeat,
                            const std::function<bool(int)> &allowed)
{
    std::vector<int> starts;
    if (size.empty())
        return starts;
    int start = size.begin()->first;
    double used = 0;
    for (auto it = size.begin(); it != size.end(); ++it) {
        const int k = it->first;
        if (used + it->second <= room || k == start) {
            used += it->second;
            continue;
        }
        // Back to the last place a page may start, or on here when there is none.
        int at = 0;
        for (int b = k; b > start; --b)
            if (allowed(b)) {
                at = b;
                break;
            }
        if (at == 0) {
            used += it->second;
            continue;
        }
        starts.push_back(at);
        start = at;
        used = repeat;
        for (auto jt = size.find(at); jt != std::next(it); ++jt)
            used += jt->second;
    }
    return starts;
}

} // namespace

PrintPlan printPlan(const Sheet &sheet)
{
    PrintPlan plan;
    const Print &pr = sheet.print;
    auto inMerge = [&](int r, int c) {
        for (const Sheet::Merge &m : sheet.merges())
            if (r >= m.r1 && r <= m.r2 && c >= m.c1 && c <= m.c2)
                return &m;
        return static_cast<const Sheet::Merge *>(nullptr);
    };
    int lastRow = 0, lastCol = 0;
    bool notes = false;
    std::map<int, Extent> ext;
    for (const auto &[rc, cell] : sheet.cells()) {
        lastRow = std::max(lastRow, rc.first);
        lastCol = std::max(lastCol, rc.second);
        notes = notes || hasNote(cell);
        Extent &e = ext[rc.second];
        const Sheet::Merge *m = inMerge(rc.first, rc.second);
        if (m && (cell.look != Look::Turned || m->c1 != m->c2 || m->r1 != rc.first))
            continue;
        if (cell.look == Look::Turned) {
            // A turned text needs its line height across the column.
            const double h = textmetrics::lineHeight(fontOf(cell)) + kTurnedPad;
            e.least = std::max(e.least, h);
            e.longest = std::max(e.longest, h);
            continue;
        }
        const QStringList l = shownLines(cell);
        for (qsizetype k = 0; k < l.size(); ++k) {
            const textmetrics::Font f = hasNote(cell) && k == 1 ? noteFont() : fontOf(cell);
            const double line = textmetrics::width(l[k], f) + kCellPad;
            e.longest = std::max(e.longest, line);
            e.least = std::max(e.least, wraps(cell) ? textmetrics::widestWord(l[k], f) + kCellPad : line);
        }
    }
    for (const Sheet::Merge &m : sheet.merges()) {
        lastRow = std::max(lastRow, m.r2);
        lastCol = std::max(lastCol, m.c2);
    }
    for (int c = 1; c <= lastCol; ++c)
        ext[c];
    // A text merged across columns (a title) makes them wider where they fall short of it.
    for (const Sheet::Merge &m : sheet.merges()) {
        const Cell first = sheet.at(m.r1, m.c1);
        if (m.c1 == m.c2 || first.look == Look::Turned)
            continue;
        const double need = textmetrics::widestLine(shownText(first), fontOf(first)) + kCellPad;
        for (double Extent::*side : {&Extent::least, &Extent::longest}) {
            double have = 0;
            for (int c = m.c1; c <= m.c2; ++c)
                have += std::max(ext[c].*side, pixelsPt(1));
            if (have < need)
                for (int c = m.c1; c <= m.c2; ++c)
                    ext[c].*side += (need - have) / (m.c2 - m.c1 + 1);
        }
    }

    const double scaleFloor = pr.floorPt > 0 ? pr.floorPt / (notes ? kNotePt : kFontPt) : 0;
    auto pageWidth = [](bool land) { return (land ? kA4Long : kA4Short) - 2 * kMarginSide * 72; };
    auto pageHeight = [](bool land) { return (land ? kA4Short : kA4Long) - 2 * kMarginTopBottom * 72; };
    auto widthsOf = [&](double Extent::*side) {
        std::map<int, double> w;
        for (const auto &[c, e] : ext)
            w[c] = pixelsPt(columnPixels(std::max(e.*side, pixelsPt(12))));
        return w;
    };
    auto total = [](const std::map<int, double> &m) {
        double t = 0;
        for (const auto &[k, v] : m)
            t += v;
        return t;
    };
    // Whole lines where one page width holds them at the floor size, else whole words.
    plan.widths = widthsOf(&Extent::longest);
    if (pr.floorPt > 0 && total(plan.widths) * scaleFloor > pageWidth(true))
        plan.widths = widthsOf(&Extent::least);

    for (int r = 1; r <= lastRow; ++r)
        plan.heights[r] = kLineHeight;
    for (const auto &[rc, cell] : sheet.cells()) {
        if (cell.isNumber || cell.look == Look::Turned || inMerge(rc.first, rc.second))
            continue;
        const int n = wrappedLines(cell, plan.widths[rc.second]);
        plan.heights[rc.first] = std::max(plan.heights[rc.first], kLineHeight * n);
    }
    for (const auto &[r, h] : sheet.rowHeights())
        plan.heights[r] = h;
    // The rows under a turned text take its length together.
    for (const Sheet::Merge &m : sheet.merges()) {
        const Cell first = sheet.at(m.r1, m.c1);
        if (first.look != Look::Turned)
            continue;
        const double need = textmetrics::widestLine(first.text, fontOf(first)) + kTurnedPad;
        double have = 0;
        for (int r = m.r1; r <= m.r2; ++r)
            have += plan.heights[r];
        if (have < need)
            for (int r = m.r1; r <= m.r2; ++r)
                plan.heights[r] += std::ceil((need - have) / (m.r2 - m.r1 + 1));
    }
    for (const auto &[rc, cell] : sheet.cells())
        if (cell.look == Look::Turned && !inMerge(rc.first, rc.second))
            plan.heights[rc.first] = std::max(plan.heights[rc.first],
                                              textmetrics::widestLine(cell.text, fontOf(cell)) + kTurnedPad);

    if (pr.floorPt <= 0) {
        plan.landscape = sheet.landscape;
        return plan;
    }
    const double tableW = total(plan.widths);
    const double tableH = total(plan.heights);
    plan.landscape = tableW > tableH;
    const auto floorPercent = int(std::ceil(scaleFloor * 100 - 1e-9));
    auto fitPercent = [&](bool land) { return std::min(100, int(std::floor(pageWidth(land) / tableW * 100))); };
    if (!plan.landscape && fitPercent(false) < floorPercent && fitPercent(true) >= floorPercent)
        plan.landscape = true;
    plan.scale = std::max(fitPercent(plan.landscape), floorPercent);
    const double scale = plan.scale / 100.0;

    auto sumOf = [](const std::map<int, double> &m, std::pair<int, int> range) {
        double t = 0;
        for (int k = range.first; range.first > 0 && k <= range.second; ++k)
            if (const auto it = m.find(k); it != m.end())
                t += it->second;
        return t;
    };
    if (fitPercent(plan.landscape) < floorPercent) {
        const int afterRepeat = pr.repeatColumns.second;
        plan.columnBreaks = pageStarts(plan.widths, pageWidth(plan.landscape) / scale,
                                       sumOf(plan.widths, pr.repeatColumns), [&](int c) {
                                           return pr.pageColumns.empty() ? c > afterRepeat
                                                                         : pr.pageColumns.count(c) > 0;
                                       });
    }
    if (tableH * scale > pageHeight(plan.landscape)) {
        // Blocks first: a page starts at a block where the block fits a page;
        // a taller block is cut where it must. A page carries the rows
        // repeated over it: the sheet's print titles, or the header of the
        // table it continues.
        const double room = pageHeight(plan.landscape) / scale;
        const double titles = sumOf(plan.heights, pr.repeatRows);
        auto continued = [&](int r) -> const Print::Table * {
            for (const Print::Table &t : pr.tables)
                if (r > t.headerTo && r <= t.last && t.headerFrom > 0 && t.headerFrom <= t.headerTo)
                    return &t;
            return nullptr;
        };
        auto repeatAt = [&](int r) {
            const Print::Table *t = continued(r);
            return t ? sumOf(plan.heights, {t->headerFrom, t->headerTo}) : titles;
        };
        // Never a page of a table's header rows alone.
        auto headerOnly = [&](int r) {
            return std::any_of(pr.tables.begin(), pr.tables.end(),
                               [r](const Print::Table &t) { return r > t.headerFrom && r <= t.headerTo + 1; });
        };
        double repeat = titles; // on the current page
        auto pageAt = [&](int r) {
            plan.rowBreaks.push_back(r);
            if (const Print::Table *t = continued(r))
                plan.headerCopies[r] = {t->headerFrom, t->headerTo};
            repeat = repeatAt(r);
            return repeat;
        };
        std::map<int, double> blockH; // block start -> height
        int cur = 1;
        for (int r = 1; r <= lastRow; ++r) {
            if (pr.blocks.count(r))
                cur = r;
            blockH[cur] += plan.heights[r];
        }
        double used = 0;
        for (auto it = blockH.begin(); it != blockH.end(); ++it) {
            const int b = it->first;
            if (used + it->second <= room) {
                used += it->second;
                continue;
            }
            if (used > repeat && !headerOnly(b)) // the block starts a page of its own
                used = pageAt(b);
            if (used + it->second <= room) {
                used += it->second;
                continue;
            }
            // A block taller than a page is cut where it must.
            const int end = std::next(it) == blockH.end() ? lastRow + 1 : std::next(it)->first;
            for (int r = b; r < end; ++r) {
                if (used + plan.heights[r] > room && used > repeat && !headerOnly(r))
                    used = pageAt(r);
                used += plan.heights[r];
            }
        }
    }
    return plan;
}

int fileRow(const PrintPlan &plan, int r)
{
    int below = r;
    for (const auto &[at, rows] : plan.headerCopies)
        if (at <= r)
            below += rows.second - rows.first + 1;
    return below;
}

void Sheet::setText(int r, int c, const QString &text, Look look)
{
    Cell &cell = m_cells[{r, c}];
    cell.text = text;
    cell.isNumber = false;
    cell.look = look;
}

void Sheet::setNumber(int r, int c, double n, Look look)
{
    Cell &cell = m_cells[{r, c}];
    cell.text.clear();
    cell.number = n;
    cell.isNumber = true;
    cell.look = look;
}

void Sheet::merge(int r1, int c1, int r2, int c2)
{
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 < 1 || c1 < 1 || (r1 == r2 && c1 == c2))
        return;
    for (const Merge &m : m_merges)
        if (r1 <= m.r2 && m.r1 <= r2 && c1 <= m.c2 && m.c1 <= c2)
            return;
    m_merges.push_back({r1, c1, r2, c2});
}

void Sheet::border(int r1, int c1, int r2, int c2)
{
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    for (int r = std::max(r1, 1); r <= r2; ++r)
        for (int c = std::max(c1, 1); c <= c2; ++c)
            m_cells[{r, c}].border = true;
}

Cell Sheet::at(int r, int c) const
{
    const auto it = m_cells.find({r, c});
    return it == m_cells.end() ? Cell() : it->second;
}

QString sheetName(const QString &s)
{
    QString n = s;
    for (QChar &ch : n)
        if (QStringView(u":\\/?*[]").contains(ch))
            ch = u'_';
    n = docx::xmlSafe(n).simplified();
    if (n.size() > 31)
        n.truncate(31);
    return n.isEmpty() ? u"Лист1"_s : n;
}

QByteArray toXlsx(const Sheet &sheet, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = u"Не удалось собрать книгу Excel: "_s + why;
        return QByteArray();
    };
    QTemporaryDir dir;
    if (!dir.isValid())
        return failed(u"нет места для временного файла"_s);
    const QString path = dir.filePath(u"book.xlsx"_s);
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return failed(u"не удалось создать книгу"_s);
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetName(sheet.name).toUtf8().constData());
    if (!ws) {
        workbook_close(wb);
        return failed(u"недопустимое имя листа"_s);
    }

    QHash<int, lxw_format *> formats;
    auto format = [&](const Cell &c) -> lxw_format * {
        const int key = int(c.look) | (c.border ? 8 : 0) | (wraps(c) ? 16 : 0);
        if (key == 0)
            return nullptr;
        if (lxw_format *f = formats.value(key))
            return f;
        lxw_format *f = workbook_add_format(wb);
        if (c.look == Look::Heading || c.look == Look::Plain)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (c.look == Look::Heading || c.look == Look::Turned)
            format_set_bold(f);
        if (c.look == Look::Turned)
            format_set_rotation(f, 90);
        if (c.border)
            format_set_border(f, LXW_BORDER_THIN);
        if (wraps(c))
            format_set_text_wrap(f);
        formats.insert(key, f);
        return f;
    };
    // A noted cell is a rich string: the text's first line, the note in
    // italics and smaller, the text's other lines.
    lxw_format *noteFormat = nullptr;
    auto writeNoted = [&](lxw_row_t row, lxw_col_t col, const Cell &cell, lxw_format *f) {
        if (!noteFormat) {
            noteFormat = workbook_add_format(wb);
            format_set_italic(noteFormat);
            format_set_font_size(noteFormat, 9);
        }
        QStringList lines = docx::textLines(cell.text);
        const QString first = lines.takeFirst();
        std::vector<QByteArray> texts;
        std::vector<lxw_format *> looks;
        if (!first.isEmpty()) {
            texts.push_back(cellText(first + u'\n'));
            looks.push_back(nullptr);
        }
        texts.push_back(cellText(cell.note));
        looks.push_back(noteFormat);
        if (!lines.isEmpty()) {
            texts.push_back(cellText(u'\n' + lines.join(u'\n')));
            looks.push_back(nullptr);
        }
        if (texts.size() < 2) // a rich string takes two pieces at least
            return worksheet_write_string(ws, row, col, cellText(cell.note).constData(), f);
        std::vector<lxw_rich_string_tuple> pieces(texts.size());
        std::vector<lxw_rich_string_tuple *> list;
        for (size_t k = 0; k < texts.size(); ++k) {
            pieces[k] = {looks[k], texts[k].data()};
            list.push_back(&pieces[k]);
        }
        list.push_back(nullptr);
        return worksheet_write_rich_string(ws, row, col, list.data(), f);
    };
    auto writeCell = [&](int r, int c, const Cell &cell) {
        lxw_format *f = format(cell);
        const auto row = lxw_row_t(r - 1);
        const auto col = lxw_col_t(c - 1);
        if (cell.isNumber)
            return worksheet_write_number(ws, row, col, cell.number, f);
        if (hasNote(cell))
            return writeNoted(row, col, cell, f);
        if (!cell.text.isEmpty())
            return worksheet_write_string(ws, row, col, cellText(cell.text).constData(), f);
        return f ? worksheet_write_blank(ws, row, col, f) : LXW_NO_ERROR;
    };

    lxw_error err = LXW_NO_ERROR;
    auto inMerge = [&](int r, int c) {
        for (const Sheet::Merge &m : sheet.merges())
            if (r >= m.r1 && r <= m.r2 && c >= m.c1 && c <= m.c2)
                return &m;
        return static_cast<const Sheet::Merge *>(nullptr);
    };
    const PrintPlan plan = printPlan(sheet);
    // The workbook's rows in runs of the sheet's rows, each run at a constant
    // offset: the sheet's rows cut where a header copy goes in, and the copies.
    struct Run
    {
        int from, to, offset;
    };
    std::vector<Run> runs;
    {
        int from = 1, offset = 0;
        const int last = plan.heights.empty() ? 0 : plan.heights.rbegin()->first;
        for (const auto &[at, rows] : plan.headerCopies) {
            if (at <= from || at > last)
                continue;
            runs.push_back({from, at - 1, offset});
            runs.push_back({rows.first, rows.second, at + offset - rows.first});
            offset += rows.second - rows.first + 1;
            from = at;
        }
        runs.push_back({from, std::max(from, last), offset});
    }
    // A merged area cut by page breaks would print its text in pieces (or
    // once, on one of its pages): it is merged page by page instead, each
    // piece with the text, so that every page shows the title or the weekday.
    auto pieces = [](const std::vector<int> &breaks, int from, int to) {
        std::vector<std::pair<int, int>> p{{from, to}};
        for (int b : breaks)
            if (b > p.back().first && b <= p.back().second) {
                const int end = p.back().second;
                p.back().second = b - 1;
                p.emplace_back(b, end);
            }
        return p;
    };
    for (const Run &run : runs) {
        for (const Sheet::Merge &m : sheet.merges()) {
            if (m.r2 < run.from || m.r1 > run.to)
                continue;
            const Cell first = sheet.at(m.r1, m.c1);
            for (const auto &[r1, r2] : pieces(plan.rowBreaks, std::max(m.r1, run.from), std::min(m.r2, run.to)))
                for (const auto &[c1, c2] : pieces(plan.columnBreaks, m.c1, m.c2)) {
                    const int f1 = r1 + run.offset, f2 = r2 + run.offset;
                    lxw_error e = LXW_NO_ERROR;
                    if (f1 == f2 && c1 == c2)
                        e = writeCell(f1, c1, first);
                    else
                        e = worksheet_merge_range(ws, lxw_row_t(f1 - 1), lxw_col_t(c1 - 1), lxw_row_t(f2 - 1),
                                                  lxw_col_t(c2 - 1), cellText(first.text).constData(),
                                                  format(first));
                    if (e != LXW_NO_ERROR)
                        err = e;
                    if (first.isNumber)
                        writeCell(f1, c1, first);
                }
        }
        for (auto it = sheet.cells().lower_bound({run.from, 0});
             it != sheet.cells().end() && it->first.first <= run.to; ++it)
            if (!inMerge(it->first.first, it->first.second))
                if (const lxw_error e = writeCell(it->first.first + run.offset, it->first.second, it->second);
                    e != LXW_NO_ERROR)
                    err = e;
    }
    // Spreadsheets do not fit widths and heights to the texts on opening: the
    // file carries them.
    for (const auto &[c, w] : plan.widths)
        worksheet_set_column_pixels(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), uint32_t(columnPixels(w)), nullptr);
    for (const Run &run : runs)
        for (int r = run.from; r <= run.to; ++r)
            if (const auto h = plan.heights.find(r);
                h != plan.heights.end() && (h->second != kLineHeight || sheet.rowHeights().count(r)))
                worksheet_set_row(ws, lxw_row_t(r + run.offset - 1), h->second, nullptr);
    const Print &pr = sheet.print;
    if (pr.floorPt <= 0) {
        // Printed one page wide, as many pages down as it takes.
        worksheet_fit_to_pages(ws, 1, 0);
        if (sheet.paper > 0)
            worksheet_set_paper(ws, uint8_t(sheet.paper));
        if (sheet.landscape)
            worksheet_set_landscape(ws);
    } else {
        worksheet_set_paper(ws, 9);
        if (plan.landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        worksheet_set_margins(ws, kMarginSide, kMarginSide, kMarginTopBottom, kMarginTopBottom);
        worksheet_set_print_scale(ws, uint16_t(plan.scale));
        if (pr.repeatRows.first > 0)
            worksheet_repeat_rows(ws, lxw_row_t(pr.repeatRows.first - 1), lxw_row_t(pr.repeatRows.second - 1));
        if (pr.repeatColumns.first > 0)
            worksheet_repeat_columns(ws, lxw_col_t(pr.repeatColumns.first - 1),
                                     lxw_col_t(pr.repeatColumns.second - 1));
        // The break lists end with a 0; a page break before the first row or column means nothing.
        std::vector<lxw_row_t> rowBreaks;
        for (int r : plan.rowBreaks) {
            // A page that continues a table starts at the copy of its header.
            const auto copy = plan.headerCopies.find(r);
            const int at = fileRow(plan, r) - (copy == plan.headerCopies.end()
                                                   ? 0
                                                   : copy->second.second - copy->second.first + 1);
            if (at > 1 && rowBreaks.size() < 1023)
                rowBreaks.push_back(lxw_row_t(at - 1));
        }
        std::vector<lxw_col_t> colBreaks;
        for (int c : plan.columnBreaks)
            if (c > 1 && colBreaks.size() < 1023)
                colBreaks.push_back(lxw_col_t(c - 1));
        rowBreaks.push_back(0);
        colBreaks.push_back(0);
        if (rowBreaks.size() > 1)
            worksheet_set_h_pagebreaks(ws, rowBreaks.data());
        if (colBreaks.size() > 1)
            worksheet_set_v_pagebreaks(ws, colBreaks.data());
    }

    const lxw_error closed = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(err)));
    if (closed != LXW_NO_ERROR)
        return failed(QString::fromUtf8(lxw_strerror(closed)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failed(u"временный файл не читается"_s);
    return f.readAll();
}

} // namespace raspedit::xlsx

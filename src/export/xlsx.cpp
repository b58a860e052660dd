// The worksheet model and its workbook. libxlsxwriter writes only to a file,
// so the workbook is made in a private temporary folder and read back; the
// caller puts the bytes in place atomically.
#include "xlsx.h"

#include "docx.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace raspedit::xlsx {

namespace {

constexpr int kMaxCellText = 32767; // longest text a cell holds
constexpr double kDefaultWidth = 8.43;
constexpr double kLineHeight = 15; // points per line of the default font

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
    QStringList l = docx::textLines(c.text);
    if (hasNote(c))
        l.insert(1, c.note);
    return l;
}

} // namespace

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
    for (const Sheet::Merge &m : sheet.merges()) {
        const Cell first = sheet.at(m.r1, m.c1);
        const lxw_error e = worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                                                  lxw_col_t(m.c2 - 1), cellText(first.text).constData(),
                                                  format(first));
        if (e != LXW_NO_ERROR)
            err = e;
        if (first.isNumber)
            writeCell(m.r1, m.c1, first);
    }
    // Widths follow the longest line of each column's own (unmerged, unturned)
    // texts, heights the most lines in a row: spreadsheets do not fit them on opening.
    std::map<int, int> longest;
    std::map<int, int> lines;
    for (const auto &[rc, cell] : sheet.cells()) {
        if (inMerge(rc.first, rc.second))
            continue;
        if (const lxw_error e = writeCell(rc.first, rc.second, cell); e != LXW_NO_ERROR)
            err = e;
        if (cell.look == Look::Turned || cell.isNumber)
            continue;
        const QStringList l = shownLines(cell);
        lines[rc.first] = std::max(lines[rc.first], int(l.size()));
        for (const QString &line : l)
            longest[rc.second] = std::max(longest[rc.second], int(line.size()));
    }
    for (const auto &[c, len] : longest) {
        const double w = std::min(60.0, len * 1.1 + 2);
        if (w > kDefaultWidth)
            worksheet_set_column(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), w, nullptr);
    }
    std::map<int, double> heights;
    for (const auto &[r, n] : lines)
        if (n > 1)
            heights[r] = kLineHeight * n;
    for (const auto &[r, h] : sheet.rowHeights())
        heights[r] = h;
    for (const auto &[r, h] : heights)
        worksheet_set_row(ws, lxw_row_t(r - 1), h, nullptr);
    // Printed one page wide, as many pages down as it takes.
    worksheet_fit_to_pages(ws, 1, 0);
    if (sheet.paper > 0)
        worksheet_set_paper(ws, uint8_t(sheet.paper));
    if (sheet.landscape)
        worksheet_set_landscape(ws);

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

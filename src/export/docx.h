// A small Word (.docx) writer: a document is a page setup and a list of
// paragraphs and tables; a table is a grid of cells with merges, each cell a
// text with its bold, size and direction, the columns as wide as their texts
// need (fitColumns, measured with textmetrics) and the rows' page behaviour. The parts of the WordprocessingML
// package are written with QXmlStreamWriter (texts are always character data,
// never markup) and zipped in memory with libzip.
//
// Nothing here knows about schedules: the day and grid exports and the hours
// reports build a Document and hand it to toDocx.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace raspedit::docx {

// The blank kept left and right of the text in every table cell, points.
constexpr double kCellMargin = 5.4;

// One cell of a table. A line break ("\r\n", "\n" or "\r") in the text starts
// a new line (paragraph) of the cell.
struct Cell
{
    QString text;
    bool bold = false;
    double size = 0;     // font size in points; 0: the table's size
    bool upward = false; // text runs from bottom to top
    // The text stands at the end of its lines (to the right; at the top
    // when it runs upwards) instead of as the table aligns it.
    bool atEnd = false;
    // A remark shown as a line of its own under the first line of the text,
    // in italics and smaller (noteSize points; 0: four fifths of the cell's
    // size). Empty: the cell is written exactly as without it.
    QString note = QString();
    double noteSize = 0;
};

// A table of rows x cols cells addressed from (1, 1). Merged cells show the
// top-left cell of their rectangle; the others are not written.
class Table
{
public:
    Table(int rows, int cols);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // The caller keeps (r, c) inside the table.
    Cell &cell(int r, int c) { return m_cells[index(r, c)]; }
    const Cell &cell(int r, int c) const { return m_cells[index(r, c)]; }

    // Merges the rectangle of the two corner cells (given in any order).
    // False, and nothing changes, when the rectangle leaves the table or
    // overlaps an earlier merge. A single cell is left as it is.
    bool merge(int r1, int c1, int r2, int c2);

    struct Merge
    {
        int r1, c1, r2, c2;
    };
    const std::vector<Merge> &merges() const { return m_merges; }
    // The merge holding (r, c), or -1.
    int mergeAt(int r, int c) const { return m_owner[index(r, c)]; }

    QString fontName = QStringLiteral("Times New Roman");
    double fontSize = 11;  // points
    bool centred = true;   // every paragraph centred
    bool borders = true;   // single lines outside and inside

    // Column widths in points, cell margins included (fitColumns sets them
    // from the texts). Empty: the page's text width shared equally.
    std::vector<double> colWidths;
    // The word processor may still widen columns to their content (its
    // auto-fit behaviour); otherwise the widths are kept as given.
    bool autofit = false;
    int headerRows = 0;    // the first rows, repeated at the top of every page
    bool keepRows = false; // a row never splits across pages
    // The least height of row r at index r - 1, points; missing or 0: as the
    // text needs.
    std::vector<double> minRowHeights;
    // Row r stays on the page of row r + 1 when keepWithNext[r - 1] is set
    // (its paragraphs keep with the next).
    std::vector<bool> keepWithNext;

private:
    size_t index(int r, int c) const { return static_cast<size_t>(r - 1) * m_cols + (c - 1); }
    int m_rows;
    int m_cols;
    std::vector<Cell> m_cells;
    std::vector<int> m_owner;
    std::vector<Merge> m_merges;
};

// A paragraph of the body (an empty text gives an empty line).
struct Paragraph
{
    QString text;
    bool bold = false;
    double size = 0; // 0: the document's size
    bool centred = false;
};

// The widths a column needs, points, cell margins included: `least` breaks
// no word (a turned text needs its lines' height), `natural` breaks no line.
struct ColumnNeeds
{
    std::vector<double> least, natural;
};
// Measured in the table's font (textmetrics; "Calibri" as Calibri, any other
// name as Times New Roman). A text merged over several columns spreads what
// its widest word lacks over them; an empty column needs the margins only.
ColumnNeeds columnNeeds(const Table &t);

// Sets t.colWidths to fill `available` points: every column at its natural
// width and the spare width shared equally by the `spread` columns (numbers
// from 1); when the natural widths do not fit, each column between its least
// and its natural width in proportion. False, with the least widths set,
// when even they are wider than `available`. Also sets the least row heights
// under turned texts that are longer than their rows are high.
bool fitColumns(Table &t, double available, const std::vector<int> &spread = {});

// The table cut by columns: every part holds the first `keep` columns and the
// columns of one entry of `parts` (numbers from 1, ascending, after `keep`),
// with its rows, look, header rows and widths. A merge is cut to the part's
// columns; its text stays with the part's first cell of it.
std::vector<Table> splitColumns(const Table &t, int keep, const std::vector<std::vector<int>> &parts);

// The page and the body. fontName and fontSize are the defaults of every
// paragraph (and the height of empty lines in tables): give them the size of
// the tables when the body is mostly tables.
struct Document
{
    bool landscape = false;
    double leftMargin = 20;  // points
    double rightMargin = 20; // points
    QString fontName = QStringLiteral("Times New Roman");
    double fontSize = 11;
    std::vector<std::variant<Paragraph, Table>> body;
};

// The width and the height between the margins of the page, points.
double textWidth(const Document &doc);
double textHeight(const Document &doc);

// How high row r of a table prints, estimated from its texts and its column
// widths (a line wider than its cell counts as the lines it wraps into) and
// its least height; points.
double rowHeight(const Table &t, int r);

// The .docx bytes of the document; empty with a message in *error when the
// package cannot be made.
QByteArray toDocx(const Document &doc, QString *error = nullptr);

// Text that is valid inside XML: characters XML 1.0 cannot carry are dropped.
QString xmlSafe(const QString &s);
// The lines of a cell or paragraph text ("\r\n", "\n" and "\r" each end a line).
QStringList textLines(const QString &s);

} // namespace raspedit::docx

// A worksheet as plain data (texts and numbers with their look, merges, border
// blocks, row heights) and its .xlsx bytes written by libxlsxwriter.
//
// Cells are addressed from (1, 1) as in a spreadsheet. Texts are written as
// strings, never as formulas or markup; a line break in a text is kept as a
// line feed and the cell wraps, so the text shows on two lines.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace raspedit::xlsx {

// How a cell looks: a heading is centred and bold, a plain cell centred, a
// turned cell bold with its text turned by 90 degrees.
enum class Look { None, Heading, Plain, Turned };

struct Cell
{
    QString text;
    double number = 0;
    bool isNumber = false;
    Look look = Look::None;
    bool border = false; // thin lines on all four sides
    // A text cell's remark: a line of its own under the text's first line, in
    // italics and smaller (not shown in the first cell of a merged area).
    // Empty: the cell is written exactly as without it.
    QString note = QString();
};

// How a table prints on A4 paper. The sheet's columns are as wide as their
// texts (never narrower than the widest word of a wrapping cell, nor than
// the longest line of one that does not wrap; as wide as the longest line
// where one page width allows), rows as tall as their lines, and the rows
// under a turned text together as tall as the text is long.
struct Print
{
    // The smallest font size the printout may show, in points; 0: no page
    // setup (the paper and orientation of the sheet are written as they are).
    // The table is printed in landscape when it is wider than tall (or when
    // only landscape holds it one page wide), shrunk to one page wide but no
    // further than this size allows; a table wider than that prints at the
    // floor size on several pages side by side, each page starting at one of
    // `pageColumns`.
    double floorPt = 0;
    // Rows printed at the top of every page and columns at the left of every
    // page ({from, to}; {0, 0} none).
    std::pair<int, int> repeatRows{0, 0};
    // A sheet of several tables, each under header rows of its own, repeats
    // no rows (leave repeatRows unset): a page that continues a table starts
    // with a copy of that table's header rows instead, written into the
    // workbook above the page's first row (the rows below move down; the
    // copy keeps the merges, borders, looks and heights). A table that
    // starts its page, or fits the page it starts on, is written as it is.
    struct Table
    {
        int headerFrom = 0, headerTo = 0; // the header rows
        int last = 0;                     // the table's last row
    };
    std::vector<Table> tables;
    std::pair<int, int> repeatColumns{0, 0};
    // Columns a page may start at; empty: any column after the repeated ones.
    std::set<int> pageColumns;
    // First rows of blocks kept on one page where they fit (a weekday, a
    // table): pages start at a block, or inside a block taller than a page.
    std::set<int> blocks;
};

// The printout a sheet's Print asks for: column widths and row heights in
// points, the orientation, the scale and the pages' first columns and rows.
struct PrintPlan
{
    std::map<int, double> widths;  // every column of the used area
    std::map<int, double> heights; // every row of the used area
    bool landscape = false;
    int scale = 100;              // percent
    std::vector<int> columnBreaks; // a new page starts at these columns
    std::vector<int> rowBreaks;    // ... and at these rows
    // Pages that continue a table of Print::tables: the row a page starts at
    // -> the header rows {from, to} printed again above it. Rows here are the
    // sheet's own; in the workbook a row lies below the copies before it
    // (see fileRow).
    std::map<int, std::pair<int, int>> headerCopies;
};

// The workbook's row of the sheet's row `r`: below every header copy of the
// plan inserted at or above it.
int fileRow(const PrintPlan &plan, int r);

class Sheet
{
public:
    QString name;
    // Printing: the paper (0 the printer's default, 9 A4, as the spreadsheet
    // numbers them) and the orientation; with print.floorPt > 0 both are
    // chosen by the sheet's content (A4, see Print).
    int paper = 0;
    bool landscape = false;
    Print print;

    void setText(int r, int c, const QString &text, Look look);
    void setNumber(int r, int c, double n, Look look);
    // The remark under the first line of a text cell (see Cell::note).
    void setNote(int r, int c, const QString &note) { m_cells[{r, c}].note = note; }
    // Merges the rectangle of the two corners (in any order); ignored for one
    // cell, or when it overlaps an earlier merge.
    void merge(int r1, int c1, int r2, int c2);
    // Thin lines on every cell of the rectangle (inside lines too).
    void border(int r1, int c1, int r2, int c2);
    void setRowHeight(int r, double points) { m_heights[r] = points; }

    struct Merge
    {
        int r1, c1, r2, c2;
    };
    const std::map<std::pair<int, int>, Cell> &cells() const { return m_cells; }
    const std::vector<Merge> &merges() const { return m_merges; }
    const std::map<int, double> &rowHeights() const { return m_heights; }
    // A cell, or an empty one when nothing was written there.
    Cell at(int r, int c) const;

private:
    std::map<std::pair<int, int>, Cell> m_cells; // (row, column) from 1
    std::vector<Merge> m_merges;
    std::map<int, double> m_heights;
};

// The widths, heights and pages the sheet prints with (see Print); without
// a floor size only the widths and heights are set, at scale 100.
PrintPlan printPlan(const Sheet &sheet);

// The bytes of a workbook holding the sheet; empty with a message in *error
// when the workbook cannot be written.
QByteArray toXlsx(const Sheet &sheet, QString *error = nullptr);

// A sheet name the spreadsheet accepts: at most 31 characters, none of : \ / ? * [ ].
QString sheetName(const QString &s);

} // namespace raspedit::xlsx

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

class Sheet
{
public:
    QString name;
    // Printing: the paper (0 the printer's default, 9 A4, as the spreadsheet
    // numbers them) and the orientation.
    int paper = 0;
    bool landscape = false;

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

// The bytes of a workbook holding the sheet; empty with a message in *error
// when the workbook cannot be written.
QByteArray toXlsx(const Sheet &sheet, QString *error = nullptr);

// A sheet name the spreadsheet accepts: at most 31 characters, none of : \ / ? * [ ].
QString sheetName(const QString &s);

} // namespace raspedit::xlsx

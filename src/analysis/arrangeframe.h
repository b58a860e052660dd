// The frame of an arrangement, shared by the auto-arrangement (arrange.h) and
// the gap optimizer (optimize.h): the rows and classes in use, each class
// column's shift bounds, the search limit L, the test of a class's block
// (SootvKlassa) and the closing up of a class column around its locked cells.
//
// Neither search lives here; the arrangement uses the optimizer, the
// optimizer knows only this frame.
#pragma once

#include "core/state.h"

#include <QString>

#include <algorithm>

namespace raspedit {

// The four combo boxes of the panel: missing first lessons and the last
// lesson row of each shift.
struct ArrangeLimits
{
    int CBox11 = 0; // "отсутствие первых уроков", first shift
    int CBox12 = 0; // "максимум уроков", first shift
    int CBox21 = 0; // "отсутствие первых уроков", second shift
    int CBox22 = 0; // "максимум уроков", second shift (counted from the shift's first row)
};

// Bounds of one class column.
struct ShiftBounds
{
    int start = 1;     // first row of the class's shift
    int end = 0;       // last row a lesson may take (clamped to the rows in use)
    int allowance = 0; // first lessons allowed to be missing
    int offset = 0;    // vt_sm_y for a second-shift class, else 0
};

// The extent of one arrangement: rows 1..rows(), class columns 1..cols(), the
// shift bounds of each column and the search limit L.
class ArrangeFrame
{
public:
    ArrangeFrame(const ProgramState &st, const ArrangeLimits &lim, int rows, int cols);

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // CheckBox3 ticked and vt_sm_x > 0 and vt_sm_y > 0.
    bool secondShift() const { return m_second; }
    bool isSecondShiftClass(int col) const { return m_second && col > m_vtx; }
    ShiftBounds bounds(int col) const;
    // Coincidences are looked for in rows 1..L only.
    int L() const { return m_L; }

private:
    int m_rows = 0, m_cols = 0, m_vtx = 0, m_vty = 0, m_L = 0;
    bool m_second = false;
    ArrangeLimits m_lim;
};

// The grids of p's itog fields cover the frame's rows and classes.
bool coversFrame(const ArrangeFrame &f, const TPodbor &p);

// The test of SootvKlassa on one column of rows 1..rows read through
// empty(row) (no lesson) and locked(row): the first lesson starts within the
// allowance (locked rows before it extend the allowance) and no row between
// the first and the last lesson is empty.
template <class Empty, class Locked>
bool validBlock(const ShiftBounds &b, int rows, Empty empty, Locked locked)
{
    const int end = std::min(b.end, rows);
    int e = 0;
    for (int r = b.start; r <= end; ++r)
        if (!empty(r)) {
            e = r;
            break;
        }
    if (e == 0)
        return true;
    int g = e - b.start;
    for (int r = b.start; r < e; ++r)
        if (!locked(r)) {
            g = 0;
            break;
        }
    if (e - 1 > b.allowance + b.offset + g)
        return false;
    int last = e;
    for (int r = end; r >= e; --r)
        if (!empty(r)) {
            last = r;
            break;
        }
    for (int r = e; r <= last; ++r)
        if (empty(r))
            return false;
    return true;
}

// True when the lessons of class column nom form a valid block (validBlock
// over the column's bounds). Rows outside the bounds are not looked at; a
// column outside the frame or the grids counts as valid.
bool SootvKlassa(const ArrangeFrame &f, int nom, const CellGrid<QString> &ur, const CellGrid<TFontStyles> &styl);

// Compaction of one class column within its bounds b: each empty unlocked
// row, taken from `first` in the direction `step` (+1: rising row numbers,
// lessons move up the table; -1: falling, lessons move down), receives the
// nearest unlocked lesson after it in that direction through move(from, to).
// Repeating the sweep (end - start + 1) times settles after the first sweep
// that changes nothing.
template <class Empty, class Locked, class Move>
void compactColumn(const ShiftBounds &b, int step, int first, Empty empty, Locked locked, Move move)
{
    const int last = step > 0 ? b.end : b.start;
    const auto within = [step, last](int row) { return step > 0 ? row <= last : row >= last; };
    for (int rep = b.start; rep <= b.end; ++rep) {
        bool changed = false;
        for (int i = first; within(i); i += step) {
            if (!empty(i) || locked(i))
                continue;
            for (int k = i; within(k); k += step)
                if (!empty(k) && !locked(k)) {
                    move(k, i);
                    changed = true;
                    break;
                }
        }
        if (!changed)
            break;
    }
}

// Class column jj of p's itog fields closed up from the first row of its
// shift, flowing around locked cells (RaspKlassUp in place). A vacated cell
// gets the teacher hint `pust`, empty subject and room, and style {bold}.
// Nothing happens for a column outside the frame or a p that does not cover it.
void closeUpColumn(const ArrangeFrame &f, TPodbor &p, const QString &pust, int jj);

} // namespace raspedit

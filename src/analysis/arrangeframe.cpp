// The frame of an arrangement: shift bounds, the block test and closing up.
#include "arrangeframe.h"

#include <utility>

namespace raspedit {

// Rows are clamped to 0..kMaxUrLimit. With a second shift, L counts CBox22 from the shift's first
// row, so CBox22 = 5 and vt_sm_y = 6 give L = 11; L is then clamped to the rows in use.
ArrangeFrame::ArrangeFrame(const ProgramState &st, const ArrangeLimits &lim, int rows, int cols)
    : m_rows(std::clamp(rows, 0, kMaxUrLimit)), m_cols(std::max(cols, 0)), m_lim(lim)
{
    // If any of the three conditions fails, every column gets first-shift bounds and L comes from
    // CBox12.
    m_second = st.settings.CheckBox3 && st.vt_sm_x > 0 && st.vt_sm_y > 0;
    m_vtx = st.vt_sm_x;
    m_vty = st.vt_sm_y;
    m_L = m_second ? lim.CBox22 + m_vty : lim.CBox12;
    m_L = std::clamp(m_L, 0, m_rows);
}

ShiftBounds ArrangeFrame::bounds(int col) const
{
    ShiftBounds b;
    // Columns past vt_sm_x start at row vt_sm_y + 1; with vt_sm_y = 6 and CBox22 = 5, lessons may
    // take rows 7..11.
    if (isSecondShiftClass(col)) {
        b.start = m_vty + 1;
        b.end = m_lim.CBox22 + m_vty;
        b.allowance = m_lim.CBox21;
        b.offset = m_vty;
    } else {
        b.end = m_lim.CBox12;
        b.allowance = m_lim.CBox11;
    }
    // This keeps validBlock and compactColumn from reading rows beyond the grid.
    b.end = std::min(b.end, m_rows);
    return b;
}

bool coversFrame(const ArrangeFrame &f, const TPodbor &p)
{
    return p.itog_ur.rows() >= f.rows() && p.itog_ur.cols() >= f.cols() && p.itog_kab.rows() >= f.rows() &&
           p.itog_kab.cols() >= f.cols() && p.itog_uch.rows() >= f.rows() && p.itog_uch.cols() >= f.cols() &&
           p.itog_styl.rows() >= f.rows() && p.itog_styl.cols() >= f.cols();
}

bool SootvKlassa(const ArrangeFrame &f, int nom, const CellGrid<QString> &ur, const CellGrid<TFontStyles> &styl)
{
    // A column outside the frame or the grids is reported valid rather than rejected.
    if (nom < 1 || nom > f.cols() || ur.cols() < f.cols() || styl.cols() < f.cols())
        return true;
    return validBlock(
        f.bounds(nom), std::min(ur.rows(), styl.rows()), [&](int r) { return ur(r, nom).isEmpty(); },
        [&](int r) { return styl(r, nom) == kStylLocked; });
}

void closeUpColumn(const ArrangeFrame &f, TPodbor &p, const QString &pust, int jj)
{
    if (jj < 1 || jj > f.cols() || !coversFrame(f, p))
        return;
    const ShiftBounds b = f.bounds(jj);
    compactColumn(
        b, 1, b.start, [&](int r) { return p.itog_ur(r, jj).isEmpty(); },
        [&](int r) { return p.itog_styl(r, jj) == kStylLocked; },
        [&](int from, int to) {
            // Each exchange moves the lesson up and leaves the source cell vacated, with the hint
            // pust and kStylOrdinary.
            p.itog_ur(to, jj) = std::exchange(p.itog_ur(from, jj), QString());
            p.itog_kab(to, jj) = std::exchange(p.itog_kab(from, jj), QString());
            p.itog_uch(to, jj) = std::exchange(p.itog_uch(from, jj), pust);
            p.itog_styl(to, jj) = std::exchange(p.itog_styl(from, jj), kStylOrdinary);
        });
}

} // namespace raspedit

// The day table model: incremental rebuild, last used rows, snapshots.
#include "schedule/daytable.h"

#include "core/helpers.h"

#include <algorithm>
#include <cmath>

namespace raspedit {

// Moves the cells in the overlap of the old and new sizes into a fresh row-major vector; all
// others start default. For example, 3x4 to 2x5 keeps rows 1-2 and columns 1-4 and adds an empty
// column 5. New rows get frozen flag 0.
void DayTable::resize(int rows, int cols)
{
    rows = std::max(rows, 0);
    cols = std::max(cols, 0);
    // Returning early leaves the cells and the focus untouched when the size does not change.
    if (rows == m_rows && cols == m_cols)
        return;
    std::vector<DayCell> cells(static_cast<size_t>(rows) * cols);
    const int keepR = std::min(rows, m_rows);
    const int keepC = std::min(cols, m_cols);
    for (int r = 0; r < keepR; ++r)
        for (int c = 0; c < keepC; ++c)
            cells[static_cast<size_t>(r) * cols + c] = std::move(m_cells[static_cast<size_t>(r) * m_cols + c]);
    m_cells = std::move(cells);
    m_header.resize(static_cast<size_t>(cols));
    m_frozen.resize(static_cast<size_t>(rows), 0);
    m_rows = rows;
    m_cols = cols;
    // A focus that falls outside the new bounds is reset, so it never points at a removed cell.
    if (focus.kind != DayFocus::None && !contains(focus.row, focus.col))
        focus = DayFocus{};
}

QString headerName(const ProgramState &st, const QString &raw)
{
    return NamKlass(raw, st.settings.RadioButton10);
}

static void resizeSetka(TMasRecord2 &m, int rows, int cols)
{
    m.resize(rows);
    for (QStringList &row : m)
        row.resize(cols);
}

// Sizes the table to max_ur rows, clamped to 0..kMaxUrLimit, by the class count. Each weekday's
// Setka grids become one larger in each dimension. The call records the built size in klassvis and
// max_ur_staroe.
void KlassCreate(ProgramState &st, DayTable &t)
{
    const int n = st.classCount();
    const int maxUr = std::clamp(st.max_ur, 0, kMaxUrLimit);
    t.resize(maxUr, n);
    for (int d = 1; d <= kWeekdays; ++d) {
        resizeSetka(st.Setka[d].SetkaMasUr, maxUr + 1, n + 1);
        resizeSetka(st.Setka[d].SetkaMasKab, maxUr + 1, n + 1);
    }
    for (int j = 1; j <= n; ++j) {
        const QStringList &rec = st.mas_Klass[j - 1];
        t.header(j) = headerName(st, rec.size() > 1 ? rec[1] : QString());
    }
    // Every build sizes the selection frame from cell [1][1] and puts it
    // there; with no class column there is no frame.
    if (t.contains(1, 1))
        t.RamkaRow = t.RamkaCol = 1;
    else
        t.RamkaRow = t.RamkaCol = 0;
    st.klassvis = n;
    st.max_ur_staroe = maxUr;
}

// Finds the last used row. r1 is the lowest row holding a lesson text in the first-shift columns
// 1..c. With CheckBox3 set and both vt_sm values nonzero, c is vt_sm_x; otherwise c is every
// visible column.
MaxUrResult MaxUrVsego(const ProgramState &st, const DayTable &t)
{
    MaxUrResult res;
    const int klassvis = std::min(st.klassvis, t.cols());
    const int maxUr = std::min(st.max_ur, t.rows());
    int c = klassvis;
    if (st.settings.CheckBox3 && st.vt_sm_x != 0 && st.vt_sm_y != 0)
        c = std::clamp(st.vt_sm_x, 0, klassvis);
    // The r1 test in the loop condition stops the outer loop once a row is found; the break only
    // leaves the column loop.
    for (int r = maxUr; r >= 1 && res.r1 == 0; --r)
        for (int j = 1; j <= c; ++j)
            if (!t.cell(r, j).ur.isEmpty()) {
                res.r1 = r;
                break;
            }
    // For the second shift, r2 counts from vt_sm_y in columns after c. For example, vt_sm_y = 6
    // and a lesson in row 9 give r2 = 3. When c is klassvis, the column loop is empty and r2 stays
    // 0.
    if (st.settings.CheckBox3 && st.vt_sm_x >= 0 && st.vt_sm_y >= 0) {
        res.secondShift = true;
        for (int r = maxUr; r >= st.vt_sm_y + 1 && res.r2 == 0; --r)
            for (int j = c + 1; j <= klassvis; ++j)
                if (!t.cell(r, j).ur.isEmpty()) {
                    res.r2 = r - st.vt_sm_y;
                    break;
                }
    }
    return res;
}

namespace {
// Resizes each grid to the table before copying texts and style, so a snapshot always has the
// table's current shape.
void snap(const DayTable &t, CellGrid<QString> &ur, CellGrid<QString> &kab, CellGrid<QString> &uch,
          CellGrid<TFontStyles> &styl)
{
    for (auto *g : {&ur, &kab, &uch})
        if (g->rows() != t.rows() || g->cols() != t.cols())
            g->resize(t.rows(), t.cols());
    if (styl.rows() != t.rows() || styl.cols() != t.cols())
        styl.resize(t.rows(), t.cols());
    for (int r = 1; r <= t.rows(); ++r)
        for (int c = 1; c <= t.cols(); ++c) {
            const DayCell &x = t.cell(r, c);
            ur(r, c) = x.ur;
            kab(r, c) = x.kab;
            uch(r, c) = x.uch;
            styl(r, c) = x.styl;
        }
}

// Copies back only the overlap of the table and all four grids, so a snapshot taken before a
// resize restores just the common part.
void back(DayTable &t, const CellGrid<QString> &ur, const CellGrid<QString> &kab, const CellGrid<QString> &uch,
          const CellGrid<TFontStyles> &styl)
{
    const int rows = std::min({t.rows(), ur.rows(), kab.rows(), uch.rows(), styl.rows()});
    const int cols = std::min({t.cols(), ur.cols(), kab.cols(), uch.cols(), styl.cols()});
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            DayCell &x = t.cell(r, c);
            x.ur = ur(r, c);
            x.kab = kab(r, c);
            x.uch = uch(r, c);
            x.styl = styl(r, c);
        }
}
} // namespace

void toIshod(const DayTable &t, TPodbor &p) { snap(t, p.ishod_ur, p.ishod_kab, p.ishod_uch, p.ishod_styl); }
void toItog(const DayTable &t, TPodbor &p) { snap(t, p.itog_ur, p.itog_kab, p.itog_uch, p.itog_styl); }
void fromIshod(DayTable &t, const TPodbor &p) { back(t, p.ishod_ur, p.ishod_kab, p.ishod_uch, p.ishod_styl); }
void fromItog(DayTable &t, const TPodbor &p) { back(t, p.itog_ur, p.itog_kab, p.itog_uch, p.itog_styl); }

namespace geom {
// Maps a vertical position to a lesson row, clamped to 1..maxUr. Because of half-to-even rounding,
// v = 2.5 gives row 2 and v = 3.5 gives row 4. The max is applied last, so a maxUr below 1 still
// yields 1.
int targetRow(double y, int maxUr)
{
    const double v = (y + 30.0) / kRowPitch;
    int e = static_cast<int>(std::nearbyint(v)); // default rounding mode: halves to even
    e = std::min(e, maxUr);
    e = std::max(e, 1);
    return e;
}
} // namespace geom

} // namespace raspedit

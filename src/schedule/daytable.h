// The day schedule table as one model.
//
// The window paints this model and forwards input to the engine; every
// analysis reads and writes it. Rows are lesson rows 1..rows(), columns are
// class columns 1..cols() in the order of mas_Klass; row 0 is the header of
// display names (header(col)). A cell is plain data: what the lesson box, the
// room box, the cell rectangle, the lock picture and label and the gap marker
// show. Storage is sized to the table actually built (no fixed 16 x 200 cost).
//
// Geometry is a set of pure functions (namespace geom) so the view only paints.
// KlassCreate brings the model to the current class list and lesson count
// incrementally: cells that stay keep their contents.
#pragma once

#include "core/state.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace raspedit {

inline constexpr std::uint32_t kFillWhite = 0xFFFFFFFF; // RaspUrRct fill of an unhighlighted cell
inline constexpr std::uint32_t kFontBlack = 0xFF000000;
inline constexpr std::uint32_t kFontWhite = 0xFFFFFFFF;
inline constexpr std::uint32_t kFontRed = 0xFFFF0000;  // room coincidence

// One lesson cell [row][col], row >= 1, col >= 1.
struct DayCell
{
    QString ur;   // lesson text (RaspUr), at most 20 characters when typed
    QString kab;  // room text (RaspKab), at most 10 characters when typed
    QString uch;  // teacher hint (the RaspKab hint): "", "A" or "A, B"; never saved
    QString lab;  // text of the label over a locked cell (RaspLab)
    QString okna; // gap counter text (OknaSchet)
    TFontStyles styl = kStylOrdinary; // lock state: kStylOrdinary or kStylLocked
    bool urVisible = true;    // lesson box and its rectangle RaspUrRct (hidden while locked)
    bool kabVisible = true;   // room box
    bool imgVisible = false;  // lock picture RaspImg
    bool labVisible = false;  // lock label RaspLab
    bool oknaVisible = false; // gap marker OknaKrug
    std::uint32_t fill = kFillWhite;     // RaspUrRct fill; non-white = highlighted
    std::uint32_t urColor = kFontBlack;  // lesson font colour
    std::uint32_t kabColor = kFontBlack; // room font colour

    bool locked() const { return styl != kStylOrdinary; }
    bool operator==(const DayCell &) const = default;
};

// Which box of the table holds the keyboard focus (none, a lesson box or a room box).
struct DayFocus
{
    enum Kind { None, Lesson, Room };
    Kind kind = None;
    int row = 0;
    int col = 0;
    bool operator==(const DayFocus &) const = default;
};

class DayTable
{
public:
    DayTable() = default;

    int rows() const { return m_rows; } // lesson rows built (max_ur_staroe after a build)
    int cols() const { return m_cols; } // class columns built (klassvis after a build, 0 before)
    bool contains(int row, int col) const { return row >= 1 && row <= m_rows && col >= 1 && col <= m_cols; }

    // 1-based access; the caller keeps (row, col) inside the table.
    DayCell &cell(int row, int col) { return m_cells[static_cast<size_t>(row - 1) * m_cols + (col - 1)]; }
    const DayCell &cell(int row, int col) const { return m_cells[static_cast<size_t>(row - 1) * m_cols + (col - 1)]; }

    // Row 0: display name of class column col (NamKlass of the raw name).
    QString &header(int col) { return m_header[static_cast<size_t>(col - 1)]; }
    const QString &header(int col) const { return m_header[static_cast<size_t>(col - 1)]; }

    // Freeze flag of lesson row `row` (the RaspSneg_Img hint: false "0", true "1").
    bool frozen(int row) const { return m_frozen[static_cast<size_t>(row - 1)] != 0; }
    void setFrozen(int row, bool f) { m_frozen[static_cast<size_t>(row - 1)] = f ? 1 : 0; }

    // Resizes to rows x cols keeping every cell, header and flag inside both
    // the old and the new size; new cells are in their cleared state.
    void resize(int rows, int cols);

    QStringList sMemo1;   // the day's note, one entry per line
    QString sLabel7;      // teacher shown in the header label (the hint of the focused cell)
    QStringList Memo1;    // the list of lessons without a teacher (empty when none)
    int RamkaRow = 0, RamkaCol = 0; // cell framed by the selection frame Ramka (0: none)
    DayFocus focus;       // focused box (a lesson box hint parses as "row;col", a room box's does not)
    // Highlight mode, the radio group "Regim": which button is checked.
    enum class Regim { sRadioButton2, /* "совпадения" */ sRadioButton3, /* "не выделять цветом" */
                       sRadioButton4 /* "выбранного учителя" */ };
    Regim regim = Regim::sRadioButton2;
    bool CheckBox4 = false;       // "окна": gap markers shown
    bool ListBox1Visible = false; // room pick list shown
    bool ListBox4Visible = false; // lesson pick list shown
    int CBox12 = -1; // "максимум уроков", first shift, as MaxUrVsego last set it (-1: never)
    int CBox22 = -1; // the same for the second shift

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<DayCell> m_cells;
    std::vector<QString> m_header;
    std::vector<char> m_frozen;
};

// Brings the table to mas_Klass and max_ur: cells of rows and columns that stay
// keep their contents, new ones start cleared, headers are set from the raw
// names with NamKlass. Resizes Setka[1..7] to (max_ur + 1) x (classes + 1)
// keeping existing entries. The selection frame goes to cell [1][1] (none
// without classes). Sets klassvis := classes and max_ur_staroe := max_ur.
void KlassCreate(ProgramState &st, DayTable &t);

// Display name of a class for the header, following the letter-case setting.
QString headerName(const ProgramState &st, const QString &raw);

// Last used lesson row of each shift (the values CBox12 and CBox22 are set to).
struct MaxUrResult
{
    int r1 = 0;            // first shift
    int r2 = 0;            // second shift, minus vt_sm_y
    bool secondShift = false; // r2 was computed (CheckBox3 ticked)
};
MaxUrResult MaxUrVsego(const ProgramState &st, const DayTable &t);

// Copies of the table into the snapshots of the auto-arrangement and back.
// The TPodbor is resized to the table when its size differs.
void toIshod(const DayTable &t, TPodbor &p);
void toItog(const DayTable &t, TPodbor &p);
// Puts subject, style, room and teacher of every cell of the table back from
// the snapshot (cells outside the snapshot are left alone).
void fromIshod(DayTable &t, const TPodbor &p);
void fromItog(DayTable &t, const TPodbor &p);

// Cell geometry of the table for a column width W (55..80). Body coordinates
// are in the body's space, header coordinates in the header strip's space.
namespace geom {
inline constexpr int kH = 20;            // height of a lesson or room box
inline constexpr int kRowPitch = 45;
inline constexpr int kPanel7Width = 70;  // lesson-number column
inline constexpr int kPanel5Height = 30; // date strip
inline constexpr int kHeaderHeight = 30; // HorzScrollBox1
inline constexpr int kOknaW = 19;
inline constexpr int kOknaH = 15;

inline int urX(int W, int x) { return (W + 5) * (x - 1) + 5; }
inline int urY(int y) { return kRowPitch * (y - 1) + 5; } // P(y)
inline int headerX(int W, int x) { return kPanel7Width + urX(W, x); }
inline constexpr int kHeaderY = 15;
inline int kabX(int W, int x) { return urX(W, x); }
inline int kabY(int y) { return kRowPitch * (y - 1) + 24; }
inline int labY(int y) { return urY(y) + 1; }
inline int oknaX(int W, int x) { return urX(W, x) - 2; }
inline double oknaY(int y) { return urY(y) + kH - kOknaH / 2.0; }
inline int snegX() { return 4; }
inline int snegY(int y) { return urY(y) + 8; }
inline int numUrokaX() { return 34; }
inline int numUrokaY(int y) { return snegY(y) + 3; }

struct Rect
{
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect &) const = default;
};
// Selection frame around cell (row, col).
inline Rect ramka(int W, int row, int col) { return {double(urX(W, col) - 1), double(urY(row) - 1), double(W + 2), double(2 * kH + 1)}; }
// Note memo: under the last row, spanning all columns.
inline Rect memo(int W, int maxUr, int klassvis, double height = 60)
{
    return {double(urX(W, 1)), double(kabY(maxUr) + kH + 10), double(W * klassvis + 5 * klassvis - 5), height};
}
inline int trackBar1Width(int W, int klassvis) { return (W + 5) * (klassvis - 1) + klassvis / 2; }
inline int trackBar2Height(int maxUr) { return (2 * kH + 5) * (maxUr - 1) + maxUr / 2; }
// The second-shift track bars: shown only with two classes or more; their
// places. TrackBar1's X follows the body's horizontal scroll position; it is
// placed (not scrolled) at Panel7's width - 2 while the body is not scrolled,
// and a window resize puts it there again.
inline bool trackBarsShown(int klassvis) { return klassvis > 1; }
inline int trackBar1X(double viewportX) { return int(kPanel7Width - viewportX); } // on a horizontal scroll
inline int trackBar1XOnResize(double viewportX) { return viewportX != 0 ? trackBar1X(viewportX) : kPanel7Width - 2; }
inline int trackBar1XPlaced() { return kPanel7Width - 2; } // VtorayaSmenaGranici
inline int trackBar1Y() { return kPanel5Height + 7; }
inline int trackBar2X(int trackBar2Width) { return kPanel7Width - trackBar2Width + 5; }
inline int trackBar2Y(double viewportY) { return int(kHeaderHeight + kPanel5Height - viewportY); }
inline int listBox1Width(int W) { return W; }
inline int listBox4Width(int W) { return W + 20; }
// Lesson row a lesson box dropped at body Y lands on: round((Y + 30) / 45)
// with halves to even, clamped to 1..maxUr.
int targetRow(double y, int maxUr);
} // namespace geom

} // namespace raspedit

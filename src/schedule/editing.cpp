// Editing the day table: keys, pick lists, dragging and exchanging lessons.
#include "schedule/editing.h"

#include "refdata/loading.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

// A cell counts only when it lies inside the built table and also inside the state's max_ur and
// klassvis. A table that has not yet been rebuilt after either count shrank therefore still
// refuses the stale rows and columns.
bool inTable(const EditContext &c, int row, int col)
{
    return c.t.contains(row, col) && row <= c.st.max_ur && col <= c.st.klassvis;
}

// Returns the entry of the weekday selected on the grid tab, taken from the lesson or the room
// array by `ur`. It returns null when that weekday is outside 1..kWeekdays or (row, col) lies
// outside the array, and callers then skip the write instead of growing the grid.
QString *setkaEntry(ProgramState &st, bool ur, int row, int col)
{
    if (st.vibr_den_set < 1 || st.vibr_den_set > kWeekdays)
        return nullptr;
    TMasRecord2 &m = ur ? st.Setka[st.vibr_den_set].SetkaMasUr : st.Setka[st.vibr_den_set].SetkaMasKab;
    if (row < 0 || row >= m.size() || col < 0 || col >= m[row].size())
        return nullptr;
    return &m[row][col];
}

// Typed text is mirrored into Setka only on the grid tab; on other tabs only the table changes.
void toGrid(EditContext &c, bool ur, int row, int col, const QString &text)
{
    if (!c.gridTab)
        return;
    if (QString *e = setkaEntry(c.st, ur, row, col))
        *e = text;
}

// Counters run only on the grid tab and only when the callback was given; they receive the cell's
// current lesson text.
void podshet(EditContext &c, int row, int col)
{
    if (c.gridTab && c.PodshetKolUr)
        c.PodshetKolUr(c.t.cell(row, col).ur, row, col);
}

// Lowest row a move may reach: max_ur 8 with 7 built rows gives 7.
int lastRow(const EditContext &c) { return std::min(c.st.max_ur, c.t.rows()); }

// Focus lesson box [y][col], frame it, show its teacher.
void moveTo(EditContext &c, int y, int col)
{
    c.t.focus = {DayFocus::Lesson, y, col};
    RamkaKoord(c.t, y, col);
    c.t.sLabel7 = c.t.cell(y, col).uch;
}

void moveToRoom(EditContext &c, int y, int col)
{
    c.t.focus = {DayFocus::Room, y, col};
    RamkaKoord(c.t, y, col);
    c.t.sLabel7 = c.t.cell(y, col).uch;
}

void hidePickLists(DayTable &t)
{
    t.ListBox1Visible = false;
    t.ListBox4Visible = false;
}

// Index of the first lock-list item named `s`, or -1.
int lockListItem(const ProgramState &st, const QString &s)
{
    for (int i = 0; i < st.sCheckListBox1.size(); ++i)
        if (st.sCheckListBox1[i].name == s)
            return i;
    return -1;
}

// After a drop the highlight is refreshed according to the mode. "выбранного учителя" searches the
// dropped cell's teacher, "совпадения" searches with an empty teacher, and "не выделять цветом"
// triggers nothing.
void repaintAfterDrop(EditContext &c, int row, int col)
{
    if (c.t.regim == DayTable::Regim::sRadioButton4)
        c.an.PoiskUchit(c.t.cell(row, col).uch, 0);
    else if (c.t.regim == DayTable::Regim::sRadioButton2)
        c.an.PoiskUchit(QString(), 0);
}

// A double click on a box opens its pick list and closes the other one; on
// a list that is already open, or outside the table, it only closes the list.
// False when the list stays closed.
bool beginPickList(EditContext &c, PickList &l, bool &shown, bool &otherShown, int row, int col)
{
    // The other list is closed in every case, so at most one pick list is visible after any double
    // click.
    otherShown = false;
    // A second double click while this list is shown closes it and yields false, and the caller
    // returns an empty PickList.
    if (shown || !inTable(c, row, col)) {
        shown = false;
        return false;
    }
    // The list keeps its cell, so taking an item later writes into this cell even if the focus has
    // moved meanwhile.
    l.row = row;
    l.col = col;
    return true;
}

} // namespace

void RamkaKoord(DayTable &t, int y1, int x1)
{
    t.RamkaRow = y1;
    t.RamkaCol = x1;
}

void RaspClick(EditContext &c, int row, int col, bool lessonBox)
{
    // A click outside the table changes nothing, not even the pick lists.
    if (!inTable(c, row, col))
        return;
    if (lessonBox)
        podshet(c, row, col);
    c.t.focus = {lessonBox ? DayFocus::Lesson : DayFocus::Room, row, col};
    RamkaKoord(c.t, row, col);
    hidePickLists(c.t);
}

// The lesson box is hidden while a cell is locked, so a click on the lock picture focuses the room
// box instead.
void RaspImgClick(EditContext &c, int row, int col)
{
    if (!inTable(c, row, col))
        return;
    podshet(c, row, col);
    moveToRoom(c, row, col);
    hidePickLists(c.t);
}

void KabMouseUp(EditContext &c, int row, int col)
{
    if (inTable(c, row, col))
        c.t.sLabel7 = c.t.cell(row, col).uch;
}

namespace {

// F8 / F9: "совпадения" / "выбранного учителя" for the teacher of this cell.
void displayModeKey(EditContext &c, int row, int col, int key)
{
    // The key checks the radio button itself; its change handler must not run again.
    const bool f8 = key == vk::F8;
    // The flag is set before the mode changes and cleared only after the colouring call, so that
    // whole call runs with it set.
    c.st.radio_but_click = 1;
    c.t.regim = f8 ? DayTable::Regim::sRadioButton2 : DayTable::Regim::sRadioButton4;
    if (f8)
        c.an.RBut2Click(row, col);
    else
        c.an.RBut4Click(row, col);
    c.st.radio_but_click = 0;
}

} // namespace

void UrokKeyUp(EditContext &c, int row, int col, int key)
{
    if (!inTable(c, row, col))
        return;
    // These four keys return before the typed text is handled, so they never touch the grid, the
    // teacher hint or the counters.
    switch (key) {
    case vk::F4:
        c.an.BlokUrYachejka(row, col);
        return;
    case vk::F5:
        c.an.BlokUchNach(row, col);
        return;
    case vk::F8:
    case vk::F9:
        displayModeKey(c, row, col, key);
        return;
    default:
        break;
    }

    DayCell &cell = c.t.cell(row, col);
    // Any other key clears the teacher hint before the checks below, so a cell whose analysis is
    // skipped shows no teacher.
    cell.uch.clear();
    toGrid(c, true, row, col, cell.ur);
    // Navigation always runs the analysis. Typing "М" into a white cell gives size 1, so nothing
    // runs; the second letter gives size 2 and the analysis runs.
    const bool nav = key == vk::Up || key == vk::Down || key == vk::Enter;
    // The first letter typed into an uncoloured cell does not start the analysis.
    const bool analyse = nav || cell.ur.size() >= 2 || cell.fill != kFillWhite;
    if (analyse) {
        if (key == vk::Up) {
            // Up skips hidden lesson boxes, which are those of locked cells; when every box above
            // is hidden, the focus stays where it is.
            for (int y = row - 1; y >= 1; --y)
                if (c.t.cell(y, col).urVisible) {
                    moveTo(c, y, col);
                    break;
                }
        } else if (key == vk::Down || key == vk::Enter) {
            for (int y = row + 1; y <= lastRow(c); ++y)
                if (c.t.cell(y, col).urVisible) {
                    moveTo(c, y, col);
                    break;
                }
        }
        c.an.PoiskUchit(QString(), 1);
        // When the text names an item of the lock list, CheckList runs for that item; if names
        // repeat, the first match is used.
        const int item = lockListItem(c.st, c.t.cell(row, col).ur);
        if (item >= 0)
            c.an.CheckList(1, 1, item, c.st.max_ur);
        // After Up or Down, moveTo has already shown the new cell's teacher. Enter also moves, but
        // the label then shows the edited cell's teacher.
        if (key != vk::Up && key != vk::Down)
            c.t.sLabel7 = c.t.cell(row, col).uch;
        // Gap markers are recounted only while they are shown.
        if (c.t.CheckBox4)
            c.an.Okna(1, -1);
    }
    // Counters run for every key that reaches this point, whether it was analysed or not.
    podshet(c, row, col);
}

void KabKeyUp(EditContext &c, int row, int col, int key)
{
    if (!inTable(c, row, col))
        return;
    // The window checks the mode button on F8 / F9 in either box, so the
    // colours follow in the room box as well.
    if (key == vk::F8 || key == vk::F9) {
        displayModeKey(c, row, col, key);
        return;
    }
    // The room text reaches the grid before F4 and F5 are handled, whereas the lesson box returns
    // on those keys first.
    toGrid(c, false, row, col, c.t.cell(row, col).kab);
    if (key == vk::F4) {
        c.an.RazBlokUrYachejka(row, col);
        return;
    }
    if (key == vk::F5) {
        c.an.RazBlokUrUchitel(row, col);
        return;
    }
    // Room boxes are never skipped: a locked cell keeps its room box.
    if (key == vk::Up && row > 1)
        moveToRoom(c, row - 1, col);
    else if ((key == vk::Down || key == vk::Enter) && row < lastRow(c))
        moveToRoom(c, row + 1, col);
    if (key != vk::Up && key != vk::Down)
        c.t.sLabel7 = c.t.cell(row, col).uch;
    // The room search in mode 1 runs after every key left over, including navigation.
    c.an.KabPoisk(1, 0, QString());
}

PickList RaspUrDblClick(EditContext &c, int row, int col)
{
    PickList l;
    if (!beginPickList(c, l, c.t.ListBox4Visible, c.t.ListBox1Visible, row, col))
        return l;
    l.height = 190;
    QSet<QString> seen;
    for (const QStringList &teacher : std::as_const(c.st.mas_Nagruzka)) {
        // A teacher's load row is read at index col + 2, so class column 1 uses index 3; rows too
        // short for this class are skipped.
        if (col + 2 >= teacher.size())
            continue;
        // Entries split on CR with a leading LF stripped, so "Алгебра\r\nГеометрия" gives
        // "Алгебра" and "Геометрия". A piece already seen from another teacher is listed once.
        const QStringList pieces = teacher[col + 2].split(u'\r');
        for (QString p : pieces) {
            if (p.startsWith(u'\n'))
                p.remove(0, 1);
            if (p.isEmpty() || seen.contains(p))
                continue;
            seen.insert(p);
            l.items.append(p);
        }
    }
    std::stable_sort(l.items.begin(), l.items.end(), refLess);
    // An empty lesson list stays hidden, unlike the room list.
    l.visible = !l.items.isEmpty();
    c.t.ListBox4Visible = l.visible;
    return l;
}

int roomListHeight(int n)
{
    // 19 px per room plus 5 for up to ten rooms (3 rooms give 62); longer lists are fixed at 190,
    // and an empty list still gets 20.
    if (n <= 0)
        return 20;
    if (n <= 10)
        return 19 * n + 5;
    return 190;
}

PickList RaspKabDblClick(EditContext &c, int row, int col)
{
    PickList l;
    if (!beginPickList(c, l, c.t.ListBox1Visible, c.t.ListBox4Visible, row, col))
        return l;
    const int cols = std::min(c.st.klassvis, c.t.cols());
    QSet<QString> used;
    // Every room text already in this row is excluded, the cell's own included.
    for (int j = 1; j <= cols; ++j)
        used.insert(c.t.cell(row, j).kab);
    for (const QString &room : std::as_const(c.st.mas_kab)) {
        // Rooms for which the mode-2 search reports 1 in this row are left out as well.
        if (used.contains(room) || c.an.KabPoisk(2, row, room) == 1)
            continue;
        l.items.append(room);
    }
    l.height = roomListHeight(int(l.items.size()));
    l.visible = true; // shown also when empty
    c.t.ListBox1Visible = true;
    return l;
}

double pickListTop(double boxTopInTab, double boxHeight, double listHeight, double chromeHeight, double windowHeight)
{
    // Box top 300, height 20, list 190, chrome 60: 300 + 20 + 190 + 60 + 20 = 590, so with a
    // window of 600 the list opens at 320, and with 580 it opens above at 110.
    if (boxTopInTab + boxHeight + listHeight + chromeHeight + 20 <= windowHeight)
        return boxTopInTab + boxHeight;
    return boxTopInTab - listHeight;
}

void ListBox4DblClick(EditContext &c, const PickList &l, const QString &item)
{
    if (item.isEmpty() || !inTable(c, l.row, l.col))
        return;
    // The cell comes from the list, not from the current focus.
    DayCell &cell = c.t.cell(l.row, l.col);
    cell.ur = item;
    cell.uch.clear();
    if (c.gridTab) {
        toGrid(c, true, l.row, l.col, item);
        podshet(c, l.row, l.col);
    }
    // The teacher search runs before CheckList and before the label is read from uch.
    c.an.PoiskUchit(QString(), 1);
    c.t.ListBox4Visible = false;
    const int i = lockListItem(c.st, item);
    if (i >= 0)
        c.an.CheckList(1, 1, i, c.st.max_ur);
    c.t.sLabel7 = c.t.cell(l.row, l.col).uch;
    if (c.t.CheckBox4)
        c.an.Okna(1, -1);
}

void ListBox1DblClick(EditContext &c, const PickList &l, const QString &item)
{
    if (item.isEmpty() || !inTable(c, l.row, l.col))
        return;
    // Taking a room runs only the room search: no counters and no teacher or gap updates.
    c.t.cell(l.row, l.col).kab = item;
    toGrid(c, false, l.row, l.col, item);
    c.an.KabPoisk(1, 0, QString());
    c.t.ListBox1Visible = false;
}

bool UrokMouseDown(EditContext &c, LessonMove &m, int row, int col, bool leftButton, bool circle1Enabled)
{
    bool started = false;
    if (leftButton && circle1Enabled && m.peremesen == 0 && !c.st.clickRightButMouseRaspUr && inTable(c, row, col)) {
        m.FPressed = true;
        hidePickLists(c.t);
        started = true;
    }
    // The flag is updated after the test, so a right press blocks only the next press. After right
    // then left, the left press starts no drag but clears the flag, and the following left press
    // drags.
    c.st.clickRightButMouseRaspUr = !leftButton;
    return started;
}

int UrokMouseUp(EditContext &c, LessonMove &m, int row, int col, double boxY, bool animate)
{
    // A release without a started drag only clears FPressed and reports the source row.
    if (!m.FPressed || !inTable(c, row, col)) {
        m.FPressed = false;
        return row;
    }
    podshet(c, row, col);
    // Body Y 60 gives (60 + 30) / 45 = 2. Y 37.5 gives 1.5, which rounds to the even 2. A locked
    // target cancels the move.
    int e = geom::targetRow(boxY, lastRow(c));
    if (c.t.cell(e, col).locked())
        e = row;
    // y_kon is the source's Y and y_nach the target's; the displaced lesson slides from the target
    // row toward the source.
    m.y_kon = geom::urY(row);
    m.y_nach = geom::urY(e);
    m.y_num_nach = e;
    m.y_num_kon = row;
    m.x_nach = col;
    c.t.sLabel7 = c.t.cell(row, col).uch;
    RamkaKoord(c.t, row, col);
    if (e != row) {
        // Moving from row 2 to row 5 is 135 px, so the step is nearbyint(13.5) = 14. The step is
        // negative when the target lies below the source, because the displaced lesson then moves
        // up.
        m.mn_per_Ur = int(std::nearbyint(std::abs(m.y_kon - m.y_nach) / 10.0));
        if (m.y_nach > m.y_kon)
            m.mn_per_Ur = -m.mn_per_Ur;
        // Without animation peremesen is 2 at once, so the next timer tick exchanges the cells.
        m.peremesen = animate ? 1 : 2;
        m.TimerOn = true;
    } else {
        repaintAfterDrop(c, row, col);
    }
    m.FPressed = false;
    return e;
}

bool slideStep(LessonMove &m)
{
    // The slide stops once y_nach reaches or passes y_kon, and a zero step stops it immediately.
    // With step 14 over 135 px, the tenth step lands 5 px past, and the next call ends the slide.
    const bool going = m.mn_per_Ur > 0 ? m.y_nach < m.y_kon : (m.mn_per_Ur < 0 && m.y_nach > m.y_kon);
    if (!going) {
        m.peremesen = 2;
        return false;
    }
    m.y_nach += m.mn_per_Ur;
    return true;
}

void exchangeCells(EditContext &c, int T, int S, int X)
{
    if (!inTable(c, T, X) || !inTable(c, S, X) || T == S)
        return;
    // kabVisible, urColor, kabColor and okna are not swapped and stay with their row.
    DayCell &a = c.t.cell(T, X);
    DayCell &b = c.t.cell(S, X);
    std::swap(a.ur, b.ur);
    std::swap(a.styl, b.styl);
    std::swap(a.fill, b.fill);
    std::swap(a.kab, b.kab);
    std::swap(a.uch, b.uch);
    // The lock display travels with the style, so a cell never shows a lock it has not.
    std::swap(a.urVisible, b.urVisible);
    std::swap(a.imgVisible, b.imgVisible);
    std::swap(a.labVisible, b.labVisible);
    std::swap(a.lab, b.lab);
    if (c.gridTab) {
        // A pair of grid entries is swapped only when both exist in that array.
        for (bool ur : {true, false}) {
            QString *p = setkaEntry(c.st, ur, T, X);
            QString *q = setkaEntry(c.st, ur, S, X);
            if (p && q)
                std::swap(*p, *q);
        }
    }
}

void Timer1Timer(EditContext &c, LessonMove &m)
{
    // peremesen 1 does nothing here; slideStep moves the slide.
    if (m.TimerOn && m.peremesen == 2) {
        const int T = m.y_num_nach, S = m.y_num_kon, X = m.x_nach;
        exchangeCells(c, T, S, X);
        if (inTable(c, T, X)) {
            // Focus goes to the target row only when the lesson now there has a visible box, that
            // is, it is not locked.
            if (c.t.cell(T, X).urVisible) {
                c.t.focus = {DayFocus::Lesson, T, X};
                RamkaKoord(c.t, T, X);
            }
            repaintAfterDrop(c, T, X);
        }
        c.an.KabPoisk(1, 0, QString());
        m.peremesen = 0;
        m.TimerOn = false;
    }
    // Gap markers are recounted on every tick while shown, even when no move is running.
    if (c.t.CheckBox4)
        c.an.Okna(1, -1);
}

QString Rectangle44Click(EditContext &c, bool slotSelected, const QString &targetSlotText)
{
    ProgramState &st = c.st;
    if (!slotSelected)
        return u"Выберите свободный урок"_s;
    if (!targetSlotText.isEmpty())
        return u"Вы же видите, что тут занято"_s;
    const int y = st.vibr_ur_y_star, x = st.vibr_ur_x;
    // An invalid source cell or new weekday returns an empty text, just as success does.
    if (!inTable(c, y, x) || st.vibr_den_nov < 1 || st.vibr_den_nov > kWeekdays)
        return {};
    DayCell &cell = c.t.cell(y, x);
    TMasRecord2 &ur = st.Setka[st.vibr_den_nov].SetkaMasUr;
    TMasRecord2 &kab = st.Setka[st.vibr_den_nov].SetkaMasKab;
    const int ny = st.vibr_ur_y_nov;
    if (ny >= 0 && ny < ur.size() && x < ur[ny].size() && ny < kab.size() && x < kab[ny].size()) {
        ur[ny][x] = cell.ur;
        kab[ny][x] = cell.kab;
    }
    // The entries cleared here belong to vibr_den_set, whereas the copy above went to
    // vibr_den_nov.
    for (bool isUr : {true, false})
        if (QString *e = setkaEntry(st, isUr, y, x))
            e->clear();
    // The cell is unlocked, shown and emptied; its fill and teacher hint are left as they were.
    cell.styl = kStylOrdinary;
    cell.urVisible = true;
    cell.imgVisible = false;
    cell.labVisible = false;
    cell.ur.clear();
    cell.kab.clear();
    podshet(c, y, x);
    return {};
}

} // namespace raspedit

// Locks and freezing.
#include "locks.h"

#include "teachers.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace raspedit {

namespace {

const QString kSovpadenie = QStringLiteral("Этот предмет имеет совпадение\rВсе равно заблокировать?");

bool highlighted(const DayCell &c)
{
    // Any fill other than white counts as highlighted; the lock questions below look for such
    // cells.
    return c.fill != kFillWhite;
}

// Rows and columns of a region clipped to the table; false when empty.
bool clip(const DayTable &t, int &k1, int &m1, int &k2, int &m2)
{
    // Works on the caller's copies. The range is bounded below by 1 and above by the table size.
    // Example: rows 0..9 on a 7-row table become 1..7.
    k1 = std::max(k1, 1);
    m1 = std::max(m1, 1);
    k2 = std::min(k2, t.rows());
    m2 = std::min(m2, t.cols());
    return k1 <= k2 && m1 <= m2;
}

void unlockAll(DayTable &t)
{
    RazBlokYach(t, 1, 1, t.rows(), t.cols());
}

using CellList = std::vector<std::pair<int, int>>;

// One item of the lock list over the cells of its subject in rows y1..y2.
void applyItem(ProgramState &st, DayTable &t, Prompt &prompt, int ind, int y1, int y2, int item, const CellList &cells)
{
    const LockListEntry &e = st.sCheckListBox1.at(item);
    // An unchecked item unlocks its cells unless the row is frozen or the cell is already
    // ordinary. An empty row range (y1 > y2) does nothing.
    if (!e.checked) {
        if (y1 > y2)
            return;
        for (const auto &[i, j] : cells)
            if (!t.frozen(i) && t.cell(i, j).styl != kStylOrdinary)
                unlockCell(t, i, j);
        return;
    }
    // Only ind 1 asks, and at most once per item, when one of the subject's cells is highlighted
    // with its lesson shown. A "no" unchecks the item, which with chek_pderm 1 runs CheckList for
    // it again, and nothing is locked.
    if (ind == 1 && y1 <= y2) {
        for (const auto &[i, j] : cells) {
            const DayCell &c = t.cell(i, j);
            if (highlighted(c) && c.urVisible) {
                const QString s = e.name;
                const QString question = QStringLiteral("Предмет ") + s + QStringLiteral(" имеет совпадение") + u'\r'
                                         + QStringLiteral("Все равно заблокировать?");
                if (!Prompt::yes(prompt.Dial(question))) {
                    setLockListCheck(st, t, prompt, item, false);
                    return;
                }
                break;
            }
        }
    }
    for (const auto &[i, j] : cells)
        if (t.cell(i, j).styl != kStylLocked)
            lockCell(t, i, j);
}

} // namespace

void lockCell(DayTable &t, int i, int j)
{
    DayCell &c = t.cell(i, j);
    c.styl = kStylLocked;
    // The lesson text is copied to the lab overlay and the lesson editor hides. unlockCell
    // restores the visibility but leaves lab as it is.
    c.lab = c.ur;
    c.urVisible = false;
    c.imgVisible = true;
    c.labVisible = true;
}

void unlockCell(DayTable &t, int i, int j)
{
    DayCell &c = t.cell(i, j);
    c.styl = kStylOrdinary;
    c.urVisible = true;
    c.imgVisible = false;
    c.labVisible = false;
}

void BlokUrYachejka(DayTable &t, int i, int j)
{
    if (!t.contains(i, j))
        return;
    lockCell(t, i, j);
    // After locking, focus moves to the room editor; unlocking returns it to the lesson editor.
    t.focus = {DayFocus::Room, i, j};
}

void RazBlokUrYachejka(DayTable &t, int i, int j)
{
    if (!t.contains(i, j))
        return;
    unlockCell(t, i, j);
    t.focus = {DayFocus::Lesson, i, j};
}

void BlokUch(DayTable &t, const QString &uch, int rez)
{
    // rez 1 locks and rez 2 unlocks every cell with a lesson whose first or second teacher is uch.
    // Any other rez, or an empty name, does nothing.
    if (uch.isEmpty() || (rez != 1 && rez != 2))
        return;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            const DayCell &c = t.cell(i, j);
            if (c.ur.isEmpty() || c.uch.isEmpty())
                continue;
            const UchPara p = splitTeachers(c.uch);
            if (p.first != uch && p.second != uch)
                continue;
            if (rez == 1)
                lockCell(t, i, j);
            else
                unlockCell(t, i, j);
        }
}

namespace {
void blokUrUchitel(DayTable &t, int i, int j, int rez)
{
    if (!t.contains(i, j))
        return;
    const DayCell &c = t.cell(i, j);
    if (c.ur.isEmpty() || c.uch.isEmpty())
        return;
    const UchPara p = splitTeachers(c.uch);
    // Copies: locking rewrites cells, the hint itself stays, but keep it simple.
    const QString first = p.first.toString(), second = p.second.toString();
    if (!first.isEmpty())
        BlokUch(t, first, rez);
    if (!second.isEmpty())
        BlokUch(t, second, rez);
    t.focus = {rez == 1 ? DayFocus::Room : DayFocus::Lesson, i, j};
}
} // namespace

void BlokUrUchitel(DayTable &t, int i, int j)
{
    blokUrUchitel(t, i, j, 1);
}

void RazBlokUrUchitel(DayTable &t, int i, int j)
{
    blokUrUchitel(t, i, j, 2);
}

void BlokUchNach(DayTable &t, Prompt &prompt, int i, int j)
{
    if (!t.contains(i, j))
        return;
    // sRadioButton3 never locks. sRadioButton2 asks when a teacher of this cell also teaches in a
    // highlighted cell. sRadioButton4 asks when any row holds two highlighted cells. Any other
    // value does nothing.
    switch (t.regim) {
    case DayTable::Regim::sRadioButton3:
        return;
    case DayTable::Regim::sRadioButton2: {
        const DayCell &own = t.cell(i, j);
        if (own.ur.isEmpty() || own.uch.isEmpty())
            return;
        const UchPara p = splitTeachers(own.uch);
        QStringList wrapped;
        // Each name is wrapped as ", name," and each hint as ", hint,", so only whole
        // comma-separated names match. Example: the hint "X, Y" becomes ", X, Y,", which contains
        // ", Y," but not ", XY,".
        for (QStringView n : {p.first, p.second})
            if (!n.isEmpty())
                wrapped.append(QStringLiteral(", ") + n.toString() + u',');
        bool hit = false;
        for (int b = 1; b <= t.rows() && !hit; ++b)
            for (int a = 1; a <= t.cols() && !hit; ++a) {
                const DayCell &c = t.cell(b, a);
                if (!highlighted(c) || c.ur.isEmpty() || c.uch.isEmpty())
                    continue;
                const QString h = QStringLiteral(", ") + c.uch + u',';
                for (const QString &w : std::as_const(wrapped))
                    if (h.contains(w)) {
                        hit = true;
                        break;
                    }
            }
        if (hit && !Prompt::yes(prompt.Dial(kSovpadenie)))
            return;
        // Locks every lesson of both teachers of (i, j), not only this cell.
        BlokUrUchitel(t, i, j);
        return;
    }
    case DayTable::Regim::sRadioButton4: {
        bool twice = false;
        for (int b = 1; b <= t.rows() && !twice; ++b) {
            int n = 0;
            for (int a = 1; a <= t.cols(); ++a)
                n += highlighted(t.cell(b, a)) ? 1 : 0;
            // n counts the highlighted cells of one row; the scan stops at the first row with two
            // or more.
            twice = n >= 2;
        }
        if (twice && !Prompt::yes(prompt.Dial(kSovpadenie)))
            return;
        BlokUrUchitel(t, i, j);
        return;
    }
    }
}

void BlokYach(DayTable &t, int k1, int m1, int k2, int m2)
{
    if (!clip(t, k1, m1, k2, m2))
        return;
    // Only cells without a lesson text are locked, so the lessons inside the region stay editable.
    for (int i = k1; i <= k2; ++i)
        for (int j = m1; j <= m2; ++j)
            if (t.cell(i, j).ur.isEmpty())
                lockCell(t, i, j);
}

void RazBlokYach(DayTable &t, int k1, int m1, int k2, int m2)
{
    if (!clip(t, k1, m1, k2, m2))
        return;
    // Unlocking, unlike BlokYach, covers every cell, with or without a lesson.
    for (int i = k1; i <= k2; ++i)
        for (int j = m1; j <= m2; ++j)
            unlockCell(t, i, j);
}

void CheckList(ProgramState &st, DayTable &t, Prompt &prompt, int ind, int y1, int odna_stroka, int y2)
{
    const int items = static_cast<int>(st.sCheckListBox1.size());
    // The rows are clipped for the scan, while applyItem still gets y1 and y2 unclipped for its
    // empty-range checks.
    const int r1 = std::max(y1, 1), r2 = std::min(y2, t.rows());
    // odna_stroka >= 0 picks one item and is ignored when out of range. -1 means all items. Any
    // other negative value does nothing.
    if (odna_stroka >= 0) {
        if (odna_stroka >= items)
            return;
        CellList cells;
        const QString s = st.sCheckListBox1.at(odna_stroka).name;
        for (int i = r1; i <= r2; ++i)
            for (int j = 1; j <= t.cols(); ++j)
                if (t.cell(i, j).ur == s)
                    cells.emplace_back(i, j);
        applyItem(st, t, prompt, ind, y1, y2, odna_stroka, cells);
        return;
    }
    if (odna_stroka != -1)
        return;
    // Every item: the cells of each subject are gathered once.
    QHash<QString, CellList> bySubject;
    // One pass collects each subject's cells, so every item looks up its list instead of
    // rescanning the table. A subject absent from these rows gets the empty list.
    for (int i = r1; i <= r2; ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            const QString &ur = t.cell(i, j).ur;
            if (!ur.isEmpty())
                bySubject[ur].emplace_back(i, j);
        }
    const CellList none;
    // The list may shrink under a handler only if a caller changes it; recheck the size.
    for (int k = 0; k < items && k < st.sCheckListBox1.size(); ++k) {
        const auto it = bySubject.constFind(st.sCheckListBox1.at(k).name);
        applyItem(st, t, prompt, ind, y1, y2, k, it == bySubject.constEnd() ? none : it.value());
    }
}

void sCheckListBox1ChangeCheck(ProgramState &st, DayTable &t, Prompt &prompt, int item)
{
    // Only while chek_pderm is 1 does ticking a box lock or unlock cells at once, over all rows.
    if (st.chek_pderm == 1)
        CheckList(st, t, prompt, 1, 1, item, t.rows());
}

void setLockListCheck(ProgramState &st, DayTable &t, Prompt &prompt, int item, bool checked)
{
    // Out-of-range items and unchanged states return early, so setting a box to its current value
    // runs no CheckList.
    if (item < 0 || item >= st.sCheckListBox1.size() || st.sCheckListBox1.at(item).checked == checked)
        return;
    st.sCheckListBox1[item].checked = checked;
    sCheckListBox1ChangeCheck(st, t, prompt, item);
}

void sCheckListBox1Checked(ProgramState &st, DayTable &t, Prompt &prompt)
{
    // All items are unchecked first. Then each entry of SGBlockPredm checks the first item whose
    // name equals its text.
    for (int k = 0; k < st.sCheckListBox1.size(); ++k)
        setLockListCheck(st, t, prompt, k, false);
    for (const RefRow &r : std::as_const(st.SGBlockPredm))
        for (int k = 0; k < st.sCheckListBox1.size(); ++k)
            if (st.sCheckListBox1.at(k).name == r.text) {
                setLockListCheck(st, t, prompt, k, true);
                break;
            }
}

bool Zamoroz(ProgramState &st, DayTable &t, Prompt &prompt, int y, bool arrangementRunning)
{
    // Refused while an arrangement runs or for a row outside the table. Returns whether the row's
    // state changed.
    if (arrangementRunning || y < 1 || y > t.rows())
        return false;
    if (!t.frozen(y)) {
        for (int j = 1; j <= t.cols(); ++j) {
            const DayCell &c = t.cell(y, j);
            // Freezing asks once when the row has a highlighted, visible lesson; a "no" leaves the
            // row unfrozen.
            if (highlighted(c) && c.urVisible) {
                if (!Prompt::yes(prompt.Dial(kSovpadenie)))
                    return false;
                break;
            }
        }
        for (int j = 1; j <= t.cols(); ++j)
            lockCell(t, y, j);
        t.setFrozen(y, true);
    } else {
        for (int j = 1; j <= t.cols(); ++j)
            unlockCell(t, y, j);
        // Thawing unlocks the row, then reapplies the lock list to that row with ind 0 (no
        // questions) and the second-shift lock without unlocking anything else. Only then is the
        // frozen mark cleared.
        CheckList(st, t, prompt, 0, y, -1, y);
        VtorayaSmenaBlok(st, t, prompt, 0);
        t.setFrozen(y, false);
    }
    // Teacher search is rerun with an empty name in mode 0.
    PoiskUchit(st, t, QString(), 0);
    return true;
}

void VtorayaSmenaBlok(ProgramState &st, DayTable &t, Prompt &prompt, int ind)
{
    if (t.cols() <= 0 || t.rows() <= 0)
        return;
    if (ind == 1) {
        // ind 1 starts from a fully unlocked table and reapplies the lock list when chek_pderm is
        // 1. ind 0 only adds the second-shift lock.
        unlockAll(t);
        if (st.chek_pderm == 1)
            CheckList(st, t, prompt, 0, 1, -1, t.rows());
    }
    // Empty cells in rows 1..vt_sm_y of the columns after vt_sm_x are locked. Example: vt_sm_x 5
    // and vt_sm_y 3 lock the empty cells of rows 1..3 from column 6 on.
    if (st.vt_sm_x > 0 && st.vt_sm_y > 0)
        BlokYach(t, 1, st.vt_sm_x + 1, st.vt_sm_y, t.cols());
}

void N2Click(ProgramState &st, DayTable &t, Prompt &prompt)
{
    for (int k = 0; k < st.sCheckListBox1.size(); ++k)
        setLockListCheck(st, t, prompt, k, false);
    // With chek_pderm 1, unchecking each item first unlocks that item's cells; unlockAll then
    // frees every remaining cell.
    unlockAll(t);
}

void Z1Click(DayTable &t, int row, int col)
{
    BlokUrYachejka(t, row, col);
}

void N1Click(DayTable &t, int row, int col)
{
    RazBlokUrYachejka(t, row, col);
}

void MenuItem11Click(DayTable &t, int row, int col)
{
    // Covers rows 1 through the clicked row, in the clicked column and those to its right.
    // MenuItem12 takes the clicked row and below, in columns up to the clicked one.
    BlokYach(t, 1, col, row, t.cols());
}

void MenuItem12Click(DayTable &t, int row, int col)
{
    BlokYach(t, row, 1, t.rows(), col);
}

void MenuItem14Click(DayTable &t, int row, int col)
{
    RazBlokYach(t, 1, col, row, t.cols());
}

void MenuItem15Click(DayTable &t, int row, int col)
{
    RazBlokYach(t, row, 1, t.rows(), col);
}

void MenuItem19Click(DayTable &t, Prompt &prompt, int row, int col)
{
    BlokUchNach(t, prompt, row, col);
}

void MenuItem20Click(DayTable &t, int row, int col)
{
    RazBlokUrUchitel(t, row, col);
}

} // namespace raspedit

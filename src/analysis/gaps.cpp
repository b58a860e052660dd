// Gaps. Every name of the table gets the sorted list of rows it teaches in,
// so the next lesson of a teacher is one binary search instead of a scan of
// the rest of the table per cell.
#include "gaps.h"

#include "nametable.h"
#include "teachers.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace raspedit {

int poiskur(const DayTable &t, int n, const QString &uch)
{
    if (uch.isEmpty())
        return -1;
    // Scans from row n (at least 1) and stops at the first row where uch is the first or second
    // teacher in any column. A hit in row n itself gives -1, so only a later row counts. Example:
    // n = 2 with the teacher next found in row 5 gives 5 - 2 = 3.
    for (int b = std::max(n, 1); b <= t.rows(); ++b)
        for (int j = 1; j <= t.cols(); ++j) {
            const UchPara p = splitTeachers(t.cell(b, j).uch);
            if (p.first == uch || p.second == uch)
                return b == n ? -1 : b - n;
        }
    return -1;
}

int Okna(ProgramState &st, DayTable &t, int rezim, int par)
{
    const int rows = t.rows(), cols = t.cols();
    if (rezim == 0) {
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j) {
                DayCell &c = t.cell(i, j);
                c.okna.clear();
                c.oknaVisible = false;
            }
        return 0;
    }
    if (rezim != 1 && rezim != 2)
        return 0;

    // Name -> rows (ascending, once each) where it is a first or second teacher.
    NameTable nameIds(size_t(rows) * cols);
    // firstId and secondId hold each cell's teacher ids row-major at (i-1)*cols + (j-1), with -1
    // for none. rowsOf[id] lists that teacher's rows. Rows are visited in ascending order and a
    // repeated row is skipped through v.back(), so each list is sorted and has no duplicates, as
    // lower_bound in gapAfter needs.
    std::vector<std::vector<int>> rowsOf;
    std::vector<int> firstId(size_t(rows) * cols, -1), secondId(size_t(rows) * cols, -1);
    auto intern = [&](QStringView n, int row) {
        const int id = nameIds.intern(n);
        // An id equal to the current count is a new name, so it gets an empty row list.
        if (id == int(rowsOf.size()))
            rowsOf.emplace_back();
        std::vector<int> &v = rowsOf[size_t(id)];
        if (v.empty() || v.back() != row)
            v.push_back(row);
        return id;
    };
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const QString &h = t.cell(i, j).uch;
            if (h.isEmpty())
                continue;
            const UchPara p = splitTeachers(h);
            const size_t idx = size_t(i - 1) * cols + (j - 1);
            if (!p.first.isEmpty())
                firstId[idx] = intern(p.first, i);
            if (!p.second.isEmpty())
                secondId[idx] = intern(p.second, i);
        }
    auto gapAfter = [&](int id, int i) {
        if (id < 0)
            return -1;
        const std::vector<int> &v = rowsOf[size_t(id)];
        // Finds the teacher's first row after i. No such row, or row i + 1 itself, means no gap.
        // Example: rows {2, 5} and i = 2 give *it = 5 and a gap of 5 - 3 = 2.
        const auto it = std::lower_bound(v.begin(), v.end(), i + 1);
        if (it == v.end() || *it == i + 1)
            return -1;
        return *it - (i + 1);
    };

    int total = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            const size_t idx = size_t(i - 1) * cols + (j - 1);
            const int c = gapAfter(firstId[idx], i);
            const int e = gapAfter(secondId[idx], i);
            if (c != -1)
                total += c;
            if (e != -1)
                total += e;
            // The total is summed in both modes; only rezim 1 writes the counters.
            if (rezim != 1)
                continue;
            QString s;
            if (c != -1 && e != -1)
                s = QString::number(c) + u',' + QString::number(e);
            else if (c != -1)
                s = QString::number(c);
            else if (e != -1)
                s = QString::number(e);
            DayCell &cell = t.cell(i, j);
            cell.oknaVisible = !s.isEmpty();
            cell.okna = s;
        }
    if (rezim == 2 && par >= 0 && par < st.var_rasp.size())
        st.var_rasp[par].sum = total;
    return total;
}

void CheckBox4Change(ProgramState &st, DayTable &t, bool checked)
{
    t.CheckBox4 = checked;
    Okna(st, t, checked ? 1 : 0, -1);
}

} // namespace raspedit

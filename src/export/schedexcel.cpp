// The day and grid tables in Excel.
//
// Table coordinates follow the documents' own: rows and columns from 1. In
// the Word tables class columns are counted from x1 = 0 (the lesson-number
// column is class "0"), in the Excel sheet from x1 = 1, which is why the two
// layouts differ by one in their offsets.
#include "schedexport.h"
#include "schedexport_p.h"

#include "analysis/grid.h"
#include "core/helpers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace raspedit {

using namespace exportdetail;

namespace {

// The smallest printed font: a day pinned on the wall is read from a step
// away, the week's grid at the desk.
constexpr double kDayFloorPt = 9;
constexpr double kGridFloorPt = 7;

// ---- Excel: the day ----

void ExcelSaveRasp(const DayData &d, xlsx::Sheet &sh, QDate date, int x1, int x2, int max_strok, int vt_x, int vt_y,
                   int x_dop, int y_dop, int reg)
{
    using xlsx::Look;
    const QString T = title(date);
    auto putLesson = [&](int r, int c, int i, int j) {
        sh.setText(r, c, d.lesson(i, j), Look::Plain);
        if (const QString n = d.note(i, j); !n.isEmpty())
            sh.setNote(r, c, n);
    };
    sh.print.blocks.insert(y_dop + 1);
    if (d.st.settings.RadioButton3) {
        const int W = x2 - x1 + 1 + x_dop + 1;
        sh.merge(y_dop + 1, 1, y_dop + 1, W);
        sh.setText(y_dop + 1, 1, T, Look::Heading);
        sh.border(y_dop + 1, 1, y_dop + 1, 1);
        sh.setText(y_dop + 2, 1, u"№"_s, Look::Heading);
        if (reg == 1)
            sh.setText(y_dop + 2, vt_x + 2, u"№"_s, Look::Heading);
        int dop_x = reg == 2 ? -vt_x : 0;
        for (int i = x1; i <= x2; ++i) {
            if (reg == 1 && i >= vt_x + 1)
                dop_x = x_dop;
            sh.setText(y_dop + 2, i + 1 + dop_x, d.name(i), Look::Heading);
            // A page of classes may start at any class, the second shift's
            // first class only with its "№" column.
            sh.print.pageColumns.insert(reg == 1 && i == vt_x + 1 ? vt_x + 2 : i + 1 + dop_x);
        }
        for (int j = 1; j <= max_strok; ++j) {
            sh.setNumber(j + 2 + y_dop, 1, j, Look::Heading);
            if (reg == 1) {
                sh.setNumber(j + 2 + y_dop, vt_x + 2, j, Look::Heading);
                dop_x = 0;
            }
            for (int i = x1; i <= x2; ++i) {
                int dop_y = 0;
                if (reg == 2)
                    dop_y = vt_y;
                if (reg == 1 && i >= vt_x + 1) {
                    dop_y = vt_y;
                    dop_x = 1;
                }
                if (j + dop_y <= d.max_ur)
                    putLesson(j + 2 + y_dop, i + 1 + dop_x, j + dop_y, i);
            }
        }
        sh.border(y_dop + 1, 1, max_strok + 2 + y_dop, W);
        sh.print.tables.push_back({y_dop + 1, y_dop + 2, max_strok + 2 + y_dop});
        return;
    }
    sh.merge(y_dop + 1, 2, y_dop + 1, max_strok + 1);
    if (reg == 1) {
        sh.merge(y_dop + vt_x + 3, 2, y_dop + vt_x + 3, max_strok + 1);
        sh.print.blocks.insert(y_dop + vt_x + 3);
    }
    sh.setText(y_dop + 1, 2, reg == 1 ? T + u"\r\n"_s + u"Первая смена"_s : T, Look::Heading);
    sh.border(y_dop + 1, 2, y_dop + 1, 2);
    if (reg == 1)
        sh.setRowHeight(y_dop + 1, 30);
    sh.setText(y_dop + 2, 1, u"№"_s, Look::Heading);
    if (reg == 1) {
        sh.setText(y_dop + vt_x + 3, 2, T + u"\r\n"_s + u"Вторая смена"_s, Look::Heading);
        sh.border(y_dop + vt_x + 3, 2, y_dop + vt_x + 3, 2);
        sh.setRowHeight(y_dop + vt_x + 3, 30);
    }
    for (int i = 1; i <= max_strok; ++i)
        sh.setNumber(y_dop + 2, i + 1, i, Look::Heading);
    for (int j = x1; j <= x2; ++j) {
        int dop_x = 0;
        int dop_y = 0;
        if (reg == 1 && j >= vt_x + 1) {
            dop_y = vt_y;
            dop_x = 1;
        }
        if (reg == 2) {
            dop_y = vt_y;
            dop_x = -vt_x;
        }
        const int r = j + 2 + y_dop + dop_x;
        sh.setText(r, 1, d.name(j), Look::Heading);
        for (int i = 1; i <= max_strok; ++i)
            if (i + dop_y <= d.max_ur)
                putLesson(r, i + 1, i + dop_y, j);
    }
    sh.border(y_dop + 1, 1, x2 - x1 + 3 + x_dop + y_dop, max_strok + 1);
    sh.print.tables.push_back({y_dop + 1, y_dop + 2, x2 - x1 + 3 + x_dop + y_dop});
}

// ---- Excel: the grid ----

void ExcelSaveSetka(const ProgramState &st, const DayTable &t, const TMas_St &mas_st, xlsx::Sheet &sh, int x1, int x2,
                    int vt_y, int smes_y, int max_obs)
{
    using xlsx::Look;
    auto name = [&t](int j) { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); };
    const auto &ms = mas_st.mas_stolb;
    int str = 2;
    // A weekday is kept on one page where it fits; the first one with the header row.
    sh.print.blocks.insert(smes_y + 1);
    auto dayBlock = [&] {
        if (str > 2)
            sh.print.blocks.insert(str + smes_y);
    };
    if (st.settings.RadioButton3) {
        for (int i = x1; i <= x2; ++i)
            sh.setText(smes_y + 1, i - x1 + 3, name(i), Look::Heading);
        for (int k = 1; k <= kWeekdays; ++k) {
            if (ms[2][size_t(k)] != 1)
                continue;
            const int count = ms[1][size_t(k)];
            dayBlock();
            sh.merge(str + smes_y, 1, str + count - 1 + smes_y, 1);
            sh.setText(str + smes_y, 1, daySet(k), Look::Turned);
            for (int j = 1; j <= count; ++j) {
                sh.setNumber(str + j - 1 + smes_y, 2, j, Look::Heading);
                for (int i = x1; i <= x2; ++i)
                    sh.setText(str + j - 1 + smes_y, i - x1 + 3, gridLesson(st, k, j + vt_y, i), Look::Plain);
            }
            str += count;
        }
        sh.border(smes_y + 1, 1, ms[1][8] + 1 + smes_y, x2 - x1 + 3);
        sh.print.tables.push_back({smes_y + 1, smes_y + 1, ms[1][8] + 1 + smes_y});
    } else {
        for (int i = 1; i <= max_obs; ++i)
            sh.setNumber(smes_y + 1, i + 2, i, Look::Heading);
        for (int k = 1; k <= kWeekdays; ++k) {
            if (ms[2][size_t(k)] != 1)
                continue;
            dayBlock();
            sh.merge(str + smes_y, 1, str + smes_y + (x2 - x1), 1);
            sh.setText(str + smes_y, 1, daySet(k), Look::Turned);
            for (int j = x1; j <= x2; ++j) {
                const int r = str + j - x1 + smes_y;
                sh.setText(r, 2, name(j), Look::Heading);
                for (int i = 1; i <= max_obs; ++i)
                    sh.setText(r, i + 2, gridLesson(st, k, i + vt_y, j), Look::Plain);
            }
            str += x2 - x1 + 1;
        }
        sh.border(smes_y + 1, 1, ms[2][8] + 1 + smes_y, max_obs + 2);
        sh.print.tables.push_back({smes_y + 1, smes_y + 1, ms[2][8] + 1 + smes_y});
    }
    sh.setText(smes_y + 1, 2, u"№"_s, Look::Heading);
}


} // namespace

xlsx::Sheet excelDaySheet(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                          const QList<CoveredCell> *covered)
{
    const DayData d(st, t, covered);
    const TStrokRasp s = MaxStrokRasp(st, CBox12, CBox22);
    xlsx::Sheet sh;
    sh.name = day(date) + u' ' + shortDate(date);
    if (!twoShiftsApply(st)) {
        ExcelSaveRasp(d, sh, date, 1, d.klassvis, s.max_strok, d.vt_x, d.vt_y, s.dop, 0, 0);
    } else if (s.dop == 1) {
        ExcelSaveRasp(d, sh, date, 1, d.klassvis, s.max_strok, d.vt_x, d.vt_y, s.dop, 0, 1);
    } else {
        ExcelSaveRasp(d, sh, date, 1, d.vt_x, s.max_strok, d.vt_x, d.vt_y, s.dop, 0, 0);
        // Three empty rows after the first table, whose height depends on the layout.
        const int firstHeight = st.settings.RadioButton3 ? s.max_strok + 2 : d.vt_x + 2;
        ExcelSaveRasp(d, sh, date, d.vt_x + 1, d.klassvis, s.max_strok2, d.vt_x, d.vt_y, s.dop, firstHeight + 3, 2);
    }
    sh.print.floorPt = kDayFloorPt;
    sh.print.repeatColumns = {1, 1};
    // The header rows over every page; two tables have headers of their own,
    // and a page that continues one starts with a copy of its header.
    if (sh.print.tables.size() == 1) {
        sh.print.repeatRows = st.settings.RadioButton3 || s.dop == 0 ? std::pair{1, 2} : std::pair{2, 2};
        sh.print.tables.clear();
    }
    return sh;
}

xlsx::Sheet excelGridSheet(const ProgramState &st, const DayTable &t)
{
    const GridCounts g = gridCounts(st, t);
    const int klassvis = std::clamp(st.klassvis, 0, t.cols());
    const int vt_x = std::clamp(st.vt_sm_x, 0, klassvis);
    xlsx::Sheet sh;
    sh.name = u"Сетка"_s;
    if (!g.twoTables) {
        ExcelSaveSetka(st, t, g.mas_stolb, sh, 1, klassvis, 0, 0, g.max_obs);
    } else {
        ExcelSaveSetka(st, t, g.mas_stolb, sh, 1, vt_x, 0, 0, g.max_obs);
        // Four empty rows after the first table, whose height depends on the layout.
        const int firstHeight = (st.settings.RadioButton3 ? g.mas_stolb.mas_stolb[1][8] : g.mas_stolb.mas_stolb[2][8]) + 1;
        ExcelSaveSetka(st, t, g.mas_stolb2, sh, vt_x + 1, klassvis, std::clamp(st.vt_sm_y, 0, st.max_ur),
                       firstHeight + 4, g.max_obs2);
    }
    sh.print.floorPt = kGridFloorPt;
    sh.print.repeatColumns = {1, 2};
    if (sh.print.tables.size() == 1) {
        sh.print.repeatRows = {1, 1};
        sh.print.tables.clear();
    }
    return sh;
}

} // namespace raspedit

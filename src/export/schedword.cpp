// The day and grid tables in Word.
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

// ---- Word: the day ----

// One day table: the classes x1+1 .. x2 (x1 = 0 or vt_x), max_strok lesson
// rows; reg 0 one shift (or the first of two tables), 1 both shifts in one
// table, 2 the second of two tables.
void WordSaveRasp(const DayData &d, docx::Table &tb, QDate date, int x1, int x2, int max_strok, int vt_x, int vt_y,
                  int reg)
{
    const QString T = title(date);
    auto put = [&tb](int r, int c, const QString &text, bool bold, double size = 0) {
        if (r < 1 || c < 1 || r > tb.rows() || c > tb.cols())
            return;
        docx::Cell &cell = tb.cell(r, c);
        cell.text = text;
        cell.bold = bold;
        if (size > 0)
            cell.size = size;
    };
    auto putLesson = [&](int r, int c, int i, int j) {
        put(r, c, d.lesson(i, j), false);
        if (const QString n = d.note(i, j); !n.isEmpty() && r >= 1 && c >= 1 && r <= tb.rows() && c <= tb.cols())
            tb.cell(r, c).note = n;
    };
    const int numOff = reg == 2 ? -vt_x : 0;
    if (d.st.settings.RadioButton3) { // classes in a row
        const int W = x2 - x1 + 1 + (reg == 1 ? 1 : 0);
        tb.merge(1, 1, 1, W);
        tb.merge(max_strok + 3, 1, max_strok + 3, W);
        put(1, 1, T, true, 14);
        put(2, 1, u"№"_s, true);
        if (reg == 1)
            put(2, vt_x + 2, u"№"_s, true);
        put(max_strok + 3, 1, d.memo(), false);
        for (int i = 0; i <= max_strok; ++i) {
            int dop = reg == 2 ? -vt_x : 0;
            int smes = reg == 2 ? vt_y : 0;
            for (int j = x1; j <= x2; ++j) {
                if (reg == 1 && j >= vt_x + 1) {
                    dop = 1;
                    smes = vt_y;
                }
                if (i >= 1 && (j == x1 || (reg == 1 && j == vt_x + 1)))
                    put(i + 2, j + 1 + numOff, QString::number(i), true);
                if (i == 0 && j >= x1 + 1)
                    put(2, j + 1 + dop, d.name(j), true);
                if (i >= 1 && j >= x1 + 1 && i + smes <= d.max_ur)
                    putLesson(i + 2, j + 1 + dop, i + smes, j);
            }
        }
        return;
    }
    // Classes in a column.
    const int H = x2 - x1 + 3 + (reg == 1 ? 1 : 0);
    tb.merge(1, 1, 1, max_strok + 1);
    tb.merge(H, 1, H, max_strok + 1);
    put(1, 1, reg == 1 ? T + u"\r\nПервая смена"_s : T, true, 14);
    put(2, 1, u"№"_s, true);
    if (reg == 1) {
        tb.merge(vt_x + 3, 1, vt_x + 3, max_strok + 1);
        put(vt_x + 3, 1, T + u"\r\n"_s + u"Вторая смена"_s, true, 14);
    }
    put(H, 1, d.memo(), false);
    for (int i = x1; i <= x2; ++i) {
        int off = reg == 2 ? -vt_x : 0;
        int shift = reg == 2 ? vt_y : 0;
        if (reg == 1 && i >= vt_x + 1) {
            off = 1;
            shift = vt_y;
        }
        for (int j = 0; j <= max_strok; ++j) {
            if (i == x1 && j >= 1)
                put(i + 2 + numOff, j + 1, QString::number(j), true);
            if (j == 0 && i >= x1 + 1)
                put(i + 2 + off, 1, d.name(i), true);
            if (j >= 1 && i >= x1 + 1 && j + shift <= d.max_ur)
                putLesson(i + 2 + off, j + 1, j + shift, i);
        }
    }
}

docx::Table dayTable(bool rowLayout, int classes, int max_strok, int dop)
{
    docx::Table tb = rowLayout ? docx::Table(max_strok + 3, classes + 1 + dop)
                               : docx::Table(classes + 3 + dop, max_strok + 1);
    tb.fontName = u"Times New Roman"_s;
    tb.fontSize = 11;
    return tb;
}

// ---- Word: the grid ----

void WordSaveSetka(const ProgramState &st, const DayTable &t, const TMas_St &mas_st, docx::Table &tb, int x1, int x2,
                   int vt_y, int max_obs)
{
    auto name = [&t](int j) { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); };
    auto put = [&tb](int r, int c, const QString &text, bool bold) {
        if (r < 1 || c < 1 || r > tb.rows() || c > tb.cols())
            return;
        tb.cell(r, c).text = text;
        tb.cell(r, c).bold = bold;
    };
    auto dayCell = [&tb](int r, int k) {
        if (r < 1 || r > tb.rows())
            return;
        docx::Cell &c = tb.cell(r, 1);
        c.text = daySet(k);
        c.bold = true;
        c.size = 12;
        c.upward = true;
    };
    const auto &ms = mas_st.mas_stolb;
    put(1, 1, u"День"_s, true);
    put(1, 2, u"№"_s, true);
    int str = 2;
    if (st.settings.RadioButton3) {
        for (int i = x1 + 1; i <= x2; ++i)
            put(1, i + 2 - x1, name(i), true);
        for (int k = 1; k <= kWeekdays; ++k) {
            const int count = ms[1][size_t(k)];
            if (count <= 0)
                continue;
            tb.merge(str, 1, str + count - 1, 1);
            dayCell(str, k);
            for (int i = 1; i <= count; ++i) {
                put(str + i - 1, 2, QString::number(i), true);
                for (int j = x1 + 1; j <= x2; ++j)
                    put(str + i - 1, j + 2 - x1, gridLesson(st, k, i + vt_y, j), false);
            }
            str += count;
        }
        return;
    }
    for (int i = 1; i <= max_obs; ++i)
        put(1, i + 2, QString::number(i), true);
    for (int k = 1; k <= kWeekdays; ++k) {
        if (ms[2][size_t(k)] != 1)
            continue;
        tb.merge(str, 1, str + (x2 - x1) - 1, 1);
        dayCell(str, k);
        for (int j = x1 + 1; j <= x2; ++j) {
            put(str + j - 1 - x1, 2, name(j), true);
            for (int i = 1; i <= max_obs; ++i)
                put(str + j - 1 - x1, i + 2, gridLesson(st, k, i + vt_y, j), false);
        }
        str += x2 - x1;
    }
}

docx::Table gridTable(bool rowLayout, const TMas_St &m, int classes, int max_obs)
{
    const auto &ms = m.mas_stolb;
    docx::Table tb = rowLayout ? docx::Table(ms[1][8] + 1, classes + 2) : docx::Table(ms[2][8] + 1, max_obs + 2);
    tb.fontName = u"Times New Roman"_s;
    tb.fontSize = 8;
    return tb;
}

docx::Document newDocument(const ProgramState &st, double fontSize)
{
    docx::Document doc;
    doc.fontName = u"Times New Roman"_s;
    doc.fontSize = fontSize;
    doc.landscape = !st.settings.RadioButton1;
    doc.leftMargin = 20;
    doc.rightMargin = 20;
    return doc;
}

// The second table stands two empty paragraphs below the first.
void addSecondTable(docx::Document &doc, docx::Table &&second)
{
    doc.body.emplace_back(docx::Paragraph{});
    doc.body.emplace_back(docx::Paragraph{});
    doc.body.emplace_back(std::move(second));
}


} // namespace

docx::Document wordDayDocument(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                               const QList<CoveredCell> *covered)
{
    const DayData d(st, t, covered);
    const TStrokRasp s = MaxStrokRasp(st, CBox12, CBox22);
    const bool rows = st.settings.RadioButton3;
    docx::Document doc = newDocument(st, 11);
    if (!twoShiftsApply(st)) {
        docx::Table tb = dayTable(rows, d.klassvis, s.max_strok, s.dop);
        WordSaveRasp(d, tb, date, 0, d.klassvis, s.max_strok, d.vt_x, d.vt_y, 0);
        doc.body.emplace_back(std::move(tb));
    } else if (s.dop == 1) {
        docx::Table tb = dayTable(rows, d.klassvis, s.max_strok, s.dop);
        WordSaveRasp(d, tb, date, 0, d.klassvis, s.max_strok, d.vt_x, d.vt_y, 1);
        doc.body.emplace_back(std::move(tb));
    } else {
        docx::Table first = dayTable(rows, d.vt_x, s.max_strok, 0);
        WordSaveRasp(d, first, date, 0, d.vt_x, s.max_strok, d.vt_x, d.vt_y, 0);
        docx::Table second = dayTable(rows, d.klassvis - d.vt_x, s.max_strok2, 0);
        WordSaveRasp(d, second, date, d.vt_x, d.klassvis, s.max_strok2, d.vt_x, d.vt_y, 2);
        doc.body.emplace_back(std::move(first));
        addSecondTable(doc, std::move(second));
    }
    return doc;
}

docx::Document wordGridDocument(const ProgramState &st, const DayTable &t)
{
    const GridCounts g = gridCounts(st, t);
    const int klassvis = std::clamp(st.klassvis, 0, t.cols());
    const int vt_x = std::clamp(st.vt_sm_x, 0, klassvis);
    const bool rows = st.settings.RadioButton3;
    docx::Document doc = newDocument(st, 8);
    if (!g.twoTables) {
        docx::Table tb = gridTable(rows, g.mas_stolb, klassvis, g.max_obs);
        WordSaveSetka(st, t, g.mas_stolb, tb, 0, klassvis, 0, g.max_obs);
        doc.body.emplace_back(std::move(tb));
    } else {
        docx::Table first = gridTable(rows, g.mas_stolb, vt_x, g.max_obs);
        WordSaveSetka(st, t, g.mas_stolb, first, 0, vt_x, 0, g.max_obs);
        docx::Table second = gridTable(rows, g.mas_stolb2, klassvis - vt_x, g.max_obs2);
        WordSaveSetka(st, t, g.mas_stolb2, second, vt_x, klassvis, std::clamp(st.vt_sm_y, 0, st.max_ur),
                      g.max_obs2);
        doc.body.emplace_back(std::move(first));
        addSecondTable(doc, std::move(second));
    }
    return doc;
}

} // namespace raspedit

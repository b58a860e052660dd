// Layouts of the day and grid tables in Word and Excel, and writing the files.
//
// Table coordinates follow the documents' own: rows and columns from 1. In
// the Word tables class columns are counted from x1 = 0 (the lesson-number
// column is class "0"), in the Excel sheet from x1 = 1, which is why the two
// layouts differ by one in their offsets.
#include "schedexport.h"

#include "analysis/grid.h"
#include "core/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include "core/pausepoint.h"
#include <algorithm>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

// What the day tables read: the table's texts inside the rows and classes in use.
struct DayData
{
    const ProgramState &st;
    const DayTable &t;
    int klassvis = 0; // classes printed
    int max_ur = 0;   // lesson rows in use
    int vt_x = 0;     // first-shift classes
    int vt_y = 0;     // lesson rows before the second shift
    QHash<quint64, QString> notes; // (row << 32 | col) -> the mark of a covered cell

    DayData(const ProgramState &s, const DayTable &table, const QList<CoveredCell> *covered = nullptr)
        : st(s), t(table)
    {
        if (covered)
            for (const CoveredCell &c : *covered)
                if (!c.note.isEmpty() && table.contains(c.row, c.col))
                    notes.insert(key(c.row, c.col), c.note);
        klassvis = std::clamp(s.klassvis, 0, table.cols());
        max_ur = std::clamp(s.max_ur, 0, table.rows());
        vt_x = std::clamp(s.vt_sm_x, 0, klassvis);
        vt_y = std::clamp(s.vt_sm_y, 0, s.max_ur);
    }
    QString name(int j) const { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); }
    // Lesson and room of row i, class j, as one two-line text.
    QString lesson(int i, int j) const
    {
        if (i < 1 || i > max_ur || j < 1 || j > klassvis)
            return u"\r\n"_s;
        const DayCell &c = t.cell(i, j);
        return c.ur + u"\r\n"_s + c.kab;
    }
    // The mark under the subject of row i, class j; empty for most cells.
    QString note(int i, int j) const
    {
        if (notes.isEmpty() || i < 1 || i > max_ur || j < 1 || j > klassvis)
            return {};
        return notes.value(key(i, j));
    }
    QString memo() const { return t.sMemo1.join(u"\r\n"_s); }
    static quint64 key(int i, int j) { return quint64(quint32(i)) << 32 | quint32(j); }
};

QString title(QDate date) { return day(date) + u' ' + DataSlov(date); }

// The grid's lesson of weekday k, lesson row i, class j, with the room when
// the settings ask for it.
QString gridLesson(const ProgramState &st, int k, int i, int j)
{
    QString s = setkaUr(st, k, i, j);
    if (st.settings.CheckBox5)
        s += u"\r\n"_s + setkaKab(st, k, i, j);
    return s;
}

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
        return;
    }
    sh.merge(y_dop + 1, 2, y_dop + 1, max_strok + 1);
    if (reg == 1)
        sh.merge(y_dop + vt_x + 3, 2, y_dop + vt_x + 3, max_strok + 1);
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
}

// ---- Excel: the grid ----

void ExcelSaveSetka(const ProgramState &st, const DayTable &t, const TMas_St &mas_st, xlsx::Sheet &sh, int x1, int x2,
                    int vt_y, int smes_y, int max_obs)
{
    using xlsx::Look;
    auto name = [&t](int j) { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); };
    const auto &ms = mas_st.mas_stolb;
    int str = 2;
    if (st.settings.RadioButton3) {
        for (int i = x1; i <= x2; ++i)
            sh.setText(smes_y + 1, i - x1 + 3, name(i), Look::Heading);
        for (int k = 1; k <= kWeekdays; ++k) {
            if (ms[2][size_t(k)] != 1)
                continue;
            const int count = ms[1][size_t(k)];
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
    } else {
        for (int i = 1; i <= max_obs; ++i)
            sh.setNumber(smes_y + 1, i + 2, i, Look::Heading);
        for (int k = 1; k <= kWeekdays; ++k) {
            if (ms[2][size_t(k)] != 1)
                continue;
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
    }
    sh.setText(smes_y + 1, 2, u"№"_s, Look::Heading);
}

// Counts of one grid table: classes a..b, lesson rows above `low`.
void countGrid(const ProgramState &st, int a, int b, int low, TMas_St &m, int &max_obs)
{
    auto &ms = m.mas_stolb;
    for (int k = 1; k <= kWeekdays; ++k) {
        int count = 0;
        for (int i = st.max_ur; i >= low + 1 && count == 0; --i)
            for (int j = a; j <= b; ++j)
                if (!setkaUr(st, k, i, j).isEmpty()) {
                    count = i;
                    break;
                }
        count = std::max(0, count - low);
        ms[1][size_t(k)] = count;
        ms[2][size_t(k)] = count > 0 ? 1 : 0;
        ms[1][8] += count;
        if (count > 0)
            ms[2][8] += b - a + 1;
        max_obs = std::max(max_obs, count);
    }
}

const char *suffix(ExportFormat f) { return f == ExportFormat::Docx ? ".docx" : ".xlsx"; }

} // namespace

bool twoShiftsApply(const ProgramState &st)
{
    return st.settings.CheckBox3 && st.vt_sm_x >= 1 && st.vt_sm_y >= 1;
}

TStrokRasp MaxStrokRasp(const ProgramState &st, int CBox12, int CBox22)
{
    TStrokRasp r;
    if (!twoShiftsApply(st)) {
        r.max_strok = CBox12;
    } else if (st.settings.RadioButton5) {
        r.max_strok = std::max(CBox12, CBox22);
        r.dop = 1;
    } else {
        r.max_strok = CBox12;
        r.max_strok2 = CBox22;
    }
    r.max_strok = std::max(r.max_strok, 0);
    r.max_strok2 = std::max(r.max_strok2, 0);
    return r;
}

GridCounts gridCounts(const ProgramState &st, const DayTable &t)
{
    GridCounts g;
    const int klassvis = std::clamp(st.klassvis, 0, t.cols());
    const int vt_x = std::clamp(st.vt_sm_x, 0, klassvis);
    g.twoTables = twoShiftsApply(st) && !st.settings.RadioButton5;
    if (!g.twoTables) {
        countGrid(st, 1, klassvis, 0, g.mas_stolb, g.max_obs);
    } else {
        countGrid(st, 1, vt_x, 0, g.mas_stolb, g.max_obs);
        countGrid(st, vt_x + 1, klassvis, std::clamp(st.vt_sm_y, 0, st.max_ur), g.mas_stolb2, g.max_obs2);
    }
    return g;
}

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
    return sh;
}

QString dayExportPath(const ProgramState &st, QDate date, ExportFormat f)
{
    return st.adr + u"/raspisanie/"_s + shortDate(date) + QLatin1String(suffix(f));
}

QString gridExportPath(const ProgramState &st, ExportFormat f)
{
    return st.adr + u"/setka/Сетка"_s + QLatin1String(suffix(f));
}

QString exportQuestion(QDate date, ExportFormat f, bool fileExists)
{
    const QString q = u"Сохранить расписание на "_s + day2(date) +
                      (f == ExportFormat::Docx ? u" в файл Word?"_s : u" в файл Excel?"_s);
    return fileExists ? q + u"\r\n"_s + u"Ранее сохраненный файл будет удален."_s : q;
}

bool saveExportFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    auto failed = [&](const QString &why) {
        if (error)
            *error = u"Не удалось сохранить файл %1: %2.\r\nПрежний файл не изменён."_s.arg(shown, why);
        return false;
    };
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return failed(u"папка %1 отсутствует и не может быть создана"_s.arg(QDir::toNativeSeparators(dir)));
    if (info.isDir())
        return failed(u"на месте файла находится папка"_s);
    // Unbuffered, so that a write cut short (a full disk) is seen here: a
    // buffered write can lose the rest at commit time and still report success.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (info.exists() && !info.isWritable())
            return failed(u"файл доступен только для чтения"_s);
        return failed(u"нет доступа к папке %1"_s.arg(QDir::toNativeSeparators(dir)));
    }
    pausePoint("file-open");
    if (f.write(bytes) != bytes.size() || !f.flush() || f.size() != bytes.size()) {
        f.cancelWriting();
        return failed(u"не удалось записать данные (нет места на диске?)"_s);
    }
    pausePoint("file-commit");
    if (!f.commit()) {
        if (f.error() == QFileDevice::RenameError || f.error() == QFileDevice::RemoveError)
            return failed(u"файл занят другой программой или защищён от записи"_s);
        return failed(u"не удалось записать данные (нет места на диске?)"_s);
    }
    pausePoint("file-committed");
    return true;
}

ExportResult exportDay(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                       ExportFormat f, const QList<CoveredCell> *covered)
{
    ExportResult r;
    r.path = dayExportPath(st, date, f);
    const QByteArray bytes = f == ExportFormat::Docx
                                 ? docx::toDocx(wordDayDocument(st, t, date, CBox12, CBox22, covered), &r.error)
                                 : xlsx::toXlsx(excelDaySheet(st, t, date, CBox12, CBox22, covered), &r.error);
    r.ok = !bytes.isEmpty() && saveExportFile(r.path, bytes, &r.error);
    return r;
}

ExportResult exportGrid(const ProgramState &st, const DayTable &t, ExportFormat f)
{
    ExportResult r;
    r.path = gridExportPath(st, f);
    const QByteArray bytes = f == ExportFormat::Docx ? docx::toDocx(wordGridDocument(st, t), &r.error)
                                                     : xlsx::toXlsx(excelGridSheet(st, t), &r.error);
    r.ok = !bytes.isEmpty() && saveExportFile(r.path, bytes, &r.error);
    return r;
}

} // namespace raspedit

/*
 * Counts how often each lesson text appears per class. A ReportTable keeps one row per distinct
 * text, with a given and a planned counter per class column, found through a text-to-row index.
 * countFulfilment walks a date range, loads each saved day file through RaspVipLoad (whose
 * countDay adds given counts) and adds that weekday of the grid as planned; countGrid adds every
 * weekday of the grid as given. Both sort the rows before rows(), reportTexts or reportHtml render
 * the shown rows as text or as an HTML table.
 */
#include "export/report.h"

#include "analysis/grid.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace raspedit {

ReportTable ReportTable::NachZapolSG(const ProgramState &st)
{
    ReportTable r;
    r.m_header << u"Предмет"_s;
    // Class columns follow the class list up to klassvis, clamped so a count beyond the list adds
    // no columns; header entry 0 is the subject column.
    const int K = std::clamp(st.klassvis, 0, st.classCount());
    for (int j = 1; j <= K; ++j)
        r.m_header << NamKlass(st.mas_Klass[j - 1].value(1), st.settings.RadioButton10);
    return r;
}

int ReportTable::rowOf(const QString &t)
{
    // A known text reuses its row; a new one appends zeroed counters for every class column, so
    // all rows keep the same width.
    if (const auto it = m_index.constFind(t); it != m_index.cend())
        return *it;
    const int row = int(m_text.size());
    m_text << t;
    m_given.append(QList<int>(classColumns(), 0));
    m_planned.append(QList<int>(classColumns(), 0));
    m_index.insert(t, row);
    return row;
}

void ReportTable::add(const QString &t, int col, bool plan)
{
    // Checked before rowOf, so an out-of-range column never creates an empty row.
    if (col < 1 || col > classColumns())
        return;
    const int row = rowOf(t);
    ++(plan ? m_planned : m_given)[row][col - 1];
}

void ReportTable::sortRows()
{
    // The texts are distinct, so any sort gives the bubble sort's order.
    QList<int> order(m_text.size());
    // Rows are permuted as a whole in QString order (UTF-16 code units), and the index is rebuilt
    // below because every row number stored in it has moved.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) { return m_text[a] < m_text[b]; });
    QStringList text;
    QList<QList<int>> given, planned;
    for (int i : order) {
        text << m_text[i];
        given << m_given[i];
        planned << m_planned[i];
    }
    m_text = std::move(text);
    m_given = std::move(given);
    m_planned = std::move(planned);
    m_index.clear();
    for (int i = 0; i < m_text.size(); ++i)
        m_index.insert(m_text[i], i);
}

QList<int> ReportTable::shownRows() const
{
    QList<int> out;
    for (int i = 0; i < m_text.size(); ++i) {
        const bool any = std::any_of(m_given[i].cbegin(), m_given[i].cend(), [](int n) { return n > 0; });
        // Without the plan, texts never given in any class are hidden; with it every counted text
        // is shown.
        if (showPlan || any)
            out << i;
    }
    return out;
}

QString ReportTable::cellText(int row, int col) const
{
    const int g = given(row, col);
    if (!showPlan)
        return g > 0 ? QString::number(g) : QString();
    const int p = planned(row, col);
    // With the plan, 3 given and 4 planned give "3/4" and a shortfall; a cell with nothing on
    // either side stays blank.
    if (g == 0 && p == 0)
        return {};
    return QString::number(g) + u'/' + QString::number(p);
}

bool ReportTable::shortfall(int row, int col) const { return showPlan && given(row, col) < planned(row, col); }

QList<QStringList> ReportTable::rows() const
{
    QList<QStringList> out;
    for (int i : shownRows()) {
        QStringList row{m_text[i]};
        for (int c = 1; c <= classColumns(); ++c)
            row << cellText(i, c);
        out << row;
    }
    return out;
}

void countDay(ReportTable &r, const TMasRecord2 &m, int max_ur, bool upperNames)
{
    if (m.isEmpty())
        return;
    // The first file column of every display name.
    QHash<QString, int> fileColumn;
    const QStringList &names = m[0];
    // Walking right to left lets the leftmost file column overwrite later ones with the same
    // display name; column 0 is never read as a class.
    for (int i = int(names.size()) - 1; i >= 1; --i) // the first column wins
        if (!names[i].isEmpty())
            fileColumn.insert(NamKlass(names[i], upperNames), i);
    // Only lesson rows 1..max_ur that the file actually has are read; row 0 holds the class names.
    const int rows = std::min(max_ur, int(m.size()) - 1);
    for (int c = 1; c <= r.classColumns(); ++c) {
        // Report columns are matched to file columns by display name, so the file's column order
        // does not matter.
        const auto it = fileColumn.constFind(r.header()[c]);
        if (it == fileColumn.cend())
            continue;
        const int i = *it;
        for (int j = 1; j <= rows; ++j) {
            const QString &t = m[j].value(i);
            if (!t.isEmpty())
                r.add(t, c);
        }
    }
}

bool RaspVipLoad(ProgramState &st, Database &db, ReportTable &r, const QString &s, QString *error, QString *damage)
{
    QFile f(dayFilePath(st, s));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Не удалось открыть файл %1: %2"_s.arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
        return false;
    }
    // Reading one byte past the limit tells an oversized file from one exactly at the limit
    // without reading the rest.
    const QByteArray bytes = f.read(kMaxDayFileSize + 1);
    f.close();
    if (bytes.size() > kMaxDayFileSize) {
        if (error)
            *error = u"Файл %1 слишком велик для файла расписания"_s.arg(QDir::toNativeSeparators(f.fileName()));
        return false;
    }
    if (isCurrentLayout(bytes)) {
        TMasRecord2 m;
        const bool ok = parseDayFile(bytes, st.max_ur, st.klassvis, 1, m, error, damage);
        // st.masNewRasp takes the parse result even when parsing fails, and countDay below counts
        // from it.
        st.masNewRasp = std::move(m);
        if (!ok)
            return false;
    } else if (!StaroeRaspConvert(st, db, s, error) || !ZapolnitMasRasp(st, s, 1, error, damage)) {
        return false;
    }
    countDay(r, st.masNewRasp, std::clamp(st.max_ur, 0, kMaxUrLimit), st.settings.RadioButton10);
    return true;
}

void countGridDay(const ProgramState &st, ReportTable &r, int den, bool plan)
{
    const int rows = std::clamp(st.max_ur, 0, kMaxUrLimit);
    for (int j = 1; j <= r.classColumns(); ++j)
        for (int i = 1; i <= rows; ++i) {
            const QString t = setkaUr(st, den, i, j);
            if (!t.isEmpty())
                r.add(t, j, plan);
        }
}

FulfilmentRun countFulfilment(ProgramState &st, Database &db, ReportTable &r, QDate from, QDate to,
                              const ReportProgress &progress)
{
    FulfilmentRun run;
    int done = 0;
    // An invalid start date runs no day; dateDone hears of every date, with a file or not, and
    // false from it stops the walk, the counts so far still being sorted.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        const QString s = dayFileName(d);
        if (QFileInfo::exists(dayFilePath(st, s))) {
            if (progress.fileStarts)
                progress.fileStarts(d);
            QString error, damage;
            if (RaspVipLoad(st, db, r, s, &error, &damage))
                ++run.files;
            else
                run.skipped << error;
            // Damage is reported even for a file that loaded, and a file that failed to load still
            // gets its weekday planned below.
            if (!damage.isEmpty())
                run.damaged << u"Файл %1 повреждён: "_s.arg(QFileInfo(s).fileName()) + damage;
            // A saved schedule marks a school day: the grid's weekday is planned.
            countGridDay(st, r, d.dayOfWeek(), true);
        }
        if (progress.dateDone && !progress.dateDone(++done))
            break;
    }
    r.sortRows();
    return run;
}

void countGrid(const ProgramState &st, ReportTable &r)
{
    // The grid report counts every weekday's grid as given, not planned.
    for (int k = 1; k <= kWeekdays; ++k)
        countGridDay(st, r, k, false);
    r.sortRows();
}

QString fulfilmentCaption() { return u"Выполнение программы"_s; }
QString gridCaption() { return u"Соответствие часов учебному плану"_s; }
QString fulfilmentTitle(QDate from, QDate to)
{
    return u"Выполнение программы в период с "_s + shortDate(from) + u" по "_s + shortDate(to);
}

QList<QStringList> reportTexts(const ReportTable &r)
{
    QList<QStringList> out{r.header()};
    out += r.rows();
    return out;
}

QString reportHtml(const ReportTable &r, const QString &title)
{
    const QString t = r.showPlan ? title + u" (выдано / по сетке)"_s : title;
    QString h = u"<b>"_s + t.toHtmlEscaped() + u"</b><br><br>"_s +
                u"<table border=\"1\" style=\"border-collapse: collapse;\">"_s;
    h += u"<tr>"_s;
    for (const QString &head : r.header())
        h += u"<td><b>"_s + head.toHtmlEscaped() + u"</b></td>"_s;
    h += u"</tr>"_s;
    for (int i : r.shownRows()) {
        h += u"<tr><td><b>"_s + r.text(i).toHtmlEscaped() + u"</b></td>"_s;
        // A cell whose given count is below its planned count gets a red background.
        for (int c = 1; c <= r.classColumns(); ++c)
            h += (r.shortfall(i, c) ? u"<td style=\"background-color:#F4B6B6;\">"_s : u"<td>"_s) +
                 r.cellText(i, c).toHtmlEscaped() + u"</td>"_s;
        h += u"</tr>"_s;
    }
    h += u"</table>"_s;
    return h;
}

} // namespace raspedit

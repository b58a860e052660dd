// What the Word and Excel exports share: the shifts' row counts, the grid's
// counts, the paths, and writing the files (the layouts themselves are in
// schedword.cpp and schedexcel.cpp).
#include "schedexport.h"
#include "schedexport_p.h"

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


namespace exportdetail {

QString title(QDate date) { return day(date) + u' ' + DataSlov(date); }

QString gridLesson(const ProgramState &st, int k, int i, int j)
{
    QString s = setkaUr(st, k, i, j);
    if (st.settings.CheckBox5)
        s += u"\r\n"_s + setkaKab(st, k, i, j);
    return s;
}

} // namespace exportdetail

using namespace exportdetail;

namespace {

// Counts of one grid table: classes a..b, lesson rows above `low`.
void countGrid(const ProgramState &st, int a, int b, int low, TMas_St &m, int &max_obs)
{
    auto &ms = m.mas_stolb;
    for (int k = 1; k <= kWeekdays; ++k) {
        int count = 0;
        // The scan starts at the last row and goes down. It stops after the first row where any
        // class a..b has a lesson: the break leaves only the class loop, and the test count == 0
        // ends the row loop.
        for (int i = st.max_ur; i >= low + 1 && count == 0; --i)
            for (int j = a; j <= b; ++j)
                if (!setkaUr(st, k, i, j).isEmpty()) {
                    count = i;
                    break;
                }
        // Turns the row number into rows counted from the shift's first lesson. For example, low =
        // 4 and a last used row of 7 give 3. A weekday with no lesson leaves count at 0, and
        // max(0, -4) keeps it 0.
        count = std::max(0, count - low);
        ms[1][size_t(k)] = count;
        ms[2][size_t(k)] = count > 0 ? 1 : 0;
        // The sums in column 8 only grow, so m must start zeroed, as the value-initialised arrays
        // of GridCounts do. Column [2][8] adds the table's class count once per used weekday,
        // because in the column layout each class takes one row.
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
    // Without two shifts only the first shift's count is used. With RadioButton5 both shifts share
    // one table, so it needs the larger count and the extra "№" column or title row (dop = 1).
    // Otherwise each shift gets its own table. For example, CBox12 = 6 and CBox22 = 8 with
    // RadioButton5 give max_strok = 8 and dop = 1.
    if (!twoShiftsApply(st)) {
        r.max_strok = CBox12;
    } else if (st.settings.RadioButton5) {
        r.max_strok = std::max(CBox12, CBox22);
        r.dop = 1;
    } else {
        r.max_strok = CBox12;
        r.max_strok2 = CBox22;
    }
    // Negative counts become 0, so the layout loops print no lesson rows.
    r.max_strok = std::max(r.max_strok, 0);
    r.max_strok2 = std::max(r.max_strok2, 0);
    return r;
}

GridCounts gridCounts(const ProgramState &st, const DayTable &t)
{
    GridCounts g;
    // Both bounds are clamped, so no class range goes past the table's header, even if the
    // settings ask for more classes than exist.
    const int klassvis = std::clamp(st.klassvis, 0, t.cols());
    const int vt_x = std::clamp(st.vt_sm_x, 0, klassvis);
    // This is the same condition under which MaxStrokRasp gives a second table its own row count.
    g.twoTables = twoShiftsApply(st) && !st.settings.RadioButton5;
    if (!g.twoTables) {
        countGrid(st, 1, klassvis, 0, g.mas_stolb, g.max_obs);
    } else {
        countGrid(st, 1, vt_x, 0, g.mas_stolb, g.max_obs);
        // The second table skips the first vt_sm_y rows, so its weekday heights count from the
        // second shift's first lesson.
        countGrid(st, vt_x + 1, klassvis, std::clamp(st.vt_sm_y, 0, st.max_ur), g.mas_stolb2, g.max_obs2);
    }
    return g;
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
    // The folder is created first. A path that names an existing folder is refused before anything
    // is opened.
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return failed(u"папка %1 отсутствует и не может быть создана"_s.arg(QDir::toNativeSeparators(dir)));
    if (info.isDir())
        return failed(u"на месте файла находится папка"_s);
    // Unbuffered, so that a write cut short (a full disk) is seen here: a
    // buffered write can lose the rest at commit time and still report success.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // If open fails, an existing read-only file is reported as such. Any other failure is
        // blamed on the folder.
        if (info.exists() && !info.isWritable())
            return failed(u"файл доступен только для чтения"_s);
        return failed(u"нет доступа к папке %1"_s.arg(QDir::toNativeSeparators(dir)));
    }
    pausePoint("file-open");
    // A short write, a failed flush or a size mismatch all discard the temporary file, so the old
    // file stays as it was.
    if (f.write(bytes) != bytes.size() || !f.flush() || f.size() != bytes.size()) {
        f.cancelWriting();
        return failed(u"не удалось записать данные (нет места на диске?)"_s);
    }
    pausePoint("file-commit");
    if (!f.commit()) {
        // A failed rename or remove on commit means the target could not be replaced. Other commit
        // errors are reported as a failed write.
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
    // An empty result from the builder counts as a failure and nothing is written. The builder is
    // given r.error to explain why.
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

// Export timings: the Word and Excel files of a day of 60 classes x 8 lessons
// and of a full week's grid of 60 classes (every weekday 8 lessons, rooms
// under the lessons), each built, packed and written in place in a temporary
// folder as the toolbar buttons do. Prints min / median / max of the runs in
// milliseconds, and the file sizes.
#include "core/helpers.h"
#include "export/schedexport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace raspedit;

namespace {

// Eight subject names, cycled by row and column to fill the tables.
const QStringList kSubjects = {QStringLiteral("Математика"), QStringLiteral("Русский язык"),
                               QStringLiteral("Литература"),  QStringLiteral("Физика"),
                               QStringLiteral("Химия"),       QStringLiteral("История"),
                               QStringLiteral("Английский"),  QStringLiteral("Физкультура")};

// Minimum, median and maximum of the runs, in milliseconds.
struct Times
{
    double min, median, max;
};

// Runs f the given number of times. Any failed run ends the program with status 1, so the figures
// only ever describe successful exports. The median is index size/2 of the sorted times, so 21
// runs give index 10. At least one run is needed for front and back.
Times timeMs(int runs, const std::function<bool()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        if (!f()) {
            std::fprintf(stderr, "export failed\n");
            std::exit(1);
        }
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2], t.back()};
}

} // namespace

int main()
{
    constexpr int kClasses = 60;
    constexpr int kLessons = 8;
    constexpr int kRuns = 21;
    QTemporaryDir dir;
    ProgramState st;
    // The exports are written into the temporary folder, which QTemporaryDir removes when main
    // returns.
    st.adr = dir.path();
    st.max_ur = kLessons;
    st.settings.CheckBox5 = true;
    for (int k = 1; k <= kClasses; ++k)
        st.mas_Klass.append({QString::number(k), QStringLiteral("%1%2").arg(k % 11 + 1).arg(QChar(0x0430 + k % 6))});
    DayTable t;
    KlassCreate(st, t);
    for (int i = 1; i <= kLessons; ++i)
        for (int j = 1; j <= kClasses; ++j) {
            // Subject index (i + j) % 8; row 1, column 1 gives index 2.
            const QString s = kSubjects[(i + j) % kSubjects.size()];
            t.cell(i, j).ur = s;
            t.cell(i, j).kab = QString::number(100 + j);
            // The week grid is filled as well, with the subject shifted by the weekday and rooms
            // 200 + j instead of the day's 100 + j.
            for (int d = 1; d <= kWeekdays; ++d) {
                st.Setka[size_t(d)].SetkaMasUr[i][j] = kSubjects[(i + j + d) % kSubjects.size()];
                st.Setka[size_t(d)].SetkaMasKab[i][j] = QString::number(200 + j);
            }
        }
    t.sMemo1 = QStringList{QStringLiteral("Дежурный администратор: Иванова И. И.")};
    const QDate date(2026, 12, 14);

    std::printf("export of a day (%d classes x %d lessons) and of a week's grid (%d classes x %d lessons x 7 days)\n"
                "built, packed and written in place; %d runs, ms\n",
                kClasses, kLessons, kClasses, kLessons, kRuns);
    std::printf("  %-14s %9s %9s %9s %10s\n", "", "min", "median", "max", "size, KB");
    auto row = [](const char *name, const Times &tm, const ExportResult &r) {
        std::printf("  %-14s %9.1f %9.1f %9.1f %10.1f\n", name, tm.min, tm.median, tm.max,
                    double(QFileInfo(r.path).size()) / 1024.0);
    };
    for (const ExportFormat f : {ExportFormat::Docx, ExportFormat::Xlsx}) {
        ExportResult r;
        const Times tm = timeMs(kRuns, [&] {
            // r keeps the last run's result; its path gives the size printed in the table.
            r = exportDay(st, t, date, kLessons, kLessons, f);
            return r.ok;
        });
        row(f == ExportFormat::Docx ? "day .docx" : "day .xlsx", tm, r);
    }
    for (const ExportFormat f : {ExportFormat::Docx, ExportFormat::Xlsx}) {
        ExportResult r;
        const Times tm = timeMs(kRuns, [&] {
            r = exportGrid(st, t, f);
            return r.ok;
        });
        row(f == ExportFormat::Docx ? "grid .docx" : "grid .xlsx", tm, r);
    }
    return 0;
}

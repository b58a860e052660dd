// Cover of an absent teacher's lessons on a large day: the ranked options of
// one lesson (CoverPlanner built and asked, as "subst suggest" does) and the
// automatic cover of the whole day. Two days: a generated 60-class, 8-row
// day, and a weekday of a real school (xhstt-KS-PR-11, 63 classes, read from
// the data sets beside the source tree). The five teachers with the most
// lessons that day are absent. Prints median and 90th percentile in
// milliseconds; on the real school the options of every open lesson are
// timed and the median (and the slowest) over the lessons is shown.
//
//   bench_substitution [iterations] [--data DIR] [--day N]
#include "../common/xhstt.h"
#include "analysis/teachers.h"
#include "fixture.h"
#include "substitution/suggest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

// The five teachers with the most lessons of the day (ties by name), absent all day.
DaySubstitutions fiveAbsent(const ProgramState &st, const DayTable &t, QDate date)
{
    QHash<QString, int> lessons;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            for (const QString &n : hintTeachers(t.cell(i, j).uch))
                ++lessons[n];
    QList<QPair<int, QString>> byLoad;
    for (auto it = lessons.cbegin(); it != lessons.cend(); ++it)
        byLoad.append({-it.value(), it.key()});
    std::sort(byLoad.begin(), byLoad.end());
    DaySubstitutions day;
    day.date = date;
    for (int k = 0; k < 5 && k < byLoad.size(); ++k)
        day.absences.append(
            Absence{date, teacherIdOf(st, byLoad[k].second), byLoad[k].second, QStringLiteral("болезнь"), 0, 0});
    return day;
}

QHash<QString, int> monthOf(const ProgramState &st)
{
    QRandomGenerator rng(7);
    QHash<QString, int> month;
    for (const QStringList &p : st.mas_Ped)
        month.insert(p.value(1), int(rng.bounded(6)));
    return month;
}

struct Figures
{
    double median = 0, p90 = 0;
};

template <class Fn>
Figures measure(int iterations, Fn fn)
{
    std::vector<double> ms;
    for (int n = 0; n < iterations; ++n) {
        QElapsedTimer timer;
        timer.start();
        fn();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

// A weekday of xhstt-KS-PR-11: the options of every open lesson, each timed
// `iterations` / 20 times (its median), and the automatic cover of the day.
int realSchool(const QString &dataDir, int dayNo, int iterations)
{
    const QString id = QStringLiteral("xhstt-KS-PR-11");
    bench::Instance in;
    QString err;
    if (!bench::readInstance(dataDir, id, in, &err)) {
        std::printf("%s: skipped (%s)\n", qPrintable(id), qPrintable(err));
        return 0;
    }
    if (dayNo < 1 || dayNo > in.days.size()) {
        std::printf("%s has days 1..%d\n", qPrintable(id), int(in.days.size()));
        return 1;
    }
    bench::Day d;
    bench::buildDay(in, dayNo, in.primary, d);
    ProgramState &st = d.st;
    DayTable &t = d.t;
    PoiskUchit(st, t, QString(), 1);
    const DaySubstitutions day = fiveAbsent(st, t, QDate(2026, 12, 1));
    const QHash<QString, int> month = monthOf(st);
    const QList<OpenLesson> open = openLessons(st, t, day, {});
    if (open.isEmpty()) {
        std::printf("%s: no open lessons\n", qPrintable(id));
        return 1;
    }
    std::vector<double> perLesson;
    qsizetype options = 0, swaps = 0;
    for (const OpenLesson &l : open) {
        QList<CoverOption> opts;
        perLesson.push_back(measure(std::max(1, iterations / 20), [&] {
                                opts = suggestCover(st, t, day, month, l.row, l.col);
                            }).median);
        options += opts.size();
        for (const CoverOption &o : opts)
            swaps += o.kind == kVidPerestanovka;
    }
    std::sort(perLesson.begin(), perLesson.end());
    AutoCover ac;
    const Figures a = measure(std::max(1, iterations / 4), [&] { ac = autoCover(st, t, day, {}, month); });
    std::printf("%s, day %d (%s): %d classes x %d rows, %d lessons, %d teachers, 5 absent, %d open lessons\n",
                qPrintable(id), dayNo, qPrintable(in.days.value(dayNo - 1)), t.cols(), t.rows(), d.lessons,
                int(st.mas_Ped.size()), int(open.size()));
    std::printf("suggest one lesson (%.1f options, %.1f swaps on average): median over the lessons %.3f ms, slowest "
                "%.3f ms (target < 5 ms)\n",
                double(options) / double(open.size()), double(swaps) / double(open.size()),
                perLesson[perLesson.size() / 2], perLesson.back());
    std::printf("auto cover of the day (%d covered, %d left): median %.3f ms, p90 %.3f ms (target < 200 ms)\n",
                int(ac.items.size()), int(ac.left.size()), a.median, a.p90);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int iterations = 200;
    int dayNo = 1;
    QString dataDir = QDir::cleanPath(QStringLiteral(RASPEDIT_SOURCE_DIR "/../shared/datasets"));
    for (int k = 1; k < argc; ++k) {
        const QByteArray a = argv[k];
        if (a == "--data" && k + 1 < argc)
            dataDir = QString::fromLocal8Bit(argv[++k]);
        else if (a == "--day" && k + 1 < argc)
            dayNo = atoi(argv[++k]);
        else
            iterations = std::max(1, atoi(argv[k]));
    }
    const int classes = 60, rows = 8;
    ProgramState st;
    DayTable t;
    fixture::realisticDay(st, t, classes, rows, 42);
    PoiskUchit(st, t, QString(), 1);
    const DaySubstitutions day = fiveAbsent(st, t, QDate(2026, 12, 1));
    const QHash<QString, int> month = monthOf(st);

    const QList<OpenLesson> open = openLessons(st, t, day, {});
    if (open.isEmpty()) {
        std::printf("no open lessons\n");
        return 1;
    }
    const OpenLesson &one = open.at(open.size() / 2);
    qsizetype options = 0;
    const Figures s = measure(iterations, [&] { options = suggestCover(st, t, day, month, one.row, one.col).size(); });
    AutoCover ac;
    const Figures a = measure(std::max(1, iterations / 4), [&] { ac = autoCover(st, t, day, {}, month); });
    std::printf("day: %d classes x %d rows, %d teachers, 5 absent, %d open lessons\n", classes, rows, int(st.mas_Ped.size()),
                int(open.size()));
    std::printf("suggest one lesson (%d options):  median %.3f ms, p90 %.3f ms (target < 5 ms)\n", int(options), s.median,
                s.p90);
    std::printf("auto cover of the day (%d covered, %d left): median %.3f ms, p90 %.3f ms (target < 200 ms)\n",
                int(ac.items.size()), int(ac.left.size()), a.median, a.p90);
    std::printf("\n");
    return realSchool(dataDir, dayNo, iterations);
}

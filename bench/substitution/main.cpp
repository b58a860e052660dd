// Cover of an absent teacher's lessons on a large day: the ranked options of
// one lesson (CoverPlanner built and asked, as "subst suggest" does) and the
// automatic cover of the whole day. A realistic 60-class, 8-row day; the five
// teachers with the most lessons are absent. Prints median and 90th
// percentile in milliseconds.
//
//   bench_substitution [iterations]
#include "analysis/teachers.h"
#include "fixture.h"
#include "substitution/suggest.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int classes = 60, rows = 8;
    ProgramState st;
    DayTable t;
    fixture::realisticDay(st, t, classes, rows, 42);
    PoiskUchit(st, t, QString(), 1);

    // The five teachers with the most lessons that day are absent.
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
    day.date = QDate(2026, 12, 1);
    for (int k = 0; k < 5 && k < byLoad.size(); ++k)
        day.absences.append(Absence{day.date, teacherIdOf(st, byLoad[k].second), byLoad[k].second, QStringLiteral("болезнь"), 0, 0});
    QRandomGenerator rng(7);
    QHash<QString, int> month;
    for (const QStringList &p : st.mas_Ped)
        month.insert(p.value(1), int(rng.bounded(6)));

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
    return 0;
}

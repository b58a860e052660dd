// Median time of the analysis that follows a key press in a lesson cell:
// the cell's teacher is cleared, then PoiskUchit(empty, 1), CheckList of the
// cell's subject and Okna(1) run. Measured for the engine and for the
// straight loops of tests/analysis/oracle.cpp on realistic tables.
//
//   bench_analysis [iterations]
#include "analysis/gaps.h"
#include "analysis/locks.h"
#include "analysis/teachers.h"
#include "fixture.h"
#include "oracle.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

// Prompt whose Dial returns the same fixed reply for every question and whose status messages are
// dropped, so CheckList runs without waiting on a person.
class YesPrompt : public Prompt
{
public:
    QString Dial(const QString &) override { return QStringLiteral("Да"); }
    void Rct_SoobPokaz(const QString &, int) override {}
};

// Median and 90th-percentile time of one measured code path, in milliseconds.
struct Figures
{
    double median = 0, p90 = 0;
};

// Builds a realistic day (fixture seed 42), ticks entries 1 and 4 of sCheckListBox1 and CheckBox4,
// and runs PoiskUchit once before timing, so every timed run starts from a table whose teachers
// are already found.
template <class Analyse>
Figures measure(int classes, int rows, int iterations, Analyse analyse)
{
    ProgramState st;
    DayTable t;
    fixture::realisticDay(st, t, classes, rows, 42);
    st.sCheckListBox1[1].checked = true;
    st.sCheckListBox1[4].checked = true;
    t.CheckBox4 = true;
    YesPrompt prompt;
    PoiskUchit(st, t, QString(), 1);
    // Fixed seed 7: engine and loops visit the same sequence of cells, as far as the shorter of
    // their two run counts reaches.
    QRandomGenerator rng(7);
    std::vector<double> ms;
    ms.reserve(size_t(iterations));
    for (int n = 0; n < iterations; ++n) {
        // bounded(n) gives 0..n-1, so i runs 1..rows and j runs 1..classes, matching the 1-based
        // table.
        const int i = 1 + int(rng.bounded(rows)), j = 1 + int(rng.bounded(classes));
        QElapsedTimer timer;
        timer.start();
        // Clearing the teacher is inside the timed span because it is part of the key press being
        // modelled.
        t.cell(i, j).uch.clear();
        analyse(st, t, prompt, i, j);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // Indices size/2 and size*9/10 of the sorted times; with 201 runs these are 100 and 180. main
    // never asks for fewer than 5 runs, so the vector is never empty here.
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

// Runs CheckList over rows 1..rows for the first checklist entry named like the cell's subject; if
// no entry matches, nothing is locked.
void lockSubject(ProgramState &st, DayTable &t, Prompt &prompt, int i, int j)
{
    for (int k = 0; k < st.sCheckListBox1.size(); ++k)
        if (st.sCheckListBox1[k].name == t.cell(i, j).ur) {
            CheckList(st, t, prompt, 1, 1, k, t.rows());
            break;
        }
}

void engine(ProgramState &st, DayTable &t, Prompt &prompt, int i, int j)
{
    PoiskUchit(st, t, QString(), 1);
    lockSubject(st, t, prompt, i, j);
    Okna(st, t, 1, -1);
}

void loops(ProgramState &st, DayTable &t, Prompt &prompt, int i, int j)
{
    oracle::PoiskUchit(st, t, QString(), 1);
    lockSubject(st, t, prompt, i, j);
    oracle::Okna(st, t, 1, -1);
}

} // namespace

int main(int argc, char **argv)
{
    // Run count is at least 5; for example, "bench_analysis 2" gives 5 runs, and no argument gives
    // 201.
    const int iterations = argc > 1 ? std::max(5, atoi(argv[1])) : 201;
    std::printf("analysis after a key press (PoiskUchit reg 1, CheckList of one subject, Okna 1), %d runs\n",
                iterations);
    std::printf("%-10s %-8s %12s %12s %10s\n", "table", "code", "median ms", "p90 ms", "target ms");
    struct Size
    {
        int classes, rows;
        double target;
    };
    // Two table sizes, 40 classes x 8 rows and 200 classes x 16 rows, each with its own target
    // median in milliseconds.
    for (const Size s : {Size{40, 8, 1.0}, Size{200, 16, 8.0}}) {
        const Figures e = measure(s.classes, s.rows, iterations, engine);
        // The oracle loops get a tenth of the runs, at least 5; 201 runs gives 20.
        const Figures o = measure(s.classes, s.rows, std::max(5, iterations / 10), loops);
        const QByteArray name = QByteArray::number(s.classes) + " x " + QByteArray::number(s.rows);
        // Only the engine's median is compared with the target; the oracle row carries no verdict.
        std::printf("%-10s %-8s %12.3f %12.3f %10.1f %s\n", name.constData(), "engine", e.median, e.p90, s.target,
                    e.median < s.target ? "ok" : "SLOW");
        std::printf("%-10s %-8s %12.3f %12.3f\n", name.constData(), "oracle", o.median, o.p90);
    }
    return 0;
}

// Day table timings on the largest table (200 classes x 16 rows): the first
// build, a rebuild that adds one class, writing and reading a day file.
// Prints the median of the runs in microseconds.
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace raspedit;

// Runs f the given number of times, measures each run in microseconds and returns the middle of
// the sorted times; with 31 runs that is element 15.
static double medianUs(int runs, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1000.0);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

int main()
{
    ProgramState st;
    st.max_ur = 16;
    for (int k = 1; k <= 200; ++k)
        st.mas_Klass.append({QString::number(k), QStringLiteral("%1%2").arg(k % 11 + 1).arg(QChar(0x0430 + k % 5))});

    // Each run copies the state first, so every build starts from the same 200 classes; the copy
    // is counted in the time.
    const double build = medianUs(31, [&] {
        ProgramState s = st;
        DayTable t;
        KlassCreate(s, t);
    });

    DayTable t;
    KlassCreate(st, t);
    for (int r = 1; r <= 16; ++r)
        for (int c = 1; c <= 200; ++c) {
            t.cell(r, c).ur = QStringLiteral("Математика");
            t.cell(r, c).kab = QString::number(100 + c);
        }
    // The filled table and the state are both copied, a 201st class is appended and the table is
    // rebuilt; both copies count in the time.
    const double grow = medianUs(31, [&] {
        ProgramState s = st;
        DayTable u = t;
        s.mas_Klass.append({QStringLiteral("201"), QStringLiteral("11я")});
        KlassCreate(s, u);
    });
    QByteArray file;
    // The bytes written here are what the read timing parses on every run, as 16 rows of 200
    // classes.
    const double save = medianUs(31, [&] { file = formatDayFile(st, t); });
    TMasRecord2 m;
    const double read = medianUs(31, [&] { parseDayFile(file, 16, 200, 1, m, nullptr); });

    std::printf("day table 200 x 16, median of 31 runs (us)\n");
    std::printf("  first build (KlassCreate)      %10.1f\n", build);
    std::printf("  copy + rebuild adding a class  %10.1f\n", grow);
    std::printf("  day file write (%lld bytes)   %10.1f\n", static_cast<long long>(file.size()), save);
    std::printf("  day file read                  %10.1f\n", read);
    return 0;
}

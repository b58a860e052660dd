// The gap optimizer on small fixed days: it reaches the optimum that an
// exhaustive search finds, never moves locked or frozen cells, keeps a
// second-shift class in its shift and every class a valid block, keeps the
// best day when stopped, repeats itself with the same seed, and runs after
// the passes of "Автоподбор" with undo to the day before the run.
#include "analysis/arrange.h"
#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/optimize.h"
#include "arrangeday.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

using namespace raspedit;

namespace {

// Adds a copy of the fixture's limits that tests can edit; frame() picks up those edits on each
// call.
struct Day : testing::ArrangeDay
{
    ArrangeLimits lim;

    Day(int cols, int rows) : ArrangeDay(cols, rows), lim(limits()) {}
    // The frame is rebuilt on every call, so changes made to lim or st after construction take
    // effect on the next optimize, valid or exhaustive search.
    ArrangeFrame frame() const { return ArrangeFrame(st, lim, st.max_ur, st.klassvis); }
    int gaps() { return Okna(st, t, 2, -1); }
    // Optimizes the table in place.
    OptimizeReport optimize(qint64 evaluations, quint32 seed = 1, OptimizeObserver *obs = nullptr)
    {
        // The optimizer works on a snapshot, and t is overwritten with the result only after
        // optimizeDay returns, including when an observer stops it.
        TPodbor p = snap();
        OptimizeOptions o;
        o.maxEvaluations = evaluations;
        o.seed = seed;
        const OptimizeReport r = optimizeDay(frame(), p, o, obs);
        fromItog(t, p);
        return r;
    }
    // A day is accepted when Sootv on the teacher grid returns 1, the same value exhaustiveOptimum
    // requires of a candidate, and every class column passes SootvKlassa.
    bool valid()
    {
        const TPodbor p = snap();
        const ArrangeFrame f = frame();
        if (Sootv(f, p.itog_uch) != 1)
            return false;
        for (int c = 1; c <= f.cols(); ++c)
            if (!SootvKlassa(f, c, p.itog_ur, p.itog_styl))
                return false;
        return true;
    }
    // Sorted "lesson/teacher/room" strings of the non-empty cells, so comparing before and after
    // shows that lessons were only reordered, with none added, dropped or given another room.
    QStringList lessons(int c) const
    {
        QStringList l;
        for (int r = 1; r <= t.rows(); ++r)
            if (!t.cell(r, c).ur.isEmpty())
                l << t.cell(r, c).ur + u'/' + t.cell(r, c).uch + u'/' + t.cell(r, c).kab;
        l.sort();
        return l;
    }
};

// Fewest gaps of any day with the same lessons per class, no teacher twice in
// a row and valid class blocks: every placement of each class is tried.
int exhaustiveOptimum(Day &d)
{
    // Enumerates every accepted order of each class column, then tries every combination of those
    // orders across the classes.
    const ArrangeFrame f = d.frame();
    const int R = f.rows(), C = f.cols();
    std::vector<std::vector<std::vector<DayCell>>> options(size_t(C + 1));
    for (int c = 1; c <= C; ++c) {
        std::vector<DayCell> cells;
        for (int r = 1; r <= R; ++r)
            cells.push_back(d.t.cell(r, c));
        // Starting from the order sorted by (ur, uch) with the same comparator lets
        // next_permutation visit each distinct order once; cells that compare equal, such as the
        // empty ones, are not swapped among themselves, so 3 lessons in 5 rows give 5!/2! = 60
        // orders rather than 120.
        std::sort(cells.begin(), cells.end(), [](const DayCell &a, const DayCell &b) {
            return std::tie(a.ur, a.uch) < std::tie(b.ur, b.uch);
        });
        do {
            // A scratch table used only to test this one column, with every cell's styl set to
            // kStylOrdinary.
            TPodbor p;
            p.resize(R, C);
            for (int r = 1; r <= R; ++r) {
                p.itog_ur(r, c) = cells[size_t(r - 1)].ur;
                p.itog_styl(r, c) = kStylOrdinary;
            }
            if (SootvKlassa(f, c, p.itog_ur, p.itog_styl))
                options[size_t(c)].push_back(cells);
        } while (std::next_permutation(cells.begin(), cells.end(), [](const DayCell &a, const DayCell &b) {
            return std::tie(a.ur, a.uch) < std::tie(b.ur, b.uch);
        }));
    }
    // place overwrites the columns of d.t, so the original table is restored once the search ends.
    const DayTable keep = d.t;
    int best = INT_MAX;
    // Recursion over the classes; each leaf is one full day. With 4 distinct lessons in 4 rows
    // that is up to 24 orders per class, and 24^3 = 13824 days for three classes.
    std::function<void(int)> place = [&](int c) {
        if (c > C) {
            // best stays INT_MAX when no combination passes Sootv, and the caller checks for that.
            if (Sootv(f, d.snap().itog_uch) == 1)
                best = std::min(best, d.gaps());
            return;
        }
        for (const auto &opt : options[size_t(c)]) {
            for (int r = 1; r <= R; ++r)
                d.t.cell(r, c) = opt[size_t(r - 1)];
            place(c + 1);
        }
    };
    place(1);
    d.t = keep;
    return best;
}

// Stops at the n-th report and remembers the best day shown then.
class StopAt : public OptimizeObserver
{
public:
    explicit StopAt(int n) : m_n(n) {}
    // Returns false until the n-th call and true from then on, which asks the optimizer to stop.
    bool progress(const OptimizeProgress &pr, const GapOptimizer &opt) override
    {
        if (++m_calls < m_n)
            return false;
        // seen starts as a copy of shape, the snapshot set by the test, and writeBest then writes
        // the optimizer's current best into it.
        seen = shape;
        opt.writeBest(seen);
        seenGaps = pr.best.gaps;
        return true;
    }
    TPodbor shape, seen;
    int seenGaps = -1;

private:
    int m_n;
    int m_calls = 0;
};

} // namespace

class TestOptimize : public QObject
{
    Q_OBJECT

private slots:
    void reachesTheExhaustiveOptimum_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lessons");
        QTest::addColumn<int>("allowance");
        // Full blocks: only the order inside each class can change.
        QTest::newRow("3 classes x 4 lessons, seed 1") << 1u << 4 << 4 << 0;
        QTest::newRow("3 classes x 4 lessons, seed 2") << 2u << 4 << 4 << 0;
        QTest::newRow("3 classes x 4 lessons, seed 3") << 3u << 4 << 4 << 0;
        // Spare rows and one allowed missing first lesson: blocks shift too.
        QTest::newRow("3 lessons in 5 rows, allowance 1, seed 4") << 4u << 5 << 3 << 1;
        QTest::newRow("3 lessons in 5 rows, allowance 1, seed 5") << 5u << 5 << 3 << 1;
        QTest::newRow("4 lessons in 5 rows, allowance 1, seed 6") << 6u << 5 << 4 << 1;
    }

    void reachesTheExhaustiveOptimum()
    {
        QFETCH(quint32, seed);
        QFETCH(int, rows);
        QFETCH(int, lessons);
        QFETCH(int, allowance);
        // A clash-free day (distinct teachers in every row), then each class
        // shuffled: the start has coincidences and gaps to remove.
        QRandomGenerator g(seed);
        const QStringList teachers{"A", "B", "C", "D", "E"};
        Day d(3, rows);
        d.lim.CBox11 = allowance;
        // Each lesson row draws 3 distinct teachers out of 5 without replacement, so no row has a
        // teacher twice; teacher B in row 2 gets lesson "b2".
        for (int r = 1; r <= lessons; ++r) {
            QStringList pool = teachers;
            for (int c = 1; c <= 3; ++c) {
                const QString t = pool.takeAt(int(g.bounded(int(pool.size()))));
                d.t.cell(r, c).ur = t.toLower() + QString::number(r);
                d.t.cell(r, c).uch = t;
            }
        }
        // A Fisher–Yates shuffle of rows 1..lessons within each class: bounded(r) returns 0..r-1,
        // so +1 picks a row from 1..r. Spare rows below stay empty.
        for (int c = 1; c <= 3; ++c)
            for (int r = lessons; r > 1; --r)
                std::swap(d.t.cell(r, c), d.t.cell(int(g.bounded(r)) + 1, c));
        const int optimum = exhaustiveOptimum(d);
        QVERIFY(optimum < INT_MAX);
        // The start must have either a coincidence (Sootv 0) or more gaps than the optimum, so the
        // optimizer has something to improve.
        QVERIFY(Sootv(d.frame(), d.snap().itog_uch) == 0 || d.gaps() > optimum); // there is work to do
        // Index 0 is unused so that classes can be indexed 1..3.
        QStringList before[4];
        for (int c = 1; c <= 3; ++c)
            before[c] = d.lessons(c);

        const OptimizeReport r = d.optimize(200000, seed);
        QVERIFY(d.valid());
        QCOMPARE(d.gaps(), optimum);
        QCOMPARE(r.after.gaps, optimum);
        QCOMPARE(r.after.coincidences, 0);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(d.lessons(c), before[c]);
    }

    void lockedAndFrozenCellsNeverMove()
    {
        Day d(4, 6);
        d.column(1, {"a:A:11", "b:B:12", "c:C:13", "d:D:14", "e:E:15"});
        d.column(2, {"f:B:21", "g:A:22", "h:E:23", "i:F:24", "j:C:25"});
        d.column(3, {"k:C:31", "l:F:32", "m:A:33", "n:E:34", "", ""});
        d.column(4, {"", "o:D:41", "p:F:42", "q:B:43", "r:A:44", "s:C:45"});
        // Row 3 frozen (every cell locked), one lesson and one empty cell locked.
        for (int c = 1; c <= 4; ++c)
            d.lock(3, c);
        d.lock(5, 2);
        d.lock(1, 4);
        d.lim.CBox11 = 1;
        const DayTable before = d.t;
        const int gapsBefore = d.gaps();
        // Each seed starts from the same table, so every run is checked independently against
        // before.
        for (quint32 seed = 1; seed <= 5; ++seed) {
            d.t = before;
            const OptimizeReport r = d.optimize(40000, seed);
            for (int row = 1; row <= 6; ++row)
                for (int c = 1; c <= 4; ++c) {
                    if (before.cell(row, c).styl != kStylLocked)
                        continue;
                    const DayCell &x = d.t.cell(row, c), &y = before.cell(row, c);
                    QVERIFY2(x.ur == y.ur && x.uch == y.uch && x.kab == y.kab && x.styl == y.styl,
                             qPrintable(QStringLiteral("locked cell %1,%2 changed").arg(row).arg(c)));
                }
            // The table written back must agree with the report's gap count.
            QVERIFY(d.gaps() <= gapsBefore);
            QCOMPARE(d.gaps(), r.after.gaps);
            QVERIFY(d.valid());
        }
    }

    void secondShiftClassStaysInItsShift()
    {
        // Columns 2..3 are the second shift from row 3. Their first-shift rows
        // are deliberately not locked: the shift's bounds alone keep them out.
        Day d(3, 6);
        // With these settings the check below expects rows 1..2 of columns 2..3 to stay empty.
        d.st.settings.CheckBox3 = true;
        d.st.vt_sm_x = 1;
        d.st.vt_sm_y = 2;
        d.lim.CBox12 = 4;
        d.lim.CBox21 = 1;
        d.lim.CBox22 = 4;
        d.column(1, {"a:A", "b:B", "c:C", "d:D"});
        d.column(2, {"", "", "e:A", "f:C", "g:B", "h:D"});
        d.column(3, {"", "", "", "i:D", "j:A", "k:B"});
        for (quint32 seed = 1; seed <= 5; ++seed) {
            // A fresh Day for each seed, copying settings, limits and table, keeps d unchanged as
            // the reference for the gap comparison.
            Day e(3, 6);
            e.st.settings.CheckBox3 = true;
            e.st.vt_sm_x = 1;
            e.st.vt_sm_y = 2;
            e.lim = d.lim;
            e.t = d.t;
            e.optimize(30000, seed);
            for (int c = 2; c <= 3; ++c)
                for (int r = 1; r <= 2; ++r)
                    QVERIFY(e.t.cell(r, c).ur.isEmpty());
            QVERIFY(e.valid());
            QVERIFY(e.gaps() <= d.gaps());
        }
    }

    void stopKeepsTheBest()
    {
        Day d(4, 6);
        d.column(1, {"a:A", "b:B", "c:C", "d:D", "e:E", "f:F"});
        d.column(2, {"g:F", "h:E", "i:D", "j:C", "k:B", "l:A"});
        d.column(3, {"m:B", "n:D", "o:F", "p:A", "q:C", "r:E"});
        d.column(4, {"s:E", "t:C", "u:A", "v:F", "w:D", "x:B"});
        const int start = d.gaps();
        // The stop comes at the third report.
        StopAt stop(3);
        stop.shape = d.snap();
        // The evaluation budget is too large to be reached, so the stop is the only way the run
        // ends, which is what the evaluations check shows.
        const OptimizeReport r = d.optimize(100000000, 3, &stop);
        QVERIFY(r.stopped);
        QVERIFY(r.evaluations < 100000000);
        // Both the reported gaps and the table written back must equal the best shown at the
        // moment of the stop.
        QCOMPARE(r.after.gaps, stop.seenGaps);
        QCOMPARE(d.snap().itog_uch, stop.seen.itog_uch);
        QCOMPARE(d.snap().itog_ur, stop.seen.itog_ur);
        QVERIFY(d.gaps() <= start);
        QVERIFY(d.valid());
    }

    void sameSeedSameDay()
    {
        // Columns of 7, 6, 5, 7 and 4 lessons in 7 rows leave spare rows of different sizes.
        Day d(5, 7);
        d.column(1, {"a:A", "b:B", "c:C", "d:D", "e:E", "f:F", "g:G"});
        d.column(2, {"h:G", "i:A", "j:B", "k:C", "l:D", "m:E"});
        d.column(3, {"n:F", "o:G", "p:A", "q:B", "r:C"});
        d.column(4, {"s:E", "t:F", "u:G", "v:H", "w:A", "x:B", "y:C"});
        d.column(5, {"z:H", "ab:E", "ac:F", "ad:G"});
        // Two runs from the same start with seed 42 must give the same lessons and teachers in
        // every cell.
        const DayTable start = d.t;
        d.optimize(20000, 42);
        const TPodbor first = d.snap();
        d.t = start;
        d.optimize(20000, 42);
        QCOMPARE(d.snap().itog_ur, first.itog_ur);
        QCOMPARE(d.snap().itog_uch, first.itog_uch);
    }

    void roomCoincidencesNeverGrow()
    {
        // Both classes use room 7 in every lesson: any swap that meets there
        // is refused in the day kept, whatever the gaps.
        Day d(2, 4);
        d.column(1, {"a:A:7", "b:B:1", "c:C:2", "d:A:3"});
        d.column(2, {"e:C:4", "f:D:7", "g:B:5", "h:D:6"});
        const TPodbor before = d.snap();
        // Room 7 is in row 1 of class 1 and row 2 of class 2, so the start has no room
        // coincidence.
        const OptimizeScore s0 = scoreDay(d.frame(), before);
        QCOMPARE(s0.rooms, 0);
        const OptimizeReport r = d.optimize(50000, 9);
        QCOMPARE(r.after.rooms, 0);
        QVERIFY(r.after.gaps <= s0.gaps);
        // After KabPoisk runs over the optimized day, no cell's kabColor may be kFontRed.
        d.engine.KabPoisk(1, 0, QString());
        for (int row = 1; row <= 4; ++row)
            for (int c = 1; c <= 2; ++c)
                QVERIFY(d.t.cell(row, c).kabColor != kFontRed);
    }

    void afterThePassesAndUndo()
    {
        Day d(4, 6);
        d.column(1, {"a:A", "b:B", "c:C", "d:D"});
        d.column(2, {"e:A", "f:B", "g:E", "h:F"});
        d.column(3, {"i:C", "j:G", "k:A", "l:H"});
        d.column(4, {"m:D", "n:C", "o:H", "p:A"});
        const DayTable before = d.t;
        // Set on st before AutoArrange is built from it.
        d.st.max_prohod = 2;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.lim;
        // Only the options' copy of the limits is changed; d.lim keeps its values.
        o.limits.CBox12 = 5;
        o.limits.CBox11 = 1;
        o.seed = 11;
        o.optimizeEvaluations = 50000;
        const ArrangeResult r = a.Circle1Click(o);
        QVERIFY(r.improved.ran);
        // var_rasp is indexed here by chosen directly, while the JSON passes array is read at
        // chosen - 1.
        QCOMPARE(r.improved.before, d.st.var_rasp[r.chosen].sum);
        QVERIFY(r.improved.after <= r.improved.before);
        QCOMPARE(d.gaps(), r.improved.after);
        QVERIFY(r.solved && !r.stopped);
        QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово!"));
        // The expected flag state once a run has finished normally.
        QVERIFY(a.Circle1 && !a.Circle2 && a.Circle3 && !a.Rct_PrBar2);

        // Queues the answer to the prompt that Circle3Click shows; afterwards every lesson and
        // teacher matches the day from before the passes, not the day between the passes and the
        // optimizer.
        d.prompt.answers << QStringLiteral("Да");
        QVERIFY(a.Circle3Click());
        for (int row = 1; row <= 6; ++row)
            for (int c = 1; c <= 4; ++c) {
                QCOMPARE(d.t.cell(row, c).ur, before.cell(row, c).ur);
                QCOMPARE(d.t.cell(row, c).uch, before.cell(row, c).uch);
            }
    }

    void optimizerAloneFinishesADayThePassesCannot()
    {
        // Teacher A's lesson is locked in row 1 of class 1 and unlocked in row 1
        // of class 2: with no passes the optimizer removes the coincidence.
        Day d(2, 3);
        d.column(1, {"a:A", "b:B", "c:C"});
        d.column(2, {"d:A", "e:D", "f:E"});
        d.lock(1, 1);
        const DayTable before = d.t;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.lim;
        // With noPasses set, passes stays empty, chosen is 0 and the locked coincidence is left
        // for the optimizer.
        o.noPasses = true;
        o.seed = 2;
        o.optimizeEvaluations = 20000;
        const ArrangeResult r = a.Circle1Click(o);
        QVERIFY(r.passes.isEmpty());
        QCOMPARE(r.chosen, 0);
        QCOMPARE(r.improved.coincidencesBefore, 1);
        QCOMPARE(r.improved.coincidencesAfter, 0);
        QVERIFY(r.solved);
        QVERIFY(d.valid());
        QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово!"));
        d.prompt.answers << QStringLiteral("Да");
        QVERIFY(a.Circle3Click());
        // Undo also restores class 2's unlocked cell that the optimizer had moved.
        QCOMPARE(d.t.cell(1, 2).uch, before.cell(1, 2).uch);
    }

    void stopDuringTheImprovement()
    {
        class PressStop : public ArrangeObserver
        {
        public:
            AutoArrange *a = nullptr;
            int calls = 0;
            int stopAt = 2;
            QList<int> bar; // ProgressBar2 at every report, out of kImproveScale
            // Each report is checked against the bar scale and recorded, and Circle2Click is
            // pressed on the stopAt-th report; stopAt 0 never matches because calls is at least 1
            // after the increment.
            void improving(const ImproveStep &) override
            {
                QCOMPARE(a->ProgressBar2Max, AutoArrange::kImproveScale);
                bar << a->ProgressBar2;
                if (++calls == stopAt)
                    a->Circle2Click();
            }
        };
        Day d(4, 6);
        d.column(1, {"a:A", "b:B", "c:C", "d:D", "e:E", "f:F"});
        d.column(2, {"g:F", "h:E", "i:D", "j:C", "k:B", "l:A"});
        d.column(3, {"m:B", "n:D", "o:F", "p:A", "q:C", "r:E"});
        d.column(4, {"s:E", "t:C", "u:A", "v:F", "w:D", "x:B"});
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        PressStop s;
        s.a = &a;
        ArrangeOptions o;
        o.limits = d.lim;
        o.seed = 4;
        // Only the stop can end this run before the budget.
        o.optimizeEvaluations = 100000000;
        const ArrangeResult r = a.Circle1Click(o, &s);
        // Exactly two reports: once Circle2Click is pressed, no further report arrives.
        QCOMPARE(s.calls, 2);
        QVERIFY(r.stopped && r.improved.ran);
        QVERIFY(r.improved.evaluations < 100000000);
        QVERIFY(r.improved.after <= r.improved.before);
        QCOMPARE(d.gaps(), r.improved.after);
        QVERIFY(d.valid());
        // No coincidence is left: the stop is said, with the gaps that remain.
        QCOMPARE(d.prompt.messages.last(),
                 QStringLiteral("Автоподбор остановлен досрочно.\rСовпадений нет, окон осталось: %1")
                     .arg(r.improved.after));
        // The bar shows the share of the budget used: empty at first, far
        // from full when stopped.
        QCOMPARE(s.bar.size(), 2);
        QCOMPARE(s.bar.first(), 0);
        // Less than half the scale, because the stop came long before the budget was used.
        QVERIFY(s.bar.last() >= s.bar.first() && s.bar.last() < AutoArrange::kImproveScale / 2);

        // Not stopped: the bar ends full and the run is done.
        PressStop t;
        // This run reuses the same AutoArrange and the day already improved by the stopped run.
        t.a = &a;
        t.stopAt = 0;
        o.optimizeEvaluations = 200000;
        const ArrangeResult done = a.Circle1Click(o, &t);
        QVERIFY(!done.stopped && done.solved && done.improved.ran);
        // Without a stop, the bar reaches the full scale at the end.
        QCOMPARE(a.ProgressBar2, AutoArrange::kImproveScale);
        QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово!"));
    }
};

QTEST_GUILESS_MAIN(TestOptimize)
#include "tst_optimize.moc"

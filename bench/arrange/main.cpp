// Auto-arrangement measured on real schools' timetables.
//
// bench_arrange [--data DIR] [--pass-ms MS] [--seed S] [--days LIST] [INSTANCE...]
//
// DIR defaults to ../shared/datasets beside the source tree of this build.
// Each weekday of an instance becomes one day of the editor (see
// bench/common/xhstt.h). The school's day is scored with Okna
// mode 2; then each class's block is shuffled with a fixed seed and arranged
// with 1, 5 and 20 passes, each pass given at most MS milliseconds.
//
// With --optimize S (default 10; 0 skips it) every day is then arranged once
// more with --opt-passes passes (default 1) followed by S seconds of the gap
// optimizer, and the result is checked independently: coincidences with
// Sootv, class blocks with SootvKlassa, gaps recounted with Okna mode 2.
// --opt-evals N gives the optimizer N evaluations instead of a time (the
// same result on any machine), --restarts R its number of restarts.
// --only-optimize skips the table of 1, 5 and 20 passes.
#include "../common/xhstt.h"
#include "analysis/arrange.h"
#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/optimize.h"
#include "analysis/teachers.h"
#include "core/helpers.h"
#include "core/prompt.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <random>

using namespace raspedit;
using namespace raspedit::bench;

namespace {

// Each line is written as UTF-8 and flushed at once, so progress shows even when output is piped.
void out(const QString &s)
{
    const QByteArray b = s.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

struct Lesson
{
    int period = 0;
    QString subject; // course key
    QString teacher;
};

// Idle times of one day by the data set's own definition (all rows).
int rawIdle(const QJsonArray &rows, int day)
{
    // Teacher to the set of periods taught that day; a teacher in two rows of the same period
    // counts once.
    QHash<QString, QSet<int>> busy;
    for (const auto &v : rows) {
        const QJsonObject r = v.toObject();
        if (r.value(u"day").toInt() == day)
            busy[r.value(u"teacher").toString()].insert(r.value(u"period").toInt());
    }
    int idle = 0;
    for (const QSet<int> &s : std::as_const(busy)) {
        // The set is never empty, because an entry is only created by an insert.
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        // Idle periods are the span minus the busy count; periods {2, 3, 6} give 6 - 2 + 1 - 3 =
        // 2.
        idle += *hi - *lo + 1 - int(s.size());
    }
    return idle;
}

// Shuffles each class's lessons inside its block (rows from its first to its
// last lesson); the block keeps its start.
void shuffleBlocks(DayTable &t, quint32 seed)
{
    // The same seed gives the same shuffle, so runs with equal --seed start from equal tables.
    std::mt19937 g(seed);
    for (int c = 1; c <= t.cols(); ++c) {
        QList<int> rows;
        // Only rows holding a lesson are collected and written back; an empty row inside the block
        // stays empty. With lessons in rows 2, 3 and 5, the lessons are permuted among those rows
        // and row 4 stays empty.
        for (int r = 1; r <= t.rows(); ++r)
            if (!t.cell(r, c).ur.isEmpty())
                rows << r;
        // With fewer than two lessons there is nothing to permute.
        if (rows.size() < 2)
            continue;
        // Whole cells are copied, so everything stored with a lesson moves along with it.
        QList<DayCell> cells;
        for (int r : rows)
            cells << t.cell(r, c);
        std::shuffle(cells.begin(), cells.end(), g);
        for (int i = 0; i < rows.size(); ++i)
            t.cell(rows[i], c) = cells[i];
    }
}

// The school's day with its teachers and second-shift locks, each class's
// block shuffled: where every run starts.
void shuffledStart(Day &d, DayEngine &e, quint32 shuffleSeed)
{
    // Teachers and the second-shift lock are set on the school's own order before the shuffle;
    // PoiskUchit then runs again with 0 on the shuffled cells.
    e.PoiskUchit(QString(), 1);
    e.VtorayaSmenaBlok(1);
    shuffleBlocks(d.t, shuffleSeed);
    e.PoiskUchit(QString(), 0);
}

// Ends a pass once it has run for its time budget.
class PassBudget : public ArrangeObserver
{
public:
    // Constructing the budget starts the clock; iteration 1 restarts it, so each pass is measured
    // from its own first iteration and time between passes is not counted.
    explicit PassBudget(qint64 ms) : m_ms(ms) { m_timer.start(); }
    bool iteration(const ArrangeStep &s) override
    {
        if (s.iterations == 1)
            m_timer.restart();
        // The pass ends once the elapsed time has reached the budget.
        return m_timer.elapsed() >= m_ms;
    }

private:
    qint64 m_ms;
    QElapsedTimer m_timer;
};

// Gaps of the whole day, counted by Okna mode 2; every gap figure in the tables comes from this
// function.
int scoreDay(Day &d)
{
    return Okna(d.st, d.t, 2, -1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Beside the checkout this program was built from: <source>/../shared/datasets.
    QString dataDir = QDir::cleanPath(QStringLiteral(RASPEDIT_SOURCE_DIR "/../shared/datasets"));
    qint64 passMs = 1000;
    quint32 seed = 20240901;
    QList<int> onlyDays;
    QStringList ids;
    double optimizeS = 10;
    int optPasses = 1;
    bool onlyOptimize = false;
    qint64 optEvals = 0;
    int restarts = 4;
    // An option that takes a value consumes it only when another argument follows; given last, the
    // option falls to the final branch and is read as an instance id.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data") && !args.isEmpty())
            dataDir = args.takeFirst();
        else if (a == QLatin1String("--pass-ms") && !args.isEmpty())
            passMs = args.takeFirst().toLongLong();
        else if (a == QLatin1String("--seed") && !args.isEmpty())
            seed = args.takeFirst().toUInt();
        else if (a == QLatin1String("--optimize") && !args.isEmpty())
            optimizeS = args.takeFirst().toDouble();
        else if (a == QLatin1String("--opt-passes") && !args.isEmpty())
            optPasses = std::clamp(args.takeFirst().toInt(), 0, kMaxProhod);
        else if (a == QLatin1String("--opt-evals") && !args.isEmpty())
            optEvals = args.takeFirst().toLongLong();
        else if (a == QLatin1String("--restarts") && !args.isEmpty())
            restarts = args.takeFirst().toInt();
        else if (a == QLatin1String("--only-optimize"))
            onlyOptimize = true;
        else if (a == QLatin1String("--days") && !args.isEmpty())
            for (const QString &s : args.takeFirst().split(u','))
                onlyDays << s.toInt();
        else
            ids << a;
    }
    // Exit status 2 when the data folder does not exist.
    if (!QFileInfo(dataDir).isDir()) {
        out(QStringLiteral("no data sets in %1: name their folder with --data DIR").arg(dataDir));
        return 2;
    }
    // With no instance named, three default instances are measured.
    if (ids.isEmpty())
        ids = QStringList{QStringLiteral("xhstt-KS-PR-11"), QStringLiteral("xhstt-BR-SN-00"),
                          QStringLiteral("xhstt-GR-PA-08")};

    out(QStringLiteral("pass budget %1 ms, seed %2").arg(passMs).arg(seed));
    if (!onlyOptimize) {
        out(QStringLiteral("| instance | day | classes | lessons | dropped | own gaps | best known (raw) | passes | "
                           "all passes solved | iterations/pass (min..max) | ms/pass (mean) | us/iteration | chosen | chosen gaps |"));
        out(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"));
    }
    QStringList optRows;
    for (const QString &id : std::as_const(ids)) {
        Instance in;
        QString err;
        // An instance that cannot be read is reported and skipped; the remaining instances still
        // run.
        if (!readInstance(dataDir, id, in, &err)) {
            out(QStringLiteral("%1: %2").arg(id, err));
            continue;
        }
        for (int day = 1; day <= in.days.size(); ++day) {
            if (!onlyDays.isEmpty() && !onlyDays.contains(day))
                continue;
            // The school's own solution, given teachers and the second-shift lock, is the
            // reference for "own gaps".
            Day own;
            buildDay(in, day, in.primary, own);
            ScriptedPrompt prompt;
            {
                DayEngine e(own.st, own.t, prompt);
                e.PoiskUchit(QString(), 1);
                e.VtorayaSmenaBlok(1);
            }
            const int ownGaps = scoreDay(own);

            // The best known solution gets teachers only, without the second-shift lock, before
            // scoring; bestRaw counts its idle times by the data set's own rule.
            Day best;
            buildDay(in, day, in.best, best);
            {
                DayEngine e(best.st, best.t, prompt);
                e.PoiskUchit(QString(), 1);
            }
            const int bestGaps = scoreDay(best);
            const int bestRaw = rawIdle(in.best, day);

            // With --only-optimize the list is empty and the table of passes is skipped.
            for (int passes : onlyOptimize ? QList<int>{} : QList<int>{1, 5, 20}) {
                Day d;
                buildDay(in, day, in.primary, d);
                DayEngine e(d.st, d.t, prompt);
                // The seed is offset by the day number, so each day is shuffled differently, but
                // 1, 5 and 20 passes of one day start from the same table.
                shuffledStart(d, e, seed + quint32(day));
                d.st.max_prohod = passes;
                // One slot more than the pass count, so variants can be indexed 1..passes, which
                // is how r.chosen reads them below.
                d.st.var_rasp.resize(passes + 1);
                AutoArrange arr(d.st, d.t, e, prompt);
                ArrangeOptions opt;
                opt.limits = defaultLimits(d.st, d.t);
                opt.seed = seed;
                PassBudget budget(passMs);
                const ArrangeResult r = arr.Circle1Click(opt, &budget);
                // An empty pass list counts as not solved.
                bool allSolved = !r.passes.isEmpty();
                // itMin starts at LLONG_MAX and is printed as 0 when there were no passes.
                qint64 itMin = LLONG_MAX, itMax = 0, itSum = 0, ns = 0;
                for (const PassReport &p : r.passes) {
                    allSolved = allSolved && p.solved;
                    itMin = std::min(itMin, p.iterations);
                    itMax = std::max(itMax, p.iterations);
                    itSum += p.iterations;
                    ns += p.nsecs;
                }
                // Total nanoseconds / 1000 / total iterations; 2e9 ns over 1e6 iterations gives
                // 2.0 us.
                const double usPerIt = itSum > 0 ? double(ns) / 1000.0 / double(itSum) : 0.0;
                // -1 when no variant was chosen.
                const int chosenSum = r.chosen > 0 ? d.st.var_rasp[r.chosen].sum : -1;
                // id.mid(6) drops the six-character "xhstt-" prefix; days.value gives an empty
                // name when the index is out of range.
                out(QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 | %8 (%9) | %10 | %11 | %12..%13 | %14 | %15 | %16 | %17 |")
                        .arg(id.mid(6), QString::number(day), in.days.value(day - 1))
                        .arg(d.t.cols())
                        .arg(own.lessons)
                        .arg(own.dropped)
                        .arg(ownGaps)
                        .arg(bestGaps)
                        .arg(bestRaw)
                        .arg(passes)
                        .arg(allSolved ? QStringLiteral("yes") : QStringLiteral("no"))
                        .arg(itMin == LLONG_MAX ? 0 : itMin)
                        .arg(itMax)
                        .arg(r.passes.isEmpty() ? 0.0 : double(ns) / 1e6 / double(r.passes.size()), 0, 'f', 1)
                        .arg(usPerIt, 0, 'f', 1)
                        .arg(r.chosen)
                        .arg(chosenSum));
            }
            if (optimizeS > 0) {
                Day d;
                buildDay(in, day, in.primary, d);
                DayEngine e(d.st, d.t, prompt);
                shuffledStart(d, e, seed + quint32(day));
                // At least one variant slot is kept even with --opt-passes 0; in that case
                // noPasses is set below instead.
                d.st.max_prohod = std::max(1, optPasses);
                d.st.var_rasp.resize(d.st.max_prohod + 1);
                AutoArrange arr(d.st, d.t, e, prompt);
                ArrangeOptions opt;
                opt.limits = defaultLimits(d.st, d.t);
                opt.seed = seed;
                opt.noPasses = optPasses == 0;
                // A given evaluation count takes precedence over the time budget, which is then
                // set to 0.
                opt.optimizeSeconds = optEvals > 0 ? 0 : optimizeS;
                opt.optimizeEvaluations = optEvals;
                opt.optimizeRestarts = restarts;
                PassBudget budget(passMs);
                const ArrangeResult r = arr.Circle1Click(opt, &budget);
                // Checked apart from the optimizer's own counting.
                const ArrangeFrame f(d.st, opt.limits, std::min(d.st.max_ur, d.t.rows()), d.t.cols());
                TPodbor now;
                toItog(d.t, now);
                // A Sootv result of 0 is counted as a coincidence.
                const bool clash = Sootv(f, now.itog_uch) == 0;
                int invalid = 0;
                for (int c = 1; c <= f.cols(); ++c)
                    invalid += SootvKlassa(f, c, now.itog_ur, now.itog_styl) ? 0 : 1;
                const int gaps = scoreDay(d);
                const ImproveReport &ir = r.improved;
                // Evaluations per second, or 0 when the optimizer reported no time, which avoids
                // dividing by zero.
                const double evs = ir.seconds > 0 ? double(ir.evaluations) / ir.seconds : 0;
                optRows << QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 |")
                               .arg(id.mid(6), QString::number(day), in.days.value(day - 1))
                               .arg(ownGaps)
                               .arg(r.chosen > 0 ? d.st.var_rasp[r.chosen].sum : ir.before)
                               .arg(gaps)
                               .arg(clash ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(invalid)
                               .arg(gaps <= ownGaps && !clash && invalid == 0 ? QStringLiteral("yes") : QStringLiteral("NO"))
                               .arg(ir.seconds, 0, 'f', 1)
                               .arg(ir.evaluations)
                               .arg(evs / 1e6, 0, 'f', 2)
                               .arg(ir.after == gaps ? QStringLiteral("=") : QStringLiteral("%1").arg(ir.after));
                // Each row is printed as soon as it is ready and kept for the summary table after
                // all instances.
                out(optRows.last());
            }
        }
        out(QStringLiteral("%1: best known solution \"%2\" (%3 idle times in the week); primary %4")
                .arg(id, in.bestName)
                .arg(in.bestIdle)
                .arg(in.primaryIdle));
    }
    // The summary appears only if at least one day was optimized.
    if (!optRows.isEmpty()) {
        out(QString());
        out(QStringLiteral("optimizer: %1 pass(es) of at most %2 ms, then %3, %4 restarts; gaps recounted with Okna mode 2")
                .arg(optPasses)
                .arg(passMs)
                .arg(optEvals > 0 ? QStringLiteral("%1 evaluations").arg(optEvals) : QStringLiteral("%1 s").arg(optimizeS))
                .arg(restarts));
        out(QStringLiteral("| instance | day | own gaps | passes' gaps | optimized gaps | coincidence | invalid classes | "
                           "target met | seconds | evaluations | million evaluations/s | optimizer's count |"));
        out(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|"));
        for (const QString &row : std::as_const(optRows))
            out(row);
    }
    return 0;
}

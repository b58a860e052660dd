// Auto-arrangement. The hot loop (find a coincidence, search free rows,
// repair the class blocks, check the day) runs many thousand times a pass,
// so teacher hints are interned once per run: a cell carries the id of its
// hint, each id knows the ids of its one or two names, and the substring test
// between two hints is answered once and cached. Moves work in place on the
// itog fields of sost_rasp; only the public copy-returning functions copy.
#include "arrange.h"

#include "core/helpers.h"
#include "gaps.h"
#include "locks.h"
#include "optimize.h"
#include "teachers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace raspedit {

namespace {

// Distinct teacher hints of a run. Id 0 is the empty hint.
class HintIndex
{
public:
    HintIndex() { intern(QString()); }

    int intern(const QString &h)
    {
        const auto it = m_ids.constFind(h);
        if (it != m_ids.cend())
            return it.value();
        const int id = int(m_hints.size());
        m_ids.insert(h, id);
        m_hints.push_back(h);
        const UchPara p = splitTeachers(m_hints.back());
        m_parts.push_back({p.first.toString(), p.second.toString()});
        m_names.push_back({nameId(p.first), nameId(p.second)});
        m_sub.clear();
        return id;
    }

    int size() const { return int(m_hints.size()); }
    int nameCount() const { return int(m_nameIds.size()); }
    const std::array<int, 2> &names(int id) const { return m_names[size_t(id)]; }

    // Any non-empty name of a equals any non-empty name of b.
    bool shares(int a, int b) const
    {
        const auto &x = m_names[size_t(a)];
        const auto &y = m_names[size_t(b)];
        return (x[0] >= 0 && (x[0] == y[0] || x[0] == y[1])) || (x[1] >= 0 && (x[1] == y[0] || x[1] == y[1]));
    }

    // The first or the second teacher of a (when not empty) occurs inside hint b.
    bool sub(int a, int b)
    {
        const size_t n = m_hints.size();
        if (m_sub.size() != n * n)
            m_sub.assign(n * n, -1);
        signed char &v = m_sub[size_t(a) * n + size_t(b)];
        if (v < 0) {
            const auto &p = m_parts[size_t(a)];
            const QString &h = m_hints[size_t(b)];
            v = ((!p[0].isEmpty() && h.contains(p[0])) || (!p[1].isEmpty() && h.contains(p[1]))) ? 1 : 0;
        }
        return v != 0;
    }

private:
    int nameId(QStringView n)
    {
        if (n.isEmpty())
            return -1;
        const QString s = n.toString();
        const auto it = m_nameIds.constFind(s);
        if (it != m_nameIds.cend())
            return it.value();
        const int id = int(m_nameIds.size());
        m_nameIds.insert(s, id);
        return id;
    }

    QHash<QString, int> m_ids;
    QHash<QString, int> m_nameIds;
    std::vector<QString> m_hints;
    std::vector<std::array<QString, 2>> m_parts;
    std::vector<std::array<int, 2>> m_names;
    std::vector<signed char> m_sub; // -1 unknown, 0, 1
};

// The itog fields of one TPodbor with the hint id of every cell.
class Work
{
public:
    Work(const ArrangeFrame &f, TPodbor &p, HintIndex &hx, const QString &pust)
        : f(f), p(p), hx(hx), m_pust(pust), m_pustId(hx.intern(pust))
    {
        reload();
    }

    // Hint ids from the itog fields (after they were replaced as a whole).
    void reload()
    {
        m_hid.resize(p.itog_uch.rows(), p.itog_uch.cols());
        for (int r = 1; r <= f.rows(); ++r)
            for (int c = 1; c <= f.cols(); ++c)
                m_hid(r, c) = hx.intern(p.itog_uch(r, c));
        m_stamp.assign(size_t(hx.nameCount()), 0);
    }

    int hid(int r, int c) const { return m_hid(r, c); }
    bool empty(int r, int c) const { return p.itog_ur(r, c).isEmpty(); }
    bool locked(int r, int c) const { return p.itog_styl(r, c) == kStylLocked; }

    // Cell `from` goes to `to` of column c; `from` is left empty.
    void move(int from, int to, int c)
    {
        p.itog_ur(to, c) = std::move(p.itog_ur(from, c));
        p.itog_kab(to, c) = std::move(p.itog_kab(from, c));
        p.itog_uch(to, c) = std::move(p.itog_uch(from, c));
        p.itog_styl(to, c) = p.itog_styl(from, c);
        m_hid(to, c) = m_hid(from, c);
        p.itog_ur(from, c).clear();
        p.itog_kab(from, c).clear();
        p.itog_uch(from, c) = m_pust;
        p.itog_styl(from, c) = kStylOrdinary;
        m_hid(from, c) = m_pustId;
    }

    // Rows a and b of column c exchange lesson, room and teacher (not style).
    void swapRows(int a, int b, int c)
    {
        if (a == b)
            return;
        std::swap(p.itog_ur(a, c), p.itog_ur(b, c));
        std::swap(p.itog_kab(a, c), p.itog_kab(b, c));
        std::swap(p.itog_uch(a, c), p.itog_uch(b, c));
        std::swap(m_hid(a, c), m_hid(b, c));
    }

    int sootv()
    {
        // A pass that cannot be solved runs until it is stopped: start the
        // stamps afresh long before the epoch could overflow.
        if (m_stamp.size() != size_t(hx.nameCount()) || m_epoch > (1 << 30)) {
            m_stamp.assign(size_t(hx.nameCount()), 0);
            m_epoch = 0;
        }
        ++m_epoch;
        const int L = std::min(f.L(), f.rows());
        for (int r = 1; r <= L; ++r, ++m_epoch) {
            for (int c = 1; c <= f.cols(); ++c) {
                const auto &n = hx.names(m_hid(r, c));
                if ((n[0] >= 0 && m_stamp[size_t(n[0])] == m_epoch) || (n[1] >= 0 && m_stamp[size_t(n[1])] == m_epoch))
                    return 0;
                if (n[0] >= 0)
                    m_stamp[size_t(n[0])] = m_epoch;
                if (n[1] >= 0)
                    m_stamp[size_t(n[1])] = m_epoch;
            }
        }
        return 1;
    }

    bool sootvKlassa(int n) const
    {
        return SootvKlassa(f, n, p.itog_ur, p.itog_styl);
    }

    // Compaction of column jj within its shift (compactColumn of the frame),
    // moving hint ids along with the texts.
    void compact(int jj, const ShiftBounds &b, int step, int first)
    {
        compactColumn(
            b, step, first, [&](int r) { return empty(r, jj); }, [&](int r) { return locked(r, jj); },
            [&](int from, int to) { move(from, to, jj); });
    }

    void klassUp(int jj)
    {
        const ShiftBounds b = f.bounds(jj);
        compact(jj, b, 1, b.start);
    }

    void klassDown(int jj)
    {
        const ShiftBounds b = f.bounds(jj);
        compact(jj, b, -1, b.end);
        // The block then starts right after the allowance; never above the
        // class's own shift, so a second-shift lesson cannot reach the first
        // shift's rows even where they are not locked.
        compact(jj, b, 1, std::max(b.allowance + 1, b.start));
    }

    void raspUp()
    {
        for (int n = 1; n <= f.cols(); ++n)
            if (!sootvKlassa(n))
                klassUp(n);
    }

    QString svobodUr(const ProgramState &st, int jj, int uchId, QRandomGenerator &rng) const
    {
        const ShiftBounds b = f.bounds(jj);
        std::array<char, kMaxUrLimit + 1> mark{};
        int busy = 0;
        for (int pos = b.start; pos <= b.end; ++pos) {
            mark[size_t(pos)] = '0';
            for (int c = 1; c <= f.cols(); ++c)
                if (hx.shares(uchId, m_hid(pos, c))) {
                    mark[size_t(pos)] = '1';
                    ++busy;
                }
        }
        for (int pos = b.start; pos <= b.end; ++pos)
            if (locked(pos, jj))
                mark[size_t(pos)] = '2';
        QString s;
        const auto &ob = OboznachUr();
        for (int pos = b.start; pos <= b.end; ++pos)
            if (mark[size_t(pos)] == '0')
                s += ob[size_t(pos)];
        const auto &pv = st.povtor_svobodur;
        if ((pv[1] == pv[2] && pv[2] == pv[3]) || s.isEmpty()) {
            if (busy > 0) {
                const int n = int(rng.bounded(busy)) + 1;
                int count = 0;
                for (int pos = b.start; pos <= b.end; ++pos)
                    if (mark[size_t(pos)] == '1' && ++count == n) {
                        s = ob[size_t(pos)];
                        break;
                    }
            }
        }
        return s;
    }

    // Step 3 of an iteration: the first coincidence in the direction's scan
    // order. Sets f (row) and e (column of the lesson to move).
    bool findConflict(int d, int pick, int &fr, int &e)
    {
        const int L = std::min(f.L(), f.rows());
        const int K = f.cols();
        const int rowStep = (d == 1 || d == 3) ? 1 : -1;
        const int colStep = (d == 1 || d == 4) ? 1 : -1;
        const int row0 = rowStep > 0 ? 1 : L;
        const int col0 = colStep > 0 ? 1 : K;
        for (int i = row0; i >= 1 && i <= L; i += rowStep)
            for (int j = col0; j >= 1 && j <= K; j += colStep) {
                const int h = m_hid(i, j);
                if (h == 0)
                    continue;
                // A locked lesson on the left still has its clashes looked
                // for: its unlocked partner is the one that moves. Two locked
                // lessons can never be parted and are passed over.
                const bool leftLocked = locked(i, j);
                for (int j2 = j + 1; j2 <= K; ++j2) {
                    const bool rightLocked = locked(i, j2);
                    if ((leftLocked && rightLocked) || !hx.sub(h, m_hid(i, j2)))
                        continue;
                    fr = i;
                    if (leftLocked)
                        e = j2;
                    else
                        e = (rightLocked || pick == 2) ? j : j2;
                    return true;
                }
            }
        return false;
    }

    const ArrangeFrame &f;
    TPodbor &p;
    HintIndex &hx;

private:
    QString m_pust;
    int m_pustId = 0;
    CellGrid<int> m_hid;
    std::vector<int> m_stamp;
    int m_epoch = 0;
};

// Repair after a move: up to three rounds over the invalid classes. True
// when a class is still invalid in the third round.
bool repair(Work &w, QRandomGenerator &rng)
{
    for (int round = 1; round <= 3; ++round) {
        bool any = false;
        for (int n = 1; n <= w.f.cols(); ++n) {
            if (w.sootvKlassa(n))
                continue;
            if (round == 3)
                return true;
            any = true;
            switch (rng.bounded(3)) {
            case 0: w.klassUp(n); break;
            case 1: w.klassDown(n); break;
            default: w.raspUp(); break;
            }
        }
        if (!any)
            return false;
    }
    return false;
}

bool anyInvalid(const Work &w)
{
    for (int n = 1; n <= w.f.cols(); ++n)
        if (!w.sootvKlassa(n))
            return true;
    return false;
}

} // namespace

QString stoppedEarlyMessage(int gaps)
{
    return QStringLiteral("Автоподбор остановлен досрочно.\rСовпадений нет, окон осталось: %1").arg(gaps);
}

void AutoArrange::checkSovpadeniya()
{
    // Checking the radio button runs its change handler when it changes.
    if (m_t.regim == DayTable::Regim::sRadioButton2)
        return;
    m_t.regim = DayTable::Regim::sRadioButton2;
    if (m_st.radio_but_click == 0)
        m_analysis.RBut2Click(1, 1);
}

ArrangeLimits defaultLimits(const ProgramState &st, const DayTable &t)
{
    ArrangeLimits lim;
    const int maxUr = std::clamp(std::min(st.max_ur, t.rows()), 0, kMaxUrLimit);
    lim.CBox12 = maxUr;
    lim.CBox22 = maxUr;
    const MaxUrResult m = MaxUrVsego(st, t);
    lim.CBox12 = std::clamp(m.r1, 0, maxUr);
    if (m.secondShift)
        lim.CBox22 = std::clamp(m.r2, 0, maxUr);
    return lim;
}

int Sootv(const ArrangeFrame &f, const CellGrid<QString> &uch)
{
    if (uch.rows() < f.rows() || uch.cols() < f.cols())
        return 1;
    TPodbor p;
    p.itog_uch = uch;
    p.itog_ur.resize(uch.rows(), uch.cols());
    p.itog_kab.resize(uch.rows(), uch.cols());
    p.itog_styl.resize(uch.rows(), uch.cols());
    HintIndex hx;
    Work w(f, p, hx, QString());
    return w.sootv();
}

QString SvobodUr(const ProgramState &st, const ArrangeFrame &f, const TPodbor &rasp, int jj, const QString &uch,
                 QRandomGenerator &rng)
{
    if (jj < 1 || jj > f.cols() || !coversFrame(f, rasp))
        return QString();
    TPodbor p = rasp;
    HintIndex hx;
    const int uchId = hx.intern(uch);
    Work w(f, p, hx, QString());
    return w.svobodUr(st, jj, uchId, rng);
}

namespace {
// One class column sunk and started after the allowance, on a copy.
TPodbor sunkCopy(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust, int jj)
{
    TPodbor p = rasp;
    if (jj < 1 || jj > f.cols() || !coversFrame(f, p))
        return p;
    HintIndex hx;
    Work w(f, p, hx, pust);
    w.klassDown(jj);
    return p;
}
} // namespace

TPodbor RaspKlassUp(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust, int jj)
{
    TPodbor p = rasp;
    closeUpColumn(f, p, pust, jj);
    return p;
}

TPodbor RaspKlassDown(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust, int jj)
{
    return sunkCopy(f, rasp, pust, jj);
}

TPodbor RaspUp(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust)
{
    TPodbor p = rasp;
    if (!coversFrame(f, p))
        return p;
    HintIndex hx;
    Work w(f, p, hx, pust);
    w.raspUp();
    return p;
}

ArrangeResult AutoArrange::Circle1Click(const ArrangeOptions &opt, ArrangeObserver *observer)
{
    ArrangeResult res;
    if (m_running)
        return res;
    const int rows = std::clamp(std::min(m_st.max_ur, m_t.rows()), 0, kMaxUrLimit);
    const int cols = std::max(std::min(m_st.klassvis, m_t.cols()), 0);
    bool any = false;
    for (int r = 1; r <= rows && !any; ++r)
        for (int c = 1; c <= cols; ++c)
            if (!m_t.cell(r, c).ur.isEmpty()) {
                any = true;
                break;
            }
    if (!any) {
        m_prompt.Rct_SoobPokaz(QStringLiteral("Заполните расписание"), 0);
        return res;
    }
    if (!Prompt::yes(m_prompt.Dial(QStringLiteral("Несохраненные данные будут удалены.\r\nПродолжить?"))))
        return res;

    // Preparation.
    m_running = true;
    res.ran = true;
    m_analysis.Okna(0, -1);
    m_t.ListBox1Visible = false;
    m_t.ListBox4Visible = false;
    QRandomGenerator rng(opt.seed ? *opt.seed
                                  : quint32(QDateTime::currentMSecsSinceEpoch()) ^ quint32(quintptr(this)));
    const auto nextSeed = [&rng]() { return rng.generate(); };
    Circle1 = false;
    Circle2 = true;
    Circle3 = false;
    m_st.RecExit = 0;
    checkSovpadeniya();
    for (int i = 1; i <= 3; ++i)
        m_st.povtor_svobodur[size_t(i)].clear();
    int k = 1;
    m_st.max_prohod = std::clamp(m_st.max_prohod, 1, kMaxProhod);
    const int passes = opt.noPasses ? 0 : m_st.max_prohod;
    if (m_st.var_rasp.size() != passes + 1)
        m_st.var_rasp.resize(passes + 1);
    toItog(m_t, m_st.var_rasp[0]);
    for (int p = 1; p <= passes; ++p)
        m_st.var_rasp[p].sum = -1;
    ProgressBar2 = 0;
    ProgressBar2Max = passes + 1;
    Label25.clear();
    Rct_PrBar2 = passes > 1;
    const ArrangeFrame frame(m_st, opt.limits, rows, cols);

    TPodbor &sost = m_st.sost_rasp;
    HintIndex hx;
    if (passes == 0) {
        // Undo still brings back the day before the run.
        toIshod(m_t, sost);
        sost.itog_ur = sost.ishod_ur;
        sost.itog_kab = sost.ishod_kab;
        sost.itog_uch = sost.ishod_uch;
        sost.itog_styl = sost.ishod_styl;
    }
    for (int p = 1; p <= passes; ++p) {
        ++ProgressBar2;
        Label25 = QStringLiteral("Проход %1 из %2").arg(p).arg(passes);
        QElapsedTimer timer;
        timer.start();

        toIshod(m_t, sost);
        sost.itog_ur = sost.ishod_ur;
        sost.itog_kab = sost.ishod_kab;
        sost.itog_uch = sost.ishod_uch;
        sost.itog_styl = sost.ishod_styl;
        Work w(frame, sost, hx, QString());
        bool bad = anyInvalid(w);
        bool done = !bad && w.sootv() == 1;
        PassReport rep;
        rep.pass = p;
        while (!done) {
            const int d = int(rng.bounded(4)) + 1;
            const int pick = int(rng.bounded(2)) + 1;
            int fr = 0, e = 0;
            if (w.findConflict(d, pick, fr, e)) {
                const QString s = w.svobodUr(m_st, e, w.hid(fr, e), rng);
                m_st.povtor_svobodur[size_t(k)] = s;
                k = k == 3 ? 1 : k + 1;
                if (!s.isEmpty()) {
                    const int r = OpredNumUroka(QString(s.at(rng.bounded(int(s.size())))), rows);
                    if (r > 0)
                        w.swapRows(r, fr, e);
                }
            }
            bad = repair(w, rng);
            ++rep.iterations;
            const bool endPass = observer && observer->iteration({p, passes, rep.iterations, sost});
            done = (!bad && w.sootv() == 1) || m_st.RecExit == 1 || endPass;
        }
        rep.solved = !bad && w.sootv() == 1;

        // Score the pass on the table, keep it, and put the start back.
        fromItog(m_t, sost);
        m_analysis.Okna(2, p);
        toItog(m_t, m_st.var_rasp[p]);
        fromItog(m_t, m_st.var_rasp[0]);
        rep.sum = m_st.var_rasp[p].sum;
        rep.nsecs = timer.nsecsElapsed();
        res.passes.append(rep);
        if (observer)
            observer->pass({p, passes, rep.iterations, sost});
        if (m_st.RecExit == 1)
            break;
    }

    // Choice of the pass with the fewest gaps; ties keep the earlier pass.
    int best = 0;
    int min = 1000000;
    for (int p = 1; p <= passes; ++p) {
        const int s = m_st.var_rasp[p].sum;
        if (s != -1 && s < min) {
            best = p;
            min = s;
        }
    }
    fromItog(m_t, m_st.var_rasp[best]);
    res.chosen = best;

    if ((opt.optimizeSeconds > 0 || opt.optimizeEvaluations > 0) && m_st.RecExit == 0)
        improve(opt, frame, nextSeed(), observer, res.improved);

    res.stopped = m_st.RecExit != 0;
    {
        TPodbor now;
        toItog(m_t, now);
        Work w(frame, now, hx, QString());
        res.solved = !anyInvalid(w) && w.sootv() == 1;
    }

    m_analysis.KabPoisk(1, 0, QString());
    checkSovpadeniya();
    // The highlighting is repainted for the arrangement now in the table.
    m_analysis.PoiskUchit(QString(), 0);
    Circle1 = true;
    Circle2 = false;
    Circle3 = true;
    Rct_PrBar2 = false;
    m_running = false;
    // A day left with a coincidence (a pass cut short by a stop or a time
    // limit) asks for manual permutations. A stop that leaves a day without
    // coincidences (during the gap improvement, or with a solved pass
    // chosen) says so, with the gaps that remain.
    if (!res.solved)
        m_prompt.Rct_SoobPokaz(
            QStringLiteral("Сделайте несколько перестановок вручную и повторите автоподбор еще раз"), Prompt::Info);
    else if (res.stopped)
        m_prompt.Rct_SoobPokaz(stoppedEarlyMessage(Okna(m_st, m_t, 2, -1)), Prompt::Info);
    else
        m_prompt.Rct_SoobPokaz(QStringLiteral("Готово!"), Prompt::Info);
    if (m_t.CheckBox4)
        m_analysis.Okna(1, -1);
    return res;
}

namespace {
// The share of the improvement's budget used, on the scale 0..kImproveScale:
// the time used of the time budget or the evaluations of their budget,
// whichever is further on.
int budgetUsed(const OptimizeOptions &o, const OptimizeProgress &pr)
{
    double frac = 0;
    if (o.seconds > 0)
        frac = pr.seconds / o.seconds;
    if (o.maxEvaluations > 0)
        frac = std::max(frac, double(pr.evaluations) / double(o.maxEvaluations));
    return int(std::clamp(frac, 0.0, 1.0) * AutoArrange::kImproveScale);
}

// Shows the optimizer's progress in the panel and passes it to the window,
// with the best day so far written out only when it has changed.
class ImproveRelay : public OptimizeObserver
{
public:
    ImproveRelay(ProgramState &st, AutoArrange &a, ArrangeObserver *outer, const OptimizeOptions &budget, int before,
                 const TPodbor &day)
        : m_st(st), m_a(a), m_outer(outer), m_budget(budget), m_before(before), m_best(day)
    {
    }
    bool progress(const OptimizeProgress &pr, const GapOptimizer &opt) override
    {
        m_a.Label25 = QStringLiteral("Уменьшение окон: было %1, стало %2").arg(m_before).arg(pr.best.gaps);
        m_a.ProgressBar2 = budgetUsed(m_budget, pr);
        if (m_outer) {
            if (pr.best.gaps != m_shown || pr.best.coincidences != m_shownConf) {
                opt.writeBest(m_best);
                m_shown = pr.best.gaps;
                m_shownConf = pr.best.coincidences;
            }
            m_outer->improving({pr.best.gaps, pr.best.coincidences, pr.evaluations, pr.seconds, m_best});
        }
        return m_st.RecExit == 1;
    }

private:
    ProgramState &m_st;
    AutoArrange &m_a;
    ArrangeObserver *m_outer;
    OptimizeOptions m_budget;
    int m_before;
    TPodbor m_best;
    int m_shown = -1, m_shownConf = -1;
};
} // namespace

void AutoArrange::improve(const ArrangeOptions &opt, const ArrangeFrame &frame, quint32 seed,
                          ArrangeObserver *observer, ImproveReport &rep)
{
    TPodbor work;
    toItog(m_t, work);
    OptimizeOptions o;
    o.seconds = opt.optimizeSeconds;
    o.maxEvaluations = opt.optimizeEvaluations;
    o.restarts = opt.optimizeRestarts;
    o.seed = seed;
    const OptimizeScore given = scoreDay(frame, work);
    // The bar now measures the improvement's budget: empty at its start,
    // full when the time (or the evaluations) are used up.
    ProgressBar2 = 0;
    ProgressBar2Max = kImproveScale;
    Rct_PrBar2 = true;
    Label25 = QStringLiteral("Уменьшение окон: было %1, стало %1").arg(given.gaps);
    ImproveRelay relay(m_st, *this, observer, o, given.gaps, work);
    const OptimizeReport r = optimizeDay(frame, work, o, &relay);
    if (!r.stopped)
        ProgressBar2 = kImproveScale;
    fromItog(m_t, work);
    rep.ran = true;
    rep.before = r.before.gaps;
    rep.after = r.after.gaps;
    rep.coincidencesBefore = r.before.coincidences;
    rep.coincidencesAfter = r.after.coincidences;
    rep.seconds = r.seconds;
    rep.evaluations = r.evaluations;
}

void AutoArrange::Circle2Click()
{
    m_st.RecExit = 1;
    // The idle state at once; a start or an undo while the old run ends is
    // refused by running().
    Circle1 = true;
    Circle2 = false;
    Circle3 = true;
    m_analysis.PoiskUchit(QString(), 0);
    m_analysis.KabPoisk(1, 0, QString());
}

void AutoArrange::Image2Click()
{
    Rct_PrBar2 = false;
    m_st.RecExit = 1;
}

bool AutoArrange::Circle3Click()
{
    if (m_running || !Circle3 || m_st.sost_rasp.ishod_ur.rows() == 0)
        return false;
    if (!Prompt::yes(m_prompt.Dial(QStringLiteral("Вернуть предыдущее состояние расписания?"))))
        return false;
    fromIshod(m_t, m_st.sost_rasp);
    // Everything derived from the lessons is that of the restored day, as a
    // load would derive it: the lock pictures follow the restored lock states
    // (a row frozen meanwhile stays frozen), missing teachers are looked up,
    // coincidences and rooms repainted, subject locks re-applied, the list of
    // lessons without a teacher and the gap counters rebuilt.
    const int rows = std::clamp(std::min(m_st.max_ur, m_t.rows()), 0, kMaxUrLimit);
    const int cols = std::max(std::min(m_st.klassvis, m_t.cols()), 0);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (m_t.frozen(r) || m_t.cell(r, c).styl == kStylLocked)
                lockCell(m_t, r, c);
            else
                unlockCell(m_t, r, c);
        }
    m_analysis.PoiskUchit(QString(), 1);
    m_analysis.KabPoisk(1, 0, QString());
    m_analysis.CheckList(0, 1, -1, m_st.max_ur);
    checkSovpadeniya();
    m_analysis.NetUchit();
    m_analysis.Okna(m_t.CheckBox4 ? 1 : 0, -1);
    if (m_t.focus.kind != DayFocus::None && m_t.contains(m_t.focus.row, m_t.focus.col))
        m_t.sLabel7 = m_t.cell(m_t.focus.row, m_t.focus.col).uch;
    Circle1 = true;
    Circle2 = false;
    Circle3 = false;
    m_prompt.Rct_SoobPokaz(QStringLiteral("Готово"), 0);
    return true;
}

} // namespace raspedit

// Gap optimizer. The day is held as small integer tables: every cell knows
// its hint id (one or two teacher ids) and its room text id (one or two room
// ids); for every teacher and row the number of lessons the teacher has there
// (and the sum of their columns, which names the class when there is one);
// likewise for rooms. A move swaps rows a and b in a set of columns and
// touches only those counters, so the change of the coincidence counts is
// known at once and the gaps are recounted only for the teachers whose
// lessons moved (a few bit operations each). Contents are never copied
// during the search: each column keeps which original row now sits in each
// row, and the texts are written back once at the end.
#include "optimize.h"

#include "nametable.h"
#include "rooms.h"
#include "teachers.h"

#include <QElapsedTimer>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <vector>

namespace raspedit {

namespace {

// splitmix64: small, fast and the same everywhere.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    quint64 next()
    {
        quint64 z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 1 ? 0 : int((next() >> 33) % quint64(n)); }
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    quint64 m_s;
};

// Energy weights of the search: a teacher coincidence is as bad as many gaps
// (the search never trades one for gaps), a room coincidence a few gaps (it
// may pass through one; the best day kept never has more than it started with).
constexpr int kWeightTeacher = 1000;
constexpr int kWeightRoom = 4;

// The one or two teacher (or room) ids of a cell; -1 for none, a filled first.
struct Pair
{
    int a = -1, b = -1;
};

// One day under improvement: the counters, the moves and the annealing.
class Search final : public GapOptimizer
{
public:
    Search(const ArrangeFrame &f, const TPodbor &p) : f(f), m_orig(p)
    {
        R = f.rows();
        C = f.cols();
        W = C + 1;
        const int cells = (R + 1) * W;
        m_lockedCell.assign(size_t(cells), 0);
        m_movable.assign(size_t(cells), 0);
        s.hid.assign(size_t(cells), 0);
        s.rid.assign(size_t(cells), 0);
        s.emp.assign(size_t(cells), 1);
        s.src.assign(size_t(cells), 0);
        QHash<QString, int> hintIds, roomTextIds;
        hintIds.insert(QString(), 0);
        m_hintTeachers.push_back({});
        roomTextIds.insert(QString(), 0);
        m_textRooms.push_back({});
        for (int r = 1; r <= R; ++r)
            for (int c = 1; c <= C; ++c) {
                const int k = at(r, c);
                s.src[size_t(k)] = r;
                s.emp[size_t(k)] = p.itog_ur(r, c).isEmpty() ? 1 : 0;
                m_lockedCell[size_t(k)] = p.itog_styl(r, c) == kStylLocked ? 1 : 0;
                s.hid[size_t(k)] = internHint(hintIds, p.itog_uch(r, c));
                s.rid[size_t(k)] = internRoomText(roomTextIds, p.itog_kab(r, c));
            }
        T = m_teachers.size();
        NR = m_rooms.size();
        m_colMovable.assign(size_t(C + 1), {});
        m_fixedShape.assign(size_t(C + 1), 0);
        m_bounds.assign(size_t(C + 1), {});
        for (int c = 1; c <= C; ++c) {
            m_bounds[size_t(c)] = f.bounds(c);
            const ShiftBounds &b = m_bounds[size_t(c)];
            for (int r = std::max(1, b.start); r <= std::min(b.end, R); ++r)
                if (!m_lockedCell[size_t(at(r, c))]) {
                    m_movable[size_t(at(r, c))] = 1;
                    m_colMovable[size_t(c)].push_back(r);
                }
            m_fixedShape[size_t(c)] = valid(c) ? 0 : 1;
            m_invalid += m_fixedShape[size_t(c)];
            if (m_colMovable[size_t(c)].size() >= 2)
                m_moveCols.push_back(c);
        }
        rebuildCounters();
        m_teacherStamp.assign(size_t(T), 0);
        m_colStamp.assign(size_t(C + 1), 0);
        m_newGaps.assign(size_t(T), 0);
        m_best = s.src;
        m_bestScore = score();
    }

    OptimizeScore score() const
    {
        OptimizeScore sc;
        sc.coincidences = s.tconf;
        sc.rooms = s.rconf;
        sc.gaps = s.gaps;
        sc.invalidClasses = m_invalid;
        return sc;
    }

    void writeBest(TPodbor &p) const override { write(m_best, p); }

    OptimizeReport run(const OptimizeOptions &o, OptimizeObserver *observer)
    {
        OptimizeReport rep;
        rep.before = m_bestScore;
        QElapsedTimer timer;
        timer.start();
        Rng rng(o.seed);
        const int restarts = std::max(1, o.restarts);
        const State start = s;
        const double T0 = 1.6, T1 = 0.08;
        double temp = T0;
        int restart = 0;
        qint64 lastReport = 0;
        const bool limited = o.seconds > 0 || o.maxEvaluations > 0;
        while (limited && !m_moveCols.empty()) {
            if (o.maxEvaluations > 0 && m_evaluations >= o.maxEvaluations)
                break;
            // Time and budget are looked at every 256 evaluations.
            if ((m_evaluations & 255) == 0) {
                const double secs = double(timer.nsecsElapsed()) / 1e9;
                double frac = 0;
                if (o.seconds > 0)
                    frac = secs / o.seconds;
                if (o.maxEvaluations > 0)
                    frac = std::max(frac, double(m_evaluations) / double(o.maxEvaluations));
                if (frac >= 1.0)
                    break;
                const int k = std::min(restarts - 1, int(frac * restarts));
                if (k != restart) {
                    restart = k;
                    s = start;
                    ++rep.restarts;
                }
                const double q = frac * restarts - restart;
                temp = T0 * std::pow(T1 / T0, std::clamp(q, 0.0, 1.0));
                if (observer && (lastReport == 0 || timer.elapsed() - lastReport >= 20)) {
                    lastReport = std::max<qint64>(1, timer.elapsed());
                    OptimizeProgress pr{m_bestScore, s.gaps, m_evaluations, secs};
                    if (observer->progress(pr, *this)) {
                        rep.stopped = true;
                        break;
                    }
                }
            }
            ++m_evaluations;
            step(rng, temp);
        }
        rep.after = m_bestScore;
        rep.evaluations = m_evaluations;
        rep.accepted = m_accepted;
        rep.seconds = double(timer.nsecsElapsed()) / 1e9;
        return rep;
    }

private:
    struct State
    {
        std::vector<int> hid, rid;
        std::vector<quint8> emp;
        std::vector<int> src;
        std::vector<quint16> occT, occR;
        std::vector<int> whoT; // sum of the columns of a teacher's lessons in a row
        std::vector<quint32> maskT;
        std::vector<int> gapsT;
        int tconf = 0, rconf = 0, gaps = 0;
    };

    int at(int r, int c) const { return r * W + c; }
    int tr(int t, int r) const { return t * (R + 1) + r; }

    int nameId(NameTable &names, QStringView n) { return n.isEmpty() ? -1 : names.intern(n); }

    int internHint(QHash<QString, int> &ids, const QString &h)
    {
        const auto it = ids.constFind(h);
        if (it != ids.cend())
            return it.value();
        // The views point into the day's own hints, which outlive the search.
        const UchPara p = splitTeachers(h);
        Pair t{nameId(m_teachers, p.first), nameId(m_teachers, p.second)};
        if (t.a == t.b)
            t.b = -1;
        if (t.a < 0)
            std::swap(t.a, t.b);
        const int id = int(m_hintTeachers.size());
        m_hintTeachers.push_back(t);
        ids.insert(h, id);
        return id;
    }

    int internRoomText(QHash<QString, int> &ids, const QString &text)
    {
        const auto it = ids.constFind(text);
        if (it != ids.cend())
            return it.value();
        m_roomTexts.emplace_back();
        const Rooms rooms = splitRooms(text, m_roomTexts.back());
        Pair rm{nameId(m_rooms, rooms.r[0]), rooms.n > 1 ? nameId(m_rooms, rooms.r[1]) : -1};
        if (rm.a < 0)
            std::swap(rm.a, rm.b);
        const int id = int(m_textRooms.size());
        m_textRooms.push_back(rm);
        ids.insert(text, id);
        return id;
    }

    // SootvKlassa on the emptiness of the current state.
    bool valid(int c) const
    {
        return validBlock(
            m_bounds[size_t(c)], R, [&](int r) { return s.emp[size_t(at(r, c))] != 0; },
            [&](int r) { return m_lockedCell[size_t(at(r, c))] != 0; });
    }

    int gapsOf(int t) const
    {
        quint32 m = s.maskT[size_t(t)];
        if (std::popcount(m) < 2)
            return 0;
        int prev = std::countr_zero(m);
        m &= m - 1;
        int g = 0;
        while (m) {
            const int r = std::countr_zero(m);
            g += int(s.occT[size_t(tr(t, prev))]) * (r - prev - 1);
            prev = r;
            m &= m - 1;
        }
        return g;
    }

    void addTeacher(int t, int r, int c, int sign)
    {
        quint16 &n = s.occT[size_t(tr(t, r))];
        if (sign > 0) {
            if (n >= 1)
                ++s.tconf;
            ++n;
            s.maskT[size_t(t)] |= 1u << r;
        } else {
            --n;
            if (n >= 1)
                --s.tconf;
            else
                s.maskT[size_t(t)] &= ~(1u << r);
        }
        s.whoT[size_t(tr(t, r))] += sign * c;
        if (m_teacherStamp[size_t(t)] != m_stamp) {
            m_teacherStamp[size_t(t)] = m_stamp;
            m_touched.push_back(t);
        }
    }

    void addRoom(int rm, int r, int sign)
    {
        quint16 &n = s.occR[size_t(rm * (R + 1) + r)];
        if (sign > 0) {
            if (n >= 1)
                ++s.rconf;
            ++n;
        } else {
            --n;
            if (n >= 1)
                --s.rconf;
        }
    }

    void place(int r, int c, int sign)
    {
        const int k = at(r, c);
        const Pair &t = m_hintTeachers[size_t(s.hid[size_t(k)])];
        if (t.a >= 0)
            addTeacher(t.a, r, c, sign);
        if (t.b >= 0)
            addTeacher(t.b, r, c, sign);
        const Pair &rm = m_textRooms[size_t(s.rid[size_t(k)])];
        if (rm.a >= 0)
            addRoom(rm.a, r, sign);
        if (rm.b >= 0)
            addRoom(rm.b, r, sign);
    }

    void rebuildCounters()
    {
        s.occT.assign(size_t(T * (R + 1)), 0);
        s.whoT.assign(size_t(T * (R + 1)), 0);
        s.maskT.assign(size_t(T), 0);
        s.gapsT.assign(size_t(T), 0);
        s.occR.assign(size_t(std::max(1, NR) * (R + 1)), 0);
        s.tconf = s.rconf = s.gaps = 0;
        m_teacherStamp.assign(size_t(T), 0);
        for (int r = 1; r <= R; ++r)
            for (int c = 1; c <= C; ++c)
                place(r, c, +1);
        m_touched.clear();
        for (int t = 0; t < T; ++t) {
            s.gapsT[size_t(t)] = gapsOf(t);
            s.gaps += s.gapsT[size_t(t)];
        }
    }

    void swapCells(int a, int b, int c)
    {
        place(a, c, -1);
        place(b, c, -1);
        const int ka = at(a, c), kb = at(b, c);
        std::swap(s.hid[size_t(ka)], s.hid[size_t(kb)]);
        std::swap(s.rid[size_t(ka)], s.rid[size_t(kb)]);
        std::swap(s.emp[size_t(ka)], s.emp[size_t(kb)]);
        std::swap(s.src[size_t(ka)], s.src[size_t(kb)]);
        place(a, c, +1);
        place(b, c, +1);
    }

    // Adds to the chain every class that has teacher t in row r.
    bool pullTeacher(int t, int r)
    {
        const int n = s.occT[size_t(tr(t, r))];
        if (n == 0)
            return true;
        if (n == 1)
            return pullClass(s.whoT[size_t(tr(t, r))]);
        for (int c = 1; c <= C; ++c) {
            const Pair &p = m_hintTeachers[size_t(s.hid[size_t(at(r, c))])];
            if ((p.a == t || p.b == t) && !pullClass(c))
                return false;
        }
        return true;
    }

    bool pullClass(int c)
    {
        if (c < 1 || c > C)
            return false;
        if (m_colStamp[size_t(c)] == m_chainStamp)
            return true;
        m_colStamp[size_t(c)] = m_chainStamp;
        m_chain.push_back(c);
        return true;
    }

    // The classes that must swap rows a and b together with class c0 so that
    // no teacher meets another lesson of theirs in either row. False when a
    // class of the chain cannot move in one of the rows.
    bool buildChain(int c0, int a, int b)
    {
        m_chain.clear();
        ++m_chainStamp;
        pullClass(c0);
        for (size_t i = 0; i < m_chain.size(); ++i) {
            const int x = m_chain[i];
            if (!m_movable[size_t(at(a, x))] || !m_movable[size_t(at(b, x))])
                return false;
            const Pair &ta = m_hintTeachers[size_t(s.hid[size_t(at(a, x))])];
            const Pair &tb = m_hintTeachers[size_t(s.hid[size_t(at(b, x))])];
            for (int t : {ta.a, ta.b})
                if (t >= 0 && !pullTeacher(t, b))
                    return false;
            for (int t : {tb.a, tb.b})
                if (t >= 0 && !pullTeacher(t, a))
                    return false;
        }
        return true;
    }

    void step(Rng &rng, double temp)
    {
        const int c0 = m_moveCols[size_t(rng.below(int(m_moveCols.size())))];
        const std::vector<int> &rows = m_colMovable[size_t(c0)];
        const int n = int(rows.size());
        const int ia = rng.below(n);
        int ib = rng.below(n - 1);
        if (ib >= ia)
            ++ib;
        const int a = rows[size_t(ia)], b = rows[size_t(ib)];
        if (s.emp[size_t(at(a, c0))] && s.emp[size_t(at(b, c0))])
            return;
        // While coincidences remain, a share of plain swaps (one class only)
        // is what can remove them; otherwise the swap is closed into a chain.
        const bool plain = s.tconf > 0 && rng.below(4) == 0;
        if (plain) {
            m_chain.assign(1, c0);
        } else if (!buildChain(c0, a, b)) {
            return;
        }
        tryChain(a, b, rng, temp);
    }

    void tryChain(int a, int b, Rng &rng, double temp)
    {
        for (int c : m_chain)
            if (m_fixedShape[size_t(c)] && s.emp[size_t(at(a, c))] != s.emp[size_t(at(b, c))])
                return;
        ++m_stamp;
        m_touched.clear();
        const int t0 = s.tconf, r0 = s.rconf;
        for (int c : m_chain)
            swapCells(a, b, c);
        bool ok = true;
        for (int c : m_chain)
            if (s.emp[size_t(at(a, c))] != s.emp[size_t(at(b, c))] && !valid(c)) {
                ok = false;
                break;
            }
        int dG = 0;
        if (ok) {
            for (int t : m_touched) {
                const int g = gapsOf(t);
                m_newGaps[size_t(t)] = g;
                dG += g - s.gapsT[size_t(t)];
            }
            const int delta = kWeightTeacher * (s.tconf - t0) + kWeightRoom * (s.rconf - r0) + dG;
            ok = delta <= 0 || (temp > 0 && rng.unit() < std::exp(-double(delta) / temp));
        }
        if (!ok) {
            for (auto it = m_chain.rbegin(); it != m_chain.rend(); ++it)
                swapCells(a, b, *it);
            return;
        }
        for (int t : m_touched)
            s.gapsT[size_t(t)] = m_newGaps[size_t(t)];
        s.gaps += dG;
        ++m_accepted;
#ifndef QT_NO_DEBUG
        for (int c : m_chain)
            Q_ASSERT(m_fixedShape[size_t(c)] || debugSootvKlassa(c));
#endif
        const OptimizeScore sc = score();
        if (sc < m_bestScore) {
            m_bestScore = sc;
            m_best = s.src;
        }
    }

#ifndef QT_NO_DEBUG
    // The class's block checked by the frame's SootvKlassa.
    bool debugSootvKlassa(int c) const
    {
        CellGrid<QString> ur;
        CellGrid<TFontStyles> styl;
        ur.resize(R, C);
        styl.resize(R, C);
        for (int r = 1; r <= R; ++r) {
            ur(r, c) = m_orig.itog_ur(s.src[size_t(at(r, c))], c);
            styl(r, c) = m_orig.itog_styl(r, c);
        }
        return SootvKlassa(f, c, ur, styl);
    }
#endif

    void write(const std::vector<int> &src, TPodbor &p) const
    {
        for (int c = 1; c <= C; ++c)
            for (int r = 1; r <= R; ++r) {
                const int from = src[size_t(at(r, c))];
                p.itog_ur(r, c) = m_orig.itog_ur(from, c);
                p.itog_kab(r, c) = m_orig.itog_kab(from, c);
                p.itog_uch(r, c) = m_orig.itog_uch(from, c);
                p.itog_styl(r, c) = m_orig.itog_styl(r, c);
            }
    }

    [[maybe_unused]] const ArrangeFrame &f; // read by the debug checks only
    const TPodbor &m_orig;
    int R = 0, C = 0, W = 0, T = 0, NR = 0;
    State s;
    std::vector<quint8> m_lockedCell, m_movable, m_fixedShape;
    std::vector<ShiftBounds> m_bounds;
    std::vector<std::vector<int>> m_colMovable;
    std::vector<int> m_moveCols;
    std::vector<Pair> m_hintTeachers, m_textRooms;
    NameTable m_teachers, m_rooms;
    std::deque<QString> m_roomTexts; // room texts with "\" read as "/", seen by m_rooms' views
    std::vector<int> m_teacherStamp, m_touched, m_newGaps, m_colStamp, m_chain;
    int m_stamp = 0, m_chainStamp = 0, m_invalid = 0;
    std::vector<int> m_best;
    OptimizeScore m_bestScore;
    qint64 m_evaluations = 0, m_accepted = 0;
};

} // namespace

OptimizeScore scoreDay(const ArrangeFrame &f, const TPodbor &p)
{
    if (!coversFrame(f, p))
        return {};
    const Search s(f, p);
    return s.score();
}

OptimizeReport optimizeDay(const ArrangeFrame &f, TPodbor &p, const OptimizeOptions &o, OptimizeObserver *observer)
{
    OptimizeReport rep;
    if (!coversFrame(f, p) || f.rows() > 31)
        return rep;
    const OptimizeScore given = scoreDay(f, p);
    // Classes whose block is broken are closed up first, as the passes'
    // repair does; one that stays broken keeps its row pattern.
    TPodbor start = p;
    for (int c = 1; c <= f.cols(); ++c)
        if (!SootvKlassa(f, c, start.itog_ur, start.itog_styl))
            closeUpColumn(f, start, QString(), c);
    Search search(f, start);
    rep = search.run(o, observer);
    // The figures as given; the day is only replaced by one that is no worse.
    rep.before = given;
    if (given < rep.after)
        rep.after = given;
    else
        search.writeBest(p);
    return rep;
}

} // namespace raspedit

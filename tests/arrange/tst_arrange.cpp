// Auto-arrangement: the block and coincidence checks, the free-row search,
// compaction around locks, and whole runs with a fixed seed (choice of the
// pass, stop, undo).
#include "../schedule/dayfixture.h"
#include "analysis/arrange.h"
#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/locks.h"
#include "arrangeday.h"
#include "core/cp1251.h"
#include "refdata/loading.h"
#include "schedule/dayfiles.h"

#include <QTest>

using namespace raspedit;

namespace {

// A day of `cols` classes and `rows` lesson rows built in memory.
struct Day : testing::ArrangeDay
{
    using ArrangeDay::ArrangeDay;
    // Builds the frame from the day's state, its all-rows limits, max_ur as the row count and
    // klassvis.
    ArrangeFrame frame() const { return ArrangeFrame(st, limits(), st.max_ur, st.klassvis); }
    // Returns one entry per table row, including trailing empty rows; four rows always give four
    // entries. Each entry is "subject:teacher", or empty where the row has no subject.
    QStringList col(int c) const
    {
        QStringList l;
        for (int r = 1; r <= t.rows(); ++r)
            l << (t.cell(r, c).ur.isEmpty() ? QString() : t.cell(r, c).ur + u':' + t.cell(r, c).uch);
        return l;
    }
};

// Records every pass; ends passes or stops the run where asked.
class Script : public ArrangeObserver
{
public:
    // Must be set before a run, since iteration() reads RecExit through this pointer without
    // checking it.
    ProgramState *st = nullptr;
    AutoArrange *a = nullptr; // when set, Stop is pressed through its button
    int endPassAfter = 0;     // end every pass after this many iterations (0: never)
    int stopPass = 0;         // press Stop in this pass ...
    int stopAfter = 0;        // ... after this many iterations
    QList<int> passesSeen;
    QList<bool> panelSeen;    // Rct_PrBar2 at every iteration
    bool undoWhileEnding = true; // an undo pressed after Stop was refused
    // Called once per iteration. When a is set it records the panel state, and it presses Stop
    // once the chosen pass reaches stopAfter iterations. The RecExit test keeps Stop from being
    // pressed a second time once RecExit is set. Returning true ends the current pass.
    bool iteration(const ArrangeStep &s) override
    {
        if (a)
            panelSeen << a->Rct_PrBar2;
        // Passes are numbered from 1 (stopDuringSecondPass sees {1, 2}), so the default stopPass
        // of 0 never stops a run.
        if (s.pass == stopPass && s.iterations >= stopAfter && st->RecExit == 0) {
            if (a) {
                // Presses Stop through the button. The following check records whether Run is on,
                // Stop off and Undo on, and whether both Undo and a new run were refused.
                a->Circle2Click();
                // Idle at once; the old run still ends before anything new starts.
                undoWhileEnding = a->Circle1 && !a->Circle2 && a->Circle3 && !a->Circle3Click()
                                  && !a->Circle1Click({}).ran;
            } else {
                // Without a button object, Stop is requested by setting RecExit directly.
                st->RecExit = 1;
            }
        }
        // With endPassAfter 0 this never ends a pass. With 5 it ends a pass once the iteration
        // count reaches 5.
        return endPassAfter > 0 && s.iterations >= endPassAfter;
    }
    void pass(const ArrangeStep &s) override { passesSeen << s.pass; }
};

// Everything a cell shows, the label over a lock and the gap text only where
// they are shown.
QString shown(const DayCell &c)
{
    // The fields are joined with '|'. The label and gap text count only when visible, so hidden
    // leftovers never make two cells differ.
    return QStringList{c.ur, c.kab, c.uch, c.labVisible ? c.lab : QString(), c.oknaVisible ? c.okna : QString(),
                       QString::number(c.styl), QString::number(c.urVisible), QString::number(c.imgVisible),
                       QString::number(c.labVisible), QString::number(c.oknaVisible), QString::number(c.fill, 16),
                       QString::number(c.urColor, 16), QString::number(c.kabColor, 16)}
        .join(u'|');
}

// Lists every cell row by row as "r,c: fields" and appends Memo1, so two days are equal only if
// their note text matches too.
QStringList shown(const DayTable &t)
{
    QStringList l;
    for (int r = 1; r <= t.rows(); ++r)
        for (int c = 1; c <= t.cols(); ++c)
            l << QStringLiteral("%1,%2: ").arg(r).arg(c) + shown(t.cell(r, c));
    l << t.Memo1;
    return l;
}

// Compares only subject, room, teacher and style, ignoring colours and labels. b is read with a's
// dimensions, so both tables must be the same size.
bool sameCells(const DayTable &a, const DayTable &b)
{
    for (int r = 1; r <= a.rows(); ++r)
        for (int c = 1; c <= a.cols(); ++c) {
            const DayCell &x = a.cell(r, c), &y = b.cell(r, c);
            if (x.ur != y.ur || x.kab != y.kab || x.uch != y.uch || x.styl != y.styl)
                return false;
        }
    return true;
}

} // namespace

class TestArrange : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a column's cells from row 1, its locked rows, the allowance for missing first
    // lessons (CBox11) and the expected verdict.
    void sootvKlassa_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QList<int>>("locked");
        QTest::addColumn<int>("allowance");
        QTest::addColumn<bool>("valid");
        QTest::newRow("block from row 1") << QStringList{"a", "b", "c"} << QList<int>{} << 0 << true;
        QTest::newRow("starts in row 2, allowance 1") << QStringList{"", "b", "c"} << QList<int>{} << 1 << true;
        // An allowance of 1 tolerates one empty first row, and two empty rows fail. The next two
        // rows show that two empty rows pass only when both are locked.
        QTest::newRow("starts in row 3, allowance 1, rows 1-2 free")
            << QStringList{"", "", "c", "d"} << QList<int>{} << 1 << false;
        QTest::newRow("starts in row 3, allowance 1, rows 1-2 locked")
            << QStringList{"", "", "c", "d"} << QList<int>{1, 2} << 1 << true;
        QTest::newRow("starts in row 3, only row 1 locked")
            << QStringList{"", "", "c", "d"} << QList<int>{1} << 1 << false;
        QTest::newRow("hole") << QStringList{"a", "", "c"} << QList<int>{} << 0 << false;
        // A locked empty row inside the block still counts as a hole.
        QTest::newRow("locked hole") << QStringList{"a", "", "c"} << QList<int>{2} << 0 << false;
        QTest::newRow("empty column") << QStringList{"", "", ""} << QList<int>{} << 0 << true;
        // With CBox12 at 4 only rows 1 to 4 count: a, b and c, then the empty row 4 ends the
        // block, and the hole at row 6 is never seen.
        QTest::newRow("hole after the last row looked at")
            << QStringList{"a", "b", "c", "", "e", "", "g"} << QList<int>{} << 0 << true;
    }
    void sootvKlassa()
    {
        QFETCH(QStringList, cells);
        QFETCH(QList<int>, locked);
        QFETCH(int, allowance);
        QFETCH(bool, valid);
        // One class of eight rows. The frame below is built directly with 8 rows and 1 class so
        // that CBox11 and CBox12 can be set freely.
        Day d(1, 8);
        d.column(1, cells);
        for (int r : locked)
            d.lock(r, 1);
        ArrangeLimits l = d.limits();
        l.CBox11 = allowance;
        l.CBox12 = 4; // "максимум уроков": rows after 4 are not looked at
        const ArrangeFrame f(d.st, l, 8, 1);
        const TPodbor p = d.snap();
        QCOMPARE(SootvKlassa(f, 1, p.itog_ur, p.itog_styl), valid);
    }

    // With the second shift on, class 2 still gets first-shift bounds while class 3 gets
    // second-shift bounds shifted by vt_sm_y. Start is 1 + 4 = 5, end is CBox12 5 + 4 = 9 (also
    // L()), and the allowance comes from CBox21.
    void secondShiftBounds()
    {
        Day d(3, 10);
        d.st.settings.CheckBox3 = true;
        d.st.vt_sm_x = 2;
        d.st.vt_sm_y = 4;
        ArrangeLimits l;
        l.CBox11 = 1;
        l.CBox12 = 5;
        l.CBox21 = 2;
        l.CBox22 = 5;
        const ArrangeFrame f(d.st, l, 10, 3);
        QVERIFY(f.secondShift());
        QCOMPARE(f.L(), 9);
        const ShiftBounds b1 = f.bounds(2), b2 = f.bounds(3);
        QCOMPARE((QList<int>{b1.start, b1.end, b1.allowance, b1.offset}), (QList<int>{1, 5, 1, 0}));
        QCOMPARE((QList<int>{b2.start, b2.end, b2.allowance, b2.offset}), (QList<int>{5, 9, 2, 4}));
        // The second-shift class may start two rows late (rows 5, 6 missing)...
        d.column(3, {"", "", "", "", "", "", "x", "y"});
        TPodbor p = d.snap();
        QVERIFY(SootvKlassa(f, 3, p.itog_ur, p.itog_styl));
        // ... but not three.
        d.column(3, {"", "", "", "", "", "", "", "y"});
        p = d.snap();
        QVERIFY(!SootvKlassa(f, 3, p.itog_ur, p.itog_styl));
        // Without "Вторая смена" every class is a first-shift class.
        d.st.settings.CheckBox3 = false;
        const ArrangeFrame g(d.st, l, 10, 3);
        QVERIFY(!g.secondShift());
        QCOMPARE(g.bounds(3).start, 1);
        QCOMPARE(g.L(), 5);
    }

    // Sootv gives 1 when no teacher appears twice in the examined rows, and 0 otherwise. A
    // comma-joined cell counts as each of its names, so Петров in (2,1) and (2,2) clash, while Ким
    // and Кимова in row 1 do not.
    void sootvComparesWholeNames()
    {
        Day d(3, 3);
        d.column(1, {"a:Ким", "b:Иванов, Петров"});
        d.column(2, {"c:Кимова", "d:Петров"});
        d.column(3, {"e:", "f:Сидоров"});
        ArrangeLimits l = d.limits();
        l.CBox12 = 1; // only row 1: Ким and Кимова are two teachers
        QCOMPARE(Sootv(ArrangeFrame(d.st, l, 3, 3), d.snap().itog_uch), 1);
        l.CBox12 = 2; // row 2: Петров twice
        QCOMPARE(Sootv(ArrangeFrame(d.st, l, 3, 3), d.snap().itog_uch), 0);
    }

    // Column 1 has A in row 1, and column 2 has A in row 3, which leaves row 2 as the free row.
    // Over 30 seeds, three equal remembered answers (all empty, or "2" three times) only ever
    // yield rows 1 or 3. Three different remembered answers always yield row 2.
    void svobodUrForcedBranch()
    {
        // Teacher A in (1,1) and (3,2); the only free row of column 1 is 2.
        Day d(2, 3);
        d.column(1, {"x:A", "y:B", "z:C"});
        d.column(2, {"u:D", "v:E", "w:A"});
        const ArrangeFrame f = d.frame();
        const TPodbor p = d.snap();
        QSet<QString> forced;
        // A fresh generator is made per seed and shared by the three calls in turn.
        for (quint32 seed = 1; seed <= 30; ++seed) {
            QRandomGenerator rng(seed);
            // Three equal remembered answers (as at the start of a run: all empty).
            d.st.povtor_svobodur = {QString(), QString(), QString(), QString()};
            forced << SvobodUr(d.st, f, p, 1, QStringLiteral("A"), rng);
            d.st.povtor_svobodur = {QString(), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")};
            forced << SvobodUr(d.st, f, p, 1, QStringLiteral("A"), rng);
            d.st.povtor_svobodur = {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
            QCOMPARE(SvobodUr(d.st, f, p, 1, QStringLiteral("A"), rng), QStringLiteral("2"));
        }
        QCOMPARE(forced, (QSet<QString>{QStringLiteral("1"), QStringLiteral("3")}));

        // A locked row is never offered, not even by force (a draw past the
        // last busy row leaves the free answer).
        d.lock(3, 1);
        // The snapshot is taken again so that q carries the new lock on (3,1) in its style array.
        const TPodbor q = d.snap();
        QSet<QString> locked;
        for (quint32 seed = 1; seed <= 30; ++seed) {
            QRandomGenerator rng(seed);
            d.st.povtor_svobodur = {QString(), QString(), QString(), QString()};
            locked << SvobodUr(d.st, f, q, 1, QStringLiteral("A"), rng);
        }
        QCOMPARE(locked, (QSet<QString>{QStringLiteral("1"), QStringLiteral("2")}));
    }

    // The column holds a in row 3 and b in row 5, with an empty locked row 2. Moving up and the
    // default move down both give a, lock, b. With CBox11 at 2, moving down starts the block at
    // row 3, and the locked row 2 fills one of the two missing first rows.
    void compactionAroundLocks()
    {
        Day d(1, 6);
        d.column(1, {"", "", "a:A", "", "b:B", ""});
        d.lock(2, 1); // an empty locked slot stays where it is
        const ArrangeFrame f = d.frame();
        const TPodbor p = d.snap();
        // Lists the subject of each row, with '#' appended where the row is locked.
        auto col = [](const TPodbor &x) {
            QStringList l;
            for (int r = 1; r <= x.itog_ur.rows(); ++r)
                l << x.itog_ur(r, 1) + (x.itog_styl(r, 1) == kStylLocked ? QStringLiteral("#") : QString());
            return l;
        };
        QCOMPARE(col(RaspKlassUp(f, p, QString(), 1)), (QStringList{"a", "#", "b", "", "", ""}));
        QCOMPARE(col(RaspUp(f, p, QString())), (QStringList{"a", "#", "b", "", "", ""}));
        QCOMPARE(col(RaspKlassDown(f, p, QString(), 1)), (QStringList{"a", "#", "b", "", "", ""}));
        ArrangeLimits l = d.limits();
        l.CBox11 = 2; // the block starts after two missing first lessons
        QCOMPARE(col(RaspKlassDown(ArrangeFrame(d.st, l, 6, 1), p, QString(), 1)),
                 (QStringList{"", "#", "a", "b", "", ""}));
        // A vacated cell takes the given teacher hint and is unlocked.
        const TPodbor up = RaspKlassUp(f, p, QStringLiteral("-"), 1);
        // Row 5 was vacated when b moved up to row 3, so it carries the hint. Row 1 now holds a
        // with its teacher A.
        QCOMPARE(up.itog_uch(5, 1), QStringLiteral("-"));
        QCOMPARE(up.itog_uch(1, 1), QStringLiteral("A"));
    }

    // With vt_sm_x 1 and vt_sm_y 4, class 2 is a second-shift class offset by 4. Moving down packs
    // a and b into rows 5 and 6, and rows 1 to 4 stay empty.
    void secondShiftClassStaysInItsShift()
    {
        Day d(2, 8);
        d.st.settings.CheckBox3 = true;
        d.st.vt_sm_x = 1;
        d.st.vt_sm_y = 4;
        d.column(2, {"", "", "", "", "", "a:A", "", "b:B"});
        ArrangeLimits l = d.limits();
        l.CBox21 = 1;
        l.CBox22 = 4;
        const TPodbor down = RaspKlassDown(ArrangeFrame(d.st, l, 8, 2), d.snap(), QString(), 2);
        for (int r = 1; r <= 4; ++r)
            QVERIFY(down.itog_ur(r, 2).isEmpty());
        QCOMPARE(down.itog_ur(5, 2), QStringLiteral("a"));
        QCOMPARE(down.itog_ur(6, 2), QStringLiteral("b"));
    }

    // An empty schedule gives a message without asking anything. After one lesson is added,
    // answering "Нет" to the question cancels the run and leaves Undo off and refused.
    void emptyScheduleAndRefusal()
    {
        Day d(2, 6);
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        QVERIFY(!a.Circle1Click({}).ran);
        QCOMPARE(d.prompt.messages, QStringList{"Заполните расписание"});
        QVERIFY(d.prompt.questions.isEmpty());

        d.column(1, {"a:A"});
        d.prompt.answers = QStringList{"Нет"};
        QVERIFY(!a.Circle1Click({}).ran);
        QCOMPARE(d.prompt.questions, QStringList{"Несохраненные данные будут удалены.\r\nПродолжить?"});
        QVERIFY(!a.Circle3 && !a.Circle3Click());
    }

    // Every teacher appears at most once in each row across classes. Each of the four passes
    // therefore ends at 0 iterations, solved, with the gap sum unchanged. Pass 1 is chosen, the
    // cells stay the same and the progress panel ends hidden.
    void noCoincidencesEndsEveryPassAtOnce()
    {
        Day d(3, 6);
        d.column(1, {"a:A", "b:B", "c:C"});
        d.column(2, {"d:B", "e:A", "f:D"});
        d.column(3, {"g:C", "h:D", "i:A"});
        const DayTable before = d.t;
        // Taken before the run in mode 2; every pass's sum must equal it.
        const int startGaps = Okna(d.st, d.t, 2, -1);
        // max_prohod sets how many passes run; here 4, matching passes.size().
        d.st.max_prohod = 4;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.limits();
        o.seed = 7;
        const ArrangeResult r = a.Circle1Click(o);
        QVERIFY(r.ran);
        QCOMPARE(r.passes.size(), 4);
        QCOMPARE(r.chosen, 1);
        QVERIFY(!r.stopped);
        for (const PassReport &p : r.passes) {
            QCOMPARE(p.iterations, 0);
            QVERIFY(p.solved);
            QCOMPARE(p.sum, startGaps);
        }
        QVERIFY(sameCells(before, d.t));
        QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово!"));
        QVERIFY(a.Circle1 && !a.Circle2 && a.Circle3 && !a.Rct_PrBar2);
        QCOMPARE(a.Label25, QStringLiteral("Проход 4 из 4"));
    }

    // A clashes in row 1 (classes 1 and 2) and B in row 2 (classes 1 and 2), and (6,4) is an empty
    // locked slot. After three passes the day must be clash-free with a valid block per class.
    // Each class must keep exactly its lessons, and the lock must stay in place.
    void resolvesCoincidencesAndKeepsEachClassItsLessons()
    {
        Day d(4, 6);
        d.column(1, {"a:A", "b:B", "c:C", "d:D"});
        d.column(2, {"e:A", "f:B", "g:E", "h:F"});
        d.column(3, {"i:C", "j:G", "k:A", "l:H"});
        d.column(4, {"m:D", "n:C", "o:H", "p:A"});
        d.lock(6, 4);
        const DayTable before = d.t;
        d.st.max_prohod = 3;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.limits();
        o.limits.CBox12 = 5;
        o.seed = 11;
        const ArrangeResult r = a.Circle1Click(o);
        QCOMPARE(r.passes.size(), 3);
        for (const PassReport &p : r.passes) {
            QVERIFY(p.solved);
            QVERIFY(p.iterations > 0);
        }
        const ArrangeFrame f(d.st, o.limits, 6, 4);
        const TPodbor now = d.snap();
        QCOMPARE(Sootv(f, now.itog_uch), 1);
        // Each column's subject+teacher pairs are sorted before comparing, so only their positions
        // may change.
        for (int c = 1; c <= 4; ++c) {
            QVERIFY(SootvKlassa(f, c, now.itog_ur, now.itog_styl));
            QStringList was;
            for (int rr = 1; rr <= 6; ++rr)
                if (!before.cell(rr, c).ur.isEmpty())
                    was << before.cell(rr, c).ur + before.cell(rr, c).uch;
            QStringList is;
            for (int rr = 1; rr <= 6; ++rr)
                if (!d.t.cell(rr, c).ur.isEmpty())
                    is << d.t.cell(rr, c).ur + d.t.cell(rr, c).uch;
            was.sort();
            is.sort();
            QCOMPARE(is, was);
        }
        QCOMPARE(d.t.cell(6, 4).styl, kStylLocked);
        // The chosen pass has the fewest gaps; an equal later pass never wins.
        int min = r.passes.first().sum, first = 1;
        for (const PassReport &p : r.passes)
            if (p.sum < min) {
                min = p.sum;
                first = p.pass;
            }
        QCOMPARE(r.chosen, first);
        // Three passes leave four entries in var_rasp.
        QCOMPARE(d.st.var_rasp.size(), 4);
    }

    // A is in row 1 of both classes and only two rows are examined. All six passes score 0, pass 1
    // is chosen, and the table's row 2 shows pass 1's teachers.
    void tiesKeepTheEarlierPass()
    {
        // Whichever class gives way, nobody has a gap: every pass scores 0.
        Day d(2, 4);
        d.column(1, {"a:A", "b:B"});
        d.column(2, {"c:A", "d:C"});
        d.st.max_prohod = 6;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.limits();
        o.limits.CBox12 = 2;
        o.seed = 3;
        const ArrangeResult r = a.Circle1Click(o);
        QCOMPARE(r.passes.size(), 6);
        for (const PassReport &p : r.passes)
            QCOMPARE(p.sum, 0);
        QCOMPARE(r.chosen, 1);
        for (int c = 1; c <= 2; ++c)
            QCOMPARE(d.t.cell(2, c).uch, d.st.var_rasp[1].itog_uch(2, c));
    }

    // With CBox12 at 1 each class has only row 1, so A's clash can never be solved. Every pass is
    // cut off after 5 iterations, and Stop is pressed in pass 2 after 3. Passes 3 to 5 never run
    // and keep a sum of -1.
    void stopDuringSecondPass()
    {
        // Teacher A twice in row 1 with one row per class: no pass can succeed.
        Day d(2, 6);
        d.column(1, {"a:A"});
        d.column(2, {"b:A"});
        d.st.max_prohod = 5;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        Script s;
        s.st = &d.st;
        s.a = &a;
        s.endPassAfter = 5;
        s.stopPass = 2;
        s.stopAfter = 3;
        ArrangeOptions o;
        o.limits = d.limits();
        o.limits.CBox12 = 1;
        o.seed = 5;
        const ArrangeResult r = a.Circle1Click(o, &s);
        QVERIFY(r.stopped);
        QCOMPARE(s.passesSeen, (QList<int>{1, 2}));
        QCOMPARE(r.passes.size(), 2);
        QCOMPARE(r.passes[1].iterations, 3);
        QVERIFY(s.undoWhileEnding);
        QVERIFY(!s.panelSeen.contains(false)); // five passes: the progress panel is shown
        QVERIFY(!r.passes[1].solved);
        QVERIFY(d.st.var_rasp[2].sum != -1);
        for (int p = 3; p <= 5; ++p)
            QCOMPARE(d.st.var_rasp[p].sum, -1);
        QVERIFY(r.chosen == 1 || r.chosen == 2);
        QCOMPARE(d.prompt.messages.last(),
                 QStringLiteral("Сделайте несколько перестановок вручную и повторите автоподбор еще раз"));
        QCOMPARE(d.st.RecExit, 1);
    }

    // The A lesson of class 2 is locked, so across 12 seeds class 2 stays exactly as it was. Class
    // 1's A must move out of row 1.
    void lockedPartnerMovesTheUnlockedLesson()
    {
        for (quint32 seed = 1; seed <= 12; ++seed) {
            Day d(2, 4);
            d.column(1, {"a:A", "b:B", "c:C"});
            d.column(2, {"d:A", "e:D", "f:E"});
            d.lock(1, 2);
            AutoArrange a(d.st, d.t, d.engine, d.prompt);
            ArrangeOptions o;
            o.limits = d.limits();
            o.limits.CBox12 = 3;
            o.seed = seed;
            const ArrangeResult r = a.Circle1Click(o);
            QVERIFY(r.passes.first().solved);
            QCOMPARE(d.col(2), (QStringList{"d:A", "e:D", "f:E", QString()}));
            QVERIFY(d.t.cell(1, 1).uch != QStringLiteral("A"));
            QCOMPARE(d.t.cell(1, 2).styl, kStylLocked);
        }
    }

    // Mirror of the previous case with the lock in class 1. The pass is capped at 2000 iterations
    // through the Script, and it must finish well under that cap with "Готово!".
    void lockedLeftLessonMovesItsPartner()
    {
        // The locked lesson is on the left of the clash; before, the scan
        // never found it and the pass ran until it was stopped (here: cut
        // off after 2000 iterations and reported unsolved).
        for (quint32 seed = 1; seed <= 12; ++seed) {
            Day d(3, 4);
            d.column(1, {"a:A", "b:B", "c:C"});
            d.column(2, {"x:F", "y:G", "z:H"});
            d.column(3, {"d:A", "e:D", "f:E"});
            d.lock(1, 1);
            AutoArrange a(d.st, d.t, d.engine, d.prompt);
            Script s;
            s.st = &d.st;
            s.endPassAfter = 2000;
            ArrangeOptions o;
            o.limits = d.limits();
            o.limits.CBox12 = 3;
            o.seed = seed;
            const ArrangeResult r = a.Circle1Click(o, &s);
            QVERIFY(r.passes.first().solved);
            QVERIFY(r.passes.first().iterations < 2000);
            QCOMPARE(d.col(1), (QStringList{"a:A", "b:B", "c:C", QString()}));
            QCOMPARE(d.t.cell(1, 1).styl, kStylLocked);
            QVERIFY(d.t.cell(1, 3).uch != QStringLiteral("A"));
            QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово!"));
        }
    }

    // After a one-iteration run only the first remembered slot holds an answer. Slots 2 and 3,
    // preset to "2" and "3", must be empty. With a single pass the panel is never shown.
    void runStartsWithEmptyAnswers()
    {
        // Remembered answers of an earlier run are emptied at the start (so
        // the first search is a forced one, see svobodUrForcedBranch).
        Day d(2, 3);
        d.column(1, {"x:A", "y:B", "z:C"});
        d.column(2, {"u:A", "v:E", "w:F"});
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        Script s;
        s.st = &d.st;
        s.a = &a;
        s.endPassAfter = 1;
        d.st.povtor_svobodur = {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        ArrangeOptions o;
        o.limits = d.limits();
        o.seed = 1;
        a.Circle1Click(o, &s);
        QVERIFY(!d.st.povtor_svobodur[1].isEmpty());
        QVERIFY(d.st.povtor_svobodur[2].isEmpty());
        QVERIFY(d.st.povtor_svobodur[3].isEmpty());
        QCOMPARE(s.panelSeen, QList<bool>{false}); // one pass: no progress panel
    }

    // After a solved run, answering "Нет" leaves the arranged day in place. A second undo puts
    // mode 4 back to mode 2 and paints the restored clash. It restores the room and the lock,
    // after which Undo is used up and both buttons but Run are off.
    void undoBringsBackTheScheduleBeforeTheRun()
    {
        Day d(3, 5);
        d.column(1, {"a:A", "b:B", "c:C"});
        d.column(2, {"d:A", "e:B", "f:D"});
        d.column(3, {"g:E", "h:A", "i:B"});
        d.t.cell(1, 1).kab = QStringLiteral("12");
        d.lock(5, 3);
        const DayTable before = d.t;
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.limits();
        o.limits.CBox12 = 4;
        o.seed = 9;
        QVERIFY(a.Circle1Click(o).passes.first().solved);
        QVERIFY(!sameCells(before, d.t));
        const DayTable after = d.t;

        d.prompt.answers = QStringList{"Нет"};
        QVERIFY(!a.Circle3Click());
        QVERIFY(sameCells(after, d.t));
        // Undo checks "совпадения" again: the coincidences of the restored
        // schedule are painted, not the lessons of a chosen teacher.
        d.t.regim = DayTable::Regim::sRadioButton4;
        QVERIFY(a.Circle3Click());
        QCOMPARE(d.t.regim, DayTable::Regim::sRadioButton2);
        QCOMPARE(d.t.cell(1, 1).urColor, kFontWhite); // A in row 1 of classes 1 and 2
        QCOMPARE(d.t.cell(1, 2).urColor, kFontWhite);
        QCOMPARE(d.t.cell(1, 3).urColor, kFontBlack);
        QCOMPARE(d.prompt.questions.last(), QStringLiteral("Вернуть предыдущее состояние расписания?"));
        QVERIFY(sameCells(before, d.t));
        QCOMPARE(d.prompt.messages.last(), QStringLiteral("Готово"));
        QVERIFY(a.Circle1 && !a.Circle2 && !a.Circle3);
        QVERIFY(!a.Circle3Click()); // used up
    }

    // The day is loaded with a subject lock and gap counters shown. After a run and two hand edits
    // to locks, undo must reproduce everything the loaded day showed, including the derived
    // teachers, labels and gap text.
    void undoDerivesEverythingOfTheRestoredDay()
    {
        // A school with a load, a subject locked automatically and a saved day
        // with two coincidences; gap counters shown.
        testing::DayFixture f;
        QVERIFY(f.open({QStringLiteral("5а"), QStringLiteral("5б"), QStringLiteral("6а")}, 5));
        Database &db = f.db();
        // Adds a teacher row to Nagruzka with colour 3. It writes the subject, followed by '\r',
        // into the column named after each class's id with "_kl" appended.
        const auto teach = [&](const QString &fio, const QString &subject, const QStringList &classes) {
            QVERIFY(db.Dob_v_Tabl_Stroku(QStringLiteral("Nagruzka"), fio, QStringLiteral("fio")));
            const QString id = db.lastInsertId();
            QVERIFY(db.ZapisDan(QStringLiteral("Nagruzka"), QStringLiteral("color"), QStringLiteral("3"), id));
            for (const QString &k : classes)
                QVERIFY(db.ZapisDan(QStringLiteral("Nagruzka"),
                                    db.ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), k) + QStringLiteral("_kl"),
                                    subject + u'\r', id));
        };
        teach(QStringLiteral("Иванов"), QStringLiteral("Математика"), {QStringLiteral("5а"), QStringLiteral("5б")});
        teach(QStringLiteral("Петров"), QStringLiteral("Физика"), {QStringLiteral("5а"), QStringLiteral("6а")});
        teach(QStringLiteral("Сидоров"), QStringLiteral("Химия"), {QStringLiteral("5б"), QStringLiteral("6а")});
        teach(QStringLiteral("Козлова"), QStringLiteral("Литература"), {QStringLiteral("5а")});
        QVERIFY(db.Dob_v_Tabl_Stroku(QStringLiteral("BlockPredm"), QStringLiteral("Литература"), QStringLiteral("nam")));
        QVERIFY(loadAll(f.st(), db));
        KlassCreate(f.st(), f.table);
        // The day file is stored as cp1251 bytes, the form that RaspLoad reads.
        f.write(QStringLiteral("r_data/a.ini"),
                cp1251::encode(QStringLiteral("ver.2.0\r\n5#3#\r\n5а#5б#6а#\r\n"
                                              "Математика#Математика#Физика#\r\nФизика#Химия#Химия#\r\n"
                                              "Литература#ИЗО#Физика#\r\n###\r\n#Химия##\r\n"
                                              "1#2#3#\r\n4#5#6#\r\n7#8#9#\r\n###\r\n###\r\nзаметка#\r\n")));
        // Set before loading so that the gap counters are part of the fresh snapshot.
        f.table.CheckBox4 = true;
        ScriptedPrompt prompt;
        DayEngine engine(f.st(), f.table, prompt);
        QVERIFY(RaspLoad(f.st(), db, f.table, engine, prompt, QStringLiteral("r_data/a.ini")));
        // Everything shown right after loading; the undo at the end must reproduce it exactly.
        const QStringList fresh = shown(f.table);
        QVERIFY(f.table.cell(3, 1).locked());       // Литература
        QVERIFY(!f.table.cell(1, 1).uch.isEmpty()); // teachers derived
        QVERIFY(f.table.cell(2, 2).oknaVisible);    // Сидоров: rows 2 and 5

        AutoArrange a(f.st(), f.table, engine, prompt);
        ArrangeOptions o;
        o.limits = defaultLimits(f.st(), f.table);
        o.seed = 4;
        QVERIFY(a.Circle1Click(o).solved);
        QVERIFY(shown(f.table) != fresh);
        // Edits after the run: a hand lock and the subject lock taken off.
        BlokUrYachejka(f.table, 1, 2);
        RazBlokUrYachejka(f.table, 3, 1);
        QVERIFY(a.Circle3Click());
        QCOMPARE(shown(f.table), fresh);
        QCOMPARE(f.table.cell(3, 1).lab, QStringLiteral("Литература"));
    }

    // 230 classes, each with its own teachers in rows 1 and 2, except that the last class repeats
    // T1 in row 1. The saved states must keep all 230 columns and the six rows, and the result
    // must be clash-free.
    void moreThan200Classes()
    {
        const int n = 230;
        Day d(n, 6);
        for (int c = 1; c <= n; ++c)
            d.column(c, {QStringLiteral("s:T%1").arg(c), QStringLiteral("t:U%1").arg(c)});
        d.column(n, {QStringLiteral("s:T1"), QStringLiteral("t:V")}); // T1 twice in row 1
        AutoArrange a(d.st, d.t, d.engine, d.prompt);
        ArrangeOptions o;
        o.limits = d.limits();
        o.limits.CBox12 = 2;
        o.seed = 2;
        const ArrangeResult r = a.Circle1Click(o);
        QVERIFY(r.passes.first().solved);
        QCOMPARE(d.st.var_rasp[0].itog_ur.cols(), n);
        QCOMPARE(d.st.sost_rasp.itog_ur.rows(), 6);
        QCOMPARE(Sootv(ArrangeFrame(d.st, o.limits, 6, n), d.snap().itog_uch), 1);
    }
};

QTEST_GUILESS_MAIN(TestArrange)
#include "tst_arrange.moc"

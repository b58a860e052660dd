// Auto-arrangement ("Автоподбор") of a day schedule.
//
// A randomised repair search: a lesson whose teacher coincides with another
// lesson of its row is swapped into a free row of its own class column, and
// classes whose lessons no longer form one block are closed up again. The
// search is run over several passes from the same starting schedule; each
// pass is scored by the teachers' gaps (Okna mode 2) and the pass with the
// fewest gaps is put into the table. Lessons never leave their class column;
// locked cells never move and are never moved into.
//
// The engine works on the snapshots of ProgramState (sost_rasp, var_rasp),
// sized to the rows and classes in use. It never repaints: after every
// iteration and every pass it calls an ArrangeObserver, which may show the
// current arrangement, process events and request a stop (RecExit := 1).
#pragma once

#include "analysis/arrangeframe.h"
#include "core/prompt.h"
#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace raspedit {

// CBox11 = CBox21 = 0; CBox12 and CBox22 as MaxUrVsego presets them (the last
// row holding a lesson of each shift), max_ur where MaxUrVsego gives nothing.
ArrangeLimits defaultLimits(const ProgramState &st, const DayTable &t);

// 1 when no two cells of one row (rows 1..L) share a teacher, else 0. Names
// are compared exactly; a missing name never matches.
int Sootv(const ArrangeFrame &f, const CellGrid<QString> &uch);

// Candidate rows (their designators, in row order) for the lesson of teacher
// hint `uch` in column jj of rasp's itog fields: rows of the column's bounds
// where no cell shares a teacher with `uch` and the cell of jj is not locked.
// When the answer is empty or the last three answers (st.povtor_svobodur)
// are all equal, one busy unlocked row is drawn instead (a forced move).
// Does not store the answer in povtor_svobodur.
QString SvobodUr(const ProgramState &st, const ArrangeFrame &f, const TPodbor &rasp, int jj, const QString &uch,
                 QRandomGenerator &rng);

// Copies of rasp with class column jj closed up from its first row, with it
// started right after the allowance, and with every invalid class closed up.
// Locked cells stay in place and are flowed around; a vacated cell gets the
// teacher hint `pust`, empty subject and room, and style {bold}.
TPodbor RaspKlassUp(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust, int jj);
TPodbor RaspKlassDown(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust, int jj);
TPodbor RaspUp(const ArrangeFrame &f, const TPodbor &rasp, const QString &pust);

// What the observer sees after an iteration or a pass.
struct ArrangeStep
{
    int pass = 0;          // 1..passes
    int passes = 0;        // max_prohod of the run
    qint64 iterations = 0; // iterations of this pass so far
    const TPodbor &sost_rasp; // itog fields: the arrangement being worked on
};

// What the observer sees while the gap optimizer improves the chosen day.
struct ImproveStep
{
    int gaps = 0;           // gaps of the best day so far
    int coincidences = 0;   // its teacher coincidences (0 once the day is solved)
    qint64 evaluations = 0; // moves evaluated so far
    double seconds = 0;     // time used so far
    const TPodbor &best;    // itog fields: the best day so far
};

class ArrangeObserver
{
public:
    virtual ~ArrangeObserver() = default;
    // After every iteration. The window shows sost_rasp's itog fields,
    // repaints and processes its events here (the stop button sets RecExit).
    // Returning true ends this pass now; it is scored like a stopped pass,
    // but the following passes still run (a time budget per pass).
    virtual bool iteration(const ArrangeStep &) { return false; }
    // After every pass, once it has been scored (var_rasp[pass].sum) and the
    // starting schedule is back in the table; the progress fields are set.
    virtual void pass(const ArrangeStep &) {}
    // During the improvement after the passes, a few times a tenth of a
    // second. The stop button (RecExit := 1) ends it keeping the best found.
    virtual void improving(const ImproveStep &) {}
};

struct ArrangeOptions
{
    ArrangeLimits limits;
    std::optional<quint32> seed; // none: seeded from the clock
    bool noPasses = false;       // run no pass: only the optimizer, on the day as it is
    // The gap optimizer after the passes (optimize.h): time budget in seconds
    // and/or evaluation budget; both 0: not run.
    double optimizeSeconds = 0;
    qint64 optimizeEvaluations = 0;
    int optimizeRestarts = 4; // the optimizer's budget is shared by this many runs from the chosen day
};

struct ImproveReport
{
    bool ran = false;
    int before = 0; // gaps of the chosen pass (or of the day, without passes)
    int after = 0;  // gaps of the day put into the table
    int coincidencesBefore = 0, coincidencesAfter = 0;
    double seconds = 0;
    qint64 evaluations = 0;
};

struct PassReport
{
    int pass = 0;
    int sum = -1;          // gaps of the pass's arrangement
    qint64 iterations = 0;
    qint64 nsecs = 0;      // time the pass took
    bool solved = false;   // ended without coincidences and with valid class blocks
};

struct ArrangeResult
{
    bool ran = false;        // false: refused (empty schedule, answer not "Да", already running)
    QList<PassReport> passes; // the passes that ran
    int chosen = 0;          // index into var_rasp put into the table (0: the starting schedule)
    bool stopped = false;    // RecExit was set during the run
    bool solved = false;     // the day in the table has no coincidence and valid class blocks
    ImproveReport improved;  // the gap optimizer, when it ran
};

// The message of a run stopped by the user that left a day without
// coincidences, with the gaps that remain.
QString stoppedEarlyMessage(int gaps);

// The panel "Автоподбор" on one table: start, stop and undo, the states of
// its buttons and of the progress panel.
class AutoArrange
{
public:
    AutoArrange(ProgramState &st, DayTable &t, DayAnalysis &analysis, Prompt &prompt)
        : m_st(st), m_t(t), m_analysis(analysis), m_prompt(prompt)
    {
    }

    // Start. Refuses an empty schedule ("Заполните расписание"), asks before
    // discarding unsaved data, then runs max_prohod passes and puts the best
    // one into the table; with an optimizer budget, improves that day further
    // (unless stopped). Refused while a run is going on.
    ArrangeResult Circle1Click(const ArrangeOptions &opt, ArrangeObserver *observer = nullptr);
    // Stop: RecExit := 1 and the idle state of the buttons at once; the run
    // ends after the current iteration, its pass scored.
    void Circle2Click();
    // The progress panel's close icon: hides it and stops.
    void Image2Click();
    // Undo: after "Да", the table gets back the schedule before the last run
    // with everything derived from it (lock pictures, teachers, coincidences,
    // rooms, subject locks, lessons without a teacher, gap counters).
    // False when there is nothing to undo or the answer was not "Да".
    bool Circle3Click();

    bool running() const { return m_running; }

    // During the gap improvement ProgressBar2 runs from 0 to this value with
    // the share of the improvement's budget used.
    static constexpr int kImproveScale = 1000;

    // Enabled states of the three buttons and the progress panel.
    bool Circle1 = true;
    bool Circle2 = false;
    bool Circle3 = false;
    bool Rct_PrBar2 = false;
    int ProgressBar2 = 0;
    int ProgressBar2Max = 0; // max_prohod + 1 during the passes, kImproveScale during the improvement
    QString Label25;

private:
    // Checks "совпадения"; a change of mode repaints and focuses cell (1, 1)
    // as the radio button's change handler does.
    void checkSovpadeniya();
    // The gap optimizer on the day in the table; the best day found goes back into it.
    void improve(const ArrangeOptions &opt, const ArrangeFrame &frame, quint32 seed, ArrangeObserver *observer,
                 ImproveReport &rep);

    ProgramState &m_st;
    DayTable &m_t;
    DayAnalysis &m_analysis;
    Prompt &m_prompt;
    bool m_running = false;
};

} // namespace raspedit

// Gap optimizer: improves an arranged day after the auto-arrangement's passes.
//
// The same day, the same moves and the same rules as the passes: lessons
// change rows only inside their own class column, carrying room and teacher
// hint; locked cells never move and nothing moves onto them; every class
// keeps a valid block (SootvKlassa). The search minimises, in this order,
// teacher coincidences (whole names, as Sootv compares them), room
// coincidences and the teachers' gaps as Okna mode 2 counts them.
//
// It is a local search with simulated annealing and restarts. A move swaps
// the cells of two rows in a set of classes: the classes are closed over the
// teachers the swap would make meet (a Kempe chain between the two rows), so
// a day without coincidences keeps none. Moves are evaluated by what they
// change: the coincidence counts of the two rows and the gaps of the
// teachers whose lessons moved.
//
// Seedable: the same seed, day and evaluation budget give the same result.
// A time budget ends the search wherever the machine's speed lets it get.
#pragma once

#include "analysis/arrangeframe.h"

#include <QtGlobal>

namespace raspedit {

struct OptimizeOptions
{
    double seconds = 0;        // time budget; 0: no time limit
    qint64 maxEvaluations = 0; // evaluation budget; 0: no limit (one of the two must be set)
    quint32 seed = 1;
    int restarts = 4;          // the budget is shared by this many runs from the starting day
};

// The figures of one day, compared from the first to the last.
struct OptimizeScore
{
    int invalidClasses = 0; // columns failing SootvKlassa
    int coincidences = 0;   // teacher lessons beyond the first of a teacher in one row
    int rooms = 0;          // room uses beyond the first of a room in one row
    int gaps = 0;           // Okna mode 2

    bool operator<(const OptimizeScore &o) const
    {
        if (invalidClasses != o.invalidClasses)
            return invalidClasses < o.invalidClasses;
        if (coincidences != o.coincidences)
            return coincidences < o.coincidences;
        if (rooms != o.rooms)
            return rooms < o.rooms;
        return gaps < o.gaps;
    }
};

struct OptimizeProgress
{
    OptimizeScore best;     // best found so far
    int currentGaps = 0;    // gaps of the state being worked on
    qint64 evaluations = 0; // moves evaluated so far
    double seconds = 0;     // time used so far
};

class GapOptimizer;

class OptimizeObserver
{
public:
    virtual ~OptimizeObserver() = default;
    // Called every few thousand evaluations. `opt.writeBest` puts the best
    // day found so far into a TPodbor's itog fields. Returning true stops
    // the search; the best found is kept.
    virtual bool progress(const OptimizeProgress &, const GapOptimizer &opt) = 0;
};

struct OptimizeReport
{
    OptimizeScore before; // the day as given (after closing up invalid classes)
    OptimizeScore after;
    double seconds = 0;
    qint64 evaluations = 0;
    qint64 accepted = 0;
    int restarts = 0;
    bool stopped = false; // the observer ended the search
};

// Improves the day in p's itog fields (rows 1..f.rows(), classes
// 1..f.cols()) and leaves the best day found there. Classes that fail
// SootvKlassa are first closed up towards their first row (RaspKlassUp); a
// class that is still invalid keeps its row pattern. The day is never made
// worse by the three figures in their order.
OptimizeReport optimizeDay(const ArrangeFrame &f, TPodbor &p, const OptimizeOptions &o,
                           OptimizeObserver *observer = nullptr);

// The figures of the day in p's itog fields, counted as the optimizer counts them.
OptimizeScore scoreDay(const ArrangeFrame &f, const TPodbor &p);

class GapOptimizer
{
public:
    virtual ~GapOptimizer() = default;
    virtual void writeBest(TPodbor &p) const = 0;
};

} // namespace raspedit

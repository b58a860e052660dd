// What the schedule table shows of the date's absences and substitutions:
// the lessons of absent teachers that nobody covers (a colour and hatch of
// their own, the reason in the hint) and the covered ones (a corner mark,
// who teaches instead in the hint).
#pragma once

#include <QHash>
#include <QString>

namespace raspedit {
struct ProgramState;
class DayTable;
class SubstitutedAnalysis;
}

namespace raspedit::ui {

struct CoverMark
{
    bool open = false; // an absent teacher's lesson without cover
    QString hint;
};

struct CoverMarks
{
    QHash<int, CoverMark> cells; // key(row, col)
    int openCount = 0;
    bool hasAbsences = false;
    static int key(int row, int col) { return row * 4096 + col; }
    const CoverMark *at(int row, int col) const
    {
        const auto it = cells.constFind(key(row, col));
        return it == cells.cend() ? nullptr : &*it;
    }
};

// The marks of the table as the last derivation of `cover` left it.
CoverMarks coverMarks(const ProgramState &st, const DayTable &t, const SubstitutedAnalysis &cover);

} // namespace raspedit::ui

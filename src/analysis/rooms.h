// Rooms of the day: coincidences in a lesson row and the "is it free" test.
//
// A room text names one room or two ("31/20", also written "31\20"): the
// first "\" counts as "/", the parts before and after the first "/" are the
// rooms, each only when not empty.
#pragma once

#include "schedule/daytable.h"

#include <QString>

namespace raspedit {

// ind 1: every room font black, then red (kFontRed) for both cells of every
// pair of one row whose rooms share a room (two equal rooms inside one cell
// also mark every pair it is in); returns 0.
// ind 2: 1 when `kabinet` is in use in row `strok` (whole text, or either
// side of a combined text), else 0; every column counts. A row outside the
// table is never in use.
// Any other ind: 0.
int KabPoisk(DayTable &t, int ind, int strok, const QString &kabinet);

// The one or two rooms of a room text, as the coincidence test reads it.
// `buf` keeps the text with its first "\" turned into "/" alive for the views.
struct Rooms
{
    QStringView r[2];
    int n = 0;
    bool twiceInside() const { return n == 2 && r[0] == r[1]; }
};
Rooms splitRooms(const QString &text, QString &buf);
// The ind 2 test for callers that only read the table.
bool kabZanyat(const DayTable &t, int strok, const QString &kabinet);

} // namespace raspedit

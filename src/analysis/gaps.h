// Teachers' gaps ("окна"): free lessons between a teacher's lesson and the
// next one, shown as a counter on the lesson before the gap.
#pragma once

#include "core/state.h"
#include "schedule/daytable.h"

#include <QString>

namespace raspedit {

// Free lessons before the next lesson of `uch` at or after row n: b - n for
// the first row b >= n holding a cell whose first or second teacher is `uch`;
// -1 when there is none, when b = n, or when `uch` is empty.
int poiskur(const DayTable &t, int n, const QString &uch);

// rezim 0: every counter emptied and hidden. rezim 1: each cell's counter
// shows the gaps after its lesson ("c", "e" or "c,e" for its first and second
// teacher) and is shown when not empty. rezim 2: the table is left alone and
// the day's total is stored in var_rasp[par].sum (when par is an index of
// var_rasp). Returns the total for rezim 1 and 2, 0 otherwise.
int Okna(ProgramState &st, DayTable &t, int rezim, int par);

// The check box "окна": shows (checked) or hides the counters.
void CheckBox4Change(ProgramState &st, DayTable &t, bool checked);

} // namespace raspedit

// The marks a publication carries for the lessons whose teacher is not the
// grid's: built from the date's recorded substitutions and the day table
// being published, for the "publZDisp" follow-up of "publlDisp".
#pragma once

#include "dispatcher.h"
#include "substitution/store.h"

namespace raspedit {

// One mark for every substitution that holds in `t` (its class is in the
// table, its row among the first `rows` published, and its cell still holds
// the subject it recorded) in the order of the substitutions; the class is
// named as the publication names it. Empty when the date has none. `t` may
// be the table with or without the substitutions applied.
QList<PublMark> publicationMarks(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, int rows);

// The follow-up of a publication of date `d` with `payload`: "publZDisp" with
// the marks, or empty when there are none (nothing is sent then).
QString publMarksMessage(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, int rows,
                         const QString &date, const QString &payload);

} // namespace raspedit

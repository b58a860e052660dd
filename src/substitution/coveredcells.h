// The covered cells of a day as its documents mark them.
//
// Built from what applySubstitutions did with the day's substitutions: only
// substitutions that hold (their cell still holds the subject they record)
// mark a cell. The mark is the covering teacher's surname (the first word of
// the name), "снят" for a cancelled lesson, "объединение" and the surname for
// a joined one. A day without substitutions gives no cells, and its
// documents stay exactly as they were.
#pragma once

#include "cover.h"
#include "export/schedexport.h"

namespace raspedit {

// The first word of a teacher's name ("Иванова А.П." -> "Иванова").
QString teacherSurname(const QString &name);

// The mark printed under the subject of a covered cell.
QString coveredNote(const QString &kind, const QString &teacher);

// The covered cells of table `t`, row by row (`applied` is what
// applySubstitutions returned for `day` on `t`).
QList<CoveredCell> coveredCells(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                                const QList<AppliedSubstitution> &applied);

} // namespace raspedit

/*
 * Turns the date's derivation into per-cell marks for the table: each applied substitution yields
 * a covered cell whose hint gives the kind and who teaches instead, then each open lesson yields
 * an open cell and raises the open count.
 */
#include "covermarks.h"

#include "substitution/cover.h"

namespace raspedit::ui {

CoverMarks coverMarks(const ProgramState &st, const DayTable &t, const SubstitutedAnalysis &cover)
{
    CoverMarks m;
    const DaySubstitutions &day = cover.day();
    m.hasAbsences = !day.absences.isEmpty();
    if (day.isEmpty())
        return m;
    for (const AppliedSubstitution &a : cover.applied()) {
        // Records that were not applied, or that have no column above zero, get no mark.
        if (!a.applied || a.col <= 0)
            continue;
        const Substitution &s = day.substitutions.at(a.index);
        QString hint;
        if (s.kind == kVidSnyat)
            hint = QStringLiteral("Урок снят (по плану: %1, %2)").arg(s.subjectBefore, s.teachersBefore);
        else
            hint = QStringLiteral("%1: %2 вместо %3 (по плану: %4)")
                       .arg(s.kind, currentTeacherName(st, s.teacherId, s.teacherAfter), s.teachersBefore, s.subjectBefore);
        if (!s.note.isEmpty())
            hint += QStringLiteral("\n") + s.note;
        // The row comes from the record, the column from its application.
        m.cells.insert(CoverMarks::key(s.row, a.col), {false, hint});
    }
    // Open lessons are inserted last, so a cell found in both lists ends up marked open.
    for (const OpenLesson &l : openLessons(st, t, day, cover.applied())) {
        const QString reason = l.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(l.reason);
        m.cells.insert(CoverMarks::key(l.row, l.col),
                       {true, QStringLiteral("%1 отсутствует%2: урок не закрыт").arg(l.absent, reason)});
        ++m.openCount;
    }
    return m;
}

} // namespace raspedit::ui

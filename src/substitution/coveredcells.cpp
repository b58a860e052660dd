/*
 * Turns the substitutions that applySubstitutions applied into the marks printed under covered
 * cells, sorted by row and then by column.
 */
#include "coveredcells.h"

#include <algorithm>

namespace raspedit {

QString teacherSurname(const QString &name)
{
    // simplified() comes first, so leading or doubled spaces cannot make the first word empty.
    return name.simplified().section(u' ', 0, 0);
}

QString coveredNote(const QString &kind, const QString &teacher)
{
    if (kind == kVidSnyat)
        return kVidSnyat;
    if (kind == kVidObedinenie)
        return (kVidObedinenie + u' ' + teacherSurname(teacher)).trimmed();
    return teacherSurname(teacher);
}

QList<CoveredCell> coveredCells(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                                const QList<AppliedSubstitution> &applied)
{
    QList<CoveredCell> out;
    for (const AppliedSubstitution &a : applied) {
        // Applied entries whose index falls outside the day, or whose cell falls outside the
        // table, are skipped.
        if (!a.applied || a.index < 0 || a.index >= day.substitutions.size())
            continue;
        const Substitution &s = day.substitutions.at(a.index);
        if (!t.contains(s.row, a.col))
            continue;
        CoveredCell c;
        c.row = s.row;
        c.col = a.col;
        c.kind = s.kind;
        if (s.kind != kVidSnyat)
            c.teacher = currentTeacherName(st, s.teacherId, s.teacherAfter);
        c.note = coveredNote(c.kind, c.teacher);
        out.append(c);
    }
    // The stable sort keeps substitution order for entries on the same cell.
    std::stable_sort(out.begin(), out.end(), [](const CoveredCell &a, const CoveredCell &b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    return out;
}

} // namespace raspedit

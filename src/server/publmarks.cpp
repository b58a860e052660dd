#include "publmarks.h"

#include "substitution/cover.h"

namespace raspedit {

QList<PublMark> publicationMarks(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, int rows)
{
    QList<PublMark> out;
    if (day.substitutions.isEmpty())
        return out;
    // Which substitutions hold is decided exactly as when the day is derived;
    // a copy takes the covered teachers, the table stays as it is.
    DayTable copy = t;
    for (const AppliedSubstitution &a : applySubstitutions(st, copy, day)) {
        const Substitution &s = day.substitutions.at(a.index);
        if (!a.applied || s.row > rows)
            continue;
        out.append({s.row, a.col, t.header(a.col), s.kind, s.subjectBefore, s.teachersBefore});
    }
    return out;
}

QString publMarksMessage(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, int rows,
                         const QString &date, const QString &payload)
{
    const QList<PublMark> marks = publicationMarks(st, t, day, rows);
    if (marks.isEmpty())
        return {};
    return publZDisp(st.settings.sEdit3, st.settings.sEdit4, date, publDigest(payload), marks);
}

} // namespace raspedit

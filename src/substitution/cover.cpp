/*
 * Works out which teachers really teach in each cell of a date once its absences and substitutions
 * are counted. The lookups find a class's column and a teacher's id or present name in
 * ProgramState. coveredHint decides the teachers a substitution puts into its cell, and
 * applySubstitutions writes them into the DayTable and reports what became of each substitution.
 * openLessons and busyColumn then read that rewritten table. SubstitutedAnalysis::PoiskUchit
 * reruns this right after the teachers are derived.
 */
#include "cover.h"

namespace raspedit {

QStringList hintTeachers(const QString &hint)
{
    // Splits at ", " exactly, so "A, B" gives two names and "A,B" one. An empty hint gives an
    // empty list, not one empty name.
    QStringList out;
    for (const QString &n : hint.split(QStringLiteral(", ")))
        if (!n.isEmpty())
            out.append(n);
    return out;
}

int classColumnOf(const ProgramState &st, const QString &klass)
{
    // Class k of mas_Klass is column k+1, which leaves 0 free to mean not found.
    for (qsizetype k = 0; k < st.mas_Klass.size(); ++k)
        if (st.mas_Klass.at(k).value(1) == klass)
            return int(k) + 1;
    return 0;
}

int teacherIdOf(const ProgramState &st, const QString &name)
{
    for (const QStringList &r : st.mas_Ped)
        if (r.value(1) == name)
            return r.value(0).toInt();
    return 0;
}

QString currentTeacherName(const ProgramState &st, int teacherId, const QString &storedName)
{
    // A teacher id of 0, or one no longer in mas_Ped, falls back to the stored name.
    if (teacherId > 0)
        for (const QStringList &r : st.mas_Ped)
            if (r.value(0).toInt() == teacherId)
                return r.value(1);
    return storedName;
}

const Absence *absenceAt(const ProgramState &st, const DaySubstitutions &day, const QString &name, int row)
{
    if (name.isEmpty())
        return nullptr;
    // The first covering absence in list order wins, and the pointer returned points into
    // day.absences.
    for (const Absence &a : day.absences)
        if (a.coversRow(row) && currentTeacherName(st, a.teacherId, a.teacherName) == name)
            return &a;
    return nullptr;
}

QString coveredHint(const ProgramState &st, const DaySubstitutions &day, const Substitution &s)
{
    if (s.kind == kVidSnyat)
        return {};
    const QString cover = currentTeacherName(st, s.teacherId, s.teacherAfter);
    if (s.kind == kVidObedinenie)
        return cover;
    QStringList planned = hintTeachers(s.teachersBefore);
    bool replaced = false;
    QStringList out;
    // Example: planned "A, B", with A absent in this row and cover C, gives "C, B". With both
    // absent it gives "C" once, since the duplicate is skipped.
    for (const QString &n : planned) {
        const QString who = absenceAt(st, day, n, s.row) ? cover : n;
        replaced = replaced || who != n;
        if (!out.contains(who))
            out.append(who);
    }
    if (!replaced)
        return cover;
    return out.join(QStringLiteral(", "));
}

QList<AppliedSubstitution> applySubstitutions(const ProgramState &st, DayTable &t, const DaySubstitutions &day)
{
    QList<AppliedSubstitution> result;
    for (qsizetype i = 0; i < day.substitutions.size(); ++i) {
        const Substitution &s = day.substitutions.at(i);
        AppliedSubstitution a;
        a.index = int(i);
        a.col = classColumnOf(st, s.klass);
        // A column past the table is reported like a missing class, and col is reset to 0.
        if (a.col == 0 || a.col > t.cols()) {
            a.col = 0;
            a.reason = QStringLiteral("Класса %1 нет в расписании").arg(s.klass);
        } else if (s.row < 1 || s.row > t.rows()) {
            a.reason = QStringLiteral("Урока %1 нет в расписании").arg(s.row);
        } else if (t.cell(s.row, a.col).ur != s.subjectAfter) {
            a.reason = s.subjectAfter.isEmpty()
                           ? QStringLiteral("Урок снят, но в клетке записан «%1»").arg(t.cell(s.row, a.col).ur)
                           : QStringLiteral("В клетке записан «%1» вместо «%2»").arg(t.cell(s.row, a.col).ur, s.subjectAfter);
        } else {
            t.cell(s.row, a.col).uch = coveredHint(st, day, s);
            a.applied = true;
        }
        result.append(a);
    }
    return result;
}

QList<OpenLesson> openLessons(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                              const QList<AppliedSubstitution> &applied)
{
    QList<OpenLesson> out;
    if (day.absences.isEmpty())
        return out;
    // Only applied substitutions count as covering, so a stale one leaves its lesson open.
    const auto covered = [&](int row, int col) {
        for (const AppliedSubstitution &a : applied)
            if (a.applied && a.col == col && day.substitutions.at(a.index).row == row)
                return true;
        return false;
    };
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            const DayCell &c = t.cell(i, j);
            if (c.ur.trimmed().isEmpty() || covered(i, j))
                continue;
            for (const QString &n : hintTeachers(c.uch)) {
                if (const Absence *a = absenceAt(st, day, n, i)) {
                    out.append({i, j, st.mas_Klass.value(j - 1).value(1), c.ur, c.uch, n, a->reason});
                    // One entry per cell, naming the first absent teacher in its hint.
                    break;
                }
            }
        }
    return out;
}

int busyColumn(const DayTable &t, const QString &name, int row, int exceptCol)
{
    if (row < 1 || row > t.rows() || name.isEmpty())
        return 0;
    // Cells without a subject are skipped even when a teacher is named in them.
    for (int j = 1; j <= t.cols(); ++j)
        if (j != exceptCol && !t.cell(row, j).ur.trimmed().isEmpty() && hintTeachers(t.cell(row, j).uch).contains(name))
            return j;
    return 0;
}

void SubstitutedAnalysis::PoiskUchit(const QString &uchitel, int reg)
{
    m_inner.PoiskUchit(uchitel, reg);
    // Only reg 1 derives teachers. With no substitutions the previous results are cleared and the
    // table stays as inner left it.
    if (reg != 1 || m_day.substitutions.isEmpty()) {
        if (reg == 1)
            m_applied.clear();
        return;
    }
    m_applied = applySubstitutions(m_st, m_t, m_day);
    m_inner.PoiskUchit(uchitel, 0); // the highlighting of the teachers now in the cells
}

} // namespace raspedit

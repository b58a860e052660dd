// The effect of a date's absences and substitutions on its day table.
//
// The teachers of a day are derived from the load (PoiskUchit). On top of
// that, each recorded substitution gives its cell the teacher who actually
// teaches there, so that coincidences, gaps and hours computed afterwards
// follow who is really in the room:
//   - "снят": the cell has no teacher;
//   - "объединение": the covering teacher alone;
//   - "замена", "замена предметом": the teachers of the lesson as planned,
//     with each one absent in that row replaced by the covering teacher (in a
//     lesson of two teachers the present one keeps teaching their group); the
//     covering teacher alone when none of them is absent.
// A substitution holds only while its cell still holds the subject it
// recorded (subjectAfter; empty for a cancelled lesson): a cell edited since
// keeps its derived teachers and the substitution is reported as stale.
//
// With no absence and no substitution for a date nothing here changes the
// table: the derived day is exactly the day without this module.
#pragma once

#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"
#include "store.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace raspedit {

// The names of a teacher hint ("", "A", "A, B"), empty names left out.
QStringList hintTeachers(const QString &hint);

// Column 1..classes of the class with raw name `klass` (exact), 0 when none.
int classColumnOf(const ProgramState &st, const QString &klass);
// Nagruzka id of the first teacher of the load named `name` (exact), 0 when none.
int teacherIdOf(const ProgramState &st, const QString &name);
// The teacher's name today: the load's name for the id, else the stored name
// (a teacher deleted from the load since).
QString currentTeacherName(const ProgramState &st, int teacherId, const QString &storedName);

// The absence of teacher `name` (by today's name) that covers `row`, or null.
const Absence *absenceAt(const ProgramState &st, const DaySubstitutions &day, const QString &name, int row);

// The teachers a recorded substitution puts into its cell (rules above).
QString coveredHint(const ProgramState &st, const DaySubstitutions &day, const Substitution &s);

// What applySubstitutions did with each substitution of the day, in order.
struct AppliedSubstitution
{
    int index = 0;  // into DaySubstitutions::substitutions
    int col = 0;    // 0 when its class is not in the table
    bool applied = false;
    QString reason; // why not, in Russian, when not applied
};
// Gives every covered cell its teachers; the table's other cells are not
// touched. Call it after the teachers are derived and before the colours,
// gaps and warnings are computed.
QList<AppliedSubstitution> applySubstitutions(const ProgramState &st, DayTable &t, const DaySubstitutions &day);

// A lesson of an absent teacher that nobody covers.
struct OpenLesson
{
    int row = 0;
    int col = 0;
    QString klass;    // raw class name
    QString subject;
    QString teachers; // the cell's teachers
    QString absent;   // the absent teacher (the first one when two are)
    QString reason;   // the reason of that absence
};
// Lessons (a cell with a subject) one of whose teachers is absent in that
// row and that no applied substitution covers; row by row, class by class.
// `t` is the table after applySubstitutions.
QList<OpenLesson> openLessons(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                              const QList<AppliedSubstitution> &applied);

// Where teacher `name` already teaches in `row` (the teachers of the cells
// after the substitutions, exact names), other than column `exceptCol`:
// the first such column, 0 when free.
int busyColumn(const DayTable &t, const QString &name, int row, int exceptCol = 0);

// The analyses of a day with its substitutions: every call goes to `inner`
// (the day's engine), except that deriving the teachers (PoiskUchit with
// reg 1) is followed by applySubstitutions and a repaint of the highlighting
// from the new teachers. So loading and editing a day through this object
// runs the fixed orders of the program with the substitutions in place.
class SubstitutedAnalysis : public DayAnalysis
{
public:
    SubstitutedAnalysis(const ProgramState &st, DayTable &t, DayAnalysis &inner, DaySubstitutions day)
        : m_st(st), m_t(t), m_inner(inner), m_day(std::move(day))
    {
    }

    const DaySubstitutions &day() const { return m_day; }
    void setDay(DaySubstitutions day) { m_day = std::move(day); }
    // What the last derivation did with each substitution.
    const QList<AppliedSubstitution> &applied() const { return m_applied; }

    void PoiskUchit(const QString &uchitel, int reg) override;
    int KabPoisk(int ind, int strok, const QString &kabinet) override { return m_inner.KabPoisk(ind, strok, kabinet); }
    void Okna(int rezim, int par) override { m_inner.Okna(rezim, par); }
    void NetUchit() override { m_inner.NetUchit(); }
    void sCheckListBox1Checked() override { m_inner.sCheckListBox1Checked(); }
    void CheckList(int ind, int y1, int odna_stroka, int y2) override { m_inner.CheckList(ind, y1, odna_stroka, y2); }
    void VtorayaSmenaBlok(int ind) override { m_inner.VtorayaSmenaBlok(ind); }
    void BlokUrYachejka(int i, int j) override { m_inner.BlokUrYachejka(i, j); }
    void BlokUchNach(int i, int j) override { m_inner.BlokUchNach(i, j); }
    void RazBlokUrYachejka(int i, int j) override { m_inner.RazBlokUrYachejka(i, j); }
    void RazBlokUrUchitel(int i, int j) override { m_inner.RazBlokUrUchitel(i, j); }
    void RBut2Click(int i, int j) override { m_inner.RBut2Click(i, j); }
    void RBut4Click(int i, int j) override { m_inner.RBut4Click(i, j); }

private:
    const ProgramState &m_st;
    DayTable &m_t;
    DayAnalysis &m_inner;
    DaySubstitutions m_day;
    QList<AppliedSubstitution> m_applied;
};

} // namespace raspedit

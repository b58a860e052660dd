// Who can cover a lesson of an absent teacher, and the cover of a whole day.
//
// A teacher is a candidate for lesson (row, class) when they are in the load,
// not absent in that row and teach nowhere in that row (the table after the
// day's substitutions); the lesson's own teachers are not candidates. They
// are ranked by, in this order:
//   1. teaches the lesson's subject (in any class);
//   2. teaches this class;
//   3. the row falls in a gap of their day (lessons before and after it);
//   4. they are at school that day anyway (some lesson before or after it);
//   5. fewest substitutions this month (the caller counts them);
//   6. fewest lessons that day;
// then by name. The order is lexicographic and is folded into one number,
// `cost`, so that the automatic cover can sum it.
//
// Two other options are offered beside the teachers:
//   - "снят", the lesson cancelled: ranked just ahead of the teachers who
//     teach neither the subject nor the class when it is the class's first
//     or last lesson of the day, else after everyone;
//   - "объединение" with a parallel class (the same grade number) that has
//     the same subject in this row and whose one teacher is present and
//     teaches nothing else in the row: ranked after the teachers of the
//     subject.
//   - "перестановка", for a lesson one of whose teachers is absent in its
//     row: changing places with another lesson of the same class (row r2)
//     whose teachers are all present and free in this row, neither cell
//     locked, neither row frozen, no substitution recorded on either cell,
//     and no teacher of the moved lesson teaching elsewhere in r2. When the
//     moved lesson's teachers are all present in r2 (a part-day absence) the
//     swap covers it and ranks right after the teachers of the subject;
//     otherwise the lesson only moves (to a row where it may be cancelled
//     more easily) and the swap ranks after everyone but ahead of
//     cancelling a lesson in the middle of the day. A swap is a change of the
//     day's table, as dragging a lesson is: nothing is recorded for it.
// A locked cell keeps its subject: only options that teach the same subject
// are offered for it.
//
// The automatic cover takes every open lesson of the day and, row by row
// (a teacher covers at most one lesson per row; rows are independent),
// chooses the options with the least summed cost (an exact assignment);
// swaps are not used there, as they would tie rows together.
// A lesson with no option left stays open. Nothing is written: the caller
// records the proposal.
#pragma once

#include "cover.h"

#include <QHash>

namespace raspedit {

class Database;

// The option of changing places with another lesson of the class. It is no
// kind of substitution: isSubstitutionKind() is false for it and
// substitutionFor() must not be given it.
inline const QString kVidPerestanovka = QStringLiteral("перестановка");

// One way to cover a lesson.
struct CoverOption
{
    QString kind;      // kVidZamena, kVidZamenaPredmetom, kVidSnyat, kVidObedinenie or kVidPerestanovka
    QString teacher;   // who teaches it; empty when cancelled; for a swap the teachers of the lesson coming in
    int teacherId = 0; // Nagruzka id, 0 when cancelled or a swap
    QString subject;   // what is taught; empty when cancelled; for a swap the lesson coming in
    QString joinClass; // the parallel class of "объединение"
    int swapRow = 0;   // "перестановка": the row whose lesson changes places with this one
    bool swapCovers = false; // "перестановка": the moved lesson's teachers are all present there
    QString reason;    // in Russian words, for the user
    qint64 cost = 0;   // lower is better

    // The criteria of a teacher (see above).
    bool sameSubject = false;
    bool teachesClass = false;
    bool inGap = false;
    bool atSchool = false;
    int monthCount = 0;
    int dayLoad = 0;
};

// Substitutions recorded per teacher (today's name) in the month of `date`,
// the date itself left out; cancelled lessons are nobody's.
bool monthlyCoverCounts(Database &db, const ProgramState &st, QDate date, QHash<QString, int> &out, QString *error);

// What the day looks like to the ranking: built once, asked many times.
// `t` is the day table after applySubstitutions; it and `day` must outlive
// this object.
class CoverPlanner
{
public:
    CoverPlanner(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, QHash<QString, int> monthCounts);

    // The options for the lesson in (row, col), best first. Empty when the
    // cell has no lesson. Swaps are left out when withSwaps is false.
    QList<CoverOption> suggest(int row, int col, bool withSwaps = true) const;

    // Whether the lesson in (row, col) may change places with the class's
    // lesson in row2 (rules above, the lesson's being open aside): empty when
    // it may, else why not in Russian. *covers tells whether the moved
    // lesson's teachers are all present in row2.
    QString swapRefusal(int row, int col, int row2, bool *covers = nullptr) const;

private:
    struct Teacher
    {
        QString name;
        int id = 0;
        QStringList subjectsAll;   // every subject of the load, in order
        QList<QStringList> byClass; // [class column - 1] -> subjects there
        quint64 rows = 0;          // bit i: teaches in row i today (present rows only)
        int load = 0;
    };
    CoverOption teacherOption(const Teacher &tc, int row, int col, const QString &subject) const;
    void joins(int row, int col, const QString &subject, QList<CoverOption> &out) const;
    void swaps(int row, int col, QList<CoverOption> &out) const;

    const ProgramState &m_st;
    const DayTable &m_t;
    const DaySubstitutions &m_day;
    QHash<QString, int> m_month;
    QList<Teacher> m_teachers;
    QHash<QString, int> m_index; // name -> m_teachers index
    QHash<QString, QList<const Absence *>> m_absent; // today's name -> absences

    bool absent(const QString &name, int row) const;
    const Absence *absenceOf(const QString &name, int row) const;
};

// Shortcut for one lesson.
QList<CoverOption> suggestCover(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                                const QHash<QString, int> &monthCounts, int row, int col);

// The cost of leaving a lesson open in the automatic cover (higher than any
// option).
inline constexpr qint64 kCostLeaveOpen = 100'000'000;

struct AutoCoverItem
{
    OpenLesson lesson;
    CoverOption choice;
};
struct AutoCover
{
    QList<AutoCoverItem> items; // row by row, class by class
    QList<OpenLesson> left;     // lessons no option could cover
    qint64 cost = 0;            // summed costs, kCostLeaveOpen for each left lesson
};
// The cover of every open lesson of the day (`applied` is what
// applySubstitutions returned for `t`).
AutoCover autoCover(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                    const QList<AppliedSubstitution> &applied, const QHash<QString, int> &monthCounts);

// The least total cost of a square or wide matrix (rows <= columns), each row
// assigned a distinct column; assignment[r] is the column of row r.
qint64 minCostAssignment(const QList<QList<qint64>> &cost, QList<int> &assignment);

// The substitution record of an option for lesson (row, klass) whose cell
// holds `subject` taught by `teachers` (not for a swap, which records nothing).
Substitution substitutionFor(QDate date, int row, const QString &klass, const QString &subject, const QString &teachers,
                             const CoverOption &o);

} // namespace raspedit

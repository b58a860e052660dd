/*
 * Ranks the ways to cover a lesson whose teacher is absent, and picks a cover for every open
 * lesson of a day at once. CoverPlanner reads the load once into a list of teachers, each with
 * their subjects per class and a bitmask of the rows they teach that day while present. suggest
 * gathers teacher covers, joins with a parallel class, lesson swaps and a cancel, each priced by
 * one integer cost whose weights let a higher criterion outweigh all lower ones together.
 * monthlyCoverCounts supplies the month's cover counts for the fairness part of that cost.
 * autoCover solves each row's open lessons as an assignment problem with minCostAssignment, and
 * substitutionFor turns a chosen option into a record to store.
 */
#include "suggest.h"

#include "refdata/database.h"

#include <algorithm>
#include <limits>

namespace raspedit {

namespace {

// Penalties, from the least to the most important criterion; each weight
// exceeds the largest sum of the ones below it.
constexpr qint64 kWLoad = 1;      // per lesson that day, up to 63
// The largest fairness part is 999 × 64 + 63 = 63,999, just below kWAround.
constexpr qint64 kWMonth = 64;    // per substitution this month, up to 999
// Each weight is one more than the largest sum below it, e.g. 64,000 + 63,999 = 127,999 < kWGap.
constexpr qint64 kWAround = 64'000;
constexpr qint64 kWGap = 128'000;
constexpr qint64 kWClass = 256'000;
// A teacher of the subject costs at most 256,000 + 128,000 + 64,000 + 63,999 = 511,999, so a join,
// at 512,000 plus fairness, comes after them all, and at no more than 575,999 it still comes
// before any teacher of another subject.
constexpr qint64 kJoinBase = 512'000; // after every teacher of the subject
constexpr qint64 kWSubject = 1'024'000;
// 1,279,999 is one below the least cost of a teacher who teaches neither the subject nor the class
// (1,024,000 + 256,000).
constexpr qint64 kCancelEdge = kWSubject + kWClass - 1; // ahead of teachers of neither
// Above the worst teacher cost, 1,024,000 + 256,000 + 128,000 + 64,000 + 63,999 = 1,535,999.
constexpr qint64 kCancelMiddle = 2'000'000;             // after everyone
// Equal to a join with no fairness part, where kindOrder puts the swap first.
constexpr qint64 kSwapCovers = kJoinBase;                // after the teachers of the subject
constexpr qint64 kSwapMoves = kCancelMiddle - 1;         // after everyone but a mid-day cancel

// Among options of equal cost: teachers, then swaps, then joins.
int kindOrder(const QString &kind)
{
    // Every other kind, cancels included, ranks 0.
    return kind == kVidPerestanovka ? 1 : kind == kVidObedinenie ? 2 : 0;
}

QString names(const QStringList &l) { return l.join(QStringLiteral(", ")); }

qint64 fairness(int month, int load)
{
    // Clamping keeps each part under the next weight even for large counts, e.g. 1,200 covers
    // count as 999.
    return std::clamp(month, 0, 999) * kWMonth + std::clamp(load, 0, 63) * kWLoad;
}

// "5А" -> "5"; empty when the name does not start with a number.
QString gradeOf(const QString &klass)
{
    // "11Б" gives "11"; a name without leading digits gives an empty grade, and joins skips such a
    // class.
    qsizetype n = 0;
    while (n < klass.size() && klass.at(n).isDigit())
        ++n;
    return klass.left(n);
}

QStringList loadSubjects(const QString &cell)
{
    QStringList out;
    // Subjects in a load cell are separated by carriage returns; blank pieces are dropped, and the
    // kept ones are not trimmed.
    for (const QString &s : cell.split(u'\r'))
        if (!s.trimmed().isEmpty())
            out.append(s);
    return out;
}

QString quoted(const QString &s) { return QStringLiteral("«%1»").arg(s); }

bool hasLesson(const DayTable &t, int row, int col) { return !t.cell(row, col).ur.trimmed().isEmpty(); }

} // namespace

bool monthlyCoverCounts(Database &db, const ProgramState &st, QDate date, QHash<QString, int> &out, QString *error)
{
    // Counts this month's covers per teacher, leaving out the date being planned and any cancelled
    // lesson.
    out.clear();
    const QDate first(date.year(), date.month(), 1);
    // For a date in a 30-day month, first is day 1 and last is day 1 plus a month minus a day,
    // which is day 30.
    const QDate last = first.addMonths(1).addDays(-1);
    const auto iso = [](QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    bool ok = false;
    const TMasRecord2 rows = db.select(QStringLiteral("SELECT [uch_id], [uch_posle] FROM [Zamena] WHERE [data] >= ? AND "
                                                      "[data] <= ? AND [data] <> ? AND [vid] <> ?"),
                                       {iso(first), iso(last), iso(date), kVidSnyat}, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать замены за месяц: %1").arg(db.lastError());
        return false;
    }
    for (const QStringList &r : rows) {
        // Keyed by today's name, so a renamed teacher's covers add up in one entry; a row that
        // resolves to no name is not counted.
        const QString name = currentTeacherName(st, r.value(0).toInt(), r.value(1));
        if (!name.isEmpty())
            ++out[name];
    }
    return true;
}

CoverPlanner::CoverPlanner(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                           QHash<QString, int> monthCounts)
    : m_st(st), m_t(t), m_day(day), m_month(std::move(monthCounts))
{
    // Absences are keyed by today's name, as the table's teacher hints are; the stored pointers
    // point into day.absences, so that list has to stay unchanged while the planner is used.
    for (const Absence &a : day.absences)
        m_absent[currentTeacherName(st, a.teacherId, a.teacherName)].append(&a);
    // mas_Ped and mas_Nagruzka are read in step, row by row, up to the shorter list; column 1 of a
    // load row is the name, and from column 3 on there is one cell per class column.
    const qsizetype n = std::min(st.mas_Ped.size(), st.mas_Nagruzka.size());
    for (qsizetype r = 0; r < n; ++r) {
        const QStringList &row = st.mas_Nagruzka.at(r);
        const QString name = row.value(1);
        // An empty or repeated name is skipped, so the first load row of a name is the one used.
        if (name.isEmpty() || m_index.contains(name))
            continue;
        Teacher tc;
        tc.name = name;
        tc.id = st.mas_Ped.at(r).value(0).toInt();
        for (int k = 1; k <= t.cols(); ++k) {
            const QStringList subs = loadSubjects(row.value(k + 2));
            tc.byClass.append(subs);
            for (const QString &s : subs)
                if (!tc.subjectsAll.contains(s))
                    tc.subjectsAll.append(s);
        }
        m_index.insert(name, int(m_teachers.size()));
        m_teachers.append(tc);
    }
    // Who teaches in which row today, after the substitutions; rows where a
    // teacher is absent do not bring them to school.
    for (int i = 1; i <= t.rows() && i < 64; ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            if (!hasLesson(t, i, j))
                continue;
            // Rows past 63 do not fit the 64-bit mask and are left out here; teachers not in the
            // load, or absent in this row, are not marked.
            for (const QString &name : hintTeachers(t.cell(i, j).uch)) {
                const auto it = m_index.constFind(name);
                if (it == m_index.constEnd() || absent(name, i))
                    continue;
                Teacher &tc = m_teachers[it.value()];
                // load counts distinct rows, so two classes taught in one row add one lesson, not
                // two.
                if (!(tc.rows & (quint64(1) << i)))
                    ++tc.load;
                tc.rows |= quint64(1) << i;
            }
        }
}

bool CoverPlanner::absent(const QString &name, int row) const
{
    return absenceOf(name, row) != nullptr;
}

const Absence *CoverPlanner::absenceOf(const QString &name, int row) const
{
    // Returns the first absence of the name whose rows include row; a teacher may have several
    // that day.
    const auto it = m_absent.constFind(name);
    if (it == m_absent.constEnd())
        return nullptr;
    for (const Absence *a : it.value())
        if (a->coversRow(row))
            return a;
    return nullptr;
}

CoverOption CoverPlanner::teacherOption(const Teacher &tc, int row, int col, const QString &subject) const
{
    CoverOption o;
    o.teacher = tc.name;
    o.teacherId = tc.id;
    o.sameSubject = tc.subjectsAll.contains(subject);
    // byClass is indexed by column − 1; value() gives an empty list for a column past its end.
    const QStringList &here = tc.byClass.value(col - 1);
    o.teachesClass = !here.isEmpty();
    // Bits below row are the day's earlier lessons, bits above it the later ones; the bounds keep
    // every shift within 64 bits. With lessons in rows 2 and 5 and the lesson in row 3, both are
    // nonzero, so it falls in a gap.
    const quint64 below = row < 64 ? tc.rows & ((quint64(1) << row) - 1) : tc.rows;
    const quint64 above = row < 63 ? tc.rows >> (row + 1) : 0;
    o.inGap = below && above;
    o.atSchool = below || above;
    o.monthCount = m_month.value(tc.name);
    o.dayLoad = tc.load;
    // A teacher with no subjects at all is offered with the lesson's own subject; a teacher of
    // another subject brings the one they teach this class, or else their first subject anywhere.
    if (o.sameSubject || (here.isEmpty() && tc.subjectsAll.isEmpty())) {
        o.kind = kVidZamena;
        o.subject = subject;
    } else {
        o.kind = kVidZamenaPredmetom;
        o.subject = here.isEmpty() ? tc.subjectsAll.first() : here.first();
    }
    // A teacher of the subject who teaches the class, has the lesson in a gap, 3 covers this month
    // and 4 lessons today costs 3 × 64 + 4 = 196; the same teacher with no lessons today costs
    // 128,000 + 64,000 + 192.
    o.cost = (o.sameSubject ? 0 : kWSubject) + (o.teachesClass ? 0 : kWClass) + (o.inGap ? 0 : kWGap) +
             (o.atSchool ? 0 : kWAround) + fairness(o.monthCount, o.dayLoad);

    QStringList why;
    why << (o.sameSubject ? QStringLiteral("ведёт %1").arg(quoted(subject))
                          : QStringLiteral("проведёт %1").arg(quoted(o.subject)));
    if (o.teachesClass)
        why << QStringLiteral("работает в классе %1").arg(m_st.mas_Klass.value(col - 1).value(1));
    if (o.inGap)
        why << QStringLiteral("урок приходится на окно");
    else if (o.atSchool)
        why << QStringLiteral("в этот день в школе");
    else
        why << QStringLiteral("в этот день уроков нет");
    why << QStringLiteral("замен за месяц: %1").arg(o.monthCount) << QStringLiteral("уроков в этот день: %1").arg(o.dayLoad);
    o.reason = why.join(QStringLiteral(", "));
    return o;
}

void CoverPlanner::joins(int row, int col, const QString &subject, QList<CoverOption> &out) const
{
    // Joins stay within one grade: the other classes of this row with the same leading number and
    // the same subject.
    const QString klass = m_st.mas_Klass.value(col - 1).value(1);
    const QString grade = gradeOf(klass);
    if (grade.isEmpty())
        return;
    const QStringList own = hintTeachers(m_t.cell(row, col).uch);
    for (int j = 1; j <= m_t.cols(); ++j) {
        const QString other = m_st.mas_Klass.value(j - 1).value(1);
        if (j == col || gradeOf(other) != grade || m_t.cell(row, j).ur != subject)
            continue;
        const QStringList names = hintTeachers(m_t.cell(row, j).uch);
        // The parallel lesson needs exactly one teacher who is not one of this lesson's own, is
        // present in the row, and teaches in no other column then; a nonzero busyColumn is that
        // other column.
        if (names.size() != 1 || own.contains(names.first()) || absent(names.first(), row) ||
            busyColumn(m_t, names.first(), row, j))
            continue;
        CoverOption o;
        o.kind = kVidObedinenie;
        o.teacher = names.first();
        const auto it = m_index.constFind(o.teacher);
        // A teacher not found in the load gets id 0 and a day load of 0.
        o.teacherId = it == m_index.constEnd() ? 0 : m_teachers.at(it.value()).id;
        o.subject = subject;
        o.joinClass = other;
        o.sameSubject = o.atSchool = true;
        o.monthCount = m_month.value(o.teacher);
        o.dayLoad = it == m_index.constEnd() ? 0 : m_teachers.at(it.value()).load;
        o.cost = kJoinBase + fairness(o.monthCount, o.dayLoad);
        o.reason = QStringLiteral("объединить с классом %1: там тоже %2, ведёт %3, замен за месяц: %4")
                       .arg(other, quoted(subject), o.teacher)
                       .arg(o.monthCount);
        out.append(o);
    }
}

// Returns an empty string when the lesson in row may swap with the class's lesson in row2,
// otherwise the Russian reason. *covers is set true only on success, and only when every teacher
// of the lesson moving away is present at row2. Checks run in order: both lessons exist, row2 is
// in range and differs, neither cell is locked, frozen or already substituted, then the teachers.
QString CoverPlanner::swapRefusal(int row, int col, int row2, bool *covers) const
{
    if (covers)
        *covers = false;
    const QString klass = m_st.mas_Klass.value(col - 1).value(1);
    if (!m_t.contains(row, col) || !hasLesson(m_t, row, col))
        return QStringLiteral("У класса %1 нет %2-го урока").arg(klass).arg(row);
    if (row2 < 1 || row2 > m_t.rows())
        return QStringLiteral("Номер урока должен быть от 1 до %1: %2").arg(m_t.rows()).arg(row2);
    if (row2 == row)
        return QStringLiteral("Урок нельзя переставить сам с собой: %1").arg(row);
    if (!hasLesson(m_t, row2, col))
        return QStringLiteral("У класса %1 нет %2-го урока").arg(klass).arg(row2);
    for (int r : {row, row2}) {
        if (m_t.cell(r, col).locked())
            return QStringLiteral("%1-й урок класса %2 закреплён: переставлять нельзя").arg(r).arg(klass);
        if (m_t.frozen(r))
            return QStringLiteral("%1-й урок заморожен: переставлять нельзя").arg(r);
        for (const Substitution &s : m_day.substitutions)
            if (s.row == r && s.klass == klass)
                return QStringLiteral("На %1-й урок класса %2 записана замена: переставлять нельзя").arg(r).arg(klass);
    }
    const auto busyText = [&](const QString &name, int r, int busy) {
        return QStringLiteral("Учитель «%1» уже занят на %2-м уроке: класс %3, %4")
            .arg(name)
            .arg(r)
            .arg(m_st.mas_Klass.value(busy - 1).value(1), m_t.cell(r, busy).ur);
    };
    // The lesson coming into `row`: all its teachers there and free.
    const QStringList in = hintTeachers(m_t.cell(row2, col).uch);
    // A lesson with no teacher cannot be checked for free teachers and is refused.
    if (in.isEmpty())
        return QStringLiteral("У %1-го урока класса %2 нет учителя: переставлять нельзя").arg(row2).arg(klass);
    for (const QString &n : in) {
        if (const Absence *a = absenceOf(n, row))
            return QStringLiteral("Учитель «%1» отсутствует на %2-м уроке (%3)").arg(n).arg(row).arg(a->reason);
        if (const int busy = busyColumn(m_t, n, row, col))
            return busyText(n, row, busy);
    }
    // The lesson going to `row2`: a present teacher of it must be free there.
    bool allThere = true;
    for (const QString &n : hintTeachers(m_t.cell(row, col).uch)) {
        // A teacher absent at row2 does not refuse the swap; it only leaves *covers false, because
        // the lesson then moves without being covered.
        if (absent(n, row2)) {
            allThere = false;
            continue;
        }
        if (const int busy = busyColumn(m_t, n, row2, col))
            return busyText(n, row2, busy);
    }
    if (covers)
        *covers = allThere;
    return {};
}

void CoverPlanner::swaps(int row, int col, QList<CoverOption> &out) const
{
    const DayCell &cell = m_t.cell(row, col);
    QStringList away;
    for (const QString &n : hintTeachers(cell.uch))
        if (absent(n, row))
            away << n;
    // Swaps are offered only when a teacher of the cell is absent in its row and neither the cell
    // nor its row is held in place.
    if (away.isEmpty() || cell.locked() || m_t.frozen(row))
        return;
    int first = 0, last = 0; // the class's first and last lesson rows
    for (int i = 1; i <= m_t.rows(); ++i)
        if (hasLesson(m_t, i, col)) {
            first = first ? first : i;
            last = i;
        }
    for (int r2 = 1; r2 <= m_t.rows(); ++r2) {
        bool covers = false;
        // Each other row of the class that has a lesson and passes swapRefusal gives one option.
        if (r2 == row || !hasLesson(m_t, r2, col) || !swapRefusal(row, col, r2, &covers).isEmpty())
            continue;
        const DayCell &other = m_t.cell(r2, col);
        const QStringList in = hintTeachers(other.uch);
        CoverOption o;
        o.kind = kVidPerestanovka;
        // teacher holds the other cell's whole teacher hint, which may list several names.
        o.teacher = other.uch;
        o.subject = other.ur;
        o.swapRow = r2;
        o.swapCovers = covers;
        // A swap that covers costs 512,000; one that only moves the lesson costs 1,999,999, just
        // ahead of a mid-day cancel.
        o.cost = covers ? kSwapCovers : kSwapMoves;
        QString why = QStringLiteral("перестановка с %1-м уроком (%2, %3): %3 %4 на %5-м уроке; %6 переносится на %1-й урок")
                          .arg(r2)
                          .arg(quoted(other.ur), names(in), in.size() > 1 ? QStringLiteral("свободны") : QStringLiteral("свободен"))
                          .arg(row)
                          .arg(quoted(cell.ur));
        if (covers) {
            why += QStringLiteral(", где %1 на месте").arg(names(away));
        } else {
            QStringList still;
            for (const QString &n : hintTeachers(cell.uch))
                if (absent(n, r2))
                    still << n;
            why += QStringLiteral(", но %1 %2 и там").arg(names(still), still.size() > 1 ? QStringLiteral("отсутствуют")
                                                                                           : QStringLiteral("отсутствует"));
            // After the swap, is r2 the class's first or last lesson?
            if (r2 > row && r2 == last)
                why += QStringLiteral(": это последний урок класса, его можно снять");
            else if (r2 < row && r2 == first)
                why += QStringLiteral(": это первый урок класса, его можно снять");
        }
        o.reason = why;
        out.append(o);
    }
}

QList<CoverOption> CoverPlanner::suggest(int row, int col, bool withSwaps) const
{
    QList<CoverOption> out;
    // A cell out of range, or one without a lesson, gives no options.
    if (row < 1 || row > m_t.rows() || col < 1 || col > m_t.cols() || !hasLesson(m_t, row, col))
        return out;
    const DayCell &cell = m_t.cell(row, col);
    const QString subject = cell.ur;
    const QStringList own = hintTeachers(cell.uch);
    // Own teachers, teachers absent in the row and teachers already teaching in it are skipped;
    // for rows past 63 the mask holds nothing, so busyColumn decides.
    for (const Teacher &tc : m_teachers) {
        // tc.rows holds every row a present teacher teaches in.
        if (own.contains(tc.name) || absent(tc.name, row) ||
            (row < 64 ? (tc.rows & (quint64(1) << row)) != 0 : busyColumn(m_t, tc.name, row, col) != 0))
            continue;
        CoverOption o = teacherOption(tc, row, col, subject);
        if (cell.locked() && o.subject != subject)
            continue; // a locked cell keeps its subject
        out.append(o);
    }
    joins(row, col, subject, out);
    if (withSwaps)
        swaps(row, col, out);
    // A locked cell is never offered for cancelling.
    if (!cell.locked()) {
        bool before = false, after = false;
        for (int i = 1; i <= m_t.rows(); ++i)
            if (i != row && hasLesson(m_t, i, col))
                (i < row ? before : after) = true;
        CoverOption o;
        o.kind = kVidSnyat;
        // A cancel that leaves the class a gap costs the most; one at the class's first or last
        // lesson costs kCancelEdge.
        o.cost = before && after ? kCancelMiddle : kCancelEdge;
        o.reason = !before ? QStringLiteral("снять урок: первый урок класса, класс придёт позже")
                   : !after ? QStringLiteral("снять урок: последний урок класса, класс уйдёт раньше")
                            : QStringLiteral("снять урок: у класса будет окно");
        out.append(o);
    }
    // On equal cost, teachers and cancels come first, then swaps, then joins, then by teacher
    // name, where a cancel's empty name sorts first.
    std::stable_sort(out.begin(), out.end(), [](const CoverOption &a, const CoverOption &b) {
        if (a.cost != b.cost)
            return a.cost < b.cost;
        if (kindOrder(a.kind) != kindOrder(b.kind))
            return kindOrder(a.kind) < kindOrder(b.kind);
        return a.teacher < b.teacher;
    });
    return out;
}

QList<CoverOption> suggestCover(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                                const QHash<QString, int> &monthCounts, int row, int col)
{
    return CoverPlanner(st, t, day, monthCounts).suggest(row, col);
}

// Every row needs the same number m of columns, with m at least n, as the method requires;
// assignment[i] receives the 0-based column of row i, and the sum of the chosen costs is returned.
// Empty input returns 0 with an empty assignment.
qint64 minCostAssignment(const QList<QList<qint64>> &cost, QList<int> &assignment)
{
    // The Hungarian method with potentials, O(n^2 m), rows 1..n, columns 1..m.
    const int n = int(cost.size());
    assignment = QList<int>(n, -1);
    if (n == 0)
        return 0;
    const int m = int(cost.first().size());
    // A quarter of the range, so that adding potentials to it cannot overflow.
    constexpr qint64 inf = std::numeric_limits<qint64>::max() / 4;
    std::vector<qint64> u(n + 1, 0), v(m + 1, 0);
    // p[j] is the 1-based row matched to column j, 0 for none; way[j] is the previous column on
    // the path being grown; column 0 is a virtual start that holds the row being added.
    std::vector<int> p(m + 1, 0), way(m + 1, 0);
    for (int i = 1; i <= n; ++i) {
        p[0] = i;
        int j0 = 0;
        std::vector<qint64> minv(m + 1, inf);
        std::vector<char> used(m + 1, 0);
        do {
            used[j0] = 1;
            const int i0 = p[j0];
            qint64 delta = inf;
            int j1 = 0;
            for (int j = 1; j <= m; ++j)
                if (!used[j]) {
                    const qint64 cur = cost[i0 - 1][j - 1] - u[i0] - v[j];
                    if (cur < minv[j]) {
                        minv[j] = cur;
                        way[j] = j0;
                    }
                    if (minv[j] < delta) {
                        delta = minv[j];
                        j1 = j;
                    }
                }
            // Shifts the potentials by delta so that at least one more column becomes tight while
            // reduced costs stay non-negative.
            for (int j = 0; j <= m; ++j)
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            j0 = j1;
        } while (p[j0] != 0);
        // Walks back along way, flipping the path, so that row i gets a column and each row on the
        // path moves to the next.
        do {
            const int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0);
    }
    qint64 total = 0;
    // Reads the matching from p; columns that no row took stay unused.
    for (int j = 1; j <= m; ++j)
        if (p[j] != 0) {
            assignment[p[j] - 1] = j - 1;
            total += cost[p[j] - 1][j - 1];
        }
    return total;
}

AutoCover autoCover(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                    const QList<AppliedSubstitution> &applied, const QHash<QString, int> &monthCounts)
{
    AutoCover result;
    // Rows are grouped as contiguous runs of equal row in open, so the lessons of one row have to
    // be adjacent there.
    const QList<OpenLesson> open = openLessons(st, t, day, applied);
    const CoverPlanner planner(st, t, day, monthCounts);
    // Cells with no option get this cost, far above leaving a lesson open.
    constexpr qint64 forbidden = kCostLeaveOpen * 1000;
    // Each row is solved on its own; a teacher column goes to at most one lesson, so no teacher
    // covers two lessons of one row.
    for (qsizetype from = 0; from < open.size();) {
        qsizetype to = from;
        while (to < open.size() && open.at(to).row == open.at(from).row)
            ++to;
        const int n = int(to - from);
        // Columns: one per teacher met in the options, then for each lesson
        // its own "cancel" and "leave open".
        QList<QList<CoverOption>> options;
        QHash<QString, int> teacherCol;
        for (qsizetype k = from; k < to; ++k) {
            // Swaps are not offered here, only covers, joins and cancels.
            options.append(planner.suggest(open.at(k).row, open.at(k).col, false));
            for (const CoverOption &o : options.last())
                if (!o.teacher.isEmpty() && !teacherCol.contains(o.teacher))
                    teacherCol.insert(o.teacher, int(teacherCol.size()));
        }
        const int nt = int(teacherCol.size());
        // Columns are nt teacher columns, then for lesson r a cancel column nt + 2r and a
        // leave-open column nt + 2r + 1; 2 lessons and 3 teachers give 7 columns. There are always
        // at least as many columns as rows, and options without a teacher land in the lesson's own
        // cancel column.
        QList<QList<qint64>> cost(n, QList<qint64>(nt + 2 * n, forbidden));
        QList<QList<int>> optionAt(n, QList<int>(nt + 2 * n, -1));
        for (int r = 0; r < n; ++r) {
            for (qsizetype x = 0; x < options.at(r).size(); ++x) {
                const CoverOption &o = options.at(r).at(x);
                const int c = o.teacher.isEmpty() ? nt + 2 * r : teacherCol.value(o.teacher);
                if (o.cost < cost[r][c]) { // the best option of a teacher (a join or a cover)
                    cost[r][c] = o.cost;
                    optionAt[r][c] = int(x);
                }
            }
            cost[r][nt + 2 * r + 1] = kCostLeaveOpen;
        }
        QList<int> assignment;
        minCostAssignment(cost, assignment);
        for (int r = 0; r < n; ++r) {
            const int c = assignment.at(r);
            const int x = optionAt.at(r).at(c);
            // optionAt stays −1 in the leave-open column, so a lesson assigned there goes to left
            // at cost kCostLeaveOpen.
            if (x < 0) {
                result.left.append(open.at(from + r));
                result.cost += kCostLeaveOpen;
            } else {
                result.items.append({open.at(from + r), options.at(r).at(x)});
                result.cost += options.at(r).at(x).cost;
            }
        }
        from = to;
    }
    // Items are sorted by row, then by column; left keeps the order of open.
    std::sort(result.items.begin(), result.items.end(), [](const AutoCoverItem &a, const AutoCoverItem &b) {
        return a.lesson.row != b.lesson.row ? a.lesson.row < b.lesson.row : a.lesson.col < b.lesson.col;
    });
    return result;
}

Substitution substitutionFor(QDate date, int row, const QString &klass, const QString &subject, const QString &teachers,
                             const CoverOption &o)
{
    Substitution s;
    s.date = date;
    s.row = row;
    s.klass = klass;
    s.subjectBefore = subject;
    s.teachersBefore = teachers;
    // The planned lesson is always kept; a cancel leaves the subject and teacher empty and the id
    // 0.
    s.kind = o.kind;
    if (o.kind != kVidSnyat) {
        s.subjectAfter = o.subject;
        s.teacherId = o.teacherId;
        s.teacherAfter = o.teacher;
    }
    // Only a join gets a note, naming the class it is joined with.
    if (o.kind == kVidObedinenie)
        s.note = QStringLiteral("вместе с классом %1").arg(o.joinClass);
    return s;
}

} // namespace raspedit

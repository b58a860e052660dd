/*
 * Counts, over a range of dates, the lessons each teacher missed by reason of absence and the
 * lessons they covered by kind of substitution, then lays the counts out as text rows and as an
 * HTML table. countSubstitutions reloads each saved day file into a DayTable of its own and
 * applies that day's stored substitutions. It then feeds the results into a Counter, whose string
 * keys tie a teacher's report row to their missed and covered tallies. After the last date the
 * tallies become fixed columns in the order of missedReasons and coveredKinds; header() and
 * texts() keep that column order, and substReportHtml relies on texts() putting the totals row
 * last.
 */
#include "substreport.h"

#include "analysis/dayengine.h"
#include "core/helpers.h"
#include "core/prompt.h"
#include "cover.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"
#include "store.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

// The reasons that always get a column, in this order; any other reason met in an absence gets an
// extra column after them.
const QStringList kUsualReasons{u"болезнь"_s, u"курсы"_s, u"командировка"_s, kPrichinaDrugoe};

// Rows keyed by load id, or by name for a teacher no longer in the load.
struct Counter
{
    QMap<QString, SubstReport::Row> rows;
    QMap<QString, QMap<QString, int>> missed;  // key -> reason -> lessons
    QMap<QString, QMap<QString, int>> covered; // key -> kind -> lessons
    QStringList otherReasons;

    // Id 12 gives "#12" and a teacher keyed by the name "A" gives "=A"; the two prefixes keep an
    // id key from ever equalling a name key.
    static QString key(int id, const QString &name) { return id > 0 ? u"#"_s + QString::number(id) : u"="_s + name; }
    // Returns the key, creating the teacher's row the first time it is seen. The id is kept as the
    // key only when looking it up without a fallback name still finds a teacher; otherwise the key
    // is the name that is shown, so two removed teachers stored under one name share a row.
    QString teacher(const ProgramState &st, int id, const QString &storedName)
    {
        const QString name = currentTeacherName(st, id, storedName);
        const QString k = key(currentTeacherName(st, id, QString()).isEmpty() ? 0 : id, name);
        if (!rows.contains(k))
            rows.insert(k, SubstReport::Row{id, name, {}, {}, 0, 0});
        return k;
    }
};

} // namespace

// One column per missed reason and per covered kind, each group followed by its total; texts()
// fills every row in this same order.
QStringList SubstReport::header() const
{
    QStringList h{u"Учитель"_s};
    for (const QString &r : missedReasons)
        h << u"Пропущено (%1)"_s.arg(r);
    h << u"Пропущено всего"_s;
    for (const QString &k : coveredKinds)
        h << u"Проведено (%1)"_s.arg(k);
    h << u"Проведено всего"_s;
    return h;
}

QList<QStringList> SubstReport::texts() const
{
    // Zero prints as an empty cell, so only nonzero counts show.
    auto n = [](int v) { return v ? QString::number(v) : QString(); };
    QList<QStringList> out{header()};
    // The totals row goes after the teachers; substReportHtml bolds it because it is last.
    QList<Row> all = rows;
    all << total;
    for (const Row &r : all) {
        QStringList line{r.name};
        for (int v : r.missed)
            line << n(v);
        line << n(r.missedTotal);
        for (int v : r.covered)
            line << n(v);
        line << n(r.coveredTotal);
        out << line;
    }
    return out;
}

bool countSubstitutions(ProgramState &st, Database &db, QDate from, QDate to, SubstReport &out, QString *error)
{
    // Starts from an empty report; on a false return out may already hold days and notes of
    // earlier dates.
    out = SubstReport{};
    out.coveredKinds = {kVidZamena, kVidZamenaPredmetom, kVidObedinenie};
    Counter c;
    // Both ends are inclusive; the isValid test ends the loop should stepping a day ever yield an
    // invalid date.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        const QString s = dayFileName(d);
        if (!QFileInfo::exists(dayFilePath(st, s)))
            continue; // no school that day
        DaySubstitutions day;
        // Records are read before the day file is loaded, so a date with nothing recorded costs no
        // file load and is not counted in out.days.
        if (!loadDaySubstitutions(db, d, day, error))
            return false;
        if (day.isEmpty())
            continue;
        // The day's teachers as derived from the load, before any cover.
        DayTable t;
        KlassCreate(st, t);
        ScriptedPrompt quiet;
        DayEngine engine(st, t, quiet);
        // A day file that cannot be loaded is noted with the last message the quiet prompt
        // received, and the date is skipped; value() yields an empty text when there was no
        // message.
        if (!RaspLoad(st, db, t, engine, quiet, s, 1)) {
            out.notes << u"%1: %2"_s.arg(shortDate(d), quiet.messages.value(quiet.messages.size() - 1));
            continue;
        }
        // Warnings and questions raised while loading become notes as well; informational messages
        // are dropped.
        for (int m = 0; m < quiet.messages.size(); ++m)
            if (quiet.kinds.value(m) != Prompt::Info)
                out.notes << u"%1: %2"_s.arg(shortDate(d), quiet.messages[m]);
        ++out.days;

        // A covered cell may hold another subject now, or none when the lesson
        // was cancelled: its lesson as planned is what the substitution recorded.
        const QList<AppliedSubstitution> applied = applySubstitutions(st, t, day);
        // Maps (row, column) of each applied substitution to its record; the pointers point into
        // day.substitutions, which lives until the end of this date's iteration.
        QHash<QPair<int, int>, const Substitution *> planned;
        for (const AppliedSubstitution &ap : applied)
            if (ap.applied && ap.col > 0)
                planned.insert({day.substitutions[ap.index].row, ap.col}, &day.substitutions[ap.index]);
        // For each absence, counts the lessons of every class in the rows it covers. A covered
        // cell is judged by the planned lesson stored with the substitution, matching either
        // today's name or the name stored with the absence; an uncovered cell is judged by its
        // current subject and teacher hint.
        for (const Absence &a : day.absences) {
            const QString name = currentTeacherName(st, a.teacherId, a.teacherName);
            const QString k = c.teacher(st, a.teacherId, a.teacherName);
            // An empty reason is counted under "другое".
            const QString reason = a.reason.isEmpty() ? kPrichinaDrugoe : a.reason;
            if (!kUsualReasons.contains(reason) && !c.otherReasons.contains(reason))
                c.otherReasons << reason;
            int n = 0;
            for (int i = 1; i <= t.rows(); ++i) {
                if (!a.coversRow(i))
                    continue;
                for (int j = 1; j <= t.cols(); ++j) {
                    if (const Substitution *z = planned.value({i, j})) {
                        // Recorded under the names of that day.
                        const QStringList was = hintTeachers(z->teachersBefore);
                        if (!z->subjectBefore.isEmpty() && (was.contains(name) || was.contains(a.teacherName)))
                            ++n;
                    } else if (!t.cell(i, j).ur.isEmpty() && hintTeachers(t.cell(i, j).uch).contains(name)) {
                        ++n;
                    }
                }
            }
            c.missed[k][reason] += n;
        }

        for (const AppliedSubstitution &ap : applied) {
            const Substitution &z = day.substitutions[ap.index];
            // A substitution that no longer holds is noted with its reason and counted for nobody.
            if (!ap.applied) {
                out.notes << u"%1, урок %2, класс %3: замена не учтена: %4"_s.arg(shortDate(d)).arg(z.row).arg(z.klass, ap.reason);
                continue;
            }
            // A cancelled lesson, or one with no covering teacher, adds to no one's covered count.
            if (z.kind == kVidSnyat || (z.teacherId <= 0 && z.teacherAfter.isEmpty()))
                continue;
            const QString k = c.teacher(st, z.teacherId, z.teacherAfter);
            // Only the kinds listed in coveredKinds are read back into columns below.
            c.covered[k][z.kind] += 1;
        }
    }

    out.missedReasons = kUsualReasons;
    // Extra reasons follow the usual four in sorted order, so every run over the same data gives
    // the same columns.
    std::sort(c.otherReasons.begin(), c.otherReasons.end());
    out.missedReasons += c.otherReasons;
    out.total.name = u"Итого"_s;
    out.total.missed = QList<int>(out.missedReasons.size(), 0);
    out.total.covered = QList<int>(out.coveredKinds.size(), 0);
    // c.rows runs in key order; the stable sort by name afterwards keeps that order for rows of
    // one name, ids ("#") before names ("=").
    for (auto it = c.rows.begin(); it != c.rows.end(); ++it) {
        SubstReport::Row r = it.value();
        for (int i = 0; i < out.missedReasons.size(); ++i) {
            // value() gives 0 when a teacher has no count for a column, so every row holds one
            // number per column.
            const int v = c.missed.value(it.key()).value(out.missedReasons[i]);
            r.missed << v;
            r.missedTotal += v;
            out.total.missed[i] += v;
        }
        for (int i = 0; i < out.coveredKinds.size(); ++i) {
            const int v = c.covered.value(it.key()).value(out.coveredKinds[i]);
            r.covered << v;
            r.coveredTotal += v;
            out.total.covered[i] += v;
        }
        out.total.missedTotal += r.missedTotal;
        out.total.coveredTotal += r.coveredTotal;
        out.rows << r;
    }
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const SubstReport::Row &a, const SubstReport::Row &b) { return a.name < b.name; });
    return true;
}

QString substReportCaption() { return u"Замены за период"_s; }

QString substReportTitle(QDate from, QDate to)
{
    return u"Замены за период с "_s + shortDate(from) + u" по "_s + shortDate(to);
}

QString substReportHtml(const SubstReport &r, const QString &title)
{
    QString h = u"<b>"_s + title.toHtmlEscaped() + u"</b><br><br>"_s +
                u"<table border=\"1\" style=\"border-collapse: collapse;\">"_s;
    const QList<QStringList> texts = r.texts();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The first row is the header and the last the totals, both bold throughout; each row's
        // first cell, the teacher, is bold as well.
        const bool bold = i == 0 || i == texts.size() - 1;
        h += u"<tr>"_s;
        for (qsizetype j = 0; j < texts[i].size(); ++j) {
            const QString cell = texts[i][j].toHtmlEscaped();
            h += (bold || j == 0) ? u"<td><b>"_s + cell + u"</b></td>"_s : u"<td>"_s + cell + u"</td>"_s;
        }
        h += u"</tr>"_s;
    }
    h += u"</table>"_s;
    return h;
}

} // namespace raspedit

// raspedit-cli export ...: the Word and Excel documents of a day and of the
// weekly grid, written where the window's buttons write them, and the day's
// sheet of substitutions beside the day's documents.
#include "cli.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "core/helpers.h"
#include "export/schedexport.h"
#include "substitution/coveredcells.h"
#include "substitution/store.h"
#include "substitution/substsheet.h"

#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

// These usage lines are printed by usageError whenever the arguments of the matching subcommand do
// not parse; cmdExport prints all three together.
const QString kDayUsage = u"export day DATE --format docx|xlsx [--cbox12 N] [--cbox22 N]"_s;
const QString kGridUsage = u"export grid --format docx|xlsx"_s;
const QString kSubstUsage = u"export substitutions DATE --format docx|xlsx"_s;

// Accepts exactly "docx" or "xlsx", case-sensitive; on any other text it returns false and leaves
// f unchanged, so the caller's default stays.
bool parseFormat(const QString &s, ExportFormat &f)
{
    if (s == u"docx"_s)
        f = ExportFormat::Docx;
    else if (s == u"xlsx"_s)
        f = ExportFormat::Xlsx;
    else
        return false;
    return true;
}

// A "максимум уроков" value the list can hold: 0 .. max_ur.
bool parseCount(const QString &s, int max_ur, int &n)
{
    bool ok = false;
    // n is written even when the check fails. With max_ur 7, "0" and "7" pass, while "8", "-1" and
    // "abc" are rejected.
    n = s.toInt(&ok);
    return ok && n >= 0 && n <= max_ur;
}

// On success only the written path goes to stdout, with native separators and a newline, so a
// script can read it directly.
int done(const ExportResult &r)
{
    if (!r.ok)
        return fail(r.error);
    const QByteArray line = QDir::toNativeSeparators(r.path).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    return Ok;
}

int exportDayCmd(Context &ctx, const QStringList &args)
{
    ProgramState &st = ctx.st();
    QString date;
    bool haveFormat = false;
    ExportFormat f = ExportFormat::Docx;
    // -1 means "not given": parseCount never accepts a negative value, so the defaults further
    // down can tell an omitted option from an explicit 0.
    int cbox12 = -1, cbox22 = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option whose value is missing or out of range falls through to the final else and
        // ends in a usage error that shows the allowed range.
        const bool value = i + 1 < args.size();
        if (a == u"--format"_s && value && parseFormat(args[i + 1], f)) {
            haveFormat = true;
            ++i;
        } else if (a == u"--cbox12"_s && value && parseCount(args[i + 1], st.max_ur, cbox12)) {
            ++i;
        } else if (a == u"--cbox22"_s && value && parseCount(args[i + 1], st.max_ur, cbox22)) {
            ++i;
        } else if (!a.startsWith(u"--"_s) && date.isEmpty()) {
            date = a;
        } else {
            return usageError(kDayUsage + u" (N от 0 до %1)"_s.arg(st.max_ur));
        }
    }
    const QDate d = parseShortDate(date);
    if (!haveFormat || !d.isValid())
        return usageError(kDayUsage);
    // A school without classes is refused before anything is loaded, here and in the other two
    // subcommands.
    if (st.classCount() == 0)
        return fail(u"Нет ни одного класса"_s);

    // The day as "day show" loads it: covered cells carry the teachers who
    // actually teach and are marked in the documents.
    DaySubstitutions subs;
    QString error;
    if (!loadDaySubstitutions(ctx.db(), d, subs, &error))
        return fail(error);
    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    SubstitutedAnalysis substituted(st, t, engine, subs);
    // With no substitutions for the day, the plain engine loads the file unchanged; otherwise the
    // substituted analysis puts the covering teachers into the cells.
    DayAnalysis &an = subs.isEmpty() ? static_cast<DayAnalysis &>(engine) : substituted;
    if (const int rc = loadDay(ctx, t, an, d); rc != Ok)
        return rc;
    const QList<CoveredCell> covered = coveredCells(st, t, subs, substituted.applied());

    // Unless given, the lesson counts are what the arrangement panel would preset.
    const MaxUrResult m = MaxUrVsego(st, t);
    // For example, with m.r1 = 6 and no second shift, the defaults are cbox12 = 6 and cbox22 =
    // max_ur.
    if (cbox12 < 0)
        cbox12 = m.r1;
    if (cbox22 < 0)
        cbox22 = m.secondShift ? m.r2 : st.max_ur;
    // An empty list is passed as nullptr, so the export has no covered cells to mark.
    return done(exportDay(st, t, d, cbox12, cbox22, f, covered.isEmpty() ? nullptr : &covered));
}

int exportGridCmd(Context &ctx, const QStringList &args)
{
    ExportFormat f = ExportFormat::Docx;
    if (args.size() != 2 || args[0] != u"--format"_s || !parseFormat(args[1], f))
        return usageError(kGridUsage);
    ProgramState &st = ctx.st();
    if (st.classCount() == 0)
        return fail(u"Нет ни одного класса"_s);
    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    GridBar bar;
    QString error;
    st.vibr_den_set = 1;
    // dejstv fills t from the weekly grid and reports failure through error, which is passed on.
    if (!dejstv(st, ctx.db(), t, engine, bar, &error))
        return fail(error);
    return done(exportGrid(st, t, f));
}

int exportSubstCmd(Context &ctx, const QStringList &args)
{
    ExportFormat f = ExportFormat::Docx;
    // The arguments are fixed in order: DATE, then --format and its value, e.g. "01.09.2024
    // --format xlsx".
    if (args.size() != 3 || args[1] != u"--format"_s || !parseFormat(args[2], f))
        return usageError(kSubstUsage);
    const QDate d = parseShortDate(args[0]);
    if (!d.isValid())
        return fail(u"Неверная дата «%1»: нужна дата вида дд.ММ.гггг"_s.arg(args[0]));
    ProgramState &st = ctx.st();
    if (st.classCount() == 0)
        return fail(u"Нет ни одного класса"_s);
    DaySubstitutions day;
    QString error;
    if (!loadDaySubstitutions(ctx.db(), d, day, &error))
        return fail(error);
    // The day with its teachers derived from the load; the sheet covers them.
    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    // The plain engine is used, not SubstitutedAnalysis, so t holds the planned teachers from the
    // load, and the sheet matches the substitutions against them.
    if (const int rc = loadDay(ctx, t, engine, d); rc != Ok)
        return rc;
    QStringList skipped;
    const QList<SheetLine> lines = sheetLines(st, t, day, &skipped);
    // Substitutions that cannot be placed on the sheet are warned about on stderr, one per line,
    // and do not stop the export.
    for (const QString &m : skipped) {
        const QByteArray b = (u"Замена не попала в лист: "_s + m).toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    }
    return done(exportSubstSheet(st, d, lines, f));
}

} // namespace

int cmdExport(Context &ctx, const QStringList &args)
{
    // A missing subcommand yields an empty string, which matches none of the three names and gets
    // the combined usage.
    const QString sub = args.value(0);
    if (sub == u"day"_s)
        return exportDayCmd(ctx, args.mid(1));
    if (sub == u"grid"_s)
        return exportGridCmd(ctx, args.mid(1));
    if (sub == u"substitutions"_s)
        return exportSubstCmd(ctx, args.mid(1));
    return usageError(kDayUsage + u"\n"_s + kGridUsage + u"\n"_s + kSubstUsage);
}

} // namespace raspedit::cli

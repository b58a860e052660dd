// raspedit-cli report ...: the hours reports and the substitutions report of
// the report window, as JSON {header, rows} or as the HTML that its copy icon
// puts on the clipboard.
#include "cli.h"

#include "analysis/grid.h"
#include "core/helpers.h"
#include "export/report.h"
#include "schedule/daytable.h"
#include "substitution/substreport.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

// The dates are parsed by parseShortDate in the dd.MM.yyyy form.
const QString kUsage = u"report fulfilment FROM TO [--plan] [--html] | report grid [--html] |\n"
                       u"    report substitutions FROM TO [--html]   (даты dd.MM.yyyy)"_s;

// The notes go to stderr, one per line, so stdout holds only the JSON or HTML.
void printLines(const QStringList &lines)
{
    for (const QString &m : lines) {
        const QByteArray b = m.toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    }
}

void print(const ReportTable &r, const QString &title, bool html)
{
    // HTML is written raw to stdout; otherwise the table becomes {header, rows} JSON.
    if (html) {
        const QByteArray b = reportHtml(r, title).toUtf8() + '\n';
        std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
        return;
    }
    QJsonArray rows;
    for (const QStringList &row : r.rows())
        rows.append(toJson(row));
    QJsonObject o;
    o[u"header"_s] = toJson(r.header());
    o[u"rows"_s] = rows;
    printJson(o);
}

} // namespace

int cmdReport(Context &ctx, const QStringList &argsIn)
{
    // A copy is taken so the flags can be removed wherever they appear. removeAll also drops
    // repeated copies.
    QStringList args = argsIn;
    const QString sub = args.isEmpty() ? QString() : args.takeFirst();
    const bool html = args.removeAll(u"--html"_s) > 0;
    // --plan is removed only for fulfilment. With other subcommands it stays in the list and fails
    // the count check below.
    const bool plan = sub == u"fulfilment"_s && args.removeAll(u"--plan"_s) > 0;
    QDate from, to;
    if (sub == u"fulfilment"_s || sub == u"substitutions"_s) {
        // After the flags are removed, exactly FROM and TO must remain.
        if (args.size() != 2)
            return usageError(kUsage);
        from = parseShortDate(args[0]);
        to = parseShortDate(args[1]);
        if (sub == u"substitutions"_s) {
            // For substitutions the bad date is named (i = 0 is FROM, i = 1 is TO); for fulfilment
            // a bad date gives only the usage text.
            for (int i = 0; i < 2; ++i)
                if (!(i ? to : from).isValid())
                    return fail(u"Неверная дата «%1»: нужна дата вида дд.ММ.гггг"_s.arg(args[i]));
        } else if (!from.isValid() || !to.isValid()) {
            return usageError(kUsage);
        }
        // Equal dates are allowed, giving a one-day period; only TO before FROM is refused.
        if (to < from)
            return fail(u"Последняя дата периода (%1) раньше первой (%2)"_s.arg(args[1], args[0]));
    } else if (sub != u"grid"_s || !args.isEmpty()) {
        return usageError(kUsage);
    }

    // The table for the current classes and the grid as the database holds it.
    ProgramState &st = ctx.st();
    DayTable t;
    QString error;
    // The grid data is loaded for every subcommand before the branch, and a load error stops all
    // of them.
    if (!enterGridData(st, ctx.db(), t, &error))
        return fail(error);
    if (sub == u"substitutions"_s) {
        SubstReport sr;
        if (!countSubstitutions(st, ctx.db(), from, to, sr, &error))
            return fail(error);
        // Notes are written to stderr before the report, in either output form.
        printLines(sr.notes);
        if (html) {
            const QByteArray b = substReportHtml(sr, substReportTitle(from, to)).toUtf8() + '\n';
            std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
            return Ok;
        }
        const QList<QStringList> texts = sr.texts();
        QJsonArray rows;
        // texts[0] is the header, so the rows start at index 1.
        for (qsizetype i = 1; i < texts.size(); ++i)
            rows.append(toJson(texts[i]));
        QJsonObject o;
        o[u"title"_s] = substReportTitle(from, to);
        o[u"header"_s] = toJson(texts[0]);
        o[u"rows"_s] = rows;
        o[u"days"_s] = sr.days;
        printJson(o);
        return Ok;
    }
    // The table starts from the current state. The grid report counts into it directly; the
    // fulfilment report counts over the period first.
    ReportTable r = ReportTable::NachZapolSG(st);
    if (sub == u"grid"_s) {
        countGrid(st, r);
        print(r, gridCaption(), html);
        return Ok;
    }
    const FulfilmentRun run = countFulfilment(st, ctx.db(), r, from, to);
    // Skipped and damaged days go to stderr, skipped ones first.
    printLines(run.skipped + run.damaged);
    // showPlan is set after the counting and before printing, so it affects only how the table is
    // printed.
    r.showPlan = plan;
    print(r, fulfilmentTitle(from, to), html);
    return Ok;
}

} // namespace raspedit::cli

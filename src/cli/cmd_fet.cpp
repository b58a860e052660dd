// import-fet FILE [--days FIRST-LAST] [--replace]: a school from FET.
#include "cli.h"

#include "fetimport/fetimport.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace raspedit::cli {

// Reads the arguments, then the FET file, then refuses in two cases before importing; it prints
// one JSON summary on success and returns the code of usageError or fail otherwise.
int cmdImportFet(Context &ctx, const QStringList &args)
{
    QString file;
    FetImportOptions opt;
    bool daysGiven = false;
    // Options and the file may come in any order. The first argument without "--" is the file; a
    // second such argument, an unknown option, or "--days" with no value after it ends in the
    // usage error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--replace")) {
            opt.replace = true;
        } else if (a == QLatin1String("--days") && i + 1 < args.size()) {
            // Two groups of 1 to 3 digits joined by a dash, so "--days 1-6" gives firstDay 1 and
            // lastDay 6, while "1 - 6" or "1-1000" do not match. No check that FIRST is at most
            // LAST is made here.
            static const QRegularExpression range(QStringLiteral("^(\\d{1,3})-(\\d{1,3})$"));
            // The pre-increment takes the value out of the list, so the next pass does not see
            // "1-6" as the file name.
            const auto m = range.match(args[++i]);
            if (!m.hasMatch())
                return usageError(QStringLiteral("--days FIRST-LAST, например --days 1-6"));
            opt.firstDay = m.captured(1).toInt();
            opt.lastDay = m.captured(2).toInt();
            daysGiven = true;
        } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            return usageError(QStringLiteral("import-fet FILE [--days FIRST-LAST] [--replace]"));
        }
    }
    // Reached when only options were given.
    if (file.isEmpty())
        return usageError(QStringLiteral("import-fet FILE [--days FIRST-LAST] [--replace]"));

    FetSchool school;
    QString error;
    if (!readFetFile(file, &school, &error))
        return fail(error);
    // A fortnight's second Monday must not land on Saturday unasked: the
    // window asks which days to take, the command line wants --days.
    if (!daysGiven && school.days.size() > kWeekdays && !school.starts.isEmpty())
        return fail(fetChooseDaysMessage(school.days));
    // Only the name without the folder is passed on, so "/tmp/school.fet" gives "school.fet".
    opt.sourceName = QFileInfo(file).fileName();
    // A state that already has classes is only overwritten with --replace. The file is read first,
    // so an unreadable file is reported before this refusal.
    if (!ctx.st().mas_Klass.isEmpty() && !opt.replace)
        return fail(fetNotEmptyMessage());
    // importFet gets ctx.prompt as the channel for any questions it asks; a result that is not
    // done() carries its own message.
    const FetImportResult r = importFet(ctx.st(), ctx.db(), ctx.prompt, school, opt);
    if (!r.done())
        return fail(r.message);

    const FetImportSummary &s = r.summary;
    // Each dropped group becomes a {reason, count} object; the other summary fields are copied as
    // they are.
    QJsonArray dropped;
    for (const FetDropped &d : s.dropped)
        dropped.append(QJsonObject{{QStringLiteral("reason"), d.reason}, {QStringLiteral("count"), d.count}});
    printJson(QJsonObject{{QStringLiteral("classes"), s.classes},
                          {QStringLiteral("teachers"), s.teachers},
                          {QStringLiteral("subjects"), s.subjects},
                          {QStringLiteral("rooms"), s.rooms},
                          {QStringLiteral("loadCells"), s.loadCells},
                          {QStringLiteral("gridLessons"), s.gridLessons},
                          {QStringLiteral("lessonCount"), s.lessonCount},
                          {QStringLiteral("mergedLessons"), s.mergedLessons},
                          {QStringLiteral("sharedLessons"), s.sharedLessons},
                          {QStringLiteral("renamed"), toJson(s.renamed)},
                          {QStringLiteral("dropped"), dropped},
                          {QStringLiteral("archiveFolder"), s.archiveFolder},
                          {QStringLiteral("archivedFiles"), s.archivedFiles},
                          {QStringLiteral("archiveError"), s.archiveError},
                          {QStringLiteral("reportFile"), s.reportFile},
                          {QStringLiteral("reportError"), s.reportError}});
    return Ok;
}

} // namespace raspedit::cli

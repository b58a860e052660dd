// raspedit-cli [--base DIR] COMMAND ...
#include "cli.h"

#include "core/pausepoint.h"
#include "refdata/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace raspedit;
using namespace raspedit::cli;

namespace {

// Each entry pairs the command word main matches with its handler and its help text. Continuation
// lines of the help are indented to line up under the first line's description column.
const Command kCommands[] = {
    {"load", cmdLoad, "load                      reference data and settings as JSON"},
    {"setting", cmdSetting, "setting COLUMN ROW VALUE  change one setting as its control does"},
    {"day", cmdDay, "day show|hours|copy|prune|arrange ...  a date's schedule: show it, hours per teacher, copy it,\n"
                    "                            remove old files, arrange it automatically"},
    {"ref", cmdRef, "ref SUBCOMMAND ...        edit teachers, classes, load, rooms, blocked subjects"},
    {"import-legacy", cmdImportLegacy, "import-legacy             first-start import of the old setting.ini, nagruz.ini, setka"},
    {"grid", cmdGrid, "grid show DAY | fill DATE [--save] | count DAY ROW CLASS   the weekly grid"},
    {"teacher-week", cmdTeacherWeek, "teacher-week NAME [--move DAY ROW CLASS]  a teacher's week from the grid"},
    {"demo", cmdDemo, "demo                      fill an empty folder with a demonstration school"},
    {"export", cmdExport, "export day DATE --format docx|xlsx [--cbox12 N] [--cbox22 N] | grid --format docx|xlsx |\n"
                          "       substitutions DATE --format docx|xlsx\n"
                          "                            the Word or Excel document of a day, of the weekly grid,\n"
                          "                            or of the day's substitutions"},
    {"publish", cmdPublish, "publish DATE              publish the saved day of DATE on the schedule server"},
    {"withdraw", cmdWithdraw, "withdraw DATE             withdraw the publication of DATE"},
    {"notes", cmdNotes, "notes DATE                the server's notes of DATE as JSON"},
    {"import-fet", cmdImportFet, "import-fet FILE [--days FIRST-LAST] [--replace]  teachers, classes, load and the weekly grid\n"
                                 "                            from a FET file (the days of the file to take, at most 7)"},
    {"report", cmdReport, "report fulfilment FROM TO [--plan] [--html] | grid [--html] | substitutions FROM TO [--html]\n"
                          "                            lessons given over a period (with --plan against the grid),\n"
                          "                            the weekly grid's lessons per class, or per teacher the lessons\n"
                          "                            missed and covered over a period"},
    {"absence", cmdAbsence, "absence add DATE TEACHER [--reason R] [--rows A-B] | list DATE | remove DATE TEACHER\n"
                            "                            teachers absent on a date (for the whole day or lessons A to B)"},
    {"subst", cmdSubst, "subst open DATE | suggest DATE ROW CLASS | auto DATE [--apply] | list DATE |\n"
                        "                            set DATE ROW CLASS --teacher T [--subject S] | --cancel | --join CLASS2 [--note N]\n"
                        "                            the uncovered lessons of absent teachers, the ranked cover of one,\n"
                        "                            the cover of the whole day, recording a substitution (another teacher,\n"
                        "                            another subject, the lesson cancelled, or joined with a parallel class)"},
};

// make-template and note-markup are handled in main before the table is searched, so their help
// lines are appended by hand after the table's.
void printHelp()
{
    QByteArray text = "raspedit-cli [--base DIR] COMMAND ...\n"
                      "Works on the working folder DIR (default: the current folder).\n\n"
                      "Commands:\n";
    for (const Command &c : kCommands)
        text += QByteArray("  ") + c.usage + '\n';
    text += "  make-template FILE        write an empty template database (data.000)\n";
    text += "  note-markup TEXT          a note's text with its markup converted\n";
    // The help is written as raw bytes to standard output, so its text goes out without any
    // conversion.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString base = QDir::currentPath();
    // Only leading dash arguments are global options. The first word without a dash is the
    // command, and everything after it goes to that command.
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            printHelp();
            return Ok;
        }
        // "--base" with no folder after it falls through to the unknown-option error.
        if (opt == QLatin1String("--base") && !args.isEmpty()) {
            base = args.takeFirst();
            continue;
        }
        return usageError(QStringLiteral("Неизвестный параметр: %1").arg(opt));
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("Не указана команда"));
    const QString name = args.takeFirst();

    // make-template and note-markup run without a session, so they need no working folder.
    if (name == QLatin1String("make-template")) {
        if (args.size() != 1)
            return usageError(QStringLiteral("make-template FILE"));
        QString error;
        return writeTemplate(args.first(), &error) ? int(Ok) : fail(error);
    }

    if (name == QLatin1String("note-markup"))
        return cmdNoteMarkup(args);

    // The working folder is created if missing, and the session is prepared and loaded only once a
    // table command has matched. An unknown command therefore touches no folder.
    for (const Command &c : kCommands) {
        if (name != QLatin1String(c.name))
            continue;
        if (!QDir(base).exists() && !QDir().mkpath(base))
            return fail(QStringLiteral("Не удалось создать папку %1").arg(base));
        Session session(base);
        if (!session.prepare() || !session.load())
            return fail(session.error());
        // armPausePoints runs after the session has loaded, just before the handler.
        armPausePoints(); // crash tests stop the command itself, not its start-up
        Context ctx{session};
        return c.fn(ctx, args);
    }
    return usageError(QStringLiteral("Неизвестная команда: %1").arg(name));
}

// raspedit-cli: the engine without a window. Each command is one function
// that receives the opened working folder and its own arguments and returns
// the exit code: 0 success, 1 refusal or error (message on stderr), 2 usage.
#pragma once

#include "core/prompt.h"
#include "refdata/session.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace raspedit {
class DayTable;
class DayEngine;
class DayAnalysis;
} // namespace raspedit

namespace raspedit::cli {

enum ExitCode { Ok = 0, Refused = 1, Usage = 2 };

struct Context
{
    Session &session;
    ScriptedPrompt prompt{QStringLiteral("Да")}; // the CLI answers every question "Да"
    ProgramState &st() { return session.state(); }
    Database &db() { return session.db(); }
};

using CommandFn = int (*)(Context &, const QStringList &args);

struct Command
{
    const char *name;
    CommandFn fn;
    const char *usage;
};

// Output helpers
void printJson(const QJsonObject &o);
void printJson(const QJsonArray &a);
int fail(const QString &message);      // prints message on stderr, returns Refused
int usageError(const QString &message); // prints usage hint, returns Usage
QString colorHex(quint32 argb);         // "FF0061B0"
QJsonArray toJson(const QStringList &l);

// Commands, grouped by file
int cmdLoad(Context &, const QStringList &);
int cmdSetting(Context &, const QStringList &);
int cmdDay(Context &, const QStringList &);
int cmdDayArrange(Context &, const QStringList &); // day arrange (cmd_arrange.cpp)
int cmdDayHours(Context &, const QStringList &);   // day hours (cmd_analysis.cpp)
int cmdRef(Context &, const QStringList &);
int cmdImportLegacy(Context &, const QStringList &);
int cmdGrid(Context &, const QStringList &);
int cmdTeacherWeek(Context &, const QStringList &);
int cmdDemo(Context &, const QStringList &);
int cmdPublish(Context &, const QStringList &);  // the schedule server (cmd_server.cpp)
int cmdWithdraw(Context &, const QStringList &);
int cmdNotes(Context &, const QStringList &);
int cmdNoteMarkup(const QStringList &); // needs no working folder
int cmdExport(Context &, const QStringList &); // export day|grid (cmd_export.cpp)
int cmdImportFet(Context &, const QStringList &); // import-fet (cmd_fet.cpp)
int cmdReport(Context &, const QStringList &); // report fulfilment|grid (cmd_report.cpp)
int cmdAbsence(Context &, const QStringList &); // absent teachers (cmd_subst.cpp)
int cmdSubst(Context &, const QStringList &);   // substitutions (cmd_subst.cpp)

// Builds the table for the current classes and loads the day file of d as the
// program does after that date is chosen (cmd_day.cpp). Returns an exit code;
// Ok when loaded, the "no schedule" message when the date has no file.
int loadDay(Context &ctx, DayTable &t, DayEngine &engine, QDate d);
// The same through another analysis (a day with its substitutions in place).
int loadDay(Context &ctx, DayTable &t, DayAnalysis &an, QDate d);

} // namespace raspedit::cli

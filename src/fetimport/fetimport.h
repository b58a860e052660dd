// Bringing a school in from FET: teachers, classes, subjects, rooms, the load
// and, when the file holds a generated timetable, the weekly grid.
//
// The mapping (planFetImport) is pure:
//   - one class per FET group; a year without groups is one class; a
//     subgroup belongs to the class of every group that holds it; an activity
//     of a whole year belongs to every class of that year;
//   - the load: every teacher x class x subject an activity names (both
//     teachers of a two-teacher activity get the subject in that class);
//   - the grid: FET day k -> weekday k - firstDay + 1 for the chosen days (at
//     most seven), FET hour h -> lesson row h (rows past 16 are dropped), an
//     activity of duration d fills d rows, its room goes into the room grid; a
//     class cell already holding another subject keeps it and the newcomer is
//     dropped (a same-subject lesson of another subgroup joins it, rooms "31/20");
//   - names through cleanFetName / NameBook / ClassNameBook, renames reported;
//   - everything left out is counted with its reason.
// importFet writes the plan in one transaction: a school with classes is
// replaced (classes, teachers and load, rooms, grid) only with opt.replace or
// after the question answered "Да"; the lesson count grows to the rows used.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "fetfile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

struct FetImportOptions
{
    int firstDay = 1; // FET days to bring in, 1-based, at most seven
    int lastDay = 0;  // 0: firstDay + 6, or the last day of the file
    bool replace = false;
};

struct FetDropped
{
    QString reason;
    int count = 0;
};

struct FetImportSummary
{
    int classes = 0;     // classes created
    int teachers = 0;    // teachers of the file (a same-named teacher already here takes the load)
    int subjects = 0;    // distinct subjects of the lessons brought in (load or grid)
    int rooms = 0;       // rooms of the file and of its placements
    int loadCells = 0;   // teacher x class cells of the load that hold subjects
    int gridLessons = 0; // class cells of the weekly grid filled (a two-hour lesson of two classes: 4)
    int lessonCount = 0; // lesson rows per day after the import
    QStringList renamed; // "класс 5a → 5а", ...
    QList<FetDropped> dropped;
};

// A grid cell of the plan.
struct FetCell
{
    QString subject;
    QString room;
};

struct FetImportPlan
{
    QStringList classes;  // class names in the order they are created
    QStringList teachers; // teacher names (FET order)
    QStringList rooms;
    // load[t][c]: the subjects of teacher t in class c, in order of first appearance
    QList<QList<QStringList>> load;
    // grid[d - 1][r - 1][c]: weekday d 1..7, row r 1..16
    QList<QList<QList<FetCell>>> grid;
    int rowsUsed = 0;
    FetImportSummary summary;
};

// The days to bring in: [first, last], checked against the file. False with a
// Russian message when the range is not 1..days or spans more than seven days.
bool fetDayRange(const FetSchool &school, const FetImportOptions &opt, int *first, int *last, QString *error);

FetImportPlan planFetImport(const FetSchool &school, int firstDay, int lastDay);

struct FetImportResult
{
    enum Status { Done, Refused, Failed };
    Status status = Refused;
    QString message; // the reason of a refusal or failure
    FetImportSummary summary;
    bool done() const { return status == Done; }
};

// The question asked before a school with classes is replaced.
QString fetReplaceQuestion();
// The message for a school with classes when replacing was not asked for.
QString fetNotEmptyMessage();

// Writes the plan. Refused: bad day range, or a school with classes without
// opt.replace and without "Да" to fetReplaceQuestion(). Failed: the database
// failed; nothing was changed. On success mas_Ped, mas_Klass, the load, the
// subject list and the grid are loaded again and tab1vis is set.
FetImportResult importFet(ProgramState &st, Database &db, Prompt &prompt, const FetSchool &school,
                          const FetImportOptions &opt);

// The summary as the window shows it.
QString fetSummaryText(const FetImportSummary &s);

} // namespace raspedit

// Bringing a school in from FET: teachers, classes, subjects, rooms, the load
// and, when the file holds a generated timetable, the weekly grid.
//
// The mapping (planFetImport) is pure:
//   - one class per FET group; a year without groups is one class; a
//     subgroup belongs to the class of every group that holds it; an activity
//     of a whole year belongs to every class of that year;
//   - the grid: FET day k -> weekday k - firstDay + 1 for the chosen days (at
//     most seven), FET hour h -> lesson row h (rows past 16 are dropped), an
//     activity of duration d fills d rows, its room goes into the room grid; a
//     class cell already holding another subject keeps it and the newcomer is
//     dropped; a same-subject lesson of another subgroup joins it (rooms
//     "31/20" when they fit, the teachers of both), counted in mergedLessons;
//   - the load: the teachers of every lesson get its subject in its classes;
//     a lesson of several classes with at least as many teachers as classes
//     shares them out (teacher j in class j mod k), counted in sharedLessons:
//     one teacher in two classes of a row is a coincidence here, and FET's
//     lesson has each teacher once;
//     The program derives a lesson's teachers from the load (class x
//     subject), so where one subject of a class is given by different
//     teachers (or sets of teachers: a joined cell, a two-teacher activity),
//     each set after the first gets the subject under a name of its own
//     ("Literacy-2", "Literacy-3", within the 20 characters, never a name
//     already taken): every lesson then derives exactly FET's teachers;
//   - names through cleanFetName / NameBook / ClassNameBook, every rename
//     reported (the FET name cut to kFetShownName characters);
//   - everything left out is counted with its reason.
// importFet writes the plan in one transaction: a school with classes is
// replaced (classes, teachers and load, rooms, grid) only with opt.replace or
// after the question answered "Да"; the replaced school's day files and
// documents are then moved aside into an archive folder. The lesson count
// grows to the rows used. The summary is also written to fet-import.txt
// beside the database.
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
    QString sourceName; // the file, named in fet-import.txt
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
    int rowsUsed = 0;    // the longest imported day of the grid (0: no timetable)
    int mergedLessons = 0; // subgroup lessons joined to a same-subject lesson of their cell
    int sharedLessons = 0; // lessons of several classes whose teachers were shared out among them
    QStringList renamed;   // "класс 5a → 5а", ... every one
    QList<FetDropped> dropped;
    // The replaced school's day files and documents, moved aside.
    QString archiveFolder; // empty: nothing was moved
    int archivedFiles = 0;
    QString archiveError;  // files that could not be moved, and why
    QString reportFile;    // fet-import.txt as written; empty when it failed
    QString reportError;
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

// Characters of a FET name shown in the renamed list.
inline constexpr int kFetShownName = 60;
// A FET name as the renamed list shows it: cut to kFetShownName with "…",
// control characters as blanks, quoted when it starts or ends with a blank.
QString fetShownName(const QString &name);

// The last day of the first week of a file of more than seven days (an A/B
// fortnight): its five or six school days, found from the day names
// ("A-Monday" / "B-Monday", "Monday1" / "Monday2") or the number of days;
// 7 when nothing tells. The file's own count when it has at most seven.
int fetFirstWeekLength(const QStringList &days);
// Refusal of the command line for a timetable of more than seven days
// without --days: the file's days, numbered, and the option to give.
QString fetChooseDaysMessage(const QStringList &days);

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

// The question asked before a school with classes is replaced; it names the
// day files and documents of the base folder `adr` that will be moved aside.
QString fetReplaceQuestion(const QString &adr);
// The message for a school with classes when replacing was not asked for.
QString fetNotEmptyMessage();

// Writes the plan. Refused: bad day range, or a school with classes without
// opt.replace and without "Да" to fetReplaceQuestion(). Failed: the database
// failed; nothing was changed. On success mas_Ped, mas_Klass, the load, the
// subject list and the grid are loaded again and tab1vis is set; when a
// school was replaced, its day files (r_data) and documents (raspisanie) are
// moved into the folder archiveFolder beside them (a file that cannot be
// moved stays and is named in archiveError); the summary is written to
// st.adr/fet-import.txt (reportError when that failed). The new class columns
// are made with one rebuild per table, so the time grows with the classes,
// not with their square.
FetImportResult importFet(ProgramState &st, Database &db, Prompt &prompt, const FetSchool &school,
                          const FetImportOptions &opt);

// The summary as the window shows it (lines ended by "\r"), every rename included.
QString fetSummaryText(const FetImportSummary &s);
// The name of the summary file beside the database.
inline constexpr char kFetReportFile[] = "fet-import.txt";

} // namespace raspedit

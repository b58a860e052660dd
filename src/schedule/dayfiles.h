// Day schedule files: one text file per date in r_data, Windows-1251, CR LF.
//
// Current layout ("ver.2.0"): line 2 "R#C#", line 3 the raw class names, R
// lesson lines, R room lines, the note line; every field ends with "#".
// The older layout ("|"-separated, no header, ending in "~end~") is rewritten
// in place in the current layout the first time it is read; a file cut
// before its "~end~" is left as it is and reported as damaged.
//
// Only texts are stored; teachers, colours, marks and locks are derived again
// after a load (RaspLoad runs the analyses in their fixed order).
//
// Failures: every routine returns false and leaves a Russian message in
// *error (or shows it through the Prompt where the routine talks to the
// user). A damaged file never crashes or hangs the reader: missing lines and
// fields read as empty texts, surplus ones are ignored, and a second line
// without two counts stops the load with the table left cleared.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

// "r_data/dd.MM.yyyy.ini": the name of a date's file relative to adr.
QString dayFileName(QDate d);
// adr + "/" + s.
QString dayFilePath(const ProgramState &st, const QString &s);

// Largest day file read; anything longer is not a day file.
inline constexpr qint64 kMaxDayFileSize = 16 * 1024 * 1024;

// Splits file text into lines at CR LF, LF or CR (a final line break ends the
// last line, it does not add an empty one).
QStringList splitLines(const QString &text);

// The bytes of the current layout for the table (rows and columns actually
// built and in use). Lesson texts of exactly one space are written empty.
QByteArray formatDayFile(const ProgramState &st, const DayTable &t);

// Saving: single-space lessons are emptied in the table, the file is replaced
// atomically, then `soob` is shown. An existing file of that name that cannot
// be read (dayFileDamage) is first copied beside it (keepDamagedCopy; its path
// into *badCopy); when the copy fails nothing is saved. On failure an error
// message names the file and the success text is not shown.
bool RaspSave(const ProgramState &st, DayTable &t, Prompt &prompt, const QString &s, const QString &soob,
              QString *badCopy = nullptr);

// Why the day file at `path` cannot be read whole, or empty when it can: a
// file that cannot be opened or is too large, a current-layout file with a
// bad second line or fewer lines than it announces, an older-layout file
// without its closing "~end~" line, anything else that is no day file.
QString dayFileDamage(const QString &path);
// Where keepDamagedCopy puts the copy of `path`: path + ".bad", or, when that
// name holds other bytes, path + ".2.bad", ".3.bad", ...
QString damagedCopyPath(const QString &path);
// Copies the file to damagedCopyPath (nothing to do when that copy holds the
// same bytes). Returns the copy's path, or empty with *error.
QString keepDamagedCopy(const QString &path, QString *error);

// Parses current-layout bytes into a masNewRasp-shaped table
// ((2 * max_ur + 2) rows x (klassvis + 1) columns, at least two columns so the
// note always has its place). False with *error when line 2 is not "R#C#".
// A file with fewer lines than line 2 announces is read as far as it goes;
// then *damage (when given) says how far, else it is emptied.
bool parseDayFile(const QByteArray &bytes, int max_ur, int klassvis, int zagruz_kab, TMasRecord2 &out,
                  QString *error, QString *damage = nullptr);
// Reads the file s into st.masNewRasp (emptied first); *damage as above.
bool ZapolnitMasRasp(ProgramState &st, const QString &s, int zagruz_kab, QString *error,
                     QString *damage = nullptr);

// True when the bytes start with the current layout's first line.
bool isCurrentLayout(const QByteArray &bytes);
// Converts older-layout bytes to the current layout for max_ur rows and the
// given class names (one column per name).
QByteArray convertOldLayout(const QByteArray &bytes, int max_ur, const QStringList &klassNames);
// Re-reads the class list and rewrites the file s in place in the current
// layout. A file that is not a whole file of the older layout (text, "|" in
// its first line, a closing "~end~" line), or a table without classes
// (nothing of the file would survive), leaves the file untouched: false then.
bool StaroeRaspConvert(ProgramState &st, Database &db, const QString &s, QString *error);

// Empties the table (texts, teachers, note, freeze flags, colours, locks and
// markers), then lets the second-shift locks be re-applied.
void RaspClear(ProgramState &st, DayTable &t, DayAnalysis &an);
// The texts and appearance part of RaspClear, without any analysis.
void clearCells(const ProgramState &st, DayTable &t);

// Loads the file s into the table: clear, convert an older layout, read,
// re-read the class list, match file columns to classes by exact name, the
// note, then the analyses in their fixed order. A failure is shown through
// the prompt as an error and leaves the table cleared; returns false then.
// A file cut short loads what it holds and is reported as damaged (an
// error message saying what was read); true then.
bool RaspLoad(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, Prompt &prompt, const QString &s,
              int zagruz_kab = 1);

// Before any save (day or grid): a lesson or room text with a forbidden
// character is reported with the list of forbidden characters; true then.
bool refuseForbidden(const ProgramState &st, const DayTable &t, Prompt &prompt);
QString forbiddenMessage(const ProgramState &st, const QString &text);

// The save button on the schedule tab: refuses texts with forbidden
// characters (ImgError is to be shown then), asks, and saves the file of
// date d. When the date's existing file cannot be read the question says
// that it is damaged and will be replaced, and names the copy kept of it.
enum class SaveResult { Saved, Forbidden, Cancelled, Failed };
SaveResult img_SB11Click(const ProgramState &st, DayTable &t, Prompt &prompt, QDate d);
// The clear button: asks, then clears the table (and on the grid tab the
// weekday being edited); nothing is written to disk. False when not confirmed.
bool img_SB10Click(ProgramState &st, DayTable &t, DayAnalysis &an, Prompt &prompt, bool gridTab);

// Last used rows into CBox12 / CBox22 of the table (MaxUrVsego's selection).
void applyMaxUrVsego(const ProgramState &st, DayTable &t);

// Copy or edit the schedule of date d, as the two date pickers do: asks
// first; loads the file when it exists, otherwise clears the table and says
// that there is no schedule for d; then selects cell [1][1]. Editing then also
// makes d the date being prepared and reconnects to the server (the caller's part).
// A file that cannot be read is reported and gives Failed with the table
// unchanged; the operation ends there.
enum class PickerResult { Cancelled, Loaded, Missing, Failed };
PickerResult openOtherDate(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, Prompt &prompt, QDate d);

// "А расписания на " + date + " не существует".
QString noScheduleMessage(QDate d);

// Removal of old files: every "*.ini" of r_data and "*.docx", "*.xlsx" of
// raspisanie (subfolders listed too) whose name is a date strictly before
// `before` is deleted from the set's folder. Returns the paths removed.
QStringList pruneOldFiles(const QString &adr, QDate before);

} // namespace raspedit

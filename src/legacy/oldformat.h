// One-time import of the older version's text files on the first start in a
// folder: "setting.ini" (rooms, blocked subjects, settings), "nagruz.ini"
// (classes and load) and the weekday files under "setka" (the weekly grid).
//
// Damaged files are imported as far as they are sound and never make the
// reader loop: a list without its closing "~end~" ends at the end of the file,
// a field without its closing "|" is left out, and reading stops at the first
// line holding control characters (binary noise). Every file is imported in
// one transaction: a database failure leaves nothing of that file behind, and
// a file that cannot be read is skipped with a message. Messages go through
// Prompt::Rct_SoobPokaz; a missing file is skipped silently.
#pragma once

#include "core/prompt.h"
#include "core/state.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

// What an import did, for the window and the command line.
struct LegacyReport
{
    bool settingsImported = false; // setting.ini was read and stored
    bool loadImported = false;     // nagruz.ini was read and stored
    int rooms = 0;                 // rows added to Kab
    int blocked = 0;               // rows added to BlockPredm
    int classes = 0;               // rows added to Klass
    int teachers = 0;              // rows added to Nagruzka
    QList<int> gridDays;           // weekdays whose file was stored
    QStringList messages;          // everything said through the prompt
    bool dbFailed = false;         // a database error stopped one of the files
};

// ---- Reading the old files (pure) -------------------------------------------

// The sound lines of an old text file: Windows-1251 (or UTF-8 when the file
// carries a byte-order mark or is valid UTF-8 with non-ASCII text), split at
// CR LF, CR or LF; reading stops before the first line holding a control
// character. False with *error when the file cannot be read or is too large.
bool readOldLines(const QString &path, QStringList *lines, QString *error);
QStringList oldLinesFromBytes(const QByteArray &bytes);
// Fields of a line, each closed by sep; text after the last sep is dropped.
QStringList closedFields(const QString &line, QChar sep);
// A load cell of the old file ("мат;физ;") as the database keeps it
// ("мат\rфиз\r"); empty subjects and text after the last ";" are dropped.
QString oldCellText(const QString &cell);
// The class name of the old class line: first space removed, lower case.
QString oldClassName(const QString &name);

// ---- The three imports --------------------------------------------------------
// Each returns false only when the database failed (the message was shown and
// nothing of that file was stored).

// adr/setting.ini into Kab, BlockPredm and Setting. A lesson count that is
// not 6..16 is stored as 6; the grid tables get that many rows at once.
bool StaroeLoadSet(ProgramState &st, Database &db, Prompt &prompt, LegacyReport *report = nullptr);
// adr/nagruz.ini with prm = 1: classes (with their columns in all fifteen
// tables) and the load; mas_Ped and mas_Klass are reloaded, tab1vis is 1 when
// classes exist. The encoded variant is recognised and refused with a message.
bool StaroeLoadNagruz(ProgramState &st, Database &db, Prompt &prompt, int prm, LegacyReport *report = nullptr);
// adr/setka/<weekday>.ini for the weekdays 1..7: max_ur lesson lines then
// max_ur room lines into SetkaUr_<d> and SetkaKab_<d>, in mas_Klass order.
bool StaroeLoadSetka(ProgramState &st, Database &db, Prompt &prompt, LegacyReport *report = nullptr);

// ---- The first start ---------------------------------------------------------

struct FirstStartImport
{
    bool pending = false; // set_1 row 1 held "0" when the start began
    LegacyReport report;
};

// Start-up, before the reference data is loaded: when set_1 row 1 is "0",
// imports setting.ini and nagruz.ini if they exist.
FirstStartImport firstStartImportBegin(ProgramState &st, Database &db, Prompt &prompt);
// Start-up, after the reference data is loaded and the table is built: the
// grid files when the import is pending, then the weekly grid is loaded and
// set_1 row 1 becomes "1" (always). False when the database failed.
bool firstStartImportEnd(ProgramState &st, Database &db, Prompt &prompt, FirstStartImport &f);
// The whole sequence as start-up runs it: begin, settings and reference
// tables (loadAll's order), end. ok is false when the database failed.
FirstStartImport firstStartImport(ProgramState &st, Database &db, Prompt &prompt, bool *ok = nullptr);

} // namespace raspedit

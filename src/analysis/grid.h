// The weekly grid shown in the schedule table.
//
// The grid has no table of its own: in grid mode the day table shows one
// weekday of Setka at a time. This module moves grid days between Setka and
// the table (filling, switching days, entering and leaving grid mode), writes
// the whole grid to the database, fills a dated day from the grid, and counts
// a lesson over the week for the badges of the weekday bar.
//
// The window keeps a GridBar beside its DayTable and paints both; placing the
// second-shift track bars, the selection frame and the callout on screen is
// the window's part (the engine says which cell the callout points at).
//
// Failures: SetkaSave and the entry calls that read the database return false
// and say why (through the prompt, or in *error); the grid in memory is then
// left as it was. Setka may be smaller than the table (a damaged database with
// too few rows): reads outside it give empty cells and nothing is lost.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"

#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

namespace raspedit {

class Database;

// Looks of the weekday bar (RctSetMas / LabSetMas / Rct_Set_schet).
inline constexpr std::uint32_t kDayButtonSelected = 0xFF0061B0;
inline constexpr std::uint32_t kDayButtonIdle = 0xFFE0E0E0;
inline constexpr std::uint32_t kDayButtonStroke = 0xFF7A7A7A;
inline constexpr std::uint32_t kBadgeFill = 0xFFFF0000;
inline constexpr int kBadgeSize = 17;

// Fill and caption colour of day button d (1..7) for the shown day vibr_den_set.
std::uint32_t dayButtonFill(const ProgramState &st, int d);
std::uint32_t dayButtonCaption(const ProgramState &st, int d);

// The lesson counters of the weekday bar and the callout "Всего N".
struct GridBar
{
    std::array<bool, kWeekdays + 1> Rct_Set_schet{}; // badge of day d shown (1..7)
    std::array<QString, kWeekdays + 1> LabSet;       // badge captions
    bool OblKolUr = false;                           // callout shown
    QString Label11;                                 // callout text
    int calloutRow = 0, calloutCol = 0;              // cell the callout points at

    GridBar() { LabSet.fill(QStringLiteral("0")); }
    void hideBadges() { Rct_Set_schet.fill(false); }
};

// Setka cells that tolerate a grid smaller than the table: outside it the
// read gives an empty text. den 1..7, row i >= 1, class column j >= 1.
QString setkaUr(const ProgramState &st, int den, int i, int j);
QString setkaKab(const ProgramState &st, int den, int i, int j);

// Pads every grid day to max_ur lesson rows and one column per class,
// keeping what is there (new rows have no record id yet).
void normalizeSetka(ProgramState &st);

// Copies grid day `den` onto the table: lesson texts black and visible, rooms
// from the grid when kab = 1 (else emptied), teacher hints cleared; then the
// second-shift locks (VtorayaSmenaBlok(1)). A day outside 1..7 does nothing.
void SetkaZapol(ProgramState &st, DayTable &t, DayAnalysis &an, int den, int kab);

// Stores the table's lesson and room texts into the shown day vibr_den_set
// (switching days and saving never lose edits).
void screenToSetka(ProgramState &st, const DayTable &t);

// Leaving the grid tab: lesson cells of one blank become empty in the table,
// then the table is stored into the shown day.
void leaveGridMode(ProgramState &st, DayTable &t);

// Writes all seven days, one UPDATE per grid row, subject cells of exactly one
// blank written (and kept) empty. With `transaction` the whole grid is one
// transaction: either every cell is stored or none. A row without a record id
// gets its row appended first, so the tables keep max_ur rows. False with
// *error on a database failure.
bool writeSetka(ProgramState &st, Database &db, bool transaction, QString *error);

// The save command: table into the shown day, writeSetka in one transaction,
// then the toast "Данные сохранены". On failure a message says why, nothing
// is half-written and false is returned.
bool SetkaSave(ProgramState &st, Database &db, const DayTable &t, Prompt &prompt);

// The save button on the grid tab: refuses forbidden characters as the day's
// save does, asks "Сохранить сетку?" and on "Да" saves.
SaveResult askAndSaveGrid(ProgramState &st, Database &db, const DayTable &t, Prompt &prompt);

// The three callers of the refresh sequence after a grid day reached the table.
enum class GridEntry { rctSetClick, dejstv, img_SB9Click };
// Runs the analyses in the entry's order (teachers, rooms, lock list, last
// used rows, lessons without teacher, gap markers) and hides the badges for
// the two grid-mode entries.
void gridRefresh(ProgramState &st, DayTable &t, DayAnalysis &an, GridBar &bar, GridEntry entry);

// Switching the shown day to `den` (the clicked button's hint, 1..7): the
// table is stored into the old day first; other values are ignored.
void rctSetClick(ProgramState &st, DayTable &t, DayAnalysis &an, GridBar &bar, int den);

// The data side of the page switch into grid mode: table rebuilt for the
// class list and lesson count (KlassCreate), grid reloaded from the database.
bool enterGridData(ProgramState &st, Database &db, DayTable &t, QString *error);

// Entering grid mode: enterGridData, clear the table, show day vibr_den_set
// with its rooms, refresh. False (table untouched) when the grid cannot be read.
bool dejstv(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, GridBar &bar, QString *error);

// "Загрузить готовый шаблон": after the question fills the dated day of
// `date` from its weekday of the grid (rooms only when settings.CheckBox1),
// clears the note and refreshes. False when the answer was not "Да".
bool img_SB9Click(ProgramState &st, DayTable &t, DayAnalysis &an, Prompt &prompt, QDate date);

// The question img_SB9Click asks for `date`.
QString gridFillQuestion(QDate date);

// How often subject `s` stands in class column jj on each weekday of the grid.
struct KolUr
{
    std::array<int, kWeekdays + 1> perDay{}; // 1..7
    int total = 0;
};
KolUr countLesson(const ProgramState &st, const QString &s, int jj);

// The counters for cell (ii, jj): badges of the days that have the lesson,
// the callout over the cell with the weekly total. Empty `s` hides the badges.
KolUr PodshetKolUr(const ProgramState &st, GridBar &bar, const QString &s, int ii, int jj);

} // namespace raspedit

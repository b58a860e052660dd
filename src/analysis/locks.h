// Locks and freezing of the day table.
//
// A locked cell has the style {bold, strike-out} (kStylLocked): its lesson box
// and rectangle are hidden, the lock picture and the label with the lesson
// text as it was when locked are shown. Locking never changes the subject,
// room or teacher. A frozen row has every cell locked; unlocking a subject
// leaves frozen rows alone.
//
// Operations that may ask first (teacher, subject, freezing a row with a
// coincidence) ask through the Prompt; only "Да" lets them go on. Row and
// column ranges are clipped to the table.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QString>

namespace raspedit {

// Appearance of one cell.
void lockCell(DayTable &t, int i, int j);
void unlockCell(DayTable &t, int i, int j);

// F4 in a lesson box / in a room box: (un)locks the cell and moves the focus
// to its room box / lesson box.
void BlokUrYachejka(DayTable &t, int i, int j);
void RazBlokUrYachejka(DayTable &t, int i, int j);

// rez 1 locks, rez 2 unlocks every lesson whose first or second teacher is
// `uch` (an empty name matches nothing).
void BlokUch(DayTable &t, const QString &uch, int rez);
// BlokUch for each teacher of cell (i, j) (nothing when it has no lesson or
// no teacher), then the focus to its room box / lesson box.
void BlokUrUchitel(DayTable &t, int i, int j);
void RazBlokUrUchitel(DayTable &t, int i, int j);
// F5 in a lesson box: in "совпадения" asks when one of the cell's teachers
// has a highlighted lesson, in "выбранного учителя" when some row holds two
// highlighted lessons; then BlokUrUchitel. Nothing in "не выделять цветом".
void BlokUchNach(DayTable &t, Prompt &prompt, int i, int j);

// Locks the empty cells / unlocks every cell of rows k1..k2, columns m1..m2.
void BlokYach(DayTable &t, int k1, int m1, int k2, int m2);
void RazBlokYach(DayTable &t, int k1, int m1, int k2, int m2);

// Applies the subject lock list (st.sCheckListBox1) to rows y1..y2: the item
// `odna_stroka`, or every item when it is -1. An unchecked item unlocks its
// lessons outside frozen rows; a checked one locks them all. With ind = 1 a
// checked subject with a highlighted visible lesson asks first; any answer
// but "Да" unchecks the item (through its change handler) and locks nothing.
void CheckList(ProgramState &st, DayTable &t, Prompt &prompt, int ind, int y1, int odna_stroka, int y2);
// Change handler of the list: while chek_pderm = 1, CheckList(1, 1, item, max_ur).
void sCheckListBox1ChangeCheck(ProgramState &st, DayTable &t, Prompt &prompt, int item);
// Sets an item's check; a real change runs the change handler.
void setLockListCheck(ProgramState &st, DayTable &t, Prompt &prompt, int item, bool checked);
// Unchecks every item, then checks the first item named by each auto-locked
// subject (SGBlockPredm), each change through the handler.
void sCheckListBox1Checked(ProgramState &st, DayTable &t, Prompt &prompt);

// The snowflake of row y. Freezing asks first when the row has a highlighted
// visible lesson, then locks every cell of the row; unfreezing unlocks the
// row and restores its subject and second-shift locks. Both repaint with
// PoiskUchit. Refused (false) while the auto-arrangement runs or for a row
// outside the table, and when the question is declined.
bool Zamoroz(ProgramState &st, DayTable &t, Prompt &prompt, int y, bool arrangementRunning = false);

// Second-shift locks: ind = 1 first unlocks every cell and, while
// chek_pderm = 1, re-applies the subject list; then, with vt_sm_x > 0 and
// vt_sm_y > 0, locks the empty cells of rows 1..vt_sm_y, columns vt_sm_x+1..
void VtorayaSmenaBlok(ProgramState &st, DayTable &t, Prompt &prompt, int ind);

// "Снять все блокировки": unchecks every item of the list, then unlocks every cell.
void N2Click(ProgramState &st, DayTable &t, Prompt &prompt);

// Context menu of a lesson cell (row, col).
void Z1Click(DayTable &t, int row, int col);                          // lock the cell
void N1Click(DayTable &t, int row, int col);                          // unlock the cell
void MenuItem11Click(DayTable &t, int row, int col);                  // lock right and up
void MenuItem12Click(DayTable &t, int row, int col);                  // lock left and down
void MenuItem14Click(DayTable &t, int row, int col);                  // unlock right and up
void MenuItem15Click(DayTable &t, int row, int col);                  // unlock left and down
void MenuItem19Click(DayTable &t, Prompt &prompt, int row, int col);  // lock the teacher
void MenuItem20Click(DayTable &t, int row, int col);                  // unlock the teacher

} // namespace raspedit

// The settings store: each setting is one cell of table Setting, addressed by
// column (set_1, set_2, set_3) and row id. Reading fills state.settings and the
// globals the settings drive; writing stores the value its control gives and
// applies the control's effect on data (the lesson count resizes the weekly
// grid tables, the pass count resizes the snapshots, the port is validated).
#pragma once

#include "core/state.h"

#include <QString>

namespace raspedit {

class Database;

// Reads every used settings cell into state.settings and the globals
// (max_ur, max_ur_staroe, max_prohod, vt_sm_x, vt_sm_y, var_rasp, client address).
bool readSettings(ProgramState &st, Database &db);

struct SettingResult
{
    bool ok = true;      // false: refused or the database failed; nothing was applied
    bool stored = false; // the cell was written
    QString message;     // Russian text for the user when something went wrong
};

// What a control's change handler does with its new value (text as stored:
// "1"/"0" for boxes and radio pairs, the number for lists and sliders, the
// field's text for edits). Honours state.zapret as the handlers do. Values a
// control cannot produce are refused without writing.
SettingResult writeSetting(ProgramState &st, Database &db, const QString &column, int row, const QString &value);

// The lesson count changed to `lessons` (6..16): adds or deletes rows of the
// fourteen grid tables in one transaction and reloads the weekly grid.
SettingResult ComboBox1Change(ProgramState &st, Database &db, int lessons);

// How many lessons of the weekly grid as saved (all weekdays) stand in rows
// after `lessons`: what lowering the count to `lessons` would delete. -1 when
// the database cannot be read.
int gridLessonsBeyond(const ProgramState &st, Database &db, int lessons);
// The question before the count goes from `from` down to `to` rows and `lost`
// lessons of the grid with it.
QString lessonCountQuestion(int to, int from, int lost);

// The login and password travel inside the dispatcher's messages and replies,
// where "$", ";", CR, LF and VT separate fields. credentialFault names the
// first of them in the text for a message ("знак «$»", "знак перевода строки", ...)
// and is empty when there is none. credentialRefusal is the whole message for
// a login (password = false) or a password, empty when the text may be used.
QString credentialFault(const QString &text);
QString credentialRefusal(const QString &text, bool password);

// Whether (column, row) is a setting the program uses.
bool isKnownSetting(const QString &column, int row);

} // namespace raspedit

// Teachers of the lessons and their highlighting.
//
// The teacher of a lesson is never typed: it is derived from the teaching load
// and kept in the cell's teacher hint (DayCell::uch), "" / "A" / "A, B".
// PoiskUchit fills missing hints and repaints the coincidence highlighting of
// the whole table in the display mode of the table (DayTable::regim); the
// rest of this header reads the hints: lessons without a teacher, the number
// of lessons of each teacher in the day.
//
// The table's own size (rows() x cols()) is the extent of every scan; load
// rows and columns that the table does not have are never read.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

class QRandomGenerator;

namespace raspedit {

// A teacher hint split into first and second teacher: "A, B" gives A and B,
// a single name "A" gives an empty first and A as second, "" two empty names.
// The views point into the hint.
struct UchPara
{
    QStringView first;
    QStringView second;
};
UchPara splitTeachers(QStringView hint);

// Colour number (0..18) of the first teacher row of the load named `uchitel`;
// 0 when there is none or its stored number is not one of 0..18.
int UchCvet(const ProgramState &st, const QString &uchitel);

// The central redraw: resets every cell to white fill and black lesson text;
// with reg = 1 first gives every lesson with an empty hint its teachers from
// the load; then highlights coincidences ("совпадения") or the lessons of
// `uchitel` ("выбранного учителя"; an empty `uchitel` is taken from the
// focused lesson box, none highlights nothing), or nothing ("не выделять цветом").
void PoiskUchit(const ProgramState &st, DayTable &t, const QString &uchitel, int reg);

// Number of cells of the table whose hint names `uchitel`.
int KolUrUUchVDen(const DayTable &t, const QString &uchitel);

// One row of the table "Количество часов в день".
struct UchHours
{
    QString uchitel;
    int hours = 0;
    bool operator==(const UchHours &) const = default;
};
// Every teacher named in the hint of a lesson, with KolUrUUchVDen, sorted by
// name (code units, case-sensitive). Empty when no lesson has a teacher.
QList<UchHours> hoursPerTeacher(const DayTable &t);
// The same for the button: an empty table shows the toast "Ничего не найдено".
QList<UchHours> img_SB3Click(const DayTable &t, Prompt &prompt);

// Lessons without a teacher, one entry per class that has any: the class's
// display name + "\r", then each such lesson followed by "\r". When the list
// is not empty the warning icon starts blinking (migan := 0, migan_mn := 10).
QStringList NetUchit(ProgramState &st, const DayTable &t);
// Caption of the close button of that list: one of four, drawn uniformly.
QString Rct_NetUchitCaption(QRandomGenerator &rng);

// Display modes. RBut2Click / RBut4Click apply "совпадения" / "выбранного
// учителя" when that mode is checked, then focus lesson box (i, j) when it is
// visible and show its teacher in sLabel7.
void RBut2Click(const ProgramState &st, DayTable &t, int i, int j);
void RBut4Click(const ProgramState &st, DayTable &t, int i, int j);
// A mode chosen with the mouse: checks it and, unless radio_but_click = 1,
// runs its change handler (its click routine on cell (1, 1)).
void setRegim(ProgramState &st, DayTable &t, DayTable::Regim r);

} // namespace raspedit

// A large school for the checks of what the documents print like: 63 classes
// ("5а" ... "11и") in two shifts of 31 and 32 classes, a day of up to seven
// lessons a shift (the second shift from lesson row 7 on) and a weekly grid
// of five weekdays with a Saturday of one lesson row for the fifth grade.
// Subjects are the long names a Russian school prints ("Физическая
// культура", "Изобразительное искусство", "Основы безопасности
// жизнедеятельности"), physical education in "Спортзал", other rooms
// three-digit numbers, and a two-line note under the day.
//
// Everything is generated from fixed formulas, so the same school comes out
// on every run and every machine. The printing options are the program's
// defaults (portrait, classes in a row, both shifts in one table); callers
// change st.settings before exporting.
#pragma once

#include "core/state.h"
#include "schedule/daytable.h"

#include <QDate>
#include <QStringList>

namespace raspedit::testing {

struct LargeSchool
{
    static constexpr int kClasses = 63;
    static constexpr int kFirstShift = 31; // vt_sm_x
    static constexpr int kShiftRows = 6;   // vt_sm_y: the second shift starts at lesson row 7
    static constexpr int kMaxUr = 13;
    // The day: a Wednesday, seven lessons in each shift (the arrangement
    // panel's "максимум уроков" of both shifts).
    static QDate date() { return {2026, 12, 16}; }
    static constexpr int kCBox12 = 7;
    static constexpr int kCBox22 = 7;

    static QStringList subjects();

    // Fills st (classes, lesson count, two shifts, the grid) and t (the day,
    // taken from the grid's Wednesday, with the note). st.adr is left as it is.
    static void build(ProgramState &st, DayTable &t);
};

} // namespace raspedit::testing

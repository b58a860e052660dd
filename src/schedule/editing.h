// Editing the day table: keys in lesson and room boxes, selection moves, the
// lesson and room pick lists, dragging a lesson to another row and the
// exchange of the two cells, and moving a grid lesson to another weekday.
//
// These are the decisions and data changes only: the view forwards the
// events with the cell (row, col) and paints the model afterwards. The
// analyses run through DayAnalysis in the order the editing needs them.
#pragma once

#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace raspedit {

// Virtual key codes the handlers react to.
namespace vk {
inline constexpr int Enter = 13;
inline constexpr int Up = 38;
inline constexpr int Down = 40;
inline constexpr int F4 = 115;
inline constexpr int F5 = 116;
inline constexpr int F8 = 119;
inline constexpr int F9 = 120;
} // namespace vk

struct EditContext
{
    ProgramState &st;
    DayTable &t;
    DayAnalysis &an;
    bool gridTab = false; // the grid tab: edits also go to Setka[vibr_den_set]
    // Lesson counters of the grid tab (text, row, col); may be left empty.
    std::function<void(const QString &, int, int)> PodshetKolUr = {};
};

// Selection frame on cell [y1][x1].
void RamkaKoord(DayTable &t, int y1, int x1);

// Clicks: a lesson or room box (lessonBox tells which), a lock picture, mouse up on a room box.
void RaspClick(EditContext &c, int row, int col, bool lessonBox);
void RaspImgClick(EditContext &c, int row, int col);
void KabMouseUp(EditContext &c, int row, int col);

// Key released in a lesson box / room box of cell (row, col), after the box's
// text has been put into the model.
void UrokKeyUp(EditContext &c, int row, int col, int key);
void KabKeyUp(EditContext &c, int row, int col, int key);

// Pick lists. Opening one hides the other; opening a shown one hides it.
struct PickList
{
    bool visible = false;
    int row = 0, col = 0;  // the cell (the list's hint)
    QStringList items;
    int height = 0;
};
// Lessons of the load for the class of `col`, without empty pieces or repeats, sorted.
PickList RaspUrDblClick(EditContext &c, int row, int col);
// Rooms not in use in the row (also not inside a combined room such as 12/14).
PickList RaspKabDblClick(EditContext &c, int row, int col);
// Height of the room list for n free rooms.
int roomListHeight(int n);
// Top of a pick list in the tab: under the box when it fits in the window
// (below + chrome + 20 <= window height), otherwise above the box.
double pickListTop(double boxTopInTab, double boxHeight, double listHeight, double chromeHeight, double windowHeight);
// Taking an item (an empty item means no selection: nothing happens).
void ListBox4DblClick(EditContext &c, const PickList &l, const QString &item);
void ListBox1DblClick(EditContext &c, const PickList &l, const QString &item);

// Dragging a lesson within its class column.
struct LessonMove
{
    bool FPressed = false;
    int peremesen = 0;  // 0 idle, 1 sliding, 2 ready to exchange
    int y_num_nach = 0; // target row
    int y_num_kon = 0;  // source row
    int x_nach = 0;
    double y_nach = 0;  // current Y of the displaced lesson while it slides
    double y_kon = 0;   // Y of the source row
    int mn_per_Ur = 0;  // slide step, negative upwards
    bool TimerOn = false; // Timer1 enabled
};
// Press on a lesson box: true when a drag starts (left button, auto-arrangement
// idle, no move running, the previous press was not a right one).
bool UrokMouseDown(EditContext &c, LessonMove &m, int row, int col, bool leftButton, bool circle1Enabled);
// Release with the lesson box at body Y `boxY`: the target row (the source row
// when nothing moves). animate is CheckBox2.
int UrokMouseUp(EditContext &c, LessonMove &m, int row, int col, double boxY, bool animate);
// One 10 ms step of the slide; false (and peremesen = 2) when it has ended.
bool slideStep(LessonMove &m);
// A 50 ms tick: exchanges the two cells when peremesen = 2.
void Timer1Timer(EditContext &c, LessonMove &m);
// Exchange of cells [T][X] and [S][X]: lesson texts, styles, fills, rooms and
// teachers (and the grid entries on the grid tab).
void exchangeCells(EditContext &c, int T, int S, int X);

// Moving a grid lesson to another weekday (the teacher timetable dialog's
// "Выполнить"). Returns the message to show, or an empty text when done.
QString Rectangle44Click(EditContext &c, bool slotSelected, const QString &targetSlotText);

} // namespace raspedit

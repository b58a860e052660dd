// The schedule table on screen: one custom-painted area in three parts kept
// in step (the header strip of class names HorzScrollBox1, the lesson-number
// column Panel7 with the freeze toggles, and the scrolling body ScrollBox2),
// plus the few real widgets a cell needs while it is being edited: the
// in-place editors EditObrUr / EditObrKab of the current cell, the pick lists
// ListBox4 / ListBox1, the note memo sMemo1, the second-shift track bars and
// the context menu PopupMenuRasp.
//
// Cells are plain data in the window's DayTable; the view paints that model
// and forwards input to the editing engine (schedule/editing.h) and the
// analyses (DayEngine). Whoever changes the model from outside (panels, the
// auto-arrangement, loading) calls refresh() afterwards.
#pragma once

#include "core/state.h"
#include "covermarks.h"
#include "schedule/editing.h"

#include <QDate>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <cstdint>

class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPlainTextEdit;
class QScrollBar;
class QSlider;
class QTimer;

namespace raspedit {
class DayTable;
class DayEngine;
class DayAnalysis;
struct GridBar;
}

namespace raspedit::ui {

// Shared by the view's code and its painting.
inline constexpr std::uint32_t kCellStroke = 0xFF7A7A7A;
inline constexpr std::uint32_t kRamkaStroke = 0xFF5E5E5E;
inline int columnWidth(const ProgramState &st)
{
    return std::clamp(st.settings.TrackBar3, kMinColumnWidth, kMaxColumnWidth);
}

class MainWindow;
class ScheduleBody;
class ScheduleHeader;
class ScheduleNumbers;

class ScheduleView : public QWidget
{
    Q_OBJECT
public:
    ScheduleView(MainWindow &w, QWidget *parent);
    ~ScheduleView() override;

    DayTable &table();
    const DayTable &table() const;
    DayAnalysis &engine(); // the window's analyses (substitutions applied)
    GridBar &gridBar();
    // The context the editing engine works in (grid tab flag and counters set).
    EditContext editContext();

    // KlassCreate on the table, then sizes and places everything (RaspWidth,
    // VtorayaSmenaGranici, the memo) and repaints.
    void rebuild();
    // Repaints from the model: cells, frame, editor on the focused box, pick
    // lists' visibility, the memo text. Emits modelChanged().
    void refresh();
    // The grid tab shares the view: edits also go to the shown weekday.
    void setGridMode(bool grid);
    bool gridMode() const { return m_grid; }
    // The absent teachers' open lessons and the covered ones, as of the last refresh.
    const CoverMarks &coverMarks() const { return m_marks; }
    // Column width W applied at once (RaspWidth).
    void RaspWidth(int w);
    // Places and scales the second-shift track bars.
    void VtorayaSmenaGranici();
    // The memo's text into the table's note (sMemo1), before a save.
    void memoToModel();
    // Hides both pick lists.
    void hidePickLists();

    // Geometry for tests and panels, in this widget's coordinates (what is
    // seen; a cell scrolled out of sight gives a rectangle outside the body).
    QRect cellRect(int row, int col) const; // lesson box
    QRect kabRect(int row, int col) const;  // room box
    QRect oknaRect(int row, int col) const; // gap marker OknaKrug
    QRect snegRect(int row) const;          // freeze toggle RaspSneg_Img
    QRect headerRect(int col) const;        // class name in the header strip
    // What a box of the table shows and where (in this widget's coordinates):
    // a text too long for its box, or for the part of it beside the gap marker
    // or the padlock, is cut with "…".
    struct ShownText
    {
        QString text;
        QRectF rect;
        bool cut = false; // the text shown is not the whole
    };
    ShownText shownText(int row, int col, bool room) const; // room box, or lesson box (or locked cell's label)
    ShownText shownHeader(int col) const;                   // class name in the header strip
    // The hint over a point of this widget: the whole text of a box or class
    // name that is shown cut, else empty.
    QString hintAt(QPoint viewPos) const;
    // The body's scroll position (viewport X, Y).
    QPoint scrollPos() const;
    void scrollTo(QPoint p);

    QWidget *body() const;   // ScrollBox2
    QWidget *header() const; // HorzScrollBox1
    QWidget *numbers() const; // Panel7
    QLineEdit *lessonEditor() const { return m_editUr; }
    QLineEdit *roomEditor() const { return m_editKab; }
    QListWidget *lessonList() const { return m_listBox4; }
    QListWidget *roomList() const { return m_listBox1; }
    QPlainTextEdit *memo() const { return m_memo; }
    QMenu *popupMenu() const { return m_popup; }
    QTimer *moveTimer() const { return m_timer1; }
    const LessonMove &lessonMove() const { return m_move; }

    // Whether the view shows a table at all (classes exist).
    bool hasTable() const;
    // The auto-arrangement is idle (Circle1 enabled): drags and freezing are allowed.
    bool arrangementIdle() const;
    // Puts the keyboard focus into the editor of the model's focused box.
    void focusEditor();

signals:
    // The model was repainted: labels beside the table (sLabel7) may follow.
    void modelChanged();
    // A cell was clicked or selected on the grid tab (counters refreshed).
    void gridCountersChanged();
    // "Расписание учителя" / "Перенести" of the cell menu on the grid tab (caption given).
    void teacherWeekRequested(int row, int col, const QString &caption);
    // "Замены…" of the cell menu on the "Расписание" page.
    void coverRequested(int row, int col);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // The focused box with its text, caret and selection before an action.
    struct Caret
    {
        DayFocus focus;
        QString text;
        int pos = 0, selStart = -1, selLength = 0;
    };
    Caret caret() const;
    // As focusEditor, but the caret and selection stay when the action left
    // the same box with the same text (a key or a click of the user's own).
    void focusEditorKeeping(const Caret &before);
    friend class ScheduleBody;
    friend class ScheduleHeader;
    friend class ScheduleNumbers;

    struct Hit
    {
        enum Kind { None, Lesson, Room };
        Kind kind = None;
        int row = 0, col = 0;
    };
    Hit hitTest(QPoint viewportPos) const;
    QRect toView(double x, double y, int w, int h) const;
    QSize contentSize() const;
    double drawnY(int row, int col) const;
    ShownText fitCell(int row, int col, int W, double y, bool room) const; // body coordinates
    void paintCell(QPainter &p, int row, int col, int W, double y) const;
    void paintOkna(QPainter &p, int row, int col, int W, double y) const; // the gap marker of a cell
    void paintBody(QWidget *viewport, const QRect &clip);
    void placeTrackBars(bool placed);
    void layoutParts();
    void updateScrollRanges();
    void onScroll();
    void placeEditors();
    void placeMemo();
    void showPopup(int row, int col, QPoint globalPos);
    void bodyPress(QPoint p, Qt::MouseButton b, bool dbl, QPoint global);
    void bodyMove(QPoint p);
    void bodyHover(QPoint p); // the pointer over the body outside the cells hides OblKolUr
    void bodyRelease(QPoint p, Qt::MouseButton b);
    void snegClick(int row);
    void editorKeyReleased(bool lesson, int key);
    void openPickList(bool lesson, int row, int col);
    void placePickList(QListWidget *l, int height, double boxX, double boxY);
    void takeFromList(bool lesson);
    void timer1Tick();
    void slideTick();
    void trackBarMoved(bool columns, int value);

    MainWindow &m_w;
    bool m_grid = false;
    CoverMarks m_marks;
    ScheduleHeader *m_header = nullptr;   // HorzScrollBox1
    ScheduleNumbers *m_numbers = nullptr; // Panel7
    ScheduleBody *m_body = nullptr;       // ScrollBox2 (a scroll area)
    QLineEdit *m_editUr = nullptr;        // EditObrUr
    QLineEdit *m_editKab = nullptr;       // EditObrKab
    QListWidget *m_listBox4 = nullptr;
    QListWidget *m_listBox1 = nullptr;
    PickList m_pick4, m_pick1;
    QPlainTextEdit *m_memo = nullptr;     // sMemo1
    QSlider *m_trackBar1 = nullptr;
    QSlider *m_trackBar2 = nullptr;
    QMenu *m_popup = nullptr;             // PopupMenuRasp
    QTimer *m_timer1 = nullptr;           // 50 ms exchange tick
    QTimer *m_slide = nullptr;            // 10 ms slide pace
    LessonMove m_move;
    // The dragged lesson box: its cell and its current body Y while dragging.
    int m_dragRow = 0, m_dragCol = 0;
    double m_dragY = 0, m_dragStartY = 0;
    bool m_clickRight = false; // clickRightButMouseRaspUr
    bool m_placing = false;    // editors being moved by the program: no key logic
};

} // namespace raspedit::ui

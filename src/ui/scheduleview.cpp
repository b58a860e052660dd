/*
 * Draws one day's schedule as three painted parts that share one scroll position: a header strip,
 * a number column with freeze toggles, and a scrollable body. Over these it floats a lesson
 * editor, a room editor, a note memo, two pick lists and two second-shift sliders. The model is
 * the window's DayTable, reached through table(), engine() and gridBar(), and the view keeps no
 * copy of it. Mouse and key events from the body and the editors go to bodyPress, bodyMove,
 * bodyRelease and editorKeyReleased, which run the editing engine through an EditContext.
 * refresh() then repaints the parts, moves the floating widgets to the model's focus and emits
 * modelChanged.
 */
#include "scheduleview.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "analysis/locks.h"
#include "mainwindow.h"
#include "refdata/database.h"
#include "refdata/editing.h"
#include "refdata/settings.h"
#include "substitution/cover.h"
#include "schedule/dayfiles.h"
#include "style.h"
#include "widgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace raspedit::ui {

namespace {

constexpr int kHeaderH = geom::kHeaderHeight;
constexpr int kPanel7W = geom::kPanel7Width;
// Height of the note area under the table in day mode; contentSize adds it, plus 10, only when not
// in grid mode.
constexpr int kMemoH = 50;
// Cross-size of both second-shift sliders; the vertical slider is never shorter than this.
constexpr int kTrackThickness = 12;

// An editor too narrow for its text shows the whole as its hint.
void setCutHint(QLineEdit *e)
{
    // Text wider than the box less 4 pixels counts as cut; otherwise the hint is cleared, so an
    // old hint does not outlive a text that now fits.
    const bool cut = e->fontMetrics().horizontalAdvance(e->text()) > e->width() - 4;
    e->setToolTip(cut ? e->text() : QString());
}

// Virtual key code of a released key, as the editing engine knows them (0: any other key).
int virtualKey(int qtKey)
{
    // Any key not listed maps to 0, so the engine treats it as an ordinary key.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_F4: return vk::F4;
    case Qt::Key_F5: return vk::F5;
    case Qt::Key_F8: return vk::F8;
    case Qt::Key_F9: return vk::F9;
    default: return 0;
    }
}

// The freeze toggle of a row: a snowflake (frozen) or an open padlock (not frozen).
void drawSneg(QPainter &p, const QRect &r, bool frozen, bool enabled)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(r).center();
    // Three strokes 20 px long at 0°, 60° and 120° through the centre make six arms, and each
    // half-arm gets two 3.5 px barbs at 60% of its length. s = -1 mirrors both the tip and the
    // barbs onto the opposite arm.
    if (frozen) {
        p.setPen(QPen(QColor(enabled ? 0xFF1E88E5 : 0xFFA0A0A0), 2, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 3; ++k) {
            const double a = k * M_PI / 3;
            const QPointF d(std::cos(a) * 10, std::sin(a) * 10);
            p.drawLine(c - d, c + d);
            for (int s : {-1, 1}) {
                const QPointF tip = c + d * (0.6 * s);
                const double b1 = a + M_PI / 4, b2 = a - M_PI / 4;
                p.drawLine(tip, tip + QPointF(std::cos(b1), std::sin(b1)) * 3.5 * s);
                p.drawLine(tip, tip + QPointF(std::cos(b2), std::sin(b2)) * 3.5 * s);
            }
        }
    } else {
        // Open padlock: an arc for the shackle over a 12×10 rounded body, in grey that is paler
        // when disabled.
        const QColor col(enabled ? 0xFF8A8A8A : 0xFFC8C8C8);
        p.setPen(QPen(col, 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c.x() - 1, c.y() - 9, 9, 10), 0, 180 * 16);
        p.drawLine(QPointF(c.x() + 8, c.y() - 4), QPointF(c.x() + 8, c.y() - 2));
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawRoundedRect(QRectF(c.x() - 8, c.y() - 2, 12, 10), 2, 2);
    }
    p.restore();
}

} // namespace

// ---------------------------------------------------------------------------
// The three painted parts.

// The hint of a cut text, or none (an empty hint hides the last one).
static void showHint(QWidget *w, const QHelpEvent *e, const QString &hint)
{
    // Hiding on an empty hint means moving from a cut text to a whole one removes the tooltip that
    // was showing.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(e->globalPos(), hint, w);
}

// A white background filled by the widget itself.
static void fillWhite(QWidget *w)
{
    // Without auto-fill the palette's Window colour would not be painted, and the strip would show
    // the parent's background.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}

// The header strip and the number column: white, named, deaf to the wheel
// (only the body scrolls).
class ScheduleStrip : public QWidget
{
public:
    ScheduleStrip(ScheduleView &v, const QString &name, QWidget *parent) : QWidget(parent), m_v(v)
    {
        setObjectName(name);
        fillWhite(this);
    }

protected:
    // Accepting the event keeps it from reaching the parent, so only the body's own scroll area
    // reacts to the wheel.
    void wheelEvent(QWheelEvent *e) override { e->accept(); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            // The tooltip position is mapped into the view's coordinates, so one hintAt serves the
            // header, the number column and the body alike.
            showHint(this, static_cast<QHelpEvent *>(e), m_v.hintAt(mapTo(&m_v, static_cast<QHelpEvent *>(e)->pos())));
            return true;
        }
        return QWidget::event(e);
    }

    ScheduleView &m_v;
};

class ScheduleHeader : public ScheduleStrip
{
public:
    ScheduleHeader(ScheduleView &v, QWidget *parent) : ScheduleStrip(v, QStringLiteral("HorzScrollBox1"), parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const DayTable &t = m_v.table();
        // The header spans the whole view width, so column x is the geometry's position less the
        // horizontal scroll. A column is skipped when it lies wholly under the number column's
        // width or past the right edge.
        const int W = columnWidth(m_v.m_w.st());
        const int sx = m_v.scrollPos().x();
        p.setFont(calibri(12, true));
        p.setPen(argb(0xFF2D2D2D));
        for (int c = 1; c <= t.cols(); ++c) {
            const int x = geom::headerX(W, c) - sx;
            if (x + W < kPanel7W || x > width())
                continue;
            const QRect r(x, 12, W, 18);
            p.drawText(r, Qt::AlignCenter, m_v.shownHeader(c).text);
        }
        p.setPen(argb(0xFFD0D0D0));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

class ScheduleNumbers : public ScheduleStrip
{
public:
    ScheduleNumbers(ScheduleView &v, QWidget *parent) : ScheduleStrip(v, QStringLiteral("Panel7"), parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const DayTable &t = m_v.table();
        const int sy = m_v.scrollPos().y();
        // While an arrangement runs, Circle1 is disabled and the toggles are drawn grey.
        const bool enabled = m_v.arrangementIdle();
        p.setFont(calibri(12, true));
        for (int y = 1; y <= t.rows(); ++y) {
            // Each toggle is a 25×25 square moved up by the vertical scroll; rows wholly above or
            // below the strip are not painted.
            const QRect sneg(geom::snegX(), geom::snegY(y) - sy, 25, 25);
            if (sneg.bottom() < 0 || sneg.top() > height())
                continue;
            drawSneg(p, sneg, t.frozen(y), enabled);
            p.setPen(argb(0xFF2D2D2D));
            p.drawText(QRect(geom::numUrokaX(), geom::numUrokaY(y) - sy, 20, 20), Qt::AlignCenter,
                       QString::number(y));
        }
        p.setPen(argb(0xFFD0D0D0));
        p.drawLine(width() - 1, 0, width() - 1, height());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // Only a left press counts; the point is tested in view coordinates against snegRect, and
        // the first matching row gets snegClick.
        if (e->button() != Qt::LeftButton)
            return;
        const DayTable &t = m_v.table();
        for (int y = 1; y <= t.rows(); ++y)
            if (m_v.snegRect(y).contains(mapTo(&m_v, e->position().toPoint()))) {
                m_v.snegClick(y);
                return;
            }
    }
};

class ScheduleBody : public QAbstractScrollArea
{
public:
    ScheduleBody(ScheduleView &v, QWidget *parent) : QAbstractScrollArea(parent), m_v(v)
    {
        setObjectName(QStringLiteral("ScrollBox2"));
        setFrameShape(QFrame::NoFrame);
        fillWhite(viewport());
        viewport()->setMouseTracking(true); // moves without a button hide the lesson-count bubble
    }

protected:
    // The view paints the body itself, given the viewport and the exposed rectangle.
    void paintEvent(QPaintEvent *e) override { m_v.paintBody(viewport(), e->rect()); }
    bool viewportEvent(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto *he = static_cast<QHelpEvent *>(e);
            showHint(viewport(), he, m_v.hintAt(viewport()->mapTo(&m_v, he->pos())));
            return true;
        }
        return QAbstractScrollArea::viewportEvent(e);
    }
    // Scrolling does not shift pixels. onScroll repaints every part and moves the editors, memo
    // and sliders to the new offset.
    void scrollContentsBy(int, int) override { m_v.onScroll(); }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_v.bodyPress(e->position().toPoint(), e->button(), false, e->globalPosition().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        m_v.bodyPress(e->position().toPoint(), e->button(), true, e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // The hover check runs before the drag move, so the lesson-count bubble is dropped even on
        // the move that starts over empty space.
        m_v.bodyHover(e->position().toPoint());
        m_v.bodyMove(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *e) override { m_v.bodyRelease(e->position().toPoint(), e->button()); }
    void resizeEvent(QResizeEvent *e) override
    {
        // The base class runs first so the viewport already has its new size when the scroll
        // ranges are worked out from it.
        QAbstractScrollArea::resizeEvent(e);
        m_v.updateScrollRanges();
    }

private:
    ScheduleView &m_v;
};

// ---------------------------------------------------------------------------

ScheduleView::ScheduleView(MainWindow &w, QWidget *parent) : QWidget(parent), m_w(w)
{
    setObjectName(QStringLiteral("ScheduleView"));
    m_header = new ScheduleHeader(*this, this);
    m_numbers = new ScheduleNumbers(*this, this);
    // The editors and the memo are children of the body's viewport, so they are clipped to the
    // body and placed in viewport coordinates.
    m_body = new ScheduleBody(*this, this);
    QWidget *vp = m_body->viewport();

    m_editUr = new QLineEdit(vp);
    m_editUr->setObjectName(QStringLiteral("EditObrUr"));
    // The lesson box holds at most kMaxSubjectLength characters and the room box at most 10.
    m_editUr->setMaxLength(kMaxSubjectLength);
    m_editUr->setFont(calibri(12, true));
    m_editKab = new QLineEdit(vp);
    m_editKab->setObjectName(QStringLiteral("EditObrKab"));
    m_editKab->setMaxLength(10);
    m_editKab->setFont(calibri(12));
    for (QLineEdit *e : {m_editUr, m_editKab}) {
        e->setFrame(false);
        e->setAlignment(Qt::AlignCenter);
        e->setContextMenuPolicy(Qt::NoContextMenu); // the lesson box has PopupMenuRasp, the room box none
        // The filter sends the editors' keys and mouse events to the view's own handlers; see
        // eventFilter.
        e->installEventFilter(this);
        e->hide();
    }
    // textEdited fires only on user typing, not on setText, so placeEditors can load a cell's text
    // without writing it back. The text goes to the model only when the focus is a lesson box
    // inside the table.
    connect(m_editUr, &QLineEdit::textEdited, this, [this](const QString &s) {
        const DayFocus f = table().focus;
        if (f.kind == DayFocus::Lesson && table().contains(f.row, f.col))
            table().cell(f.row, f.col).ur = s;
    });
    connect(m_editKab, &QLineEdit::textEdited, this, [this](const QString &s) {
        const DayFocus f = table().focus;
        if (f.kind == DayFocus::Room && table().contains(f.row, f.col))
            table().cell(f.row, f.col).kab = s;
    });

    m_memo = new QPlainTextEdit(vp);
    m_memo->setObjectName(QStringLiteral("sMemo1"));
    m_memo->setFont(calibri(12));
    m_memo->setTabChangesFocus(true); // a note of lines, never tab characters
    m_memo->hide();
    // textChanged also fires on setPlainText, which is why placeMemo blocks signals while it loads
    // the model's text.
    connect(m_memo, &QPlainTextEdit::textChanged, this, [this] { memoToModel(); });

    // The pick lists are children of the view rather than the viewport, are kept sorted and stay
    // hidden until a double click opens one.
    auto makeList = [this](const char *name, int listWidth) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setFont(calibri(12));
        l->setSortingEnabled(true);
        l->setFixedWidth(listWidth);
        l->hide();
        return l;
    };
    // The first widths come from the minimum column width; RaspWidth resizes both lists to the
    // current width.
    m_listBox4 = makeList("ListBox4", geom::listBox4Width(kMinColumnWidth));
    m_listBox1 = makeList("ListBox1", geom::listBox1Width(kMinColumnWidth));
    // The flag given to takeFromList is the same one openPickList gets for that list: true on a
    // lesson box, false on a room box.
    connect(m_listBox4, &QListWidget::itemDoubleClicked, this, [this] { takeFromList(true); });
    connect(m_listBox1, &QListWidget::itemDoubleClicked, this, [this] { takeFromList(false); });

    m_trackBar1 = new QSlider(Qt::Horizontal, this);
    m_trackBar1->setObjectName(QStringLiteral("TrackBar1"));
    m_trackBar2 = new QSlider(Qt::Vertical, this);
    m_trackBar2->setObjectName(QStringLiteral("TrackBar2"));
    m_trackBar2->setInvertedAppearance(true); // rows count from the top
    for (QSlider *s : {m_trackBar1, m_trackBar2}) {
        s->setToolTip(QStringLiteral("Начало второй смены"));
        // Single and page steps of 1 move the boundary one column or row at a time. No focus keeps
        // the keyboard in the editors.
        s->setSingleStep(1);
        s->setPageStep(1);
        s->setFocusPolicy(Qt::NoFocus);
        s->hide();
    }
    m_trackBar1->setFixedHeight(kTrackThickness);
    m_trackBar2->setFixedWidth(kTrackThickness);
    connect(m_trackBar1, &QSlider::valueChanged, this, [this](int v) { trackBarMoved(true, v); });
    connect(m_trackBar2, &QSlider::valueChanged, this, [this](int v) { trackBarMoved(false, v); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenuRasp"));

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 runs every 50 ms to drive Timer1Timer, and the slide timer every 10 ms to drive
    // slideStep. bodyRelease starts them when the engine asks for it.
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, &ScheduleView::timer1Tick);
    m_slide = new QTimer(this);
    m_slide->setInterval(10);
    connect(m_slide, &QTimer::timeout, this, &ScheduleView::slideTick);
}

ScheduleView::~ScheduleView() = default;

DayTable &ScheduleView::table()
{
    // The accessors forward to the window, so every part sees the same model the engine changes.
    return m_w.table();
}
const DayTable &ScheduleView::table() const
{
    return m_w.table();
}
DayAnalysis &ScheduleView::engine()
{
    return m_w.analysis();
}
GridBar &ScheduleView::gridBar()
{
    return m_w.gridBar();
}

EditContext ScheduleView::editContext()
{
    // The grid-mode callback recounts the grid's counters through PodshetKolUr and tells listeners
    // with gridCountersChanged; day mode gets no callback.
    EditContext c{m_w.st(), table(), engine(), m_grid};
    if (m_grid)
        c.PodshetKolUr = [this](const QString &s, int row, int col) {
            PodshetKolUr(m_w.st(), gridBar(), s, row, col);
            emit gridCountersChanged();
        };
    return c;
}

bool ScheduleView::hasTable() const
{
    // A table with zero columns or zero rows counts as none. contentSize is then 0×0, and the memo
    // and the sliders stay hidden.
    return table().cols() > 0 && table().rows() > 0;
}

bool ScheduleView::arrangementIdle() const
{
    // Circle1 is found by object name. It is disabled while an arrangement runs, and a window
    // without it counts as idle.
    const QWidget *c1 = m_w.findChild<QWidget *>(QStringLiteral("Circle1"));
    return !c1 || c1->isEnabled();
}

void ScheduleView::rebuild()
{
    // A pick list open before the classes or rows changed belongs to a cell
    // that may now be another class's or gone.
    hidePickLists();
    KlassCreate(m_w.st(), table());
    // The build puts the frame on [1][1]; the editor goes with it rather than
    // staying on a cell that may now be another class's.
    DayTable &t = table();
    if (t.contains(t.RamkaRow, t.RamkaCol) && t.cell(t.RamkaRow, t.RamkaCol).urVisible)
        t.focus = {DayFocus::Lesson, t.RamkaRow, t.RamkaCol};
    else
        t.focus = DayFocus{};
    // Resizing after the build sets the pick lists, scroll ranges, sliders, editors and memo for
    // the new column width.
    RaspWidth(columnWidth(m_w.st()));
    VtorayaSmenaGranici();
    refresh();
}

void ScheduleView::setGridMode(bool grid)
{
    // The memo exists only in day mode, so it is placed again for the new mode.
    m_grid = grid;
    placeMemo();
}

void ScheduleView::RaspWidth(int)
{
    // The width is read from the settings, and every size or position that depends on it follows.
    const int W = columnWidth(m_w.st());
    m_listBox1->setFixedWidth(geom::listBox1Width(W));
    m_listBox4->setFixedWidth(geom::listBox4Width(W));
    updateScrollRanges();
    VtorayaSmenaGranici();
    placeEditors();
    placeMemo();
    m_header->update();
    m_body->viewport()->update();
}

void ScheduleView::VtorayaSmenaGranici()
{
    const ProgramState &st = m_w.st();
    const DayTable &t = table();
    const int n = t.cols();
    // The sliders show only when there is a table and the geometry allows them for this number of
    // columns.
    const bool shown = hasTable() && geom::trackBarsShown(n);
    m_trackBar1->setVisible(shown);
    m_trackBar2->setVisible(shown);
    if (!shown)
        return;
    const int W = columnWidth(st);
    // Blocking keeps these programmatic sets from reaching trackBarMoved, which would save the
    // values and recompute the engine.
    const QSignalBlocker b1(m_trackBar1), b2(m_trackBar2);
    m_trackBar1->setRange(0, n - 1);
    // The stored boundary is clamped only for display. With 6 columns and vt_sm_x = 9 the slider
    // stands at 5, and the state keeps 9.
    m_trackBar1->setValue(std::clamp(st.vt_sm_x, 0, n - 1));
    m_trackBar2->setRange(0, std::max(0, t.rows() - 1));
    m_trackBar2->setValue(std::clamp(st.vt_sm_y, 0, std::max(0, t.rows() - 1)));
    m_trackBar1->resize(geom::trackBar1Width(W, n), kTrackThickness);
    m_trackBar2->resize(kTrackThickness, std::max(kTrackThickness, geom::trackBar2Height(t.rows())));
    placeTrackBars(true);
}

void ScheduleView::placeTrackBars(bool placed)
{
    const QPoint s = scrollPos();
    // With no horizontal scroll after a build or resize, the fixed placed position is used;
    // otherwise the position follows the scroll.
    const int x1 = placed && s.x() == 0 ? geom::trackBar1XPlaced() : geom::trackBar1X(s.x());
    // In this widget the header strip starts at the top (the date strip Panel5 is above it).
    m_trackBar1->move(x1, 0);
    m_trackBar2->move(geom::trackBar2X(kTrackThickness), geom::trackBar2Y(s.y()) - geom::kPanel5Height + 12);
    // Raising keeps the sliders above the header and the body, which are created before them but
    // are their siblings.
    m_trackBar1->raise();
    m_trackBar2->raise();
}

void ScheduleView::trackBarMoved(bool columns, int value)
{
    ProgramState &st = m_w.st();
    if (columns) {
        // The boundary goes into the state, the settings and the database row "set_2", so it
        // survives a restart.
        st.vt_sm_x = value;
        st.settings.TrackBar1 = value;
        writeSetting(st, m_w.db(), QStringLiteral("set_2"), 5, QString::number(value));
    } else {
        st.vt_sm_y = value;
        st.settings.TrackBar2 = value;
        writeSetting(st, m_w.db(), QStringLiteral("set_2"), 4, QString::number(value));
    }
    // The window is disabled while the engine reblocks the second shift. Only a column change also
    // applies applyMaxUrVsego.
    m_w.FormEnable(false);
    engine().VtorayaSmenaBlok(1);
    if (columns)
        applyMaxUrVsego(st, table());
    m_w.FormEnable(true);
    refresh();
}

QSize ScheduleView::contentSize() const
{
    const DayTable &t = table();
    if (!hasTable())
        return {0, 0};
    const int W = columnWidth(m_w.st());
    // The width runs to the x of the column after the last, plus 5. The height runs to the last
    // row's room box plus 10, and in day mode the memo area is added.
    const int w = geom::urX(W, t.cols() + 1) + 5;
    int h = geom::kabY(t.rows()) + geom::kH + 10;
    if (!m_grid)
        h += kMemoH + 10;
    return {w, h};
}

void ScheduleView::updateScrollRanges()
{
    const QSize c = contentSize();
    const QSize v = m_body->viewport()->size();
    QScrollBar *h = m_body->horizontalScrollBar();
    QScrollBar *vs = m_body->verticalScrollBar();
    // A range is content less viewport, never negative. Content 1200 wide in an 800 viewport gives
    // 0..400, and a viewport no smaller than the content gives 0..0.
    h->setRange(0, std::max(0, c.width() - v.width()));
    h->setPageStep(v.width());
    h->setSingleStep(20);
    vs->setRange(0, std::max(0, c.height() - v.height()));
    vs->setPageStep(v.height());
    // One wheel or arrow step moves a third of a row.
    vs->setSingleStep(geom::kRowPitch / 3);
}

QPoint ScheduleView::scrollPos() const
{
    // The body's scroll bars hold the only scroll position, and the header, number column and
    // sliders all read it from here.
    return {m_body->horizontalScrollBar()->value(), m_body->verticalScrollBar()->value()};
}

void ScheduleView::scrollTo(QPoint p)
{
    m_body->horizontalScrollBar()->setValue(p.x());
    m_body->verticalScrollBar()->setValue(p.y());
}

void ScheduleView::onScroll()
{
    // An open pick list belongs to a cell's old screen position, so scrolling closes it.
    hidePickLists();
    // The number column is repainted on scroll only while zapret is 0.
    if (m_w.st().zapret == 0) {
        m_numbers->update();
    }
    m_header->update();
    placeTrackBars(false);
    placeEditors();
    placeMemo();
    m_body->viewport()->update();
}

void ScheduleView::layoutParts()
{
    // The header takes the top strip at full width, the number column sits below it on the left,
    // and the body fills the rest. Negative sizes are clamped to 0 for a tiny view.
    m_header->setGeometry(0, 0, width(), kHeaderH);
    m_numbers->setGeometry(0, kHeaderH, kPanel7W, std::max(0, height() - kHeaderH));
    m_body->setGeometry(kPanel7W, kHeaderH, std::max(0, width() - kPanel7W), std::max(0, height() - kHeaderH));
}

void ScheduleView::resizeEvent(QResizeEvent *)
{
    hidePickLists();
    // The parts are laid out before the ranges are updated, because updateScrollRanges reads the
    // new viewport size.
    layoutParts();
    updateScrollRanges();
    placeTrackBars(true);
    placeMemo();
}

QWidget *ScheduleView::body() const
{
    return m_body;
}
QWidget *ScheduleView::header() const
{
    return m_header;
}
QWidget *ScheduleView::numbers() const
{
    return m_numbers;
}

void ScheduleView::refresh()
{
    // Cover marks are worked out only in day mode; the grid gets an empty set.
    m_marks = m_grid ? CoverMarks{} : ui::coverMarks(m_w.st(), table(), m_w.cover());
    updateScrollRanges();
    placeEditors();
    placeMemo();
    // refresh only hides pick lists the model has closed; showing one is left to openPickList.
    if (!table().ListBox4Visible)
        m_listBox4->hide();
    if (!table().ListBox1Visible)
        m_listBox1->hide();
    m_header->update();
    m_numbers->update();
    m_body->viewport()->update();
    emit modelChanged();
}

void ScheduleView::placeEditors()
{
    // While editors are moved and their text is set, eventFilter lets key releases pass instead of
    // sending them to the engine.
    m_placing = true;
    const DayTable &t = table();
    const DayFocus f = t.focus;
    // An editor shows only when the focus is inside the table and that cell's matching box is
    // visible.
    const bool ok = hasTable() && t.contains(f.row, f.col);
    const bool lesson = ok && f.kind == DayFocus::Lesson && t.cell(f.row, f.col).urVisible;
    const bool room = ok && f.kind == DayFocus::Room && t.cell(f.row, f.col).kabVisible;
    const QPoint s = scrollPos();
    const int W = columnWidth(m_w.st());
    if (lesson) {
        const DayCell &c = t.cell(f.row, f.col);
        // The rectangle sits 1 px inside the box. Its y comes from drawnY, so the editor follows a
        // lesson that is being dragged or slid.
        const QRect r(geom::urX(W, f.col) - s.x() + 1, int(drawnY(f.row, f.col)) - s.y() + 1, W - 2, geom::kH - 2);
        QPalette pal = m_editUr->palette();
        // Taking the cell's fill and text colours makes the editor look like the painted box
        // beneath it.
        pal.setColor(QPalette::Base, argb(c.fill));
        pal.setColor(QPalette::Text, argb(c.urColor));
        m_editUr->setPalette(pal);
        // The text is set only when it differs, so typing does not reset the caret or the
        // selection.
        if (m_editUr->text() != c.ur)
            m_editUr->setText(c.ur);
        m_editUr->setGeometry(r);
        setCutHint(m_editUr);
        m_editUr->show();
    } else {
        m_editUr->hide();
    }
    if (room) {
        const DayCell &c = t.cell(f.row, f.col);
        // The room box lies directly under the lesson box, kH − 1 pixels lower.
        const QRect r(geom::kabX(W, f.col) - s.x() + 1, int(drawnY(f.row, f.col)) + geom::kH - 1 - s.y() + 1, W - 2,
                      geom::kH - 2);
        QPalette pal = m_editKab->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, argb(c.kabColor));
        m_editKab->setPalette(pal);
        if (m_editKab->text() != c.kab)
            m_editKab->setText(c.kab);
        m_editKab->setGeometry(r);
        setCutHint(m_editKab);
        m_editKab->show();
    } else {
        m_editKab->hide();
    }
    m_placing = false;
}

void ScheduleView::focusEditor()
{
    placeEditors();
    // The editor is picked by focus kind; a hidden editor is not focused, and a visible one gets
    // its caret at the end.
    QLineEdit *e = table().focus.kind == DayFocus::Room ? m_editKab : m_editUr;
    if (e->isVisible()) {
        e->setFocus();
        e->setCursorPosition(e->text().size());
    }
}

ScheduleView::Caret ScheduleView::caret() const
{
    const QLineEdit *e = table().focus.kind == DayFocus::Room ? m_editKab : m_editUr;
    // The caret snapshot records the focus, text, cursor and selection, so focusEditorKeeping can
    // tell whether the engine changed anything.
    return {table().focus, e->text(), e->cursorPosition(), e->selectionStart(), e->selectionLength()};
}

void ScheduleView::focusEditorKeeping(const Caret &before)
{
    QLineEdit *e = table().focus.kind == DayFocus::Room ? m_editKab : m_editUr;
    placeEditors();
    if (table().focus != before.focus || e->text() != before.text || !e->isVisible()) {
        focusEditor(); // another box or a text the program changed: caret at the end
        return;
    }
    // The same box with the user's own text: the caret or selection stays.
    e->setFocus();
    if (before.selLength > 0) {
        // A cursor at the selection start means the user selected backwards, and the selection is
        // rebuilt from its end with a negative length. For start 2, length 3 and pos 2 this gives
        // setSelection(5, -3), which leaves the caret at 2.
        const bool back = before.pos == before.selStart; // selected towards the start
        e->setSelection(back ? before.selStart + before.selLength : before.selStart,
                        back ? -before.selLength : before.selLength);
    } else {
        e->setCursorPosition(before.pos);
    }
}

void ScheduleView::placeMemo()
{
    const DayTable &t = table();
    // The memo shows only in day mode, with a table, and when the room box of cell (1,1) is
    // visible.
    if (m_grid || !hasTable() || !t.cell(1, 1).kabVisible) {
        m_memo->hide();
        return;
    }
    const int W = columnWidth(m_w.st());
    const geom::Rect r = geom::memo(W, t.rows(), t.cols(), kMemoH);
    const QPoint s = scrollPos();
    // The memo is never narrower than 60 pixels.
    m_memo->setGeometry(int(r.x) - s.x(), int(r.y) - s.y(), std::max(int(r.w), 60), int(r.h));
    // Signals are blocked while loading, so memoToModel does not write the same lines straight
    // back.
    const QString text = t.sMemo1.join(QLatin1Char('\n'));
    if (m_memo->toPlainText() != text) {
        const QSignalBlocker b(m_memo);
        m_memo->setPlainText(text);
    }
    m_memo->show();
}

void ScheduleView::memoToModel()
{
    const QString text = m_memo->toPlainText();
    // Empty text becomes an empty list rather than one empty line.
    table().sMemo1 = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void ScheduleView::bodyPress(QPoint p, Qt::MouseButton b, bool dbl, QPoint global)
{
    // Clicks outside every box and lock picture are ignored.
    const Hit h = hitTest(p);
    if (h.kind == Hit::None)
        return;
    EditContext c = editContext();
    const DayCell &cell = table().cell(h.row, h.col);
    if (h.kind == Hit::Room) {
        if (b == Qt::RightButton)
            return; // the room box has an empty menu
        // A room click selects the cell; a double click also opens the room pick list. KabMouseUp
        // then runs, and the editor is focused after the repaint.
        RaspClick(c, h.row, h.col, false);
        if (dbl)
            openPickList(false, h.row, h.col);
        KabMouseUp(c, h.row, h.col);
        refresh();
        focusEditor();
        return;
    }
    // Lesson box, or the lock picture of a locked cell.
    if (!cell.urVisible) {
        // A right click on a hidden lesson box raises the flag for the engine and shows the menu
        // without selecting the cell.
        if (b == Qt::RightButton) {
            m_w.st().clickRightButMouseRaspUr = true;
            showPopup(h.row, h.col, global);
            return;
        }
        // A left click reaches RaspImgClick only when the lock picture is visible.
        if (cell.imgVisible) {
            RaspImgClick(c, h.row, h.col);
            refresh();
            focusEditor();
        }
        return;
    }
    // A double click on a lesson only opens the list and never starts a drag.
    if (dbl) {
        openPickList(true, h.row, h.col);
        return;
    }
    // UrokMouseDown runs for every button and reports whether a drag began; it also learns whether
    // an arrangement is running.
    const bool started = UrokMouseDown(c, m_move, h.row, h.col, b == Qt::LeftButton, arrangementIdle());
    // A right click selects the cell, repaints and then shows the menu at the click point.
    if (b == Qt::RightButton) {
        RaspClick(c, h.row, h.col, true);
        refresh();
        focusEditor();
        showPopup(h.row, h.col, global);
        return;
    }
    if (b != Qt::LeftButton)
        return;
    RaspClick(c, h.row, h.col, true);
    if (started) {
        // The drag remembers its cell, that box's row y and the press y, and closes the
        // lesson-count callout.
        m_dragRow = h.row;
        m_dragCol = h.col;
        m_dragY = geom::urY(h.row);
        m_dragStartY = p.y();
        gridBar().OblKolUr = false;
    }
    refresh();
    focusEditor();
}

void ScheduleView::bodyHover(QPoint p)
{
    // The callout closes only when no drag is under way, the callout is up and the pointer is over
    // no box.
    if (m_move.FPressed || !gridBar().OblKolUr || hitTest(p).kind != Hit::None)
        return;
    gridBar().OblKolUr = false;
    emit gridCountersChanged();
}

void ScheduleView::bodyMove(QPoint p)
{
    // Moves count only during a drag of a cell that is in the table and not locked.
    if (!m_move.FPressed || !table().contains(m_dragRow, m_dragCol) || table().cell(m_dragRow, m_dragCol).locked())
        return;
    // The box follows the pointer's offset from the press. With urY 120, a press at 300 and the
    // pointer at 340, the box is drawn at 160.
    m_dragY = geom::urY(m_dragRow) + (p.y() - m_dragStartY);
    DayCell &c = table().cell(m_dragRow, m_dragCol);
    // While CheckBox4 is on, the gap mark of the dragged cell is hidden for the rest of the drag.
    if (table().CheckBox4 && c.oknaVisible)
        c.oknaVisible = false;
    placeEditors();
    m_body->viewport()->update();
}

void ScheduleView::bodyRelease(QPoint, Qt::MouseButton b)
{
    if (b != Qt::LeftButton || !m_move.FPressed)
        return;
    EditContext c = editContext();
    const int row = m_dragRow, col = m_dragCol;
    // The caret is captured before UrokMouseUp, which may move the lesson or change its text.
    const Caret before = caret();
    UrokMouseUp(c, m_move, row, col, m_dragY, m_w.st().settings.CheckBox2);
    // When the engine asks for timers, Timer1 always starts; the slide timer starts too when
    // peremesen is 1.
    if (m_move.TimerOn) {
        if (m_move.peremesen == 1)
            m_slide->start();
        m_timer1->start();
    }
    refresh();
    // A plain click leaves the caret where it was clicked; a moved lesson
    // puts it at the end of the box.
    if (m_move.TimerOn)
        focusEditor();
    else
        focusEditorKeeping(before);
}

void ScheduleView::slideTick()
{
    // The slide runs until slideStep reports that it is finished, and the body is repainted on
    // every tick.
    if (!slideStep(m_move))
        m_slide->stop();
    m_body->viewport()->update();
}

void ScheduleView::timer1Tick()
{
    EditContext c = editContext();
    // peremesen is read before Timer1Timer, since the call may change it.
    const bool exchanging = m_move.peremesen == 2;
    Timer1Timer(c, m_move);
    if (!m_move.TimerOn)
        m_timer1->stop();
    // A repaint happens only during an exchange or while CheckBox4 is on, and only an exchange
    // moves the focus.
    if (exchanging || table().CheckBox4) {
        refresh();
        if (exchanging)
            focusEditor();
    }
}

void ScheduleView::editorKeyReleased(bool lesson, int key)
{
    const DayFocus f = table().focus;
    if (!table().contains(f.row, f.col))
        return;
    EditContext c = editContext();
    if (key == vk::F8 || key == vk::F9) {
        // F8 and F9 check a radio button by name, and radio_but_click is 1 only while that
        // happens.
        m_w.st().radio_but_click = 1;
        const char *name = key == vk::F8 ? "sRadioButton2" : "sRadioButton4";
        if (auto *r = m_w.findChild<QAbstractButton *>(QLatin1String(name)))
            r->setChecked(true);
        m_w.st().radio_but_click = 0;
    }
    const Caret before = caret();
    // The engine handles the released key. The caret saved just before it stays in place if the
    // same box kept its text.
    if (lesson)
        UrokKeyUp(c, f.row, f.col, key);
    else
        KabKeyUp(c, f.row, f.col, key);
    refresh();
    focusEditorKeeping(before);
}

bool ScheduleView::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_editUr || o == m_editKab) {
        auto *ed = static_cast<QLineEdit *>(o);
        switch (e->type()) {
        case QEvent::KeyPress: {
            // Up/Down/Enter move the selection on release; the box itself must not act on them.
            const int k = static_cast<QKeyEvent *>(e)->key();
            // Swallowing the press keeps the box from acting on the key, while the release still
            // reaches the engine.
            if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter)
                return true;
            break;
        }
        case QEvent::KeyRelease: {
            auto *ke = static_cast<QKeyEvent *>(e);
            // Autorepeats and releases that arrive during placeEditors take the box's normal path.
            if (ke->isAutoRepeat() || m_placing)
                break;
            // The release is translated to the engine's key code and consumed.
            editorKeyReleased(o == m_editUr, virtualKey(ke->key()));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(e);
            // Editor coordinates are mapped to the viewport, so hitTest sees the same point it
            // would in the body.
            const QPoint p = ed->mapTo(m_body->viewport(), me->position().toPoint());
            if (e->type() == QEvent::MouseButtonPress) {
                if (me->button() == Qt::LeftButton && o == m_editUr) {
                    bodyPress(p, me->button(), false, me->globalPosition().toPoint());
                    break; // the caret still goes where the click was
                }
                // Only a right press is consumed; other presses are still passed on to the box
                // after bodyPress.
                bodyPress(p, me->button(), false, me->globalPosition().toPoint());
                return me->button() == Qt::RightButton;
            }
            if (e->type() == QEvent::MouseButtonDblClick) {
                bodyPress(p, me->button(), true, me->globalPosition().toPoint());
                return true;
            }
            // Moves and releases are taken from the editor only while a drag is under way.
            if (e->type() == QEvent::MouseMove && m_move.FPressed) {
                bodyMove(p);
                return true;
            }
            if (e->type() == QEvent::MouseButtonRelease && m_move.FPressed) {
                bodyRelease(p, me->button());
                return true;
            }
            break;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace raspedit::ui

// Painting of the schedule body: the cells (lesson, room, lock strip, gap
// marker), the lessons being dragged or sliding, the second-shift boundary
// and the selection frame.
#include "scheduleview.h"

#include "mainwindow.h"
#include "style.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace raspedit::ui {

namespace {

// Width of the padlock at the left end of a locked cell's strip.
constexpr double kLockWidth = 14;

// The locked-lesson strip: a grey band with diagonal hatching and a padlock at its left end.
void drawLockStrip(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xDC, 0xDC, 0xDC));
    p.drawRect(r);
    p.setClipRect(r);
    p.setPen(QPen(QColor(0xC4, 0xC4, 0xC4), 2));
    for (double x = r.left() - r.height(); x < r.right(); x += 7)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.setClipping(false);
    // padlock
    const QRectF body(r.left() + 3, r.top() + 9, 9, 7);
    p.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(body.left() + 1.5, r.top() + 4, 6, 9), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x5A, 0x5A));
    p.drawRoundedRect(body, 1.5, 1.5);
    p.setPen(QPen(argb(kCellStroke), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

// An absent teacher's lesson that nobody covers: an orange hatch over the
// lesson box and an orange frame inside it, the cell's own fill (coincidences)
// still showing through.
void drawOpenMark(QPainter &p, const QRectF &r)
{
    p.save();
    p.setClipRect(r);
    p.setPen(QPen(QColor(0xF5, 0x7C, 0x00, 110), 1.5));
    for (double x = r.left() - r.height(); x < r.right(); x += 6)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.setPen(QPen(QColor(0xE6, 0x51, 0x00), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
    p.restore();
}

// A covered lesson: a green corner at the box's top right.
void drawCoveredMark(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    const double k = 9;
    const QPointF tri[3] = {QPointF(r.right() - k, r.top() + 1), QPointF(r.right() - 1, r.top() + 1),
                            QPointF(r.right() - 1, r.top() + k)};
    p.drawPolygon(tri, 3);
    p.restore();
}

// Room kept between a text and the inner edge of its box.
constexpr double kTextPad = 2;

// Where a text goes in its box: centred when it fits; moved right of `clearFrom`
// (the right edge of what covers the box's left end, or the box's left edge)
// when centring would put it under that; cut with "…" to the free part when even
// that is too short.
ScheduleView::ShownText fitText(const QFontMetricsF &fm, const QString &s, const QRectF &box, double clearFrom)
{
    const QRectF inner = box.adjusted(kTextPad, 0, -kTextPad, 0);
    QRectF free = inner;
    free.setLeft(std::max(inner.left(), clearFrom));
    const double w = fm.horizontalAdvance(s);
    const auto centredIn = [&box](const QRectF &r, double width) {
        return QRectF(r.center().x() - width / 2, box.top(), width, box.height());
    };
    if (w <= inner.width()) {
        const QRectF centred = centredIn(inner, w);
        if (centred.left() >= free.left())
            return {s, centred, false};
        if (w <= free.width())
            return {s, centredIn(free, w), false};
    }
    const QString cut = fm.elidedText(s, Qt::ElideRight, free.width());
    return {cut, centredIn(free, std::min(fm.horizontalAdvance(cut), free.width())), cut != s};
}

// Body Y of the top of a cell's gap marker drawn with the lesson box at y: it
// hangs from the line between the boxes over the room box, so that it never
// hides a letter of the lesson (room numbers are short and move aside).
double oknaTop(double y)
{
    return y + geom::kH - 2;
}

const QFont &lessonFont()
{
    static const QFont f = calibri(12, true);
    return f;
}
const QFont &roomFont()
{
    static const QFont f = calibri(12);
    return f;
}

} // namespace

ScheduleView::ShownText ScheduleView::fitCell(int row, int col, int W, double y, bool room) const
{
    // Font lookups are costly per cell; the metrics are made once.
    static const QFontMetricsF lessonMetrics(lessonFont());
    static const QFontMetricsF roomMetrics(roomFont());
    const DayCell &c = table().cell(row, col);
    const double x = geom::urX(W, col);
    if (room) {
        // The gap marker hangs over the room box's left end.
        const double marker = c.oknaVisible ? geom::oknaX(W, col) + geom::kOknaW + 2 : x;
        return fitText(roomMetrics, c.kab, QRectF(x, y + geom::kH - 1, W, geom::kH), marker);
    }
    if (c.urVisible || !c.labVisible)
        return fitText(lessonMetrics, c.ur, QRectF(x, y, W, geom::kH), x);
    // The label of a locked cell keeps clear of the padlock at the left end of the strip.
    return fitText(lessonMetrics, c.lab, QRectF(x, y + 1, W - 1, geom::kH), c.imgVisible ? x + kLockWidth : x);
}

// Body Y of the lesson box of (row, col) as drawn now: the dragged box and
// the sliding displaced box are away from their rows.
double ScheduleView::drawnY(int row, int col) const
{
    if (m_move.FPressed && row == m_dragRow && col == m_dragCol)
        return m_dragY;
    // From the drop until the exchange the dropped lesson already stands at its
    // new row and the displaced one slides (or stands) at the row it goes to.
    const bool moving = m_move.TimerOn && (m_move.peremesen == 1 || m_move.peremesen == 2);
    if (moving && col == m_move.x_nach && m_move.y_num_nach != m_move.y_num_kon) {
        if (row == m_move.y_num_nach)
            return m_move.peremesen == 1 ? m_move.y_nach : geom::urY(m_move.y_num_kon);
        if (row == m_move.y_num_kon)
            return geom::urY(m_move.y_num_nach);
    }
    return geom::urY(row);
}

void ScheduleView::paintCell(QPainter &p, int row, int col, int W, double y) const
{
    const DayCell &c = table().cell(row, col);
    const double x = geom::urX(W, col);
    const QRectF ur(x, y, W, geom::kH);
    const QRectF kab(x, y + geom::kH - 1, W, geom::kH);
    const QPen stroke(argb(kCellStroke), 1);
    if (c.kabVisible) {
        p.setPen(stroke);
        p.setBrush(Qt::white);
        p.drawRect(kab.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!c.kab.isEmpty()) {
            const ShownText t = fitCell(row, col, W, y, true);
            p.setFont(roomFont());
            p.setPen(argb(c.kabColor));
            p.drawText(t.rect, Qt::AlignCenter | Qt::TextDontClip, t.text);
        }
    }
    if (c.imgVisible)
        drawLockStrip(p, ur);
    if (c.labVisible && !c.lab.isEmpty() && !c.urVisible) {
        const ShownText t = fitCell(row, col, W, y, false);
        p.setFont(lessonFont());
        p.setPen(argb(0xFF3A3A3A));
        p.drawText(t.rect, Qt::AlignCenter | Qt::TextDontClip, t.text);
    }
    if (c.urVisible) {
        p.setPen(stroke);
        p.setBrush(argb(c.fill));
        p.drawRect(ur.adjusted(0.5, 0.5, -0.5, -0.5));
        if (!c.ur.isEmpty()) {
            const ShownText t = fitCell(row, col, W, y, false);
            p.setFont(lessonFont());
            p.setPen(argb(c.urColor));
            p.drawText(t.rect, Qt::AlignCenter | Qt::TextDontClip, t.text);
        }
    }
    if (const CoverMark *m = m_marks.at(row, col); m && (c.urVisible || c.labVisible)) {
        if (m->open)
            drawOpenMark(p, ur);
        else
            drawCoveredMark(p, ur);
    }
}

ScheduleView::ShownText ScheduleView::shownText(int row, int col, bool room) const
{
    if (!hasTable() || !table().contains(row, col))
        return {};
    ShownText t = fitCell(row, col, columnWidth(m_w.st()), drawnY(row, col), room);
    const QPoint s = scrollPos();
    t.rect.translate(geom::kPanel7Width - s.x(), geom::kHeaderHeight - s.y());
    return t;
}

QRect ScheduleView::oknaRect(int row, int col) const
{
    const int W = columnWidth(m_w.st());
    return toView(geom::oknaX(W, col), oknaTop(drawnY(row, col)), geom::kOknaW, geom::kOknaH);
}

ScheduleView::ShownText ScheduleView::shownHeader(int col) const
{
    static const QFontMetricsF metrics(lessonFont());
    if (!hasTable() || col < 1 || col > table().cols())
        return {};
    return fitText(metrics, table().header(col), QRectF(headerRect(col)), headerRect(col).left());
}

QString ScheduleView::hintAt(QPoint viewPos) const
{
    if (!hasTable())
        return {};
    if (viewPos.y() < geom::kHeaderHeight) {
        const int W = columnWidth(m_w.st());
        const int col = (viewPos.x() + scrollPos().x() - geom::kPanel7Width - 5) / (W + 5) + 1;
        if (viewPos.x() < geom::kPanel7Width || !headerRect(col).contains(viewPos))
            return {};
        return shownHeader(col).cut ? table().header(col) : QString();
    }
    const Hit h = hitTest(viewPos - QPoint(geom::kPanel7Width, geom::kHeaderHeight)); // the body viewport
    if (h.kind == Hit::None)
        return {};
    const DayCell &c = table().cell(h.row, h.col);
    const bool room = h.kind == Hit::Room;
    if (room ? !c.kabVisible : !(c.urVisible || c.labVisible))
        return {};
    // The lesson of an absent teacher tells why it is marked, after its text when that is cut.
    const CoverMark *mark = room ? nullptr : m_marks.at(h.row, h.col);
    const bool cut = fitCell(h.row, h.col, columnWidth(m_w.st()), drawnY(h.row, h.col), room).cut;
    const QString text = !cut ? QString() : room ? c.kab : c.urVisible ? c.ur : c.lab;
    if (mark)
        return text.isEmpty() ? mark->hint : text + QStringLiteral("\n") + mark->hint;
    return text;
}

void ScheduleView::paintOkna(QPainter &p, int row, int col, int W, double y) const
{
    static const QFont oknaFont = calibri(10);
    const DayCell &c = table().cell(row, col);
    if (c.oknaVisible) {
        const QRectF m(geom::oknaX(W, col), oknaTop(y), geom::kOknaW, geom::kOknaH);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(argb(0xFFFF0000), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(m, 4, 4);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(oknaFont);
        p.setPen(argb(0xFFFF0000));
        p.drawText(m.translated(-1, -1), Qt::AlignCenter, c.okna);
    }
}

void ScheduleView::paintBody(QWidget *vp, const QRect &clip)
{
    if (!hasTable())
        return;
    QPainter p(vp);
    const DayTable &t = table();
    const int W = columnWidth(m_w.st());
    const QPoint s = scrollPos();
    p.translate(-s.x(), -s.y());
    const QRect area = clip.translated(s);
    const int pitch = W + 5;
    const int c1 = std::clamp((area.left() - 5) / pitch + 1, 1, t.cols());
    const int c2 = std::clamp((area.right() - 5) / pitch + 1, 1, t.cols());
    const int r1 = std::clamp((area.top() - 5) / geom::kRowPitch + 1, 1, t.rows());
    const int r2 = std::clamp((area.bottom() - 5) / geom::kRowPitch + 1, 1, t.rows());
    const auto away = [this](int r, int c) { return drawnY(r, c) != geom::urY(r); };
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (!away(r, c))
                paintCell(p, r, c, W, geom::urY(r));
    // Second-shift boundary: a dashed line around the blocked corner of the second shift.
    const ProgramState &st = m_w.st();
    if (st.vt_sm_x > 0 && st.vt_sm_x < t.cols() && st.vt_sm_y > 0) {
        p.setPen(QPen(argb(0xFF0061B0), 1, Qt::DashLine));
        const double x = geom::urX(W, st.vt_sm_x + 1) - 3;
        const double y = geom::urY(std::min(st.vt_sm_y, t.rows()) + 1) - 3;
        p.drawLine(QPointF(x, 0), QPointF(x, geom::kabY(t.rows()) + geom::kH + 2));
        p.drawLine(QPointF(x, y), QPointF(geom::urX(W, t.cols() + 1), y));
    }
    // Moving cells above the others: the displaced lesson, then the one dropped or dragged.
    for (const QPoint rc : {QPoint(m_move.x_nach, m_move.y_num_nach), QPoint(m_move.x_nach, m_move.y_num_kon),
                            QPoint(m_dragCol, m_dragRow)})
        if (t.contains(rc.y(), rc.x()) && away(rc.y(), rc.x()))
            paintCell(p, rc.y(), rc.x(), W, drawnY(rc.y(), rc.x()));
    if (t.contains(t.RamkaRow, t.RamkaCol)) {
        const geom::Rect r = geom::ramka(W, t.RamkaRow, t.RamkaCol);
        const double y = drawnY(t.RamkaRow, t.RamkaCol) - 1;
        p.setPen(QPen(argb(kRamkaStroke), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(r.x - 0.5, y - 0.5, r.w, r.h));
    }
    // Gap markers in front of everything, the frame included.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            paintOkna(p, r, c, W, drawnY(r, c));
}

} // namespace raspedit::ui

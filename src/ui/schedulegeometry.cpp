// Where the parts of the schedule table stand on the screen: the boxes of a
// cell, the freeze toggle of a row, a column's header, and which box a point
// of the body falls in (the model's geometry moved by the scroll position).
#include "scheduleview.h"

#include "mainwindow.h"

#include <cmath>

namespace raspedit::ui {

namespace {

constexpr int kHeaderH = geom::kHeaderHeight;
constexpr int kPanel7W = geom::kPanel7Width;

} // namespace

QRect ScheduleView::toView(double x, double y, int w, int h) const
{
    const QPoint s = scrollPos();
    return QRect(int(std::lround(x)) - s.x() + kPanel7W, int(std::lround(y)) - s.y() + kHeaderH, w, h);
}

QRect ScheduleView::cellRect(int row, int col) const
{
    const int W = columnWidth(m_w.st());
    return toView(geom::urX(W, col), geom::urY(row), W, geom::kH);
}

QRect ScheduleView::kabRect(int row, int col) const
{
    const int W = columnWidth(m_w.st());
    return toView(geom::kabX(W, col), geom::kabY(row), W, geom::kH);
}

QRect ScheduleView::snegRect(int row) const
{
    return QRect(geom::snegX(), geom::snegY(row) - scrollPos().y() + kHeaderH, 25, 25);
}

QRect ScheduleView::headerRect(int col) const
{
    const int W = columnWidth(m_w.st());
    return QRect(geom::headerX(W, col) - scrollPos().x(), 12, W, 18);
}

// Which box of the body is at viewport point p: lesson box, room box or none.
ScheduleView::Hit ScheduleView::hitTest(QPoint vp) const
{
    Hit h;
    if (!hasTable())
        return h;
    const DayTable &t = table();
    const int W = columnWidth(m_w.st());
    const QPoint c = vp + scrollPos();
    if (c.x() < 5 || c.y() < 5)
        return h;
    const int col = (c.x() - 5) / (W + 5) + 1;
    const int row = (c.y() - 5) / geom::kRowPitch + 1;
    if (col > t.cols() || row > t.rows() || c.x() >= geom::urX(W, col) + W)
        return h;
    const int dy = c.y() - geom::urY(row);
    if (dy < geom::kH - 1) {
        h.kind = Hit::Lesson;
    } else if (dy < 2 * geom::kH - 1) {
        h.kind = Hit::Room;
    } else {
        return h;
    }
    h.row = row;
    h.col = col;
    return h;
}

} // namespace raspedit::ui

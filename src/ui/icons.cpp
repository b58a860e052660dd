/*
 * Draws the program's pictures at run time from simple shapes. draw() makes a transparent pixmap
 * sized for the screen's device pixel ratio and scales a painter so each picture is described on a
 * 30 x 30 canvas, then hands that painter to a lambda. Small helpers paint parts that recur: a
 * page with a folded corner, a lettered badge, a diagonal cross, a cloud and a green plus disc.
 * Each public function combines these helpers with its own shapes. toolbar() picks its picture by
 * control name.
 */
#include "icons.h"

#include "style.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace raspedit::ui::icons {

namespace {

const QColor kBlue = argb(0xFF0061B0);
const QColor kDark = argb(0xFF2D2D2D);
const QColor kGrey = argb(0xFF7A7A7A);

// The requested size is in logical pixels; the lambda draws in canvas units that the painter
// scales to that size.
QPixmap draw(int size, const std::function<void(QPainter &, qreal)> &fn)
{
    // Without an application object the ratio falls back to 1.
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    // The backing store holds size times ratio pixels: size 22 at ratio 2 gives 44 x 44.
    // setDevicePixelRatio then makes it lay out as 22 x 22.
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new QPixmap has undefined contents, so it is cleared to transparent before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 30.0, size / 30.0); // every picture is drawn on a 30 x 30 canvas
    fn(p, 30.0);
    return pm;
}

// Page outline with its top right corner cut from (19, 3) to (25, 9). The white fill hides
// anything painted underneath.
void sheet(QPainter &p, const QColor &c)
{
    QPainterPath path;
    // The five points trace the page clockwise, leaving the diagonal edge of the fold between (19,
    // 3) and (25, 9).
    path.moveTo(7, 3);
    path.lineTo(19, 3);
    path.lineTo(25, 9);
    path.lineTo(25, 27);
    path.lineTo(7, 27);
    path.closeSubpath();
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // These two lines draw the folded flap inside the cut corner.
    p.drawLine(QPointF(19, 3), QPointF(19, 9));
    p.drawLine(QPointF(19, 9), QPointF(25, 9));
}

// Filled square with a centred white letter, from x 2 to 17 and y 10 to 25. It overlaps the left
// edge of a sheet, which starts at x 7.
void badge(QPainter &p, const QColor &c, const QString &letter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The badge rectangle is reused for the text so the letter is centred in exactly the square
    // that is filled.
    p.drawRoundedRect(QRectF(2, 10, 15, 15), 2, 2);
    QFont f = calibri(13, true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 10, 15, 15), Qt::AlignCenter, letter);
}

// A document sheet with text lines and a lettered badge (Word, Excel).
void officeDocument(QPainter &p, const QColor &c, const QString &letter)
{
    sheet(p, c);
    p.setPen(QPen(c, 1.2));
    // Four text lines at y 13, 16, 19 and 22, kept right of the badge between x 18 and 23.
    for (int y = 13; y <= 23; y += 3)
        p.drawLine(QPointF(18, y), QPointF(23, y));
    // The badge is painted last so it lies over the sheet's left edge.
    badge(p, c, letter);
}

// Green disc with a white plus in the lower right corner ("add").
void plusBadge(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(argb(0xFF70AD47));
    // Disc spanning x 17 to 29 and y 13 to 25, centred at (23, 19); the plus arms reach 3 units
    // from that centre.
    p.drawEllipse(QRectF(17, 13, 12, 12));
    // Round caps keep the plus ends soft at small sizes.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 16), QPointF(23, 22));
    p.drawLine(QPointF(20, 19), QPointF(26, 19));
}

// Two crossing diagonals of the square (x0, y0)-(x1, y1).
void cross(QPainter &p, const QPen &pen, qreal x0, qreal y0, qreal x1, qreal y1)
{
    // One pen is set for both strokes; callers choose width and caps.
    p.setPen(pen);
    p.drawLine(QPointF(x0, y0), QPointF(x1, y1));
    p.drawLine(QPointF(x1, y0), QPointF(x0, y1));
}

// Three overlapping circles and a rectangle under them make the cloud.
void cloud(QPainter &p, const QColor &c)
{
    QPainterPath path;
    path.addEllipse(QRectF(4, 11, 11, 11));
    path.addEllipse(QRectF(10, 6, 13, 13));
    path.addEllipse(QRectF(17, 11, 10, 10));
    path.addRect(QRectF(9, 15, 13, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // simplified() merges the overlapping subpaths into one outline; drawn as-is, the default
    // odd-even fill would leave holes where the shapes overlap.
    p.drawPath(path.simplified());
}

} // namespace

// Names are compared exactly; any name not listed below, not only img_SB1, yields the folder.
QPixmap toolbar(const QString &name)
{
    return draw(30, [&](QPainter &p, qreal) {
        // Axes first, then three coloured bars standing on the x axis at y 25.
        if (name == QLatin1String("img_SB8")) { // report: bars
            p.setPen(QPen(kDark, 1.5));
            p.drawLine(QPointF(4, 26), QPointF(27, 26));
            p.drawLine(QPointF(4, 26), QPointF(4, 4));
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRect(QRectF(8, 15, 4, 10));
            p.setBrush(argb(0xFF70AD47));
            p.drawRect(QRectF(14, 8, 4, 17));
            p.setBrush(argb(0xFFED7D31));
            p.drawRect(QRectF(20, 12, 4, 13));
        } else if (name == QLatin1String("img_SB3")) { // hours per teacher: clock
            p.setPen(QPen(kBlue, 2));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(4, 4, 22, 22));
            p.setPen(QPen(kDark, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 15), QPointF(15, 8));
            p.drawLine(QPointF(15, 15), QPointF(20, 18));
        } else if (name == QLatin1String("img_SB9")) { // from the grid: table and arrow
            p.setPen(QPen(kGrey, 1.2));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3, 3, 16, 16));
            // Three inner lines each way, at 7, 11 and 15, split the 16-unit square into 4 x 4
            // cells of 4 units.
            for (int i = 1; i < 4; ++i) {
                p.drawLine(QPointF(3 + 4 * i, 3), QPointF(3 + 4 * i, 19));
                p.drawLine(QPointF(3, 3 + 4 * i), QPointF(19, 3 + 4 * i));
            }
            // An arrow from inside the grid to the lower right corner, its head drawn as two
            // strokes from the tip at (25, 26).
            p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(14, 15), QPointF(25, 26));
            p.drawLine(QPointF(25, 26), QPointF(25, 19));
            p.drawLine(QPointF(25, 26), QPointF(18, 26));
        } else if (name == QLatin1String("img_SB10")) { // clear: sheet with a cross
            sheet(p, kGrey);
            cross(p, QPen(argb(0xFFD54A4D), 2.4, Qt::SolidLine, Qt::RoundCap), 11, 13, 21, 23);
        } else if (name == QLatin1String("img_SB11")) { // save: diskette
            // Body of the diskette, then a white shutter at the top, a grey label at the bottom
            // and a small slot in the shutter.
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(4, 4, 22, 22), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 4, 12, 8));
            p.setBrush(argb(0xFFE0E0E0));
            p.drawRect(QRectF(8, 16, 14, 10));
            p.setBrush(kBlue);
            p.drawRect(QRectF(17, 5.5, 2.5, 5));
        } else if (name == QLatin1String("img_SB12")) { // Word
            officeDocument(p, argb(0xFF2B579A), QStringLiteral("W"));
        } else if (name == QLatin1String("img_SB2")) { // Excel
            officeDocument(p, argb(0xFF217346), QStringLiteral("X"));
        } else if (name == QLatin1String("img_SB13")) { // publish: cloud with an upward arrow
            cloud(p, kBlue);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(15.5, 21), QPointF(15.5, 12));
            p.drawLine(QPointF(15.5, 12), QPointF(12, 15.5));
            p.drawLine(QPointF(15.5, 12), QPointF(19, 15.5));
        } else if (name == QLatin1String("img_SB14")) { // withdraw: cloud with a cross
            cloud(p, kGrey);
            cross(p, QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap), 12.5, 12, 18.5, 19);
        } else { // img_SB1: folder
            p.setPen(Qt::NoPen);
            p.setBrush(argb(0xFFE1C000));
            // Back of the folder with a raised tab at its top left.
            QPainterPath back;
            back.moveTo(3, 7);
            back.lineTo(11, 7);
            back.lineTo(13, 9);
            back.lineTo(27, 9);
            back.lineTo(27, 25);
            back.lineTo(3, 25);
            back.closeSubpath();
            p.drawPath(back);
            p.setBrush(argb(0xFFFFD966));
            // The front flap is drawn over the back and slanted, its top edge at y 13 reaching
            // past the back to x 29.
            QPainterPath front;
            front.moveTo(3, 25);
            front.lineTo(6, 13);
            front.lineTo(29, 13);
            front.lineTo(27, 25);
            front.closeSubpath();
            p.drawPath(front);
        }
    });
}

// Red disc almost filling the canvas, with a white cross between (10, 10) and (20, 20).
QPixmap error(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0xFFD54A4D));
        p.drawEllipse(QRectF(1, 1, 28, 28));
        cross(p, QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap), 10, 10, 20, 20);
    });
}

QPixmap eye(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        QPainterPath path;
        // Two quadratic curves through control points above and below form the almond outline of
        // the eye.
        path.moveTo(2, 15);
        path.quadTo(15, 2, 28, 15);
        path.quadTo(15, 28, 2, 15);
        p.setPen(QPen(kGrey, 2));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(15, 15), 5, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(13.5, 13.5), 1.5, 1.5);
    });
}

QPixmap close(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        cross(p, QPen(kGrey, 3.5, Qt::SolidLine, Qt::RoundCap), 7, 7, 23, 23);
    });
}

QPixmap attention(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        QPainterPath tri;
        tri.moveTo(15, 2);
        tri.lineTo(29, 27);
        tri.lineTo(1, 27);
        tri.closeSubpath();
        p.setPen(QPen(argb(0xFFC00000), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(argb(0xFFFF3B30));
        p.drawPath(tri);
        // The exclamation mark is a stroke and a point. With a 3-wide round pen, drawPoint gives a
        // round dot.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 10), QPointF(15, 18));
        p.drawPoint(QPointF(15, 23));
    });
}

QPixmap addTeacher(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(6, 3, 11, 11));
        // Shoulders as one cubic curve closed along the bottom edge at y 27.
        QPainterPath body;
        body.moveTo(1, 27);
        body.cubicTo(1, 15, 22, 15, 22, 27);
        body.closeSubpath();
        p.drawPath(body);
        plusBadge(p);
    });
}

QPixmap addClass(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0xFF385623));
        p.drawRoundedRect(QRectF(1, 4, 22, 16), 2, 2);
        p.setPen(QPen(Qt::white, 1.3));
        p.drawLine(QPointF(5, 9), QPointF(15, 9));
        p.drawLine(QPointF(5, 13), QPointF(12, 13));
        p.setPen(QPen(kDark, 2));
        // Two slanted legs under the board.
        p.drawLine(QPointF(8, 20), QPointF(5, 27));
        p.drawLine(QPointF(16, 20), QPointF(19, 27));
        plusBadge(p);
    });
}

QPixmap deleteAll(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(0xFFD54A4D));
        // Lid and its handle above the can, which narrows from 16 units wide at the top to 12 at
        // the bottom.
        p.drawRoundedRect(QRectF(5, 5, 20, 3), 1, 1);
        p.drawRect(QRectF(12, 2, 6, 3));
        QPainterPath can;
        can.moveTo(7, 10);
        can.lineTo(23, 10);
        can.lineTo(21, 28);
        can.lineTo(9, 28);
        can.closeSubpath();
        p.drawPath(can);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (qreal x : {12.0, 15.0, 18.0})
            p.drawLine(QPointF(x, 13), QPointF(x, 25));
    });
}

QPixmap refresh(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(QPen(kBlue, 3, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree: it starts at 60° and spans 290°, leaving a 70°
        // gap at the upper right where the arrowhead sits.
        p.drawArc(QRectF(5, 5, 20, 20), 60 * 16, 290 * 16);
        QPainterPath head;
        // The triangular head is placed at the arc's open end.
        head.moveTo(19, 1);
        head.lineTo(27, 7);
        head.lineTo(18, 11);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(head);
    });
}

QPixmap copy(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(QPen(kGrey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(4, 3, 15, 19), 2, 2);
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(11, 8, 15, 19), 2, 2);
        p.drawLine(QPointF(15, 14), QPointF(22, 14));
        p.drawLine(QPointF(15, 18), QPointF(22, 18));
        p.drawLine(QPointF(15, 22), QPointF(20, 22));
    });
}

QPixmap application(int size)
{
    return draw(size, [](QPainter &p, qreal) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 1, 28, 28), 5, 5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5, 8, 20, 17), 1.5, 1.5);
        p.setBrush(kBlue);
        // A 3 x 3 pattern of cells at x 7, 13, 19 and y 10.5, 15.5, 20.5 inside the white panel.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(7 + c * 6, 10.5 + r * 5, 4.5, 3.2));
        p.setBrush(Qt::white);
        // Two small white tabs rising above the panel's top edge.
        p.drawRect(QRectF(9, 4, 2.5, 6));
        p.drawRect(QRectF(18.5, 4, 2.5, 6));
    });
}

} // namespace raspedit::ui::icons

/*
 * Paints and drives the window's own controls with QPainter instead of styled stock widgets:
 * rectangle buttons, group and floating panels, picture buttons, a column header, a date box, and
 * helpers for the mouse wheel and a wait picture. Each setter stores its value and calls update(),
 * so painting reads only member state and isEnabled() at paint time. The buttons turn raw press,
 * release and move events into clicked, pressed, released and hovered signals. DatePicker sends
 * calendar picks and keyed edits to one picked signal through the m_typed and m_quiet flags that
 * its connected lambdas share.
 */
#include "widgets.h"

#include "style.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace raspedit::ui {

RectButton::RectButton(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    setFont(calibri(12));
    // Mouse tracking makes mouseMoveEvent arrive without a held button, so hovered is emitted on
    // every pointer move over the button.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void RectButton::setFill(std::uint32_t v)
{
    m_fill = v;
    update();
}

void RectButton::setStroke(std::uint32_t v, qreal width)
{
    m_stroke = v;
    m_strokeWidth = width;
    update();
}

void RectButton::setTextColor(std::uint32_t v)
{
    m_text = v;
    update();
}

void RectButton::setCaption(const QString &c)
{
    m_caption = c;
    update();
}

void RectButton::setRadius(qreal r)
{
    m_radius = r;
    update();
}

void RectButton::setIcon(const QPixmap &p)
{
    m_icon = p;
    update();
}

void RectButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the outline, so the rectangle is inset by half its width to keep it
    // inside the widget. For example, a 2 px stroke insets by 1 px on each side. A stroke colour
    // of 0 means no stroke and no inset.
    const qreal half = m_stroke ? m_strokeWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    QColor fill = argb(m_fill);
    // A disabled button keeps its fill hue, only lightened slightly, while its caption turns grey
    // below.
    if (!isEnabled())
        fill = fill.lighter(105);
    p.setBrush(fill);
    p.setPen(m_stroke ? QPen(argb(m_stroke), m_strokeWidth) : Qt::NoPen);
    if (m_radius > 0)
        p.drawRoundedRect(r, m_radius, m_radius);
    else
        p.drawRect(r);
    QColor text = argb(m_text);
    if (!isEnabled())
        text = QColor(0x9A, 0x9A, 0x9A);
    p.setPen(text);
    p.setFont(font());
    // With an icon, the icon and the caption are centred as one block with a 6 px gap. For
    // example, a 16 px icon, a 50 px caption and a 100 px widget give total 72 and x 14, so the
    // text starts at 36.
    if (!m_icon.isNull()) {
        const qreal dpr = m_icon.devicePixelRatio();
        // The pixmap size is in device pixels; dividing by its ratio gives the logical size that
        // is laid out.
        const QSizeF is = QSizeF(m_icon.size()) / dpr;
        if (m_caption.isEmpty()) {
            p.drawPixmap(QPointF((width() - is.width()) / 2, (height() - is.height()) / 2), m_icon);
            return;
        }
        const int textW = p.fontMetrics().horizontalAdvance(m_caption);
        const qreal total = is.width() + 6 + textW;
        const qreal x = (width() - total) / 2;
        if (!isEnabled())
            p.setOpacity(0.5);
        p.drawPixmap(QPointF(x, (height() - is.height()) / 2), m_icon);
        p.setOpacity(1);
        // The text rectangle is 2 px wider than the measured advance so the last glyph is not
        // clipped.
        p.drawText(QRectF(x + is.width() + 6, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
        return;
    }
    // Without an icon, the caption is centred and wrapped onto more lines when the button is too
    // narrow.
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_caption);
}

void RectButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
}

void RectButton::mouseReleaseEvent(QMouseEvent *e)
{
    // m_pressed is cleared on every release. clicked needs a left press that started on this
    // button and a left release inside it, so dragging off before releasing cancels the click.
    const bool was = m_pressed;
    m_pressed = false;
    if (was && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void RectButton::mouseMoveEvent(QMouseEvent *)
{
    emit hovered();
}

void RectButton::changeEvent(QEvent *e)
{
    // Painting depends on isEnabled(), so a change of the enabled state needs a repaint.
    if (e->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(e);
}

GroupPanel::GroupPanel(const QString &heading, QWidget *parent) : QWidget(parent)
{
    m_heading = new QLabel(heading, this);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setFont(calibri(13, true));
    QPalette pal = m_heading->palette();
    pal.setColor(QPalette::WindowText, argb(kHeadingText));
    m_heading->setPalette(pal);
    addShadow(this);
}

void GroupPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(argb(kGroupOutline), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void GroupPanel::resizeEvent(QResizeEvent *)
{
    // There is no layout, so the heading is placed by hand on each resize to span the full width
    // near the top.
    m_heading->setGeometry(0, 4, width(), 22);
}

FloatingPanel::FloatingPanel(const QString &title, int w, int h, QWidget *parent) : QWidget(parent)
{
    // The size is set first because the title below is laid out from the same w.
    resize(w, h);
    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(calibri(15, true));
    m_title->setGeometry(0, 6, w, 24);
    // Presses on the title pass through to the panel, so the title area can also start a drag.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, argb(kHeadingText));
    m_title->setPalette(pal);
    addShadow(this, 24);
    // The panel starts hidden and appears through showCentred().
    hide();
}

void FloatingPanel::centre()
{
    if (!parentWidget())
        return;
    const QSize ps = parentWidget()->size();
    // The offset is clamped at 0, so a panel larger than its parent sticks to the top-left corner
    // instead of going off it. For example, parent width 800 and panel width 900 give -50, which
    // becomes 0.
    move(std::max(0, (ps.width() - width()) / 2), std::max(0, (ps.height() - height()) / 2));
    m_centred = true;
}

void FloatingPanel::showCentred()
{
    centre();
    show();
    // raise() puts the panel in front of its siblings, which covers panels created after it.
    raise();
}

void FloatingPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::white);
    p.setPen(QPen(argb(kGroupOutline), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // A 3 px accent line along the top edge, 6 px in from each side.
    p.setPen(QPen(argb(kActiveTab), 3));
    p.drawLine(QPointF(6, 1.5), QPointF(width() - 6, 1.5));
}

void FloatingPanel::mousePressEvent(QMouseEvent *e)
{
    if (!m_draggable)
        return;
    // Any button press starts a drag and marks the panel as no longer centred.
    m_centred = false;
    FPressed = true;
    FStartPos = e->position().toPoint();
}

void FloatingPanel::mouseMoveEvent(QMouseEvent *e)
{
    if (!FPressed)
        return;
    // The panel moves with the pointer, so the press point stays at the same spot in panel
    // coordinates, and the offset from FStartPos is the movement since the last event. For
    // example, a press at (10,10) and a move to (15,12) shift the panel by (5,2).
    const QPoint delta = e->position().toPoint() - FStartPos;
    move(pos() + delta);
}

void FloatingPanel::mouseReleaseEvent(QMouseEvent *)
{
    FPressed = false;
}

ImageButton::ImageButton(const QPixmap &pixmap, QWidget *parent) : QWidget(parent), m_pixmap(pixmap)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    const qreal dpr = pixmap.devicePixelRatio();
    // The widget takes the pixmap's logical size. setPixmap later does not resize it.
    resize((QSizeF(pixmap.size()) / dpr).toSize());
}

void ImageButton::setPixmap(const QPixmap &p)
{
    m_pixmap = p;
    update();
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glow is a radial gradient as wide as the widget. It is solid out to 55 % of the radius,
    // then fades to full transparency at the edge.
    if (m_glow.isValid() && m_glow.alpha() > 0) {
        QRadialGradient g(QRectF(rect()).center(), width() / 2.0);
        g.setColorAt(0.55, m_glow);
        g.setColorAt(1.0, QColor(m_glow.red(), m_glow.green(), m_glow.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(rect());
    }
    // Opacity is set after the glow is drawn, so only the picture fades when the button is
    // disabled.
    if (!isEnabled())
        p.setOpacity(0.4);
    const QSizeF s = QSizeF(m_pixmap.size()) / m_pixmap.devicePixelRatio();
    p.drawPixmap(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), m_pixmap);
}

void ImageButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit pressed();
}

void ImageButton::mouseReleaseEvent(QMouseEvent *e)
{
    // released follows every left release. clicked follows only a release inside the widget, and
    // no press on this widget is required first.
    if (e->button() != Qt::LeftButton)
        return;
    emit released();
    if (rect().contains(e->position().toPoint()))
        emit clicked();
}

void ImageButton::mouseMoveEvent(QMouseEvent *)
{
    emit hovered();
}

bool MouseMoveFilter::eventFilter(QObject *, QEvent *e)
{
    if (e->type() == QEvent::MouseMove)
        m_fn();
    // Returning false lets the move go on to the watched widget as usual.
    return false;
}

DrawnHeader::DrawnHeader(std::uint32_t fon, std::uint32_t text, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_fon(fon), m_text(text)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setFixedHeight(26);
}

void DrawnHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // save/restore keeps the pen and font changes of this section from reaching the painter state
    // used for other sections.
    painter->save();
    painter->fillRect(rect, argb(m_fon));
    painter->setPen(QPen(Qt::white, 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->setPen(argb(m_text));
    painter->setFont(calibri(12));
    // Without a model, the section is painted with empty text.
    const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->drawText(rect.adjusted(4, 0, -1, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

DatePicker::DatePicker(QWidget *parent) : QDateEdit(QDate::currentDate(), parent)
{
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    setLocale(ru);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // A spin box takes the focus from the wheel by default, and then the wheel
    // changes its date: a notch over the box while scrolling the page would move
    // the day being prepared. The box takes the wheel only once clicked into.
    setFocusPolicy(Qt::StrongFocus);
    calendarWidget()->setLocale(ru);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Both a single click and activation in the calendar count as a choice. Clearing m_typed keeps
    // the editingFinished that may follow from sending a second picked.
    for (auto chosen : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(calendarWidget(), chosen, this, [this] {
            m_typed = false;
            emit picked();
        });
    connect(this, &QDateEdit::dateChanged, this, [this] {
        // A date change counts as keyed only when the program did not set it, the box has the
        // focus and the calendar is closed. Calendar choices are reported by the connections
        // above.
        if (!m_quiet && hasFocus() && !calendarWidget()->isVisible())
            m_typed = true;
    });
    connect(this, &QDateEdit::editingFinished, this, [this] {
        if (!m_typed)
            return;
        m_typed = false;
        emit picked();
    });
}

void DatePicker::setDateQuietly(QDate d)
{
    // m_quiet is true only while setDate runs, so the dateChanged it emits does not mark the date
    // as keyed.
    m_quiet = true;
    setDate(d);
    m_quiet = false;
}

void DatePicker::wheelEvent(QWheelEvent *e)
{
    if (hasFocus())
        QDateEdit::wheelEvent(e);
    else
        e->ignore(); // scrolling the page over the box leaves its date alone
}

namespace {

class WheelGuard : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Wheel)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Events for non-widgets, and wheels over a box that already has the focus, go through
        // untouched.
        if (!w || w->hasFocus())
            return false;
        e->ignore(); // not for the box: it goes on to the widgets behind it
        return true;
    }
};

} // namespace

void wheelOnlyWhenFocused(QWidget *box)
{
    box->setFocusPolicy(Qt::StrongFocus);
    // The guard is parented to the box, so it is deleted together with it.
    box->installEventFilter(new WheelGuard(box));
}

// The wait picture Img_zdite: an hourglass on a white disc.
namespace {

QPixmap hourglass(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is drawn on a 64-unit grid scaled to the requested size. For example, size 32
    // gives scale 0.5.
    const qreal s = size / 64.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(0xFF9E9E9E), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    const QColor blue(0xFF0061B0);
    p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 14), QPointF(44, 14));
    p.drawLine(QPointF(20, 50), QPointF(44, 50));
    // The glass outline narrows through cubic curves to a neck around y 32 and widens again
    // symmetrically toward the bottom.
    QPainterPath glass;
    glass.moveTo(22, 15);
    glass.lineTo(42, 15);
    glass.cubicTo(42, 26, 34, 28, 34, 32);
    glass.cubicTo(34, 36, 42, 38, 42, 49);
    glass.lineTo(22, 49);
    glass.cubicTo(22, 38, 30, 36, 30, 32);
    glass.cubicTo(30, 28, 22, 26, 22, 15);
    p.setPen(QPen(blue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFFE0B083));
    QPainterPath sand;
    sand.moveTo(26, 22);
    sand.lineTo(38, 22);
    sand.cubicTo(37, 26, 33, 28, 32, 31);
    sand.cubicTo(31, 28, 27, 26, 26, 22);
    p.drawPath(sand);
    QPainterPath heap;
    heap.moveTo(24, 48);
    heap.lineTo(40, 48);
    heap.cubicTo(39, 43, 34, 41, 32, 41);
    heap.cubicTo(30, 41, 25, 43, 24, 48);
    p.drawPath(heap);
    return pm;
}

} // namespace

void showWaitPicture(QWidget &w, bool on)
{
    // The picture is found by its object name, so repeated calls reuse one label per window.
    auto *img = w.findChild<QLabel *>(QStringLiteral("Img_zdite"));
    if (!img) {
        // Hiding a picture that was never created does nothing. The label is created only on the
        // first call that shows it.
        if (!on)
            return;
        img = new QLabel(&w);
        img->setObjectName(QStringLiteral("Img_zdite"));
        img->setPixmap(hourglass(64));
        img->setFixedSize(64, 64);
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!on) {
        img->hide();
        return;
    }
    // The picture is re-centred on each show, so it follows changes to the window size.
    img->move((w.width() - img->width()) / 2, (w.height() - img->height()) / 2);
    img->raise();
    img->show();
    // repaint() paints at once, and processEvents lets the paint reach the screen before the
    // caller's work blocks the loop. User input stays queued, so clicks do not run during that
    // work.
    img->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}


} // namespace raspedit::ui

// Small building blocks of the window: a filled rectangle with a caption that
// acts as a button (tabs, action buttons), a titled group panel, a floating
// panel the user can drag by any free spot, a clickable picture, and a header
// view whose sections the program draws itself.
#pragma once

#include <QDateEdit>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;

namespace raspedit::ui {

// A control's own enabled flag, whatever its parents' state: a message shown
// over the window disables the pages, and a control read through isEnabled()
// meanwhile would look disabled although nothing switched it off.
inline bool ownEnabled(const QWidget *w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

class RectButton : public QWidget
{
    Q_OBJECT
public:
    explicit RectButton(const QString &caption, QWidget *parent = nullptr);

    void setFill(std::uint32_t argb);
    std::uint32_t fill() const { return m_fill; }
    void setStroke(std::uint32_t argb, qreal width = 1);
    std::uint32_t stroke() const { return m_stroke; }
    void setTextColor(std::uint32_t argb);
    std::uint32_t textColor() const { return m_text; }
    void setCaption(const QString &c);
    QString caption() const { return m_caption; }
    void setRadius(qreal r);
    void setIcon(const QPixmap &p); // drawn left of the caption (or centred without one)

signals:
    void clicked();
    void hovered(); // the pointer moved over the button

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void changeEvent(QEvent *) override;

private:
    QString m_caption;
    QPixmap m_icon;
    std::uint32_t m_fill = 0xFFE0E0E0;
    std::uint32_t m_stroke = 0;
    std::uint32_t m_text = 0xFF000000;
    qreal m_strokeWidth = 1;
    qreal m_radius = 0;
    bool m_pressed = false;
};

// White panel with a grey outline, a soft shadow and a centred heading.
class GroupPanel : public QWidget
{
    Q_OBJECT
public:
    GroupPanel(const QString &heading, QWidget *parent = nullptr);
    QLabel *heading() const { return m_heading; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QLabel *m_heading;
};

// A panel shown centred over the window and in front of everything; pressing
// the mouse on a free spot of it and moving drags it (FPressed, FStartPos).
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    FloatingPanel(const QString &title, int w, int h, QWidget *parent);
    // Centres over the parent, raises and shows.
    void showCentred();
    void centre();
    QLabel *title() const { return m_title; }
    bool centred() const { return m_centred; }
    // Panels that stay where they were centred ignore presses and moves.
    void setDraggable(bool on) { m_draggable = on; }

    bool FPressed = false;
    QPoint FStartPos;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QLabel *m_title;
    bool m_centred = true;
    bool m_draggable = true;
};

// A picture that reacts to clicks, presses and pointer moves, with an optional glow.
class ImageButton : public QWidget
{
    Q_OBJECT
public:
    explicit ImageButton(const QPixmap &pixmap, QWidget *parent = nullptr);
    void setPixmap(const QPixmap &p);
    void setGlow(const QColor &c) { m_glow = c; update(); }

signals:
    void clicked();
    void pressed();
    void released();
    void hovered();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;

private:
    QPixmap m_pixmap;
    QColor m_glow;
};

// Runs a function on every mouse move over the widgets it is installed on
// (hover marks and outlines that reset over a plain background).
class MouseMoveFilter : public QObject
{
public:
    MouseMoveFilter(QObject *parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    std::function<void()> m_fn;
};

// Column headers drawn by the program: background, a white line on the bottom
// and right edges, text of size 12 starting 4 px from the left edge.
class DrawnHeader : public QHeaderView
{
    Q_OBJECT
public:
    DrawnHeader(std::uint32_t fon, std::uint32_t text, QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    std::uint32_t m_fon;
    std::uint32_t m_text;
};

// A date box with a Russian calendar whatever the system's locale. It takes
// the mouse wheel only when it has the keyboard focus, and every date the user
// chooses reaches one signal: a day picked in the calendar, or a date changed
// with the keys once the box is left or Enter is pressed.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget *parent = nullptr);
    // A date set by the program (no `picked`).
    void setDateQuietly(QDate d);

signals:
    void picked();

protected:
    void wheelEvent(QWheelEvent *e) override;

private:
    bool m_typed = false; // changed with the keys since the last `picked`
    bool m_quiet = false;
};

// A list or number box (QComboBox, QSpinBox) that changes its value by the
// wheel only once it has been clicked into: a wheel notch over it while the
// page scrolls goes on to the page. Sets the focus policy to Qt::StrongFocus.
void wheelOnlyWhenFocused(QWidget *box);

// Shows or hides the wait picture Img_zdite (an hourglass) in the middle of
// window w, painted at once, for work that keeps the window disabled.
void showWaitPicture(QWidget &w, bool on);

} // namespace raspedit::ui

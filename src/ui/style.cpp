/*
 * Builds the shared font at a pixel size, with Carlito as a second family, and adds the soft drop
 * shadow that the panels use as a graphics effect owned by the widget.
 */
#include "style.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace raspedit::ui {

QFont calibri(int pointSize, bool bold) // pointSize: pixels
{
    QFont f(QStringLiteral("Calibri"));
    f.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    f.setPixelSize(pointSize); // sizes are given in device-independent pixels
    f.setBold(bold);
    return f;
}

void addShadow(QWidget *w, int blur)
{
    auto *e = new QGraphicsDropShadowEffect(w);
    e->setBlurRadius(blur);
    e->setOffset(0, 1);
    e->setColor(QColor(0, 0, 0, 60));
    w->setGraphicsEffect(e);
}

} // namespace raspedit::ui

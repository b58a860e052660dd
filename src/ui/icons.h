// The window's pictures, drawn with QPainter from simple shapes: the ten
// toolbar icons, the panels' icons and the program icon.
#pragma once

#include <QPixmap>
#include <QString>

namespace raspedit::ui::icons {

// Toolbar icon by control name ("img_SB8", "img_SB11", ...), 30 x 30.
QPixmap toolbar(const QString &name);
QPixmap error(int size = 40);        // red disc with a white cross
QPixmap eye(int size = 20);          // "show password"
QPixmap close(int size = 16);        // grey cross of floating panels
QPixmap attention(int size = 22);    // "Нажми меня"
QPixmap addTeacher(int size = 22);
QPixmap addClass(int size = 22);
QPixmap deleteAll(int size = 22);
QPixmap refresh(int size = 18);
QPixmap copy(int size = 22);         // two sheets: "Копировать в буфер обмена"
QPixmap application(int size = 64);

} // namespace raspedit::ui::icons

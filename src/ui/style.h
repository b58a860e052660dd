// Colours, fonts and small look helpers shared by the window's pages and panels.
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

class QWidget;

namespace raspedit::ui {

inline constexpr std::uint32_t kActiveTab = 0xFF0061B0;
inline constexpr std::uint32_t kInactiveTab = 0xFFE0E0E0;
inline constexpr std::uint32_t kGroupOutline = 0xFF9E9E9E;
inline constexpr std::uint32_t kHeadingText = 0xFF2D2D2D;
inline constexpr std::uint32_t kActionOutline = 0xFFC2C1C1;
inline constexpr std::uint32_t kHoverOutline = 0xFF0061B0;
inline constexpr std::uint32_t kPlainOutline = 0xFFE0E0E0;
inline constexpr std::uint32_t kHoverMark = 0x320061B0;
inline constexpr std::uint32_t kDangerRed = 0xFFD9302C;
inline constexpr std::uint32_t kWindowBack = 0xFFF3F3F3;

inline QColor argb(std::uint32_t v)
{
    return QColor::fromRgba(v);
}

// "Calibri" at a pixel size (Carlito stands in for it where Calibri is not installed).
QFont calibri(int pixelSize, bool bold = false);

// Gives a widget the soft shadow of the designed panels.
void addShadow(QWidget *w, int blur = 12);

} // namespace raspedit::ui

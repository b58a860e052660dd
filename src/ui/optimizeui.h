// The gap optimizer in the window: its setting on the "Настройки" page.
// (The run's progress is shown by SchedulePanels::improving, in optimizeui.cpp.)
#pragma once

class QSpinBox;
class QWidget;

namespace raspedit::ui {

// The caption "улучшать, с" and the spin box SpinOptimize (0..600 seconds of
// gap improvement after the auto-arrangement's passes, 0 = off) at (x, y) of
// `parent`; returns the spin box.
QSpinBox *optimizeSpinBox(QWidget *parent, int x, int y);

} // namespace raspedit::ui

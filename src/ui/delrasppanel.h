// The panel "Удалить все файлы" (Rct_soobDelRasp): removal of the day files
// and exported documents dated before a day chosen in the calendar.
#pragma once

#include "widgets.h"

class QCalendarWidget;
class QProgressBar;
class QPushButton;

namespace raspedit::ui {

class MainWindow;

class DelRaspPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit DelRaspPanel(MainWindow &w);
    // Enables "Продолжить" and shows the panel centred, in front.
    void open();
    void Button6Click();
    void Image21Click();
    QCalendarWidget *calendar() const { return m_calendar; }

private:
    MainWindow &m_w;
    QCalendarWidget *m_calendar;
    QProgressBar *m_busy;
    QPushButton *m_button6;
};

} // namespace raspedit::ui

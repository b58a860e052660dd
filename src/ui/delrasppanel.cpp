/*
 * Builds the fixed-layout panel that removes schedule files dated before a calendar day: a close
 * button, a prompt, the calendar, a hidden busy bar and the "Продолжить" button. open re-enables
 * the button; clicking it shows the bar, lets the event loop repaint, calls pruneOldFiles with the
 * program's adr and the selected date, then hides the panel and reports completion.
 */
#include "delrasppanel.h"

#include "icons.h"
#include "mainwindow.h"
#include "messagepanels.h"
#include "schedule/dayfiles.h"
#include "style.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace raspedit::ui {

DelRaspPanel::DelRaspPanel(MainWindow &w) : FloatingPanel(QStringLiteral("Удалить все файлы"), 297, 282, &w), m_w(w)
{
    setObjectName(QStringLiteral("Rct_soobDelRasp"));
    setDraggable(false);
    auto *close = new ImageButton(icons::close(16), this);
    close->setObjectName(QStringLiteral("Image21"));
    close->setGeometry(271, 8, 18, 18);
    connect(close, &ImageButton::clicked, this, &DelRaspPanel::Image21Click);

    auto *text = new QLabel(QStringLiteral("Выберете дату до которой необходимо удалить файлы расписания"), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(calibri(12));
    text->setGeometry(12, 30, 273, 34);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar1"));
    m_calendar->setGeometry(24, 66, 249, 170);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFont(calibri(11));
    m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));

    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("AniIndicator1"));
    // A range of 0 to 0 makes the bar an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setGeometry(24, 244, 40, 10);
    m_busy->hide();

    m_button6 = new QPushButton(QStringLiteral("Продолжить"), this);
    m_button6->setObjectName(QStringLiteral("Button6"));
    m_button6->setGeometry(88, 244, 120, 28);
    stylePanelButton(m_button6);
    connect(m_button6, &QPushButton::clicked, this, &DelRaspPanel::Button6Click);
}

void DelRaspPanel::open()
{
    m_button6->setEnabled(true);
    showCentred();
}

void DelRaspPanel::Button6Click()
{
    m_busy->show();
    // Disabled so a second click cannot start another prune; open enables it again.
    m_button6->setEnabled(false);
    // Lets the bar and the disabled button paint before the blocking prune runs.
    QCoreApplication::processEvents();
    pruneOldFiles(m_w.st().adr, m_calendar->selectedDate());
    m_busy->hide();
    hide();
    m_w.Rct_SoobPokaz(QStringLiteral("Готово"), 0);
}

void DelRaspPanel::Image21Click()
{
    hide();
    m_w.FormEnable(true);
}

} // namespace raspedit::ui

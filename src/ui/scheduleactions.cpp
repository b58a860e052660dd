// The day's actions of the schedule page: save, clear, the copy / edit date
// pickers, opening the exports folder, and what start-up and the page switch
// do with the table (today's day file, the chosen date, the grid weekday).
#include "schedulepage.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "analysis/locks.h"
#include "mainwindow.h"
#include "opener.h"
#include "schedule/dayfiles.h"
#include "schedulepanels.h"
#include "scheduleview.h"
#include "widgets.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QUrl>

namespace raspedit::ui {

void SchedulePage::wireActions()
{
    auto onClick = [this](const char *name, void (SchedulePage::*fn)()) {
        if (auto *b = findChild<ImageButton *>(QLatin1String(name)))
            connect(b, &ImageButton::clicked, this, fn);
    };
    onClick("img_SB11", &SchedulePage::img_SB11Click);
    onClick("img_SB10", &SchedulePage::img_SB10Click);
    onClick("img_SB1", &SchedulePage::img_SB1Click);
    // A picker's work runs after its drop-down has closed, on the next turn of the event loop.
    const std::array<DatePicker *, 3> pickers = {m_picker1, m_picker2, m_picker3};
    for (int n = 1; n <= 3; ++n)
        connect(pickers[size_t(n - 1)], &DatePicker::picked, this,
                [this, n] { QTimer::singleShot(0, this, [this, n] { pickerClPicker(n); }); });
    connect(m_view, &ScheduleView::modelChanged, this, &SchedulePage::showTeacher);
}

QDateEdit *SchedulePage::datePicker(int n) const
{
    return n == 1 ? m_picker1 : n == 2 ? m_picker2 : m_picker3;
}

bool SchedulePage::arrangementEnding() const
{
    // After Stop the controls are idle at once while the run finishes its
    // iteration: nothing may save, clear or load the table under it.
    return m_panels && m_panels->arrangementRunning();
}

void SchedulePage::img_SB11Click()
{
    if (arrangementEnding())
        return;
    m_hover->hide();
    m_view->memoToModel();
    ProgramState &s = m_w.st();
    const SaveResult r = m_grid ? askAndSaveGrid(s, m_w.db(), m_w.table(), m_w)
                                : raspedit::img_SB11Click(s, m_w.table(), m_w, scheduleDate());
    if (r == SaveResult::Forbidden)
        if (auto *e = m_w.findChild<QWidget *>(QStringLiteral("ImgError")))
            e->show();
    if (m_grid)
        return;
    m_view->refresh(); // single-blank lessons were emptied by the save
}

void SchedulePage::img_SB10Click()
{
    if (arrangementEnding())
        return;
    m_hover->hide();
    if (raspedit::img_SB10Click(m_w.st(), m_w.table(), m_w.analysis(), m_w, m_grid))
        m_view->refresh();
}

void SchedulePage::img_SB1Click()
{
    m_hover->hide();
    const QString dir = m_w.st().adr + (m_grid ? QStringLiteral("/setka") : QStringLiteral("/raspisanie"));
    QDir().mkpath(dir);
    m_w.opener()->open(dir);
}

void SchedulePage::pickerClPicker(int n)
{
    ProgramState &s = m_w.st();
    if (s.vibor_dat == 0)
        return;
    if (arrangementEnding() && n != 3) {
        QTimer::singleShot(50, this, [this, n] { pickerClPicker(n); }); // once the run has ended
        return;
    }
    m_view->hidePickLists();
    if (n == 3) {
        TextKnop();
        reloadCover(); // the table now stands for another date
        emit serverConektWanted();
        return;
    }
    const QDate d = datePicker(n)->date();
    // Editing another date derives it with that date's substitutions; a copy
    // is for the date being prepared.
    if (n == 2)
        setCoverDate(d);
    const PickerResult r = openOtherDate(s, m_w.db(), m_w.table(), m_w.analysis(), m_w, d);
    if (r == PickerResult::Cancelled) {
        setCoverDate(scheduleDate());
        return;
    }
    if (r == PickerResult::Failed) {
        setCoverDate(scheduleDate());
        m_view->refresh();
        return;
    }
    if (n == 2) {
        m_picker3->setDateQuietly(d);
        TextKnop();
    }
    m_view->refresh();
    m_view->focusEditor();
    if (n == 2)
        emit serverConektWanted();
}

bool SchedulePage::loadDayOf(QDate d)
{
    ProgramState &s = m_w.st();
    DayTable &t = m_w.table();
    const QString name = dayFileName(d);
    setCoverDate(d);
    if (QFileInfo::exists(dayFilePath(s, name)))
        return RaspLoad(s, m_w.db(), t, m_w.analysis(), m_w, name, 1);
    return false;
}

void SchedulePage::startUpDay()
{
    ProgramState &s = m_w.st();
    DayTable &t = m_w.table();
    if (!loadDayOf(QDate::currentDate())) {
        clearCells(s, t);
        if (t.cols() > 0 && t.rows() > 0)
            RamkaKoord(t, 1, 1);
    }
    m_view->refresh();
}

void SchedulePage::enterScheduleTab()
{
    ProgramState &s = m_w.st();
    DayTable &t = m_w.table();
    m_view->setGridMode(false);
    m_view->VtorayaSmenaGranici();
    m_labZamet->hide();
    if (!loadDayOf(scheduleDate())) {
        m_labZamet->setText(QStringLiteral("Пусто"));
        m_labZamet->show();
        RaspClear(s, t, m_w.analysis());
    }
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            t.cell(i, j).kabVisible = true;
    if (t.contains(t.RamkaRow, t.RamkaCol) == false && t.cols() > 0 && t.rows() > 0)
        RamkaKoord(t, 1, 1);
    m_view->refresh();
}

void SchedulePage::afterLockList()
{
    ProgramState &s = m_w.st();
    CheckList(s, m_w.table(), m_w, 0, 1, -1, s.max_ur);
    m_view->refresh();
}

bool SchedulePage::enterGridTab()
{
    QString error;
    m_view->setGridMode(true);
    setCoverDate(QDate()); // the weekly grid has no absences
    const bool ok = dejstv(m_w.st(), m_w.db(), m_w.table(), m_w.analysis(), m_w.gridBar(), &error);
    m_view->rebuild();
    if (!ok)
        m_w.Rct_SoobPokaz(error, Prompt::Error);
    return ok;
}

void SchedulePage::leaveGridTab()
{
    ProgramState &s = m_w.st();
    if (isVisible() && s.classCount() > 0 && s.max_ur > 0)
        leaveGridMode(s, m_w.table());
    m_view->setGridMode(false);
}

} // namespace raspedit::ui

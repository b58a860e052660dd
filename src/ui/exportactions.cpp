// The Word and Excel buttons of the toolbar: on "Расписание" the day of the
// date being prepared (after a question), on "Сетка" the weekly grid. The
// window is disabled and the wait picture shown while the file is written;
// the written file is opened with the desktop's application for it, and a
// failure is told in the information panel (the old file stays).
#include "schedulepage.h"

#include "analysis/grid.h"
#include "export/schedexport.h"
#include "substitution/coveredcells.h"
#include "mainwindow.h"
#include "opener.h"
#include "widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace raspedit::ui {

void SchedulePage::wireExport()
{
    if (auto *b = findChild<ImageButton *>(QStringLiteral("img_SB8")))
        connect(b, &ImageButton::clicked, this, &SchedulePage::img_SB8Click);
    if (auto *b = findChild<ImageButton *>(QStringLiteral("img_SB12")))
        connect(b, &ImageButton::clicked, this, &SchedulePage::img_SB12Click);
    if (auto *b = findChild<ImageButton *>(QStringLiteral("img_SB2")))
        connect(b, &ImageButton::clicked, this, &SchedulePage::img_SB2Click);
}

void SchedulePage::img_SB12Click() { exportDocument(true); }

void SchedulePage::img_SB2Click() { exportDocument(false); }

void SchedulePage::exportDocument(bool word)
{
    const MainWindow::Tab tab = m_w.activeTab();
    if (tab != MainWindow::Tab::Raspisanie && tab != MainWindow::Tab::Setka)
        return;
    const ExportFormat f = word ? ExportFormat::Docx : ExportFormat::Xlsx;
    ProgramState &s = m_w.st();
    m_hover->hide();
    const bool day = tab == MainWindow::Tab::Raspisanie;
    if (day && !Prompt::yes(m_w.Dial(
                   exportQuestion(scheduleDate(), f, QFile::exists(dayExportPath(s, scheduleDate(), f))))))
        return;
    if (!day)
        screenToSetka(s, m_w.table()); // the weekday on screen, edits included

    m_w.FormEnable(false);
    showWaitPicture(m_w, true);
    // The day's covered cells carry the covering teacher under the subject.
    const QList<CoveredCell> covered =
        day ? coveredCells(s, m_w.table(), m_w.cover().day(), m_w.cover().applied()) : QList<CoveredCell>{};
    const ExportResult r = day ? exportDay(s, m_w.table(), scheduleDate(), std::max(0, m_cbox[1]->currentIndex()),
                                           std::max(0, m_cbox[3]->currentIndex()), f,
                                           covered.isEmpty() ? nullptr : &covered)
                               : exportGrid(s, m_w.table(), f);
    showWaitPicture(m_w, false);
    m_w.FormEnable(true);
    if (!r.ok) {
        m_w.Rct_SoobPokaz(r.error, Prompt::Error);
        return;
    }
    m_w.openSaved(r.path);
}

} // namespace raspedit::ui

// The Word and Excel buttons of the toolbar: on "Расписание" the day of the
// date being prepared (after a question), on "Сетка" the weekly grid. The
// window is disabled and the wait picture shown while the file is written;
// the written file is opened with the desktop's application for it, and a
// failure is told in the information panel (the old file stays).
#include "schedulepage.h"

#include "analysis/grid.h"
#include "export/schedexport.h"
#include "mainwindow.h"
#include "widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace raspedit::ui {

namespace {

// The wait picture Img_zdite: an hourglass on a white disc.
QPixmap hourglass(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 64.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(0xFF9E9E9E), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    const QColor blue(0xFF0061B0);
    p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 14), QPointF(44, 14));
    p.drawLine(QPointF(20, 50), QPointF(44, 50));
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

// Shows or hides Img_zdite in the middle of the window, painted at once.
void showWaitPicture(MainWindow &w, bool on)
{
    auto *img = w.findChild<QLabel *>(QStringLiteral("Img_zdite"));
    if (!img) {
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
    img->move((w.width() - img->width()) / 2, (w.height() - img->height()) / 2);
    img->raise();
    img->show();
    img->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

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
    if (day && !Prompt::yes(m_w.Dial(exportQuestion(scheduleDate(), f))))
        return;
    if (!day)
        screenToSetka(s, m_w.table()); // the weekday on screen, edits included

    m_w.FormEnable(false);
    showWaitPicture(m_w, true);
    const ExportResult r = day ? exportDay(s, m_w.table(), scheduleDate(), std::max(0, m_cbox[1]->currentIndex()),
                                           std::max(0, m_cbox[3]->currentIndex()), f)
                               : exportGrid(s, m_w.table(), f);
    showWaitPicture(m_w, false);
    m_w.FormEnable(true);
    if (!r.ok) {
        m_w.Rct_SoobPokaz(r.error, 0);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(r.path)))
        m_w.Rct_SoobPokaz(QStringLiteral("Файл сохранён: ") + QDir::toNativeSeparators(r.path) +
                              QStringLiteral("\r\nОткрыть его не удалось: нет программы для таких файлов."),
                          0);
}

} // namespace raspedit::ui

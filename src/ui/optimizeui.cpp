// The gap optimizer in the window: its setting, and the progress of the
// improvement that follows the passes of "Автоподбор".
#include "optimizeui.h"

#include "mainwindow.h"
#include "schedulepanels.h"
#include "style.h"

#include "analysis/dayengine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSpinBox>

namespace raspedit::ui {

QSpinBox *optimizeSpinBox(QWidget *parent, int x, int y)
{
    const QString hint = QStringLiteral("После проходов автоподбора программа указанное число секунд\r"
                                        "уменьшает окна учителей, не создавая совпадений.\r"
                                        "0 — не улучшать.");
    auto *label = new QLabel(QStringLiteral("улучшать, с"), parent);
    label->setFont(calibri(12));
    label->setGeometry(x, y + 2, 72, 20);
    label->setToolTip(hint);
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QStringLiteral("SpinOptimize"));
    spin->setFont(calibri(12));
    spin->setRange(0, kMaxOptimizeSeconds);
    spin->setGeometry(x + 74, y, 62, 24);
    spin->setToolTip(hint);
    return spin;
}

void SchedulePanels::improving(const ImproveStep &step)
{
    runningTick();
    // The improvement reports every few hundredths of a second; the table
    // and the progress panel are repainted at most four times a second.
    if (!m_shown.isValid() || m_shown.elapsed() >= 250) {
        fromItog(m_w.table(), step.best);
        m_w.engine().PoiskUchit(QString(), 0);
        syncProgress();
        repaint();
        m_shown.start();
    }
    QCoreApplication::processEvents();
}

} // namespace raspedit::ui

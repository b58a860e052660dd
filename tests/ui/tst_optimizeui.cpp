// The gap optimizer in the window, on the demonstration school: its setting
// on "Настройки", "Старт" going on into the improvement with the gap count in
// the progress panel, Stop keeping the best day found, and undo.
#include "analysis/gaps.h"
#include "refdata/database.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/schedulepanels.h"
#include "uitestutil.h"

#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;

namespace {

// Flattens the table row by row, then column by column, into ur, kab, uch triples, so two
// snapshots compare equal only when every cell keeps all three strings in the same place; the undo
// check relies on this.
QList<QStringList> cells(const DayTable &t)
{
    QList<QStringList> s;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            s.append({t.cell(i, j).ur, t.cell(i, j).kab, t.cell(i, j).uch});
    return s;
}

} // namespace

// Every test gets a new window in init over the one demonstration school built in initTestCase, so
// only what the window stores in the school survives from one test to the next.
class TstOptimizeUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // Set before any window is built in init, so every window in the run sees the temporary
        // directory.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        const QString error = makeDemoSchool(m_school.path(), true);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init()
    {
        m_w = std::make_unique<MainWindow>(m_school.path());
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QVERIFY(!m_w->infoPanel()->isVisible());
        // Precondition for the optimizer tests: the demonstration day has several classes and a
        // lesson in its first cell.
        QVERIFY(m_w->table().cols() > 1 && !m_w->table().cell(1, 1).ur.isEmpty());
    }

    void cleanup() { m_w.reset(); }

    // The demonstration school improves for three seconds; the spin box
    // stores a new budget at once.
    void settingOnTheSettingsPage()
    {
        auto *spin = child<QSpinBox>(*m_w, "SpinOptimize");
        QVERIFY(spin);
        QCOMPARE(spin->value(), 3);
        QCOMPARE(m_w->st().settings.SpinOptimize, 3);
        spin->setValue(4);
        QCOMPARE(m_w->st().settings.SpinOptimize, 4);
        // Reads the database back, so the check covers the stored value and not only the in-memory
        // setting.
        QCOMPARE(m_w->db().SchitDan(QStringLiteral("set_2"), QStringLiteral("Setting"), QStringLiteral("10"), 1),
                 QStringLiteral("4"));
        // Stores the budget back at 3, the value this test expects on entry.
        spin->setValue(3);
    }

    void startGoesOnIntoTheImprovement()
    {
        // One second of improvement, one pass and a fixed seed make the run short and the same
        // each time.
        m_w->st().settings.SpinOptimize = 1;
        m_w->st().max_prohod = 1;
        panels().setArrangeSeed(5);
        const QList<QStringList> before = cells(m_w->table());
        QStringList labels;
        bool panelShown = false;
        QTimer watch;
        watch.setInterval(5);
        // Polls every 5 ms while the click below runs the arrangement, and adds a label only when
        // its text changes. labels therefore ends with the last text shown while the arrangement
        // was running.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!panels().arrangementRunning())
                return;
            const QString text = panels().progressPanel()->label()->text();
            if (labels.isEmpty() || labels.last() != text)
                labels << text;
            panelShown = panelShown || panels().progressPanel()->isVisible();
        });
        watch.start();
        answerNext(*m_w, QStringLiteral("Да"));
        click(child<QWidget>(*m_w, "Circle1"));
        watch.stop();
        QCOMPARE(infoText(*m_w), QStringLiteral("Готово!"));
        QVERIFY(panelShown);
        QVERIFY(!labels.isEmpty());
        QVERIFY2(labels.last().startsWith(QStringLiteral("Уменьшение окон: было ")), qPrintable(labels.join(u'|')));
        QVERIFY(!panels().progressPanel()->isVisible());
        // One pass, then the improvement of its day (the panel's last figure).
        const int passGaps = m_w->st().var_rasp[1].sum;
        const int gaps = Okna(m_w->st(), m_w->table(), 2, -1);
        QVERIFY(gaps < passGaps);
        // The last sample may be an intermediate "стало" figure, so only the "было" part has to
        // match exactly.
        QVERIFY(labels.last() == QStringLiteral("Уменьшение окон: было %1, стало %2").arg(passGaps).arg(gaps) ||
                labels.last().startsWith(QStringLiteral("Уменьшение окон: было %1, стало ").arg(passGaps)));
        QVERIFY(noCoincidence(m_w->table()));
        closeInfo(*m_w);
        QVERIFY(child<QWidget>(*m_w, "Circle1")->isEnabled());
        QVERIFY(child<QWidget>(*m_w, "Circle3")->isEnabled());

        // Circle3 undoes, so the table must equal the snapshot taken before Start.
        answerNext(*m_w, QStringLiteral("Да"));
        click(child<QWidget>(*m_w, "Circle3"));
        QCOMPARE(infoText(*m_w), QStringLiteral("Готово"));
        closeInfo(*m_w);
        QCOMPARE(cells(m_w->table()), before);
    }

    void stopKeepsTheBestDay()
    {
        // A 60-second budget keeps the improvement running long enough for ten samples before Stop
        // is pressed.
        m_w->st().settings.SpinOptimize = 60;
        m_w->st().max_prohod = 1;
        panels().setArrangeSeed(6);
        QTimer stopper;
        stopper.setInterval(20);
        int seen = 0;
        QList<double> used; // the bar's share while improving
        // Samples only during the improvement, whose label starts with "Уменьшение окон". Each
        // sample stores the bar's filled share. For example, minimum 0, maximum 60 and value 3
        // give 0.05. max(1, …) avoids a division by zero when minimum equals maximum.
        connect(&stopper, &QTimer::timeout, this, [&] {
            if (!panels().arrangementRunning() ||
                !panels().progressPanel()->label()->text().startsWith(QStringLiteral("Уменьшение окон")))
                return;
            const QProgressBar *bar = panels().progressPanel()->bar();
            used << double(bar->value() - bar->minimum()) / double(std::max(1, bar->maximum() - bar->minimum()));
            if (++seen == 10) {
                stopper.stop();
                click(child<QWidget>(*m_w, "Circle2"));
            }
        });
        stopper.start();
        answerNext(*m_w, QStringLiteral("Да"));
        click(child<QWidget>(*m_w, "Circle1"));
        // Stopped with no coincidence left: said so, with the gaps that remain.
        const int gaps = Okna(m_w->st(), m_w->table(), 2, -1);
        QCOMPARE(infoText(*m_w),
                 QStringLiteral("Автоподбор остановлен досрочно.\nСовпадений нет, окон осталось: %1").arg(gaps));
        QCOMPARE(seen, 10); // stopped while improving, long before its minute
        QVERIFY(gaps <= m_w->st().var_rasp[1].sum);
        QVERIFY(noCoincidence(m_w->table()));
        // The bar showed the time used of the minute, never full.
        QCOMPARE(used.size(), 10);
        // A share under one half shows the run stopped well before its minute. first <= last shows
        // the bar never went back.
        QVERIFY2(used.last() < 0.5 && used.first() <= used.last(), qPrintable(QString::number(used.last())));
        closeInfo(*m_w);
        QVERIFY(child<QWidget>(*m_w, "Circle1")->isEnabled());
    }

private:
    SchedulePanels &panels() { return *m_w->schedulePage()->panels(); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_school;
    std::unique_ptr<MainWindow> m_w;
};

QTEST_MAIN(TstOptimizeUi)
#include "tst_optimizeui.moc"

// The report window in real widgets on the demonstration school: opened from
// the toolbar on "Расписание" (period, "Выполнить" and its enabling, the
// comparison with the grid, the copy and the clipboard's three flavours) and
// on "Сетка" (the grid's count at once); closing it enables the main window.
#include "core/helpers.h"
#include "export/htmlclip.h"
#include "export/report.h"
#include "ui/mainwindow.h"
#include "ui/reportwindow.h"
#include "ui/widgets.h"
#include "uitestutil.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;
using namespace Qt::StringLiterals;

class TstReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fulfilmentWithPlanAndCopy();
    void gridReport();

private:
    // A day chosen in the picker's calendar, as a click on it does.
    static void pick(DatePicker *p, QDate d)
    {
        QVERIFY(p);
        p->calendarWidget()->setSelectedDate(d);
        emit p->calendarWidget()->clicked(d);
        QCOMPARE(p->date(), d);
    }
    ReportWindow *openReport()
    {
        click(child<QWidget>(*m_w, "img_SB8"));
        auto *r = m_w->findChild<ReportWindow *>(u"TForm3"_s);
        return r;
    }
    QStringList gridRow(QTableWidget *g, int r)
    {
        QStringList out;
        for (int c = 0; c < g->columnCount(); ++c)
            out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_school;
    std::unique_ptr<MainWindow> m_w;
};

void TstReportWindow::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    const QString error = makeDemoSchool(m_school.path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstReportWindow::init()
{
    m_w = std::make_unique<MainWindow>(m_school.path());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Raspisanie);
}

void TstReportWindow::cleanup() { m_w.reset(); }

void TstReportWindow::fulfilmentWithPlanAndCopy()
{
    ReportWindow *r = openReport();
    QVERIFY(r);
    QVERIFY(r->isVisible());
    QCOMPARE(r->windowTitle(), u"Выполнение программы"_s);
    QCOMPARE(r->size(), QSize(990, 670));
    QVERIFY(child<QWidget>(*r, "Rectangle16")->isVisible());
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled()); // the main window waits
    auto *grid = child<QTableWidget>(*r, "StringGrid1");
    auto *run = child<QLabel>(*r, "sSpeedButton19");
    QCOMPARE(grid->columnCount(), 12);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), u"Предмет"_s);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), u"5а"_s);
    QCOMPARE(grid->rowCount(), 0);

    // The demonstration school's four weeks up to the last Friday.
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate from = monday.addDays(-21), to = monday.addDays(4);
    auto *p4 = child<DatePicker>(*r, "sDateTimePicker4");
    auto *p5 = child<DatePicker>(*r, "sDateTimePicker5");
    pick(p4, to.addDays(1));
    pick(p5, to);
    QVERIFY(!run->isEnabled()); // the last date before the first
    click(child<QWidget>(*r, "Rectangle45"));
    QCOMPARE(grid->rowCount(), 0);
    pick(p4, from);
    QVERIFY(run->isEnabled());

    click(child<QWidget>(*r, "Rectangle45"));
    QVERIFY(!r->counting());
    QVERIFY(!run->isEnabled()); // until a date is picked again
    QVERIFY(!child<QProgressBar>(*r, "sProgressBar1")->isVisible());
    QCOMPARE(child<QProgressBar>(*r, "sProgressBar1")->maximum(), int(from.daysTo(to)));
    QVERIFY(child<QLabel>(*r, "Label23")->text().isEmpty());
    QVERIFY(grid->isEnabled());

    // What the window shows is the engine's count of the same files.
    ReportTable expected = ReportTable::NachZapolSG(m_w->st());
    QCOMPARE(countFulfilment(m_w->st(), m_w->db(), expected, from, to).files, 19);
    const QList<QStringList> rows = expected.rows();
    QCOMPARE(grid->rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(gridRow(grid, i), rows[i]);

    // The comparison: "given/planned", the shortfalls coloured.
    auto *plan = child<QCheckBox>(*r, "CheckBoxPlan");
    QVERIFY(!plan->isChecked());
    click(plan);
    QVERIFY(plan->isChecked());
    int shortfalls = 0;
    for (int i = 0; i < grid->rowCount(); ++i)
        for (int c = 1; c < grid->columnCount(); ++c) {
            const QTableWidgetItem *it = grid->item(i, c);
            const QStringList gp = it->text().split(u'/');
            if (it->text().isEmpty())
                continue;
            QCOMPARE(gp.size(), 2);
            const bool fewer = gp[0].toInt() < gp[1].toInt();
            QCOMPARE(it->background().color() == QColor(0xFFF4B6B6), fewer);
            shortfalls += fewer ? 1 : 0;
        }
    QVERIFY(shortfalls > 0); // the demonstration school missed a few lessons

    // The copy: HTML, "HTML Format" with its header, a tab-separated table.
    QApplication::clipboard()->clear();
    click(child<QWidget>(*r, "Image1"));
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QVERIFY(mime->hasHtml());
    const QString html = mime->html();
    QVERIFY(html.startsWith(u"<b>Выполнение программы в период с "_s + shortDate(from) + u" по "_s + shortDate(to) +
                            u" (выдано / по сетке)</b><br><br><table border=\"1\""_s));
    QVERIFY(html.contains(u"background-color:#F4B6B6"_s));
    const QByteArray payload = mime->data(htmlFormatMime());
    QCOMPARE(payload, FormatHTMLClipboardHeader(html.toUtf8()) + QByteArray(1, '\0'));
    const QStringList lines = mime->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows.size() + 1);
    QCOMPARE(lines[0].split(u'\t'), expected.header());
    QCOMPARE(lines[1].split(u'\t'), gridRow(grid, 0));

    // "Выполнить" looks disabled while it is: a grey caption on a pale fill.
    auto *runRect = child<RectButton>(*r, "Rectangle45");
    QVERIFY(!run->isEnabled());
    const QColor disabledText = run->palette().color(QPalette::Disabled, QPalette::WindowText);
    QVERIFY(disabledText != run->palette().color(QPalette::Active, QPalette::WindowText));
    QCOMPARE(QColor::fromRgba(runRect->fill()).lightness() > 200, true);

    // A date stepped with the arrow keys, without Enter, empties the table at
    // once: no stale numbers under a new period.
    p5->setFocus();
    QTest::keyClick(p5, Qt::Key_Up);
    QVERIFY(p5->date() != to);
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(run->isEnabled());
    QCOMPARE(runRect->fill(), m_w->st().SG_zagol_fon);
    // Counted again, the copy's title names the period counted.
    pick(p5, to);
    click(child<QWidget>(*r, "Rectangle45"));
    QVERIFY(grid->rowCount() > 0);
    click(child<QWidget>(*r, "Image1"));
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains(shortDate(from) + u" по "_s + shortDate(to)));

    // A new date empties the table; closing enables the main window again.
    pick(p5, to.addDays(-1));
    QCOMPARE(grid->rowCount(), 0);
    QVERIFY(run->isEnabled());
    r->close();
    QVERIFY(!r->isVisible());
    QVERIFY(m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());
}

void TstReportWindow::gridReport()
{
    answerNext(*m_w, u"Да"_s);
    click(m_w->tabButton(MainWindow::Tab::Setka));
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Setka);
    ReportWindow *r = openReport();
    QVERIFY(r && r->isVisible());
    QCOMPARE(r->windowTitle(), u"Соответствие часов учебному плану"_s);
    QVERIFY(!child<QWidget>(*r, "Rectangle16")->isVisible());
    // The week's count includes the grid's unsaved edits, and says so.
    QCOMPARE(child<QLabel>(*r, "Label12")->text(), u"Учитываются и несохраненные изменения сетки"_s);
    auto *grid = child<QTableWidget>(*r, "StringGrid1");
    ReportTable expected = ReportTable::NachZapolSG(m_w->st());
    countGrid(m_w->st(), expected);
    QVERIFY(grid->rowCount() > 0);
    QCOMPARE(grid->rowCount(), expected.rows().size());
    QCOMPARE(gridRow(grid, 0), expected.rows().first());
    click(child<QWidget>(*r, "Image1"));
    QVERIFY(QApplication::clipboard()->mimeData()->html().startsWith(u"<b>Соответствие часов учебному плану</b><br><br>"_s));
    r->close();
    QVERIFY(m_w->tabButton(MainWindow::Tab::Raspisanie)->isEnabled());
}

QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"

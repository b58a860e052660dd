// The schedule page under awkward use: schools of no, one and two hundred
// classes, the lesson count changed back and forth, classes changed on the
// load page while a cell, a pick list or the frame sit on the last column,
// "Удалить ВСЁ", a damaged day file, drags onto locked cells and onto the
// same row, the auto-arrangement on an empty day, closing while it runs, and
// keys at the table's edges.
#include "refdata/database.h"
#include "refdata/editing.h"
#include "refdata/session.h"
#include "refdata/settings.h"
#include "schedule/dayfiles.h"
#include "ui/loadpage.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/schedulepanels.h"
#include "ui/scheduleview.h"
#include "uitestutil.h"

#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;

class TstScheduleRobust : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void classCounts_data();
    void classCounts();
    void lessonCountBackAndForth();
    void classChangeWhileListOpen_data();
    void classChangeWhileListOpen();
    void deleteAllThenTabs();
    void damagedTodayFile();
    void cutTodayFileSavedOver();
    void dragOntoLockedAndSameRow();
    void arrangementStartStop();
    void closeWhileArranging();
    void keysAtEdges();
    void reclickedTabKeepsEdits();
    void damagedDateToEditKeepsPreparedDate();

private:
    void openDemo();
    void openWindow(const QString &dir);
    ScheduleView *view() const { return m_w->schedulePage()->view(); }
    DayTable &t() const { return m_w->table(); }
    QWidget *vp() const { return static_cast<QAbstractScrollArea *>(view()->body())->viewport(); }
    QPoint at(const QRect &r) const { return vp()->mapFrom(view(), r.center()); }
    void showCell(int row, int col)
    {
        view()->scrollTo(QPoint(0, 0));
        const QRect r = view()->cellRect(row, col);
        const QRect b(vp()->mapTo(view(), QPoint(0, 0)), vp()->size());
        view()->scrollTo(QPoint(std::max(0, r.right() - b.right() + 10), std::max(0, r.bottom() - b.bottom() + 30)));
    }
    void clickLesson(int row, int col)
    {
        showCell(row, col);
        QTest::mouseClick(vp(), Qt::LeftButton, {}, at(view()->cellRect(row, col)));
    }
    void goTab(MainWindow::Tab tab)
    {
        answerNext(*m_w, QStringLiteral("Да"));
        click(m_w->tabButton(tab));
        if (m_w->infoPanel()->isVisible())
            closeInfo(*m_w);
    }
    // The view shows nothing of cells outside the table; the editor is on the
    // framed cell (lock commands move the focus alone: framed = false).
    void verifyConsistent(bool framed = true)
    {
        const DayFocus f = t().focus;
        QVERIFY(f.kind == DayFocus::None || t().contains(f.row, f.col));
        QVERIFY(!framed || f.kind == DayFocus::None || (f.row == t().RamkaRow && f.col == t().RamkaCol));
        QVERIFY(!view()->hasTable() || t().contains(t().RamkaRow, t().RamkaCol));
        QVERIFY(!view()->lessonList()->isVisible() || t().ListBox4Visible);
        QVERIFY(!view()->roomList()->isVisible() || t().ListBox1Visible);
        vp()->repaint();
        view()->header()->repaint();
        view()->numbers()->repaint();
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_demo;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_w;
    QString m_startInfo; // the message the window opened with
    QString m_startButton; // the caption of its button
};

void TstScheduleRobust::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    const QString error = makeDemoSchool(m_demo.path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstScheduleRobust::cleanup()
{
    if (m_w && m_w->schedulePage()->panels()->arrangementRunning())
        m_w->schedulePage()->panels()->Circle2Click();
    m_w.reset();
    m_dir.reset();
}

void TstScheduleRobust::openWindow(const QString &dir)
{
    m_w = std::make_unique<MainWindow>(dir);
    m_w->setFatalExitHandler([] {});
    m_w->resize(1300, 800);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_startInfo = infoText(*m_w);
    m_startButton = m_w->infoPanel()->isVisible() ? m_w->infoPanel()->button()->text() : QString();
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
}

void TstScheduleRobust::openDemo()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("r_data")));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("data.bcs")), m_dir->filePath(QStringLiteral("data.bcs"))));
    QDir r(m_demo.filePath(QStringLiteral("r_data")));
    for (const QString &f : r.entryList(QDir::Files))
        QVERIFY(QFile::copy(r.filePath(f), m_dir->filePath(QStringLiteral("r_data/") + f)));
    openWindow(m_dir->path());
    m_w->st().settings.CheckBox2 = false;
}

void TstScheduleRobust::classCounts_data()
{
    QTest::addColumn<int>("classes");
    QTest::addColumn<bool>("lessonCount"); // false: the lesson count was never chosen
    QTest::newRow("none") << 0 << true;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("two hundred") << 200 << true;
    QTest::newRow("two, no lesson count") << 2 << false;
}

// Every step of the page works on any number of classes, the frame and the
// editor staying inside the table.
void TstScheduleRobust::classCounts()
{
    QFETCH(int, classes);
    QFETCH(bool, lessonCount);
    m_dir = std::make_unique<QTemporaryDir>();
    {
        Session s(m_dir->path());
        QVERIFY(s.prepare() && s.load());
        Database::Transaction tr(s.db());
        if (!lessonCount)
            QVERIFY(s.db().ZapisDan(QStringLiteral("Setting"), QStringLiteral("set_2"), QString(), QStringLiteral("3")));
        QVERIFY(s.db().Dob_v_Tabl_Stroku(QStringLiteral("Nagruzka"), QStringLiteral("Учитель"), QStringLiteral("fio")));
        for (int i = 1; i <= classes; ++i) {
            QVERIFY(s.db().Dob_v_Tabl_Stroku(QStringLiteral("Klass"), QStringLiteral("%1а").arg(i), QStringLiteral("klass")));
            QVERIFY(s.db().addClassColumnEverywhere(s.db().lastInsertId()));
        }
        QVERIFY(tr.commit());
    }
    openWindow(m_dir->path());
    SchedulePage *page = m_w->schedulePage();
    QCOMPARE(t().cols(), classes);
    if (classes == 0 || !lessonCount) {
        QCOMPARE(m_w->tabButton(MainWindow::Tab::Raspisanie)->isEnabled(), classes > 0);
        QCOMPARE(t().rows() > 0, lessonCount);
        if (classes > 0) {
            click(m_w->tabButton(MainWindow::Tab::Raspisanie));
            goTab(MainWindow::Tab::Setka);
            goTab(MainWindow::Tab::Raspisanie);
            QTest::keyClick(view()->lessonEditor(), Qt::Key_Down);
        }
        // Whatever reaches the page without a table leaves it alone.
        page->startUpDay();
        page->enterScheduleTab();
        page->afterLockList();
        page->enterGridTab();
        page->leaveGridTab();
        view()->focusEditor();
        QTest::mouseClick(vp(), Qt::LeftButton, {}, QPoint(30, 30));
        QTest::mouseDClick(vp(), Qt::LeftButton, {}, QPoint(30, 30));
        page->panels()->Circle1Click();
        if (m_w->infoPanel()->isVisible())
            closeInfo(*m_w);
        verifyConsistent();
        return;
    }
    const int rows = t().rows();
    QVERIFY(rows > 0);
    clickLesson(rows, classes);
    QCOMPARE(t().focus.col, classes);
    QLineEdit *ed = view()->lessonEditor();
    QVERIFY(ed->isVisible());
    typeText(ed, QStringLiteral("Чтение"));
    QCOMPARE(t().cell(rows, classes).ur, QStringLiteral("Чтение"));
    QTest::keyClick(ed, Qt::Key_Down);
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(t().focus.row, rows);
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, at(view()->kabRect(rows, classes)));
    verifyConsistent();
    goTab(MainWindow::Tab::Setka);
    QVERIFY(view()->gridMode());
    clickLesson(1, classes);
    verifyConsistent();
    goTab(MainWindow::Tab::Raspisanie);
    QVERIFY(!view()->gridMode());
    verifyConsistent();
}

// 6 -> 16 -> 6 lessons with the frame on the last row: both tabs follow.
void TstScheduleRobust::lessonCountBackAndForth()
{
    openDemo();
    auto *lessons = child<QComboBox>(*m_w, "ComboBox1");
    QVERIFY(lessons);
    // Lowering the count asks first, naming the grid's lessons that would go;
    // "Нет" keeps the count and every lesson of the grid.
    QCOMPARE(m_w->st().max_ur, 7);
    const int lost = gridLessonsBeyond(m_w->st(), m_w->db(), 6);
    QVERIFY(lost > 0);
    goTab(MainWindow::Tab::Nastroiki);
    QString asked;
    answerNext(*m_w, QStringLiteral("Нет"), &asked);
    lessons->setCurrentIndex(6 - kMinUr);
    QCOMPARE(asked, QStringLiteral("Из сетки будут удалены уроки с номером 7 (всего %1).\nПродолжить?").arg(lost));
    QCOMPARE(lessonCountQuestion(6, 16, 3), QStringLiteral("Из сетки будут удалены уроки с номерами 7–16 (всего 3).\rПродолжить?"));
    QCOMPARE(m_w->st().max_ur, 7);
    QCOMPARE(lessons->currentText(), QStringLiteral("7"));
    QCOMPARE(gridLessonsBeyond(m_w->st(), m_w->db(), 6), lost);
    for (int n : {6, 16, 6}) {
        goTab(MainWindow::Tab::Nastroiki);
        if (n < m_w->st().max_ur && gridLessonsBeyond(m_w->st(), m_w->db(), n) > 0)
            answerNext(*m_w, QStringLiteral("Да"));
        lessons->setCurrentIndex(n - kMinUr);
        if (m_w->infoPanel()->isVisible())
            closeInfo(*m_w);
        QCOMPARE(m_w->st().max_ur, n);
        goTab(MainWindow::Tab::Raspisanie);
        QCOMPARE(t().rows(), n);
        verifyConsistent();
        clickLesson(n, t().cols());
        QTest::keyClick(view()->lessonEditor(), Qt::Key_Down);
        QCOMPARE(t().focus.row, n);
        if (n == 16) { // a day file and a grid day of sixteen rows, read back with six
            typeText(view()->lessonEditor(), QStringLiteral("Чтение"));
            answerNext(*m_w, QStringLiteral("Да"));
            m_w->schedulePage()->img_SB11Click();
            if (m_w->infoPanel()->isVisible())
                closeInfo(*m_w);
        }
        goTab(MainWindow::Tab::Setka);
        QCOMPARE(t().rows(), n);
        clickLesson(n, t().cols());
        if (n == 16)
            typeText(view()->lessonEditor(), QStringLiteral("Чтение"));
        verifyConsistent();
    }
}

void TstScheduleRobust::classChangeWhileListOpen_data()
{
    QTest::addColumn<int>("change"); // 0 add, 1 delete the last, 2 move the last left
    QTest::newRow("add") << 0;
    QTest::newRow("delete") << 1;
    QTest::newRow("move") << 2;
}

// A pick list left open on the last column is not shown again, over other
// classes, when the page comes back after the classes changed.
void TstScheduleRobust::classChangeWhileListOpen()
{
    QFETCH(int, change);
    openDemo();
    const int n = t().cols();
    int row = 0;
    for (int r = 1; r <= t().rows() && !row; ++r)
        if (!t().cell(r, n).locked())
            row = r;
    QVERIFY(row > 0);
    clickLesson(row, n);
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, at(view()->cellRect(row, n)));
    QVERIFY(view()->lessonList()->isVisible());
    goTab(MainWindow::Tab::Nagruzka);
    ProgramState &st = m_w->st();
    if (change == 0) {
        QVERIFY(addClass(st, m_w->db(), *m_w, QStringLiteral("12"), QStringLiteral("я")).done());
    } else {
        SGPredmetClick(st, n, t().header(n));
        if (change == 1) {
            answerNext(*m_w, QStringLiteral("Да"));
            QVERIFY(deleteClass(st, m_w->db(), *m_w).done());
        } else {
            QVERIFY(Mov_KLass_SGPredmet(st, m_w->db(), *m_w, -1).done());
        }
    }
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    click(m_w->tabButton(MainWindow::Tab::Raspisanie));
    QVERIFY(view()->isVisible());
    QVERIFY(!view()->lessonList()->isVisible());
    QVERIFY(!t().ListBox4Visible);
    verifyConsistent();
    QTest::keyClick(view()->lessonEditor(), Qt::Key_Down);
    verifyConsistent();
}

// "Удалить ВСЁ" answered "Да", then every tab that can still be chosen.
void TstScheduleRobust::deleteAllThenTabs()
{
    openDemo();
    clickLesson(1, t().cols());
    goTab(MainWindow::Tab::Nagruzka);
    answerNext(*m_w, QStringLiteral("Да"));
    m_w->loadPage()->Rectangle72Click();
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    QCOMPARE(m_w->st().classCount(), 0);
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Raspisanie)->isEnabled());
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
    goTab(MainWindow::Tab::Nastroiki);
    goTab(MainWindow::Tab::Nagruzka);
    QCOMPARE(t().cols(), 0);
    QVERIFY(!view()->isVisible());
    verifyConsistent();
    // A new class afterwards gets a table of its own.
    QVERIFY(m_w->loadPage()->isVisible());
    QVERIFY(addClass(m_w->st(), m_w->db(), *m_w, QStringLiteral("5"), QStringLiteral("а")).done());
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    m_w->offerPages();
    click(m_w->tabButton(MainWindow::Tab::Raspisanie));
    QVERIFY(view()->isVisible());
    QCOMPARE(t().cols(), 1);
    clickLesson(1, 1);
    QVERIFY(view()->lessonEditor()->isVisible());
    verifyConsistent();
}

// Today's day file damaged: the window opens with a table, loses nothing on disk.
void TstScheduleRobust::damagedTodayFile()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("r_data")));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("data.bcs")), m_dir->filePath(QStringLiteral("data.bcs"))));
    const QString today = QDir(m_dir->path()).filePath(dayFileName(QDate::currentDate()));
    const QList<QByteArray> damaged = {QByteArray("\xff\xfe\x00garbage\n#\n\n##", 14),
                                       QByteArray(64 * 1024, '#'), QByteArray("99\n-5\n")};
    for (const QByteArray &bytes : damaged) {
        QFile f(today);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        openWindow(m_dir->path());
        QVERIFY2(m_startInfo.contains(QStringLiteral("повреждён")), qPrintable(m_startInfo));
        QVERIFY(t().cols() > 0);
        verifyConsistent();
        clickLesson(1, 1);
        verifyConsistent();
        QFile back(today);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), bytes);
        m_w.reset();
    }
    // A folder in the file's place.
    QVERIFY(QFile::remove(today));
    QVERIFY(QDir().mkpath(today));
    openWindow(m_dir->path());
    QVERIFY2(m_startInfo.startsWith(QStringLiteral("Не удалось открыть файл")), qPrintable(m_startInfo));
    QVERIFY(t().cols() > 0);
    clickLesson(1, 1);
    verifyConsistent();
    goTab(MainWindow::Tab::Setka);
    goTab(MainWindow::Tab::Raspisanie);
    verifyConsistent();
    QVERIFY(QFileInfo(today).isDir());
}

// Today's file cut short: the window opens with what it holds and an error
// saying what was read; saving over it says that the file is damaged and
// keeps a copy of it beside the new one.
void TstScheduleRobust::cutTodayFileSavedOver()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("r_data")));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("data.bcs")), m_dir->filePath(QStringLiteral("data.bcs"))));
    const QString name = dayFileName(QDate::currentDate());
    QFile whole(m_demo.filePath(name));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = whole.readAll().split('\n');
    const QByteArray cut = lines.mid(0, 6).join('\n') + '\n'; // names and three lesson rows
    const QString path = m_dir->filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(cut);
    f.close();

    openWindow(m_dir->path());
    QVERIFY2(m_startInfo.contains(QStringLiteral("повреждён")) && m_startInfo.contains(QStringLiteral("Загружено")),
             qPrintable(m_startInfo));
    QCOMPARE(m_startButton, QStringLiteral("Какая жаль"));
    QVERIFY(!t().cell(1, 1).ur.isEmpty());
    verifyConsistent();

    QString asked;
    answerNext(*m_w, QStringLiteral("Да"), &asked);
    m_w->schedulePage()->img_SB11Click();
    QVERIFY2(asked.contains(QStringLiteral("повреждён и будет заменён")) &&
                 asked.contains(QFileInfo(name).fileName() + QStringLiteral(".bad")),
             qPrintable(asked));
    QVERIFY(m_w->infoPanel()->isVisible());
    QVERIFY(infoText(*m_w).contains(QStringLiteral("успешно сохранено")));
    closeInfo(*m_w);
    QFile copy(path + QStringLiteral(".bad"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), cut);
    QCOMPARE(dayFileDamage(path), QString());
}

// A lesson dropped onto a locked cell, or let go on its own row, stays where it was.
void TstScheduleRobust::dragOntoLockedAndSameRow()
{
    openDemo();
    int col = 0;
    for (int c = 1; c <= t().cols() && !col; ++c)
        if (!t().cell(2, c).ur.isEmpty() && !t().cell(3, c).ur.isEmpty() && !t().cell(2, c).locked()
            && !t().cell(3, c).locked())
            col = c;
    QVERIFY(col > 0);
    t().cell(3, col).styl = kStylLocked;
    t().cell(3, col).urVisible = false;
    t().cell(3, col).imgVisible = true;
    t().cell(3, col).labVisible = true;
    t().cell(3, col).lab = t().cell(3, col).ur;
    view()->refresh();
    const DayCell a = t().cell(2, col), b = t().cell(3, col);
    auto drag = [&](int dy) {
        const QPoint from = at(view()->cellRect(2, col));
        QTest::mousePress(vp(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy)),
                         vp()->mapToGlobal(QPointF(from + QPoint(0, dy))), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp(), &move);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, from + QPoint(0, dy));
        QTRY_VERIFY(!view()->moveTimer()->isActive());
        QTest::qWait(100);
    };
    const std::pair<int, bool> drags[] = {{46, false}, {46, true}, {5, false}, {0, true}, {-3, false}};
    for (const auto &[dy, slide] : drags) {
        m_w->st().settings.CheckBox2 = slide;
        drag(dy);
        QCOMPARE(t().cell(2, col).ur, a.ur);
        QCOMPARE(t().cell(3, col).ur, b.ur);
        QVERIFY(t().cell(3, col).locked());
        QCOMPARE(view()->lessonMove().peremesen, 0);
        verifyConsistent();
    }
}

// The auto-arrangement refuses an empty day; "Стоп" twice, idle or during a
// run, leaves the page idle and usable.
void TstScheduleRobust::arrangementStartStop()
{
    openDemo();
    SchedulePanels *p = m_w->schedulePage()->panels();
    for (int r = 1; r <= t().rows(); ++r)
        for (int c = 1; c <= t().cols(); ++c) {
            t().cell(r, c).ur.clear();
            t().cell(r, c).uch.clear();
        }
    view()->refresh();
    answerNext(*m_w, QStringLiteral("Да"));
    p->Circle1Click();
    QVERIFY(!p->arrangementRunning());
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    p->Circle2Click();
    p->Circle2Click();
    QVERIFY(child<QWidget>(*m_w, "Circle1")->isEnabled());
    QVERIFY(m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
    QVERIFY(m_w->isEnabled());
    verifyConsistent();

    // A real run on a filled day, "Стоп" pressed twice while it goes on.
    m_w.reset();
    openDemo();
    p = m_w->schedulePage()->panels();
    m_w->st().max_prohod = 50;
    int stops = 0;
    QTimer stopper;
    stopper.setInterval(20);
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (!p->arrangementRunning())
            return;
        p->Circle2Click();
        if (++stops == 2)
            stopper.stop();
    });
    stopper.start();
    QTimer::singleShot(30000, this, [&] {
        if (p->arrangementRunning())
            p->Circle2Click();
    });
    answerNext(*m_w, QStringLiteral("Да"));
    p->Circle1Click();
    QVERIFY(!p->arrangementRunning());
    QVERIFY(stops >= 1);
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    QVERIFY(child<QWidget>(*m_w, "Circle1")->isEnabled());
    QVERIFY(!child<QWidget>(*m_w, "Circle2")->isEnabled());
    QVERIFY(m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
    QVERIFY(m_w->isEnabled());
    verifyConsistent();
    clickLesson(1, 1);
    verifyConsistent();
}

// Closing the window while a run goes on: "Да" ends the run and the window.
void TstScheduleRobust::closeWhileArranging()
{
    openDemo();
    SchedulePanels *p = m_w->schedulePage()->panels();
    m_w->st().max_prohod = 50;
    bool closed = false;
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!p->arrangementRunning())
            return;
        closer.stop();
        answerNext(*m_w, QStringLiteral("Да"));
        closed = m_w->close();
    });
    closer.start();
    QTimer::singleShot(30000, this, [&] {
        if (p->arrangementRunning())
            p->Circle2Click();
    });
    answerNext(*m_w, QStringLiteral("Да"));
    p->Circle1Click();
    QVERIFY(closed);
    QVERIFY(!p->arrangementRunning());
    QVERIFY(!m_w->isVisible());
}

// Up on the first row, Down / Enter on the last row, in the last column, in both boxes.
void TstScheduleRobust::keysAtEdges()
{
    openDemo();
    const int rows = t().rows(), cols = t().cols();
    // The last column: unlocked lessons of a subject no lock applies to.
    for (int r = 1; r <= rows; ++r) {
        DayCell &c = t().cell(r, cols);
        c.styl = kStylOrdinary;
        c.urVisible = true;
        c.imgVisible = false;
        c.ur = QStringLiteral("Чтение");
    }
    view()->refresh();
    const struct
    {
        int row;
        Qt::Key key;
        int expect;
    } steps[] = {{1, Qt::Key_Up, 1}, {rows, Qt::Key_Down, rows}, {rows, Qt::Key_Return, rows}, {rows, Qt::Key_Enter, rows}};
    for (const auto &s : steps) {
        for (bool room : {false, true}) {
            showCell(s.row, cols);
            QTest::mouseClick(vp(), Qt::LeftButton, {}, at(room ? view()->kabRect(s.row, cols) : view()->cellRect(s.row, cols)));
            QLineEdit *ed = room ? view()->roomEditor() : view()->lessonEditor();
            QVERIFY(ed->isVisible());
            QTest::keyClick(ed, s.key);
            QCOMPARE(t().focus.row, s.expect);
            QCOMPARE(t().focus.col, cols);
            QVERIFY(ed->isVisible());
            QVERIFY(ed->hasFocus());
            verifyConsistent();
        }
    }
    // The cell menu's lock and unlock actions at the corners.
    const std::pair<int, int> corners[] = {{1, 1}, {rows, cols}, {1, cols}, {rows, 1}};
    for (const auto &[r, c] : corners)
        for (const char *name : {"Z1", "MenuItem11", "MenuItem12", "N1", "MenuItem14", "MenuItem15"}) {
            showCell(r, c);
            QMenu *menu = view()->popupMenu();
            QTest::mouseClick(vp(), Qt::RightButton, {}, at(view()->cellRect(r, c)));
            auto *a = menu->findChild<QAction *>(QLatin1String(name));
            QVERIFY2(a, name);
            menu->hide();
            a->trigger();
            verifyConsistent(false);
            QVERIFY(!QTest::currentTestFailed());
        }
}


// Clicking the tab that is open already neither asks nor reloads the page.
void TstScheduleRobust::reclickedTabKeepsEdits()
{
    openDemo();
    for (MainWindow::Tab tab : {MainWindow::Tab::Raspisanie, MainWindow::Tab::Setka}) {
        if (m_w->activeTab() != tab)
            goTab(tab);
        t().cell(1, 1).ur = QStringLiteral("Правка");
        bool asked = false;
        QTimer::singleShot(100, this, [&] {
            asked = m_w->questionPanel()->isVisible();
            if (asked)
                m_w->questionPanel()->no()->click();
        });
        click(m_w->tabButton(tab));
        QTest::qWait(150);
        QVERIFY(!asked);
        QCOMPARE(t().cell(1, 1).ur, QStringLiteral("Правка"));
        QCOMPARE(m_w->activeTab(), tab);
    }
}

// "Редактировать расписание на" a date whose file is damaged: the message,
// then the table and the date being prepared stay as they were.
void TstScheduleRobust::damagedDateToEditKeepsPreparedDate()
{
    openDemo();
    const QDate damaged(2031, 3, 3);
    QFile f(m_dir->filePath(dayFileName(damaged)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("ver.2.0\n-1#x#\n");
    f.close();
    auto *p2 = child<QDateEdit>(*m_w, "sDateTimePicker2");
    auto *p3 = child<QDateEdit>(*m_w, "sDateTimePicker3");
    const QDate prepared = p3->date();
    t().cell(1, 1).ur = QStringLiteral("Правка");
    p2->setDate(damaged);
    answerNext(*m_w, QStringLiteral("Да"));
    emit p2->calendarWidget()->clicked(damaged);
    QTRY_VERIFY(m_w->infoPanel()->isVisible());
    QVERIFY2(infoText(*m_w).contains(QStringLiteral("повреждён")), qPrintable(infoText(*m_w)));
    closeInfo(*m_w);
    QCOMPARE(p3->date(), prepared);
    QCOMPARE(t().cell(1, 1).ur, QStringLiteral("Правка"));
}

QTEST_MAIN(TstScheduleRobust)
#include "tst_schedulerobust.moc"

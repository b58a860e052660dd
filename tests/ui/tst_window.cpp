// The window in real widgets: start-up on an empty folder and with old files,
// the load page's panels, the page-switch question, settings kept between
// runs, the message panels and the single running copy.
#include "refdata/database.h"
#include "refdata/schema.h"
#include "refdata/session.h"
#include "schedule/dayfiles.h"
#include "ui/delrasppanel.h"
#include "ui/loadpanels.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/widgets.h"
#include "uitestutil.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;

namespace {

// Reads one value of the Setting table (the column `column`, the row `row`) by opening the
// school's database afresh, so the test sees what the window has already written rather than
// anything the window holds in memory.
QString cell(const QString &adr, const QString &column, int row)
{
    Database db(databasePath(adr));
    return db.SchitDan(column, QStringLiteral("Setting"), QString::number(row), 0);
}

// Counts the rows of `table` with a COUNT(*) query and takes the first column of the first result
// row; a failed query gives -1, so a comparison against 0 or 1 fails instead of passing by
// accident.
int rows(const QString &adr, const QString &table)
{
    Database db(databasePath(adr));
    bool ok = false;
    const TMasRecord2 r = db.select(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table), {}, &ok);
    return ok ? r.value(0).value(0).toInt() : -1;
}

// A tab counts as open when its button in the tab bar is enabled.
bool enabled(MainWindow &w, MainWindow::Tab t)
{
    return w.tabButton(t)->isEnabled();
}

// Writes `text` as UTF-8 to `path`, replacing any earlier content; an open that fails is recorded
// as a test failure by QVERIFY, which this helper can use because it returns void.
void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

// Each slot builds its own temporary school folder and its own MainWindow; the runtime folder is
// the only thing the slots share, and it holds the single-instance lock.
class TstWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartOnEmptyFolder();
    void teacherAndClassThroughPanels();
    void pageSwitchQuestion();
    void settingsKeptAcrossRestart();
    void emptyCountsSelectNothing();
    void toolPanelSwitch_data();
    void toolPanelSwitch();
    void messagesAndClosing();
    void secondCopyInProcess();
    void secondCopyOfRunningProgram();
    void oldFilesImportedOnce();
    void removalPanel();
    void demoSchool();
    void loadPageLongNames();

private:
    // Lives as long as the test object, so every window in every slot finds its lock in the same
    // folder.
    QTemporaryDir m_runtime;
};

void TstWindow::initTestCase()
{
    // The single-instance lock lives in the runtime folder: give these tests their own.
    QVERIFY(m_runtime.isValid());
    // This must run before any MainWindow is built, so that the lock's path resolves inside the
    // temporary folder and not in the user's real runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QVERIFY(MainWindow::lockFileName().startsWith(m_runtime.path()));
}

void TstWindow::firstStartOnEmptyFolder()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    // A fresh runtime folder holds no lock, so this window is the running copy.
    QVERIFY(!w.secondCopy());
    QCOMPARE(w.windowTitle(), QStringLiteral("Редактор расписания 1.5.8 (60112)"));
    QVERIFY(!enabled(w, MainWindow::Tab::Raspisanie));
    QVERIFY(!enabled(w, MainWindow::Tab::Setka));
    QVERIFY(enabled(w, MainWindow::Tab::Nagruzka));
    QVERIFY(enabled(w, MainWindow::Tab::Nastroiki));
    // The first start writes "1" into set_1 of row 1; oldFilesImportedOnce expects the same value
    // after an import.
    QCOMPARE(cell(dir.path(), QStringLiteral("set_1"), 1), QStringLiteral("1"));
    for (const char *folder : {"r_data", "setka", "raspisanie"})
        QVERIFY(QFileInfo(dir.filePath(QLatin1String(folder))).isDir());
    QVERIFY(!w.infoPanel()->isVisible());
    // The tab bar: four tabs of 100 x 25 in their order, "Расписание" looking active.
    const char *order[4] = {"Rct_Tab_1", "Rct_Tab_5", "Rct_Tab_2", "Rct_Tab_4"};
    // Tab i sits at x = 100 * i; for example, the third entry, "Rct_Tab_2", must be at (200, 0)
    // and measure 100 x 25.
    for (int i = 0; i < 4; ++i) {
        auto *t = child<RectButton>(w, order[i]);
        QCOMPARE(t->geometry(), QRect(100 * i, 0, 100, 25));
    }
    // The fill colours are compared as ARGB numbers, so a change of colour in the tab bar makes
    // this test fail.
    QCOMPARE(w.tabButton(MainWindow::Tab::Raspisanie)->fill(), 0xFF0061B0u);
    QCOMPARE(w.tabButton(MainWindow::Tab::Nagruzka)->fill(), 0xFFE0E0E0u);
    QCOMPARE(w.activeTab(), MainWindow::Tab::Raspisanie);
    // Even though "Расписание" is the active tab, its page stays hidden while the folder has no
    // classes.
    QVERIFY(!child<QWidget>(w, "Tab_1")->isVisibleTo(&w));
    // No server: the network fields are disabled and the notes panel hidden.
    QVERIFY(!child<QCheckBox>(w, "sCheckBox1")->isChecked());
    QVERIFY(!child<QWidget>(w, "Rectangle87")->isEnabled());
    QVERIFY(!child<QWidget>(w, "sGroupBox9")->isVisibleTo(child<QWidget>(w, "Rectangle100")));
    // Idle controls, but nothing to undo before a first arrangement.
    QVERIFY(child<QWidget>(w, "Circle1")->isEnabled());
    QVERIFY(!child<QWidget>(w, "Circle2")->isEnabled());
    QVERIFY(!child<QWidget>(w, "Circle3")->isEnabled());
}

void TstWindow::teacherAndClassThroughPanels()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString asked;
    // The answer has to be queued before the click, because the question is asked during the
    // click; `asked` receives the question's text.
    answerNext(w, QStringLiteral("Да"), &asked);
    click(w.tabButton(MainWindow::Tab::Nagruzka));
    QCOMPARE(asked, QStringLiteral("Все несохраненные изменения будут удалены.\nПродолжить?"));
    QCOMPARE(w.activeTab(), MainWindow::Tab::Nagruzka);

    // A class before any teacher is refused.
    click(child<QWidget>(w, "Rectangle66"));
    // Rectangle66 starts the class dialog, and with no teacher stored it shows only this message.
    QCOMPARE(infoText(w), QStringLiteral("Добавьте сначала хотя бы одного учителя"));
    closeInfo(w);
    auto *panel = child<AddPanel>(w, "Rct_Dob_uch_klass");
    QVERIFY(!panel->isVisible());

    // A blank name, then a real one. This panel stays where it is shown.
    click(child<QWidget>(w, "Rectangle68"));
    QVERIFY(panel->isVisible());
    const QPoint shownAt = panel->pos();
    // Pressing inside this panel does not start a drag (FPressed stays false), unlike the message
    // panel in messagesAndClosing, which does start one.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!panel->FPressed);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(panel->pos(), shownAt);
    // While the add panel is open, the page beneath it is disabled.
    QVERIFY(!child<QWidget>(w, "Tab_2")->isEnabled());
    QCOMPARE(child<QLabel>(w, "Label39")->text(), QStringLiteral("Добавить учителя"));
    auto *edit = child<QLineEdit>(w, "Edit1");
    // A name made only of blanks is refused, just as an empty one is.
    typeText(edit, QStringLiteral("   "));
    click(child<QPushButton>(w, "Button8"));
    QCOMPARE(infoText(w), QStringLiteral("Заполните ФИО учителя"));
    // The message disables the panel; closing the message enables it again (checked on the next
    // lines).
    QVERIFY(!panel->isEnabled());
    closeInfo(w);
    QVERIFY(panel->isVisible() && panel->isEnabled());
    // Without this clear, the new name would follow the three blanks already typed.
    edit->clear();
    typeText(edit, QStringLiteral("Иванова Анна Петровна"));
    click(child<QPushButton>(w, "Button8"));
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(w, "Tab_2")->isEnabled());
    auto *teachers = child<QTableWidget>(w, "SGPedFIO");
    QCOMPARE(teachers->rowCount(), 1);
    QCOMPARE(teachers->item(0, 1)->text(), QStringLiteral("Иванова Анна Петровна"));
    // A teacher alone does not open the schedule tab; a class is needed as well, as the next step
    // shows.
    QVERIFY(!enabled(w, MainWindow::Tab::Raspisanie));

    // Class 5а: the schedule and grid tabs open up.
    click(child<QWidget>(w, "Rectangle66"));
    QCOMPARE(child<QLabel>(w, "Label39")->text(), QStringLiteral("Добавить класс"));
    child<QComboBox>(w, "ComboBox4")->setCurrentText(QStringLiteral("5"));
    child<QComboBox>(w, "ComboBox5")->setCurrentText(QStringLiteral("а"));
    click(child<QPushButton>(w, "Button8"));
    QVERIFY(!panel->isVisible());
    QVERIFY(enabled(w, MainWindow::Tab::Raspisanie));
    QVERIFY(enabled(w, MainWindow::Tab::Setka));
    auto *load = child<QTableWidget>(w, "SGPredmet");
    QVERIFY(load->isVisibleTo(&w));
    // The single class appears as the column at index 1, headed "5а".
    QCOMPARE(load->columnCount(), 2);
    QCOMPARE(load->horizontalHeaderItem(1)->text(), QStringLiteral("5а"));
    // The height of a row is 19 times the number of lines in its fullest cell, and an empty cell
    // still counts as one line.
    QCOMPARE(load->rowHeight(0), 19); // one line for a teacher without load

    // The same class again is refused; the panel waits, disabled, behind the message.
    click(child<QWidget>(w, "Rectangle66"));
    child<QComboBox>(w, "ComboBox4")->setCurrentText(QStringLiteral("5"));
    child<QComboBox>(w, "ComboBox5")->setCurrentText(QStringLiteral("а"));
    click(child<QPushButton>(w, "Button8"));
    QCOMPARE(infoText(w), QStringLiteral("Такой класс уже существует"));
    // The duplicate class is refused before any record is written, which is why the Klass count
    // below is still 1.
    QVERIFY(panel->isVisible() && !panel->isEnabled());
    closeInfo(w);
    QVERIFY(panel->isEnabled());
    QVERIFY(!child<QWidget>(w, "Tab_2")->isEnabled()); // the panel still holds the window
    // Image20 closes the add panel without adding anything, and the page becomes enabled again.
    click(child<QWidget>(w, "Image20"));
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(w, "Tab_2")->isEnabled());
    QCOMPARE(rows(dir.path(), QStringLiteral("Klass")), 1);

    // Subjects of the one load cell: empty lines dropped, trailing blanks cut.
    load->setCurrentCell(0, 1);
    child<QAction>(w, "MenuItem33")->trigger(); // "Указать предметы"
    auto *subjects = child<SubjectsPanel>(w, "Rct_Spis_Predmet");
    QVERIFY(subjects->isVisible());
    QCOMPARE(child<QLabel>(w, "Label35")->text(), QStringLiteral("5а класс"));
    auto *memo = child<QWidget>(w, "Memo2");
    typeText(memo, QStringLiteral("Математика"));
    // Two Returns leave an empty line between the subjects, and that line must be dropped when the
    // subjects are saved.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Return);
    // The two trailing blanks have to be cut from the stored subject.
    typeText(memo, QStringLiteral("Физика  "));
    click(child<QPushButton>(w, "Button9"));
    QVERIFY(!subjects->isVisible());
    QCOMPARE(load->item(0, 1)->text(), QStringLiteral("Математика\nФизика"));
    // Two subject lines at 19 each give 38.
    QCOMPARE(load->rowHeight(0), 38); // 19 per line of the fullest cell
    Database db(databasePath(dir.path()));
    // The load is stored in the Nagruzka table, in the column named after the class id with "_kl"
    // appended and in the row of the teacher id taken from column 0 of the teacher table; each
    // subject there ends with "\r", while the grid cell joins them with "\n".
    const QString classId = db.ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), QStringLiteral("5а"));
    const QString teacherId = teachers->item(0, 0)->text();
    QCOMPARE(db.SchitDan(classId + QStringLiteral("_kl"), QStringLiteral("Nagruzka"), teacherId, 0),
             QStringLiteral("Математика\rФизика\r"));

    // "Удалить ВСЁ" answered "Да": the tabs close again, rooms stay.
    answerNext(w, QStringLiteral("Да"));
    // Rectangle72 is "Удалить ВСЁ"; its question is answered "Да" through the queued answer.
    click(child<QWidget>(w, "Rectangle72"));
    QCOMPARE(infoText(w), QStringLiteral("Ну, готово"));
    closeInfo(w);
    QVERIFY(!enabled(w, MainWindow::Tab::Raspisanie));
    QVERIFY(!enabled(w, MainWindow::Tab::Setka));
    // Classes and loads are removed, while rooms are not checked here because they stay.
    QCOMPARE(rows(dir.path(), QStringLiteral("Klass")), 0);
    QCOMPARE(rows(dir.path(), QStringLiteral("Nagruzka")), 0);
}

void TstWindow::pageSwitchQuestion()
{
    QTemporaryDir dir;
    {
        // The records are prepared through a Session, and its scope closes the database before the
        // window opens the same folder.
        Session s(dir.path());
        QVERIFY(s.prepare() && s.load());
        QVERIFY(s.db().Dob_v_Tabl_Stroku(QStringLiteral("Nagruzka"), QStringLiteral("Учитель"), QStringLiteral("fio")));
        QVERIFY(s.db().Dob_v_Tabl_Stroku(QStringLiteral("Klass"), QStringLiteral("7б"), QStringLiteral("klass")));
        // The newly inserted class gets its column wherever one column per class is kept.
        QVERIFY(s.db().addClassColumnEverywhere(s.db().lastInsertId()));
    }
    MainWindow w(dir.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // With one teacher and one class the schedule tab is open, and the window starts on it.
    QVERIFY(enabled(w, MainWindow::Tab::Raspisanie));
    QCOMPARE(w.activeTab(), MainWindow::Tab::Raspisanie);
    QVERIFY(child<QWidget>(w, "Tab_1")->isVisible());

    // "Нет" keeps the current page: the switch to "Нагрузка" does not happen.
    answerNext(w, QStringLiteral("Нет"));
    click(w.tabButton(MainWindow::Tab::Nagruzka));
    QCOMPARE(w.activeTab(), MainWindow::Tab::Raspisanie);
    QVERIFY(child<QWidget>(w, "Tab_1")->isVisible());
    QVERIFY(!child<QWidget>(w, "Tab_2")->isVisible());
    QVERIFY(child<QWidget>(w, "Tab_1")->isEnabled()); // the window is enabled again

    // "Сетка" from "Расписание" asks too; from "Настройки" nothing is asked.
    answerNext(w, QStringLiteral("Да"));
    click(w.tabButton(MainWindow::Tab::Setka));
    QCOMPARE(w.activeTab(), MainWindow::Tab::Setka);
    QVERIFY(child<QWidget>(w, "RctSet")->isVisible());
    // The "Сетка" page hides img_SB9, and returning to "Расписание" shows it again.
    QVERIFY(child<QWidget>(w, "img_SB9")->isHidden());
    answerNext(w, QStringLiteral("Да"));
    click(w.tabButton(MainWindow::Tab::Nastroiki));
    QCOMPARE(w.activeTab(), MainWindow::Tab::Nastroiki);
    // No answer is queued here, so the check on the next line confirms that this switch asked
    // nothing.
    click(w.tabButton(MainWindow::Tab::Raspisanie));
    QVERIFY(!w.questionPanel()->isVisible());
    QCOMPARE(w.activeTab(), MainWindow::Tab::Raspisanie);
    QVERIFY(!child<QWidget>(w, "RctSet")->isVisible());
    QVERIFY(!child<QWidget>(w, "img_SB9")->isHidden());
    // No other day has been loaded, so the save hint names today's date.
    QCOMPARE(child<QWidget>(w, "img_SB11")->toolTip(),
             QStringLiteral("Сохранить расписание на \n") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TstWindow::settingsKeptAcrossRestart()
{
    QTemporaryDir dir;
    {
        MainWindow w(dir.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        answerNext(w, QStringLiteral("Да"));
        click(w.tabButton(MainWindow::Tab::Nastroiki));
        auto *box = child<QCheckBox>(w, "CheckBox1");
        QVERIFY(!box->isChecked());
        // The setting is written at the moment of the click, and the helper `cell` reads it
        // through a separate connection.
        box->click();
        QCOMPARE(cell(dir.path(), QStringLiteral("set_2"), 1), QStringLiteral("1"));
        child<QCheckBox>(w, "sCheckBox1")->click(); // the network fields are enabled with the server
        QVERIFY(child<QWidget>(w, "Rectangle87")->isEnabled());
        auto *password = child<QLineEdit>(w, "sEdit4");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        typeText(password, QStringLiteral("d'Artagnan"));
        // The password is stored as it is typed, apostrophe included, and comes back unchanged
        // after the restart.
        QCOMPARE(cell(dir.path(), QStringLiteral("set_1"), 6), QStringLiteral("d'Artagnan"));
        // The eye shows the password only while it is pressed.
        auto *eye = child<QWidget>(w, "Image6");
        QTest::mousePress(eye, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QTest::mouseRelease(eye, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // ComboBox2 holds the number of passes; after the restart it reads back as max_prohod 5.
        child<QComboBox>(w, "ComboBox2")->setCurrentText(QStringLiteral("5"));
        // A port out of range is stored but refused with a message.
        child<QLineEdit>(w, "sEdit5")->clear();
        // 70000 lies above the largest TCP port, 65535, so a message appears, yet the text is
        // still stored, as the line after the message shows.
        typeText(child<QLineEdit>(w, "sEdit5"), QStringLiteral("70000"));
        QVERIFY(!infoText(w).isEmpty());
        closeInfo(w);
        QCOMPARE(cell(dir.path(), QStringLiteral("set_1"), 4), QStringLiteral("70000"));
    }
    // The first window was destroyed at the end of the block above, so this one opens the same
    // folder without being a second copy.
    MainWindow w(dir.path());
    QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
    // CheckBox5 was never touched and must stay unchecked.
    QVERIFY(!child<QCheckBox>(w, "CheckBox5")->isChecked());
    QCOMPARE(child<QLineEdit>(w, "sEdit4")->text(), QStringLiteral("d'Artagnan"));
    QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QStringLiteral("5"));
    QCOMPARE(w.st().max_prohod, 5);
    QVERIFY(child<QCheckBox>(w, "sCheckBox1")->isChecked());
    QVERIFY(child<QWidget>(w, "Rectangle87")->isEnabled());
    QVERIFY(child<QWidget>(w, "sGroupBox9")->isVisibleTo(child<QWidget>(w, "Rectangle100")));
    // Even though the stored port is out of range, the restart shows no message.
    QVERIFY(!w.infoPanel()->isVisible()); // the bad port is not applied and not a start-up error
}

// Empty lesson and pass counts read as 0: the lists show no item, and choosing
// the first one is stored.
void TstWindow::emptyCountsSelectNothing()
{
    QTemporaryDir dir;
    {
        Session s(dir.path());
        QVERIFY(s.prepare());
        // Empty values are written into rows 3 and 9 of set_2; the checks at the end of this test
        // read these two rows back.
        QVERIFY(s.db().ZapisDan(QStringLiteral("Setting"), QStringLiteral("set_2"), QString(), QStringLiteral("3")));
        QVERIFY(s.db().ZapisDan(QStringLiteral("Setting"), QStringLiteral("set_2"), QString(), QStringLiteral("9")));
    }
    MainWindow w(dir.path());
    // An empty lesson count is read as 0, which matches no item of the list.
    QCOMPARE(w.st().max_ur, 0);
    auto *lessons = child<QComboBox>(w, "ComboBox1");
    auto *passes = child<QComboBox>(w, "ComboBox2");
    QCOMPARE(lessons->currentIndex(), -1);
    QCOMPARE(passes->currentIndex(), -1);
    // Index 0 stands for 6 lessons in the first list and 1 pass in the second, and choosing it
    // writes these values to rows 3 and 9.
    lessons->setCurrentIndex(0);
    passes->setCurrentIndex(0);
    QCOMPARE(w.st().max_ur, 6);
    QCOMPARE(w.st().max_prohod, 1);
    QCOMPARE(cell(dir.path(), QStringLiteral("set_2"), 3), QStringLiteral("6"));
    QCOMPARE(cell(dir.path(), QStringLiteral("set_2"), 9), QStringLiteral("1"));
}

void TstWindow::toolPanelSwitch_data()
{
    // The test runs twice: once with the window growing by the panel's height, and once with
    // CheckBox6 keeping the window's size.
    QTest::addColumn<bool>("keepSize");
    QTest::newRow("window follows the panel") << false;
    QTest::newRow("window keeps its size") << true;
}

void TstWindow::toolPanelSwitch()
{
    QFETCH(bool, keepSize);
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (keepSize) {
        answerNext(w, QStringLiteral("Да"));
        click(w.tabButton(MainWindow::Tab::Nastroiki));
        // CheckBox6 writes "1" into set_3 row 2, and this stored value decides whether the window
        // grows.
        child<QCheckBox>(w, "CheckBox6")->click();
        QCOMPARE(cell(dir.path(), QStringLiteral("set_3"), 2), QStringLiteral("1"));
    }
    auto *sw = child<RectButton>(w, "LabPanInstr");
    auto *panel = child<QWidget>(w, "sPanel8");
    QCOMPARE(sw->caption(), QStringLiteral("▽ Панель инструментов"));
    QVERIFY(panel->isHidden());
    // The height before the panel opens; closing the panel must restore it in both rows of data.
    const int h = w.height();
    w.schedulePage()->LabPanInstrClick();
    QCOMPARE(sw->caption(), QStringLiteral("△ Панель инструментов"));
    QVERIFY(!panel->isHidden());
    QCOMPARE(panel->height(), 151);
    // Without CheckBox6 the window grows by the panel's 151; for example, a height of 600 becomes
    // 751.
    QCOMPARE(w.height(), keepSize ? h : h + 151);

    w.schedulePage()->LabPanInstrClick();
    QCOMPARE(sw->caption(), QStringLiteral("▽ Панель инструментов"));
    QVERIFY(panel->isHidden());
    QCOMPARE(w.height(), h);
    QVERIFY(!child<QWidget>(w, "Panel1")->isHidden());

    // Near the bottom of the screen the grown window moves up (and shrinks if it must).
    const QRect avail = w.screen()->availableGeometry();
    // The height is capped at the available height minus 100, so the window can be placed at the
    // bottom of the screen.
    w.resize(w.width(), std::min(h, avail.height() - 100));
    // The window's top is placed at bottom - frameHeight + 1, so the bottom of the frame lands
    // exactly on the available bottom; for example, with bottom 1039 and a frame 700 high, the
    // frame spans 340 to 1039.
    w.move(w.x(), avail.bottom() - w.frameGeometry().height() + 1);
    w.schedulePage()->LabPanInstrClick();
    // Moves and resizes can arrive late through the window system, so the check repeats until the
    // frame fits inside the available area.
    QTRY_VERIFY(w.frameGeometry().top() >= avail.top() && w.frameGeometry().bottom() <= avail.bottom());
    // The second click closes the tool panel again, so the window leaves this test in its starting
    // state.
    w.schedulePage()->LabPanInstrClick();
}

void TstWindow::messagesAndClosing()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // Showing a message disables the tab bar behind it.
    w.Rct_SoobPokaz(QStringLiteral("Проверка"), 0);
    QVERIFY(!child<QWidget>(w, "Rct_Tab")->isEnabled());
    // A handler that ends its own work while the message shows leaves the window disabled.
    w.FormEnable(true);
    QVERIFY(!child<QWidget>(w, "Rct_Tab")->isEnabled());
    QVERIFY(!child<QWidget>(w, "ImgError")->isVisible());
    QVERIFY(InfoPanel::captions().contains(w.infoPanel()->button()->text()));
    // Dragged by a free spot: it follows the pointer and is no longer kept centred.
    InfoPanel *info = w.infoPanel();
    const QPoint start = info->pos();
    // The pointer is pressed at (10, 10) and moved to (40, 30) with the left button held, so the
    // panel must move by (30, 20).
    QTest::mousePress(info, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(info->FPressed);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), info->mapToGlobal(QPointF(40, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(info, &move);
    QTest::mouseRelease(info, Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(!info->FPressed);
    QCOMPARE(info->pos(), start + QPoint(30, 20));
    QVERIFY(!info->centred());
    closeInfo(w);
    QVERIFY(!w.infoPanel()->isVisible());
    // Closing the message enables the tab bar again.
    QVERIFY(child<QWidget>(w, "Rct_Tab")->isEnabled());

    // Closing asks; only "Да" closes.
    QString asked;
    answerNext(w, QStringLiteral("Нет"), &asked);
    // close() returns false when the question is answered "Нет", and the window stays visible.
    QVERIFY(!w.close());
    QCOMPARE(asked, QStringLiteral("Несохраненные данные будут удалены.\nЗакрыть программу?"));
    QVERIFY(w.isVisible());
    answerNext(w, QStringLiteral("Да"));
    QVERIFY(w.close());
    // After an accepted close, RecExit is set to 1.
    QCOMPARE(w.st().RecExit, 1);
}

void TstWindow::secondCopyInProcess()
{
    QTemporaryDir dir;
    MainWindow first(dir.path());
    QVERIFY(!first.secondCopy());
    // An error wears the fatal message's look but only closes.
    {
        bool endedByError = false;
        // The handler stands in for ending the program; the flag shows whether an error would have
        // ended it.
        first.setFatalExitHandler([&endedByError] { endedByError = true; });
        first.show();
        // Prompt::Error shows the error picture and the "Какая жаль" caption, yet its button only
        // closes the message.
        first.Rct_SoobPokaz(QStringLiteral("Не удалось сохранить файл"), Prompt::Error);
        QCOMPARE(first.infoPanel()->button()->text(), QStringLiteral("Какая жаль"));
        QVERIFY(child<QWidget>(first, "ImgError")->isVisible());
        first.infoPanel()->button()->click();
        QVERIFY(!endedByError);
        QVERIFY(!first.infoPanel()->isVisible());
        QVERIFY(first.tabButton(MainWindow::Tab::Nastroiki)->isEnabled());
        first.Rct_SoobPokaz(QStringLiteral("Готово"), Prompt::Info);
        QVERIFY(first.infoPanel()->button()->text() != QStringLiteral("Какая жаль"));
        QVERIFY(!child<QWidget>(first, "ImgError")->isVisible());
        first.infoPanel()->button()->click();
        first.hide();
    }
    bool ended = false;
    {
        // The first window still holds the lock, so this one, in the same process and folder, is
        // refused.
        MainWindow second(dir.path());
        second.setFatalExitHandler([&ended] { ended = true; });
        QVERIFY(second.secondCopy());
        QCOMPARE(second.infoPanel()->text(), QStringLiteral("Программа уже запущена"));
        QCOMPARE(second.infoPanel()->button()->text(), QStringLiteral("Какая жаль"));
        QVERIFY(child<QWidget>(second, "ImgError")->isVisibleTo(&second));
        second.show();
        QVERIFY(second.infoPanel()->isVisible());
        second.infoPanel()->button()->click();
        // The fatal message's button calls the exit handler instead of merely closing.
        QVERIFY(ended);
        QVERIFY(second.close()); // ending asks nothing
    }
    // Neither a later message nor closing the window escapes the fatal one:
    // closing ends the program without a question.
    {
        MainWindow second(dir.path());
        ended = false;
        second.setFatalExitHandler([&ended] { ended = true; });
        second.show();
        // A later message does not replace the text of the fatal one.
        second.Rct_SoobPokaz(QStringLiteral("Импорт завершён"), 0);
        QCOMPARE(second.infoPanel()->text(), QStringLiteral("Программа уже запущена"));
        // While the fatal message is up, Dial answers "Нет" without showing the question panel.
        QCOMPARE(second.Dial(QStringLiteral("Продолжить?")), QStringLiteral("Нет"));
        QVERIFY(!second.questionPanel()->isVisible());
        QVERIFY(second.close());
        QVERIFY(ended);
        QCOMPARE(second.st().RecExit, 1);
    }
    // The refused copies leave the first window's message panel alone.
    QVERIFY(!first.infoPanel()->isVisible());
    // While the first copy runs every further one is refused.
    MainWindow third(dir.path());
    // The empty handler means that a fatal exit ends nothing while this last window is refused and
    // later destroyed.
    third.setFatalExitHandler([] {});
    QVERIFY(third.secondCopy());
}

void TstWindow::secondCopyOfRunningProgram()
{
    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The real program runs offscreen, with the same runtime folder, so its lock is the one these
    // windows check.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(RASPEDIT_GUI), {});
    QVERIFY(program.waitForStarted());
    // Waits up to 20 s for the program to take the lock and to create data.bcs in its working
    // folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(MainWindow::lockFileName()), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("data.bcs"))), 20000);
    {
        MainWindow second(dir.path());
        second.setFatalExitHandler([] {});
        QVERIFY(second.secondCopy());
        QCOMPARE(second.infoPanel()->text(), QStringLiteral("Программа уже запущена"));
    }
    // Once the program is killed, the next window in the same folder is no longer a second copy.
    program.kill();
    program.waitForFinished();
    MainWindow after(dir.path());
    QVERIFY(!after.secondCopy());
}

void TstWindow::oldFilesImportedOnce()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("setting.ini")),
              QStringLiteral("12\n14\n~end~\nФизкультура\n~end~\n10.0.0.5\n9000\nadmin\nsecret\n0\n1\n1\n"
                             "1\n0\n7\n0\n0\n0\n1\n\n2\n0\n0\n"));
    // Old load file: the classes "5 а" and "6 Б" must become "5а" and "6б", and the two teachers
    // become the two entries in mas_Ped.
    writeFile(dir.filePath(QStringLiteral("nagruz.ini")),
              QStringLiteral("5 а|6 Б|\nПетров П.П.|Физика;Химия;||\nСидорова А.А.||Музыка;|\n~end~\n"));
    {
        MainWindow w(dir.path());
        QVERIFY(!w.infoPanel()->isVisible());
        QVERIFY(enabled(w, MainWindow::Tab::Raspisanie));
        QCOMPARE(w.st().mas_Klass.size(), 2);
        QCOMPARE(w.st().mas_Klass[1].value(1), QStringLiteral("6б"));
        QCOMPARE(w.st().mas_Ped.size(), 2);
        QCOMPARE(w.st().max_ur, 7);
        QCOMPARE(w.st().mas_kab, (QStringList{QStringLiteral("12"), QStringLiteral("14")}));
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
        QCOMPARE(child<QLineEdit>(w, "sEdit2")->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(cell(dir.path(), QStringLiteral("set_1"), 1), QStringLiteral("1"));
    }
    // A second start must not import the old files again: the counts of classes, teachers and
    // rooms stay the same.
    MainWindow again(dir.path());
    QCOMPARE(again.st().mas_Klass.size(), 2);
    QCOMPARE(again.st().mas_Ped.size(), 2);
    QCOMPARE(rows(dir.path(), QStringLiteral("Kab")), 2);
}

void TstWindow::removalPanel()
{
    QTemporaryDir dir;
    MainWindow w(dir.path());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Day files are named dd.MM.yyyy.ini in r_data and are written after start-up, so the panel
    // must list what is on disk now.
    writeFile(dir.filePath(QStringLiteral("r_data/01.02.2020.ini")), QStringLiteral("x"));
    writeFile(dir.filePath(QStringLiteral("r_data/05.02.2020.ini")), QStringLiteral("x"));
    answerNext(w, QStringLiteral("Да"));
    click(w.tabButton(MainWindow::Tab::Nastroiki));
    click(child<QWidget>(w, "Rectangle96"));
    DelRaspPanel *panel = w.delRaspPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!child<QWidget>(w, "Tab_4")->isEnabled());
    // Removing up to 5 February 2020 deletes the file of 1 February, while the selected day's own
    // file is kept, as the last two checks show.
    panel->calendar()->setSelectedDate(QDate(2020, 2, 5));
    click(child<QPushButton>(w, "Button6"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(infoText(w), QStringLiteral("Готово"));
    closeInfo(w);
    QVERIFY(child<QWidget>(w, "Tab_4")->isEnabled());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r_data/01.02.2020.ini"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("r_data/05.02.2020.ini"))));
}

// The demonstration school opens with its classes, and a second run refuses the folder.
void TstWindow::demoSchool()
{
    QTemporaryDir dir;
    QProcess cli;
    // The command-line tool builds the demonstration school in `dir`, and each run is given up to
    // two minutes.
    cli.start(QStringLiteral(RASPEDIT_CLI), {QStringLiteral("--base"), dir.path(), QStringLiteral("demo")});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    // the school days of this week and the three before it less one holiday,
    // and no day file on a weekend (the reports would count it as a school day)
    const QStringList days = QDir(dir.filePath(QStringLiteral("r_data"))).entryList({QStringLiteral("*.ini")});
    QCOMPARE(days.size(), 19);
    // section(u'.', 0, 2) keeps "dd.MM.yyyy" from the file name; for example, "05.02.2020.ini"
    // gives "05.02.2020", and dayOfWeek must fall between 1 and 5 (Monday to Friday).
    for (const QString &f : days)
        QVERIFY2(QDate::fromString(f.section(u'.', 0, 2), QStringLiteral("dd.MM.yyyy")).dayOfWeek() <= 5, qPrintable(f));
    {
        MainWindow w(dir.path());
        QVERIFY(!w.infoPanel()->isVisible());
        // The demonstration school holds 11 classes and 25 teachers.
        QCOMPARE(w.st().mas_Klass.size(), 11);
        QCOMPARE(w.st().mas_Ped.size(), 25);
        QVERIFY(enabled(w, MainWindow::Tab::Raspisanie));
        QVERIFY(child<QWidget>(w, "Tab_1")->isVisibleTo(&w));
    }
    const int before = rows(dir.path(), QStringLiteral("Nagruzka"));
    cli.start(QStringLiteral(RASPEDIT_CLI), {QStringLiteral("--base"), dir.path(), QStringLiteral("demo")});
    QVERIFY(cli.waitForFinished(120000));
    // A second "demo" on the same folder ends with exit code 1 and a message on stderr, and it
    // adds no Nagruzka rows.
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(!cli.readAllStandardError().isEmpty());
    QCOMPARE(rows(dir.path(), QStringLiteral("Nagruzka")), before);
}

// On "Нагрузка" every teacher name is whole: each row is as high as its name
// wrapped at the column's width, also after a lower window brings the scroll
// bar (which narrows the column) and after it goes again. A load cell keeps
// one line per subject within its row; a subject too long for the column is
// cut and the cell's hint lists the subjects whole.
void TstWindow::loadPageLongNames()
{
    QTemporaryDir dir;
    const QString longName = QStringLiteral("Королева-Щербакова Александра Владимировна");
    const QStringList subjects{QStringLiteral("Изобразит. искусство"), QStringLiteral("Обществознание"),
                               QStringLiteral("Астрономия")};
    // The steps run in order, each as its own process: the demonstration school, a teacher with a
    // long name, that teacher's load in 5а, and a second long-named teacher.
    const QList<QStringList> steps{
        {QStringLiteral("demo")},
        {QStringLiteral("ref"), QStringLiteral("add-teacher"), longName},
        QStringList{QStringLiteral("ref"), QStringLiteral("set-load"), longName, QStringLiteral("5а")} + subjects,
        {QStringLiteral("ref"), QStringLiteral("add-teacher"),
         QStringLiteral("Остроградский-Вышнеградский Константин Аполлинариевич")}};
    for (const QStringList &args : steps) {
        QProcess cli;
        cli.start(QStringLiteral(RASPEDIT_CLI), QStringList{QStringLiteral("--base"), dir.path()} + args);
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
    }
    MainWindow w(dir.path());
    w.resize(1300, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // After this call the load page's teacher table must be visible.
    w.SostMeuProg(false, true, false, false, false);
    auto *ped = child<QTableWidget>(w, "SGPedFIO");
    QVERIFY(ped && ped->isVisible());
    // The names count as whole when column 1 fills the viewport and every row is at least as high
    // as its size hint; the cast reaches the public sizeHintForRow of QAbstractItemView.
    const auto namesWhole = [ped] {
        if (ped->columnWidth(1) != ped->viewport()->width())
            return false;
        for (int r = 0; r < ped->rowCount(); ++r)
            if (ped->rowHeight(r) < static_cast<QAbstractItemView *>(ped)->sizeHintForRow(r))
                return false;
        return true;
    };
    QTRY_VERIFY(namesWhole());
    // At 450 the table needs a vertical scroll bar and at 1400 it does not; each time the rows
    // must refit the changed column width.
    for (const int height : {450, 1400}) {
        w.resize(1300, height);
        QTRY_COMPARE(ped->verticalScrollBar()->isVisible(), height < 1000);
        QTRY_VERIFY(namesWhole());
    }

    int row = -1;
    for (int r = 0; r < ped->rowCount(); ++r)
        if (ped->item(r, 1)->text() == longName)
            row = r;
    QVERIFY(row >= 0);
    // Selecting the long-named teacher fills the load table with that teacher's subjects.
    ped->setCurrentCell(row, 1);
    auto *load = child<QTableWidget>(w, "SGPredmet");
    QVERIFY(load->isVisible());
    // The header is compared in lower case, so only the class's name matters and not its case.
    QCOMPARE(load->horizontalHeaderItem(1)->text().toLower(), QStringLiteral("5а"));
    QCOMPARE(load->item(0, 1)->text(), subjects.join(u'\n'));
    QCOMPARE(load->item(0, 1)->toolTip(), subjects.join(u'\n'));
    // With word wrap off, each subject stays on one line; a subject too long for the column is
    // cut, and the hint holds the full list.
    QVERIFY(!load->wordWrap());
    QVERIFY(load->rowHeight(0) >= static_cast<QAbstractItemView *>(load)->sizeHintForRow(0));
    // Three subjects need at least three line spacings of height.
    QVERIFY(load->rowHeight(0) >= 3 * load->fontMetrics().lineSpacing());
    // A cell whose subjects fit needs no hint.
    int fitting = 0;
    for (int r = 0; r < ped->rowCount() && !fitting; ++r) {
        ped->setCurrentCell(r, 1);
        for (int c = 1; c < load->columnCount(); ++c) {
            // A cell counts as fitting when every subject line is narrower than the column minus
            // 12 pixels.
            const QStringList lines = load->item(0, c)->text().split(u'\n', Qt::SkipEmptyParts);
            if (!lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [&](const QString &l) {
                    return load->fontMetrics().horizontalAdvance(l) < load->columnWidth(c) - 12;
                })) {
                QCOMPARE(load->item(0, c)->toolTip(), QString());
                ++fitting;
            }
        }
    }
    // At least one fitting cell must be found, or the check for a missing hint would never have
    // run.
    QVERIFY(fitting > 0);
    w.setFatalExitHandler([] {});
}

// QTEST_MAIN creates the QApplication these widget tests need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TstWindow)
#include "tst_window.moc"

// The schedule page's tool-panel groups and floating panels in real widgets,
// on the demonstration school: the hours of the day, the display modes, the
// list of lessons without a teacher, an auto-arrangement run and its undo,
// the grid's weekday bar with its counters, and the teacher's week.
#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "analysis/locks.h"
#include "analysis/teachers.h"
#include "core/helpers.h"
#include "refdata/database.h"
#include "schedule/daytable.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/schedulepanels.h"
#include "ui/scheduleview.h"
#include "ui/widgets.h"
#include "export/htmlclip.h"
#include "uitestutil.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;

namespace {

// A teacher who teaches one subject in two classes: the subject and the two columns.
struct Shared
{
    QString subject;
    int col1 = 0, col2 = 0;
};
Shared sharedLesson(const ProgramState &st, int classes)
{
    for (const QStringList &row : st.mas_Nagruzka)
        for (int a = 1; a <= classes && a + 2 < row.size(); ++a)
            for (const QString &s : row[a + 2].split(u'\r', Qt::SkipEmptyParts))
                for (int b = a + 1; b <= classes && b + 2 < row.size(); ++b)
                    if (row[b + 2].split(u'\r').contains(s))
                        return {s, a, b};
    return {};
}

struct CellState
{
    QString ur, kab, uch;
    TFontStyles styl;
    bool operator==(const CellState &) const = default;
};
QList<CellState> snapshot(const DayTable &t)
{
    QList<CellState> s;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            s.append({t.cell(i, j).ur, t.cell(i, j).kab, t.cell(i, j).uch, t.cell(i, j).styl});
    return s;
}

} // namespace

class TstPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hoursOfTheDay();
    void displayModes();
    void missingTeachers();
    void lockListAndRemoveAll();
    void arrangementAndUndo();
    void stopEndsAnEndlessPass();
    void arrangementThroughButtonsThenSave();
    void gridWeekdaysAndBadges();
    void teacherWeek();
    void teacherWeekKeepsBracketsWhole();
    void teacherChoiceShowsLongNames();

private:
    // The demonstration school's Monday put on the table from the grid.
    void fillMonday();
    // The grid tab's data: the table shows weekday 1 of the grid.
    void enterGrid();
    // A right click on lesson (row, col) of the table and the menu entry `action`.
    void cellMenu(int row, int col, const char *action);
    SchedulePanels &panels() { return *m_w->schedulePage()->panels(); }
    DayTable &table() { return m_w->table(); }

    QTemporaryDir m_runtime;
    QTemporaryDir m_school;
    std::unique_ptr<MainWindow> m_w;
};

void TstPanels::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    const QString error = makeDemoSchool(m_school.path(), false);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstPanels::init()
{
    m_w = std::make_unique<MainWindow>(m_school.path());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QVERIFY(!m_w->infoPanel()->isVisible());
    if (table().cols() == 0)
        KlassCreate(m_w->st(), table());
    QVERIFY(table().cols() > 1);
}

void TstPanels::cleanup()
{
    m_w.reset();
}

void TstPanels::fillMonday()
{
    auto *picker = child<QDateEdit>(*m_w, "sDateTimePicker3");
    QDate d = QDate::currentDate();
    d = d.addDays(1 - d.dayOfWeek());
    picker->setDate(d);
    QString asked;
    answerNext(*m_w, QStringLiteral("Да"), &asked);
    click(child<QWidget>(*m_w, "img_SB9"));
    QCOMPARE(asked, displayText(gridFillQuestion(d)));
    QCOMPARE(table().cell(1, 1).ur, setkaUr(m_w->st(), 1, 1, 1));
}

void TstPanels::enterGrid()
{
    ProgramState &st = m_w->st();
    st.vibr_den_set = 1;
    QString error;
    QVERIFY(dejstv(st, m_w->db(), table(), m_w->engine(), m_w->gridBar(), &error));
    m_w->schedulePage()->setGridMode(true);
    QVERIFY(!table().cell(1, 1).ur.isEmpty());
}

void TstPanels::cellMenu(int row, int col, const char *action)
{
    ScheduleView *v = m_w->schedulePage()->view();
    auto *area = qobject_cast<QAbstractScrollArea *>(v->body());
    QVERIFY(area);
    const QRect r = v->cellRect(row, col);
    QVERIFY(r.isValid());
    QTest::mouseClick(area->viewport(), Qt::RightButton, {}, area->viewport()->mapFrom(v, r.center()));
    QAction *a = v->popupMenu()->findChild<QAction *>(QLatin1String(action));
    QVERIFY(a);
    v->popupMenu()->hide();
    a->trigger();
}

// The hours panel lists every teacher of the day once, sorted, with KolUrUUchVDen;
// an empty day says "Ничего не найдено".
void TstPanels::hoursOfTheDay()
{
    fillMonday();
    click(child<QWidget>(*m_w, "img_SB3"));
    auto *panel = child<QWidget>(*m_w, "Rct_KolUrUch");
    QVERIFY(panel->isVisible());
    QVERIFY(!child<QWidget>(*m_w, "Tab_1")->isEnabled());
    auto *grid = child<QTableWidget>(*m_w, "StringGrid2");
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Учитель"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Кол-во часов"));
    const QList<UchHours> want = hoursPerTeacher(table());
    QVERIFY(want.size() > 3);
    QCOMPARE(grid->rowCount(), want.size());
    int total = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QCOMPARE(grid->item(r, 0)->text(), want[r].uchitel);
        QCOMPARE(grid->item(r, 1)->text().toInt(), KolUrUUchVDen(table(), want[r].uchitel));
        if (r > 0)
            QVERIFY(grid->item(r - 1, 0)->text() < grid->item(r, 0)->text());
        total += want[r].hours;
    }
    QVERIFY(total > 0);
    // Every name whole: the teacher column as wide as the longest name needs,
    // both columns within the grid's viewport and the grid within the panel.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    for (int r = 0; r < grid->rowCount(); ++r)
        QVERIFY2(grid->fontMetrics().horizontalAdvance(grid->item(r, 0)->text()) + margin <= grid->columnWidth(0),
                 qPrintable(grid->item(r, 0)->text()));
    QTRY_VERIFY(grid->columnWidth(0) + grid->columnWidth(1) <= grid->viewport()->width());
    QVERIFY(panel->rect().contains(grid->geometry()));
    click(child<QWidget>(*m_w, "Image10"));
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());

    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            table().cell(i, j) = DayCell{};
    click(child<QWidget>(*m_w, "img_SB3"));
    QVERIFY(!panel->isVisible());
    QCOMPARE(infoText(*m_w), QStringLiteral("Ничего не найдено"));
    closeInfo(*m_w);
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());
}

// The three display modes repaint the cells; F8/F9 (a mode set in the model)
// tick the matching radio button; "окна" shows the gap counters.
void TstPanels::displayModes()
{
    fillMonday();
    const Shared sh = sharedLesson(m_w->st(), table().cols());
    QVERIFY(!sh.subject.isEmpty());
    for (int c : {sh.col1, sh.col2}) {
        table().cell(1, c).ur = sh.subject;
        table().cell(1, c).uch.clear();
    }
    m_w->engine().PoiskUchit(QString(), 1);
    click(child<QWidget>(*m_w, "LabPanInstr")); // the tool panel opens
    auto *r2 = child<QRadioButton>(*m_w, "sRadioButton2");
    auto *r3 = child<QRadioButton>(*m_w, "sRadioButton3");
    auto *r4 = child<QRadioButton>(*m_w, "sRadioButton4");
    QVERIFY(r2->isChecked());
    QCOMPARE(r2->toolTip(), QStringLiteral("Показать совпадения уроков (F8)"));
    QCOMPARE(r4->toolTip(), QStringLiteral("Показать предметы выбранного учителя (F9)"));
    QVERIFY(table().cell(1, sh.col1).fill != kFillWhite);
    QCOMPARE(table().cell(1, sh.col1).fill, table().cell(1, sh.col2).fill);
    QCOMPARE(table().cell(1, sh.col1).urColor, kFontWhite);

    click(r3);
    QCOMPARE(table().regim, DayTable::Regim::sRadioButton3);
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            QCOMPARE(table().cell(i, j).fill, kFillWhite);

    // "выбранного учителя" after focusing the shared lesson: that teacher's lessons only.
    table().focus = {DayFocus::Lesson, 1, sh.col1};
    click(r4);
    QCOMPARE(table().regim, DayTable::Regim::sRadioButton4);
    m_w->engine().RBut4Click(1, sh.col1);
    panels().syncFromModel();
    QVERIFY(table().cell(1, sh.col1).fill != kFillWhite);
    QVERIFY(table().cell(1, sh.col2).fill != kFillWhite);
    QCOMPARE(child<QLabel>(*m_w, "sLabel7")->text(), table().cell(1, sh.col1).uch);

    // F8 in a cell: the model's mode comes back to the buttons.
    m_w->st().radio_but_click = 1;
    table().regim = DayTable::Regim::sRadioButton2;
    m_w->engine().RBut2Click(1, sh.col1);
    m_w->st().radio_but_click = 0;
    panels().syncFromModel();
    QVERIFY(r2->isChecked());

    auto *okna = child<QCheckBox>(*m_w, "CheckBox4");
    okna->click();
    QVERIFY(table().CheckBox4);
    bool any = false;
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            any = any || table().cell(i, j).oknaVisible;
    QVERIFY(any);
    okna->click();
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            QVERIFY(!table().cell(i, j).oknaVisible);
}

// A lesson nobody teaches makes the icon blink; clicking it lists the lesson.
void TstPanels::missingTeachers()
{
    fillMonday();
    auto *icon = child<QWidget>(*m_w, "Img_Migan");
    table().cell(2, 1).ur = QStringLiteral("Астрономия");
    table().cell(2, 1).uch.clear();
    m_w->engine().NetUchit();
    panels().syncFromModel();
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QStringLiteral("Нажми меня"));
    QVERIFY(child<QTimer>(*m_w, "Timer4")->isActive());
    click(icon);
    QVERIFY(!icon->isVisible());
    auto *panel = m_w->schedulePage()->panels()->netUchPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!child<QWidget>(*m_w, "Tab_1")->isEnabled());
    QVERIFY(panel->memo()->toPlainText().contains(QStringLiteral("Астрономия")));
    QVERIFY(QStringList({QStringLiteral("Печально"), QStringLiteral("Ну и ладно"), QStringLiteral("Я все исправлю"),
                         QStringLiteral("Так надо")})
                .contains(panel->button()->text()));
    panels().syncFromModel(); // a repaint does not bring the clicked icon back
    QVERIFY(!icon->isVisible());
    panel->button()->click();
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());
}

// Ticking a subject in the lock list locks its lessons; "Снять все блокировки"
// unticks every subject and unlocks every cell.
void TstPanels::lockListAndRemoveAll()
{
    fillMonday();
    child<QRadioButton>(*m_w, "sRadioButton3")->click(); // no highlighting: no question
    auto *list = child<QListWidget>(*m_w, "sCheckListBox1");
    const QList<LockListEntry> &state = m_w->st().sCheckListBox1;
    QCOMPARE(list->count(), state.size());
    // The school's subjects ("Астрономия", "Физкультура") show whole beside the scroll bar.
    QVERIFY(list->count() > 10);
    QVERIFY(list->sizeHintForColumn(0) <= list->viewport()->width());
    int item = -1;
    for (int k = 0; k < state.size() && item < 0; ++k)
        for (int j = 1; j <= table().cols() && item < 0; ++j)
            if (!state[k].checked && table().cell(1, j).ur == state[k].name)
                item = k;
    QVERIFY(item >= 0);
    const QString subject = state[item].name;
    list->item(item)->setCheckState(Qt::Checked);
    QVERIFY(state[item].checked);
    int locked = 0;
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            if (table().cell(i, j).ur == subject) {
                QVERIFY(table().cell(i, j).locked());
                ++locked;
            }
    QVERIFY(locked > 0);

    auto *n2 = list->findChild<QAction *>(QStringLiteral("N2"));
    QVERIFY(n2);
    QCOMPARE(n2->text(), QStringLiteral("Снять все блокировки"));
    n2->trigger();
    for (int k = 0; k < list->count(); ++k) {
        QVERIFY(!state[k].checked);
        QCOMPARE(list->item(k)->checkState(), Qt::Unchecked);
    }
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j)
            QVERIFY(!table().cell(i, j).locked());
}

// A run with a fixed seed over two passes removes a coincidence, shows its
// progress, enables undo; undo brings the day back as it was.
void TstPanels::arrangementAndUndo()
{
    fillMonday();
    const Shared sh = sharedLesson(m_w->st(), table().cols());
    for (int c : {sh.col1, sh.col2}) {
        table().cell(1, c).ur = sh.subject;
        table().cell(1, c).uch.clear();
    }
    m_w->engine().PoiskUchit(QString(), 1);
    QVERIFY(!noCoincidence(table()));
    const QList<CellState> before = snapshot(table());
    m_w->st().max_prohod = 2;
    panels().setArrangeSeed(20261212);

    auto *c1 = child<QWidget>(*m_w, "Circle1");
    auto *c2 = child<QWidget>(*m_w, "Circle2");
    auto *c3 = child<QWidget>(*m_w, "Circle3");
    QVERIFY(c1->isEnabled());
    QVERIFY(!c2->isEnabled());
    QVERIFY(!c3->isEnabled());
    // Seen while the run goes on, and a stop should it not end by itself.
    bool sawRunning = false, sawProgress = false;
    QTimer watch;
    watch.setInterval(2);
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!panels().arrangementRunning())
            return;
        sawRunning = sawRunning || (c2->isEnabled() && !c1->isEnabled() &&
                                    !child<QWidget>(*m_w, "CBox11")->isEnabled() &&
                                    !child<QWidget>(*m_w, "Rct_Tab")->isEnabled());
        sawProgress = sawProgress || (panels().progressPanel()->isVisible() &&
                                      panels().progressPanel()->label()->text().startsWith(QStringLiteral("Проход ")));
    });
    watch.start();
    QTimer::singleShot(30000, this, [&] {
        if (panels().arrangementRunning())
            panels().Circle2Click();
    });
    QString asked;
    answerNext(*m_w, QStringLiteral("Да"), &asked);
    click(c1);
    watch.stop();
    QCOMPARE(asked, displayText(QStringLiteral("Несохраненные данные будут удалены.\r\nПродолжить?")));
    QCOMPARE(infoText(*m_w), QStringLiteral("Готово!"));
    QVERIFY(sawRunning);
    QVERIFY(sawProgress);
    QVERIFY(!panels().progressPanel()->isVisible());
    QVERIFY(noCoincidence(table()));
    QVERIFY(snapshot(table()) != before);
    closeInfo(*m_w);
    QVERIFY(c1->isEnabled());
    QVERIFY(!c2->isEnabled());
    QVERIFY(c3->isEnabled());
    QVERIFY(child<QWidget>(*m_w, "Rct_Tab")->isEnabled());

    answerNext(*m_w, QStringLiteral("Да"), &asked);
    click(c3);
    QCOMPARE(asked, displayText(QStringLiteral("Вернуть предыдущее состояние расписания?")));
    QCOMPARE(infoText(*m_w), QStringLiteral("Готово"));
    closeInfo(*m_w);
    QCOMPARE(snapshot(table()), before);
    QVERIFY(!c3->isEnabled());
    QVERIFY(c1->isEnabled());
}

// Two locked lessons of one teacher in one row can never be parted: the pass
// runs until Stop, which ends the run at once with the request for manual
// moves; the later passes are never run.
void TstPanels::stopEndsAnEndlessPass()
{
    fillMonday();
    const Shared sh = sharedLesson(m_w->st(), table().cols());
    for (int c : {sh.col1, sh.col2}) {
        table().cell(1, c).ur = sh.subject;
        table().cell(1, c).uch.clear();
    }
    m_w->engine().PoiskUchit(QString(), 1);
    lockCell(table(), 1, sh.col1);
    lockCell(table(), 1, sh.col2);
    m_w->st().max_prohod = 3;
    panels().setArrangeSeed(7);
    auto *c1 = child<QWidget>(*m_w, "Circle1");
    auto *c2 = child<RectButton>(*m_w, "Circle2");
    bool idleAtOnce = false, dayKept = false, askedMeanwhile = false, tableKept = false;
    QTimer stopper;
    stopper.setInterval(20);
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (!panels().arrangementRunning() || !c2->isEnabled())
            return;
        stopper.stop();
        // The table belongs to the run: no other grid day comes into it meanwhile.
        const int day = m_w->st().vibr_den_set;
        panels().rctSetClick(day % kWeekdays + 1);
        dayKept = m_w->st().vibr_den_set == day;
        click(c2);
        idleAtOnce = c1->isEnabled() && !c2->isEnabled() && panels().arrangementRunning();
        // Save and clear do nothing until the stopped run has ended.
        const QList<CellState> now = snapshot(table());
        for (const char *icon : {"img_SB10", "img_SB11"}) {
            QTimer::singleShot(50, this, [&] {
                if (m_w->questionPanel()->isVisible()) {
                    askedMeanwhile = true;
                    m_w->questionPanel()->yes()->click();
                }
            });
            click(child<QWidget>(*m_w, icon));
        }
        tableKept = snapshot(table()) == now;
    });
    stopper.start();
    answerNext(*m_w, QStringLiteral("Да"));
    click(c1);
    QVERIFY(idleAtOnce);
    QVERIFY(dayKept);
    QVERIFY(!askedMeanwhile);
    QVERIFY(tableKept);
    QVERIFY(!panels().arrangementRunning());
    QCOMPARE(infoText(*m_w),
             QStringLiteral("Сделайте несколько перестановок вручную и повторите автоподбор еще раз"));
    closeInfo(*m_w);
    QVERIFY(m_w->st().var_rasp[1].sum != -1);
    QCOMPARE(m_w->st().var_rasp[2].sum, -1);
    QCOMPARE(m_w->st().var_rasp[3].sum, -1);
    QVERIFY(child<QWidget>(*m_w, "Circle3")->isEnabled());
    QVERIFY(!panels().progressPanel()->isVisible());
}

// As a user does it: start, "Да", the final message closed with its button,
// then every tool of the page is usable again and the result is saved; the
// same after undo.
void TstPanels::arrangementThroughButtonsThenSave()
{
    fillMonday();
    panels().setArrangeSeed(5);
    QTimer::singleShot(30000, this, [&] {
        if (panels().arrangementRunning())
            panels().Circle2Click();
    });
    const auto idleControls = [&] {
        for (const char *name : {"CBox11", "CBox12", "CBox21", "CBox22", "sCheckListBox1", "sGroupBox1", "sGroupBox4",
                                 "img_SB11", "img_SB10", "sDateTimePicker3", "sMemo1", "CheckBox4", "Rct_Tab"}) {
            auto *c = child<QWidget>(*m_w, name);
            if (!c || !c->isEnabled())
                return QString::fromLatin1(name);
        }
        return QString();
    };
    answerNext(*m_w, QStringLiteral("Да"));
    click(child<QWidget>(*m_w, "Circle1"));
    QVERIFY(!infoText(*m_w).isEmpty());
    closeInfo(*m_w);
    QCOMPARE(idleControls(), QString());

    const QDate d = child<QDateEdit>(*m_w, "sDateTimePicker3")->date();
    QFile::remove(dayFilePath(m_w->st(), dayFileName(d)));
    answerNext(*m_w, QStringLiteral("Да"));
    click(child<QWidget>(*m_w, "img_SB11"));
    QCOMPARE(infoText(*m_w), QStringLiteral("Расписание на ") + day2(d) + QStringLiteral(" успешно сохранено"));
    closeInfo(*m_w);
    QVERIFY(QFile::exists(dayFilePath(m_w->st(), dayFileName(d))));

    answerNext(*m_w, QStringLiteral("Да"));
    click(child<QWidget>(*m_w, "Circle3"));
    closeInfo(*m_w);
    QCOMPARE(idleControls(), QString());
}

// The weekday bar switches the grid day and keeps the edits of the day left;
// the counters show on the days that hold the lesson, whole, below the buttons.
void TstPanels::gridWeekdaysAndBadges()
{
    ProgramState &st = m_w->st();
    enterGrid();
    click(child<QWidget>(*m_w, "RctSetMas3"));
    QCOMPARE(st.vibr_den_set, 3);
    QCOMPARE(child<RectButton>(*m_w, "RctSetMas3")->fill(), kDayButtonSelected);
    QCOMPARE(child<RectButton>(*m_w, "RctSetMas1")->fill(), kDayButtonIdle);
    QCOMPARE(table().cell(1, 1).ur, setkaUr(st, 3, 1, 1));
    QCOMPARE(table().cell(2, 2).kab, setkaKab(st, 3, 2, 2));
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());

    table().cell(1, 1).ur = QStringLiteral("Черчение");
    click(child<QWidget>(*m_w, "RctSetMas5"));
    QCOMPARE(table().cell(1, 1).ur, setkaUr(st, 5, 1, 1));
    click(child<QWidget>(*m_w, "RctSetMas3"));
    QCOMPARE(table().cell(1, 1).ur, QStringLiteral("Черчение"));

    // The counters of a lesson of class 1.
    const QString s = setkaUr(st, 1, 2, 1);
    QVERIFY(!s.isEmpty());
    const KolUr k = PodshetKolUr(st, m_w->gridBar(), s, 2, 1);
    panels().syncFromModel();
    for (int d = 1; d <= kWeekdays; ++d) {
        auto *badge = child<QWidget>(*m_w, QStringLiteral("Rct_Set_schet%1").arg(d).toLatin1().constData());
        QCOMPARE(badge->isVisible(), k.perDay[size_t(d)] > 0);
        if (!badge->isVisible())
            continue;
        QCOMPARE(child<QLabel>(*m_w, QStringLiteral("LabSet%1").arg(d).toLatin1().constData())->text(),
                 QString::number(k.perDay[size_t(d)]));
        auto *button = child<QWidget>(*m_w, QStringLiteral("RctSetMas%1").arg(d).toLatin1().constData());
        const QRect b(button->mapTo(m_w.get(), QPoint(0, 0)), button->size());
        const QRect g(badge->mapTo(m_w.get(), QPoint(0, 0)), badge->size());
        QCOMPARE(g.size(), QSize(kBadgeSize, kBadgeSize));
        QVERIFY(g.bottom() > b.bottom()); // hangs over the lower edge
        QCOMPARE(g.center().x(), b.center().x());
        QCOMPARE(badge->visibleRegion().boundingRect(), badge->rect()); // nothing clipped
    }
    auto *callout = child<QWidget>(*m_w, "OblKolUr");
    QVERIFY(callout->isVisible());
    QCOMPARE(child<QLabel>(*m_w, "Label11")->text(), QStringLiteral("Всего %1").arg(k.total));
    // The pointer over the body between the cells hides the bubble.
    {
        ScheduleView *v = m_w->schedulePage()->view();
        QWidget *vp = qobject_cast<QAbstractScrollArea *>(v->body())->viewport();
        const QRect c = v->cellRect(1, 1);
        QTest::mouseMove(vp, vp->mapFrom(v, QPoint(c.right() + 3, c.center().y())));
        QTRY_VERIFY(!callout->isVisible());
        QVERIFY(!m_w->gridBar().OblKolUr);
    }

    PodshetKolUr(st, m_w->gridBar(), QString(), 2, 1);
    m_w->gridBar().OblKolUr = false;
    panels().syncFromModel();
    for (int d = 1; d <= kWeekdays; ++d)
        QVERIFY(!child<QWidget>(*m_w, QStringLiteral("Rct_Set_schet%1").arg(d).toLatin1().constData())->isVisible());
    QVERIFY(!callout->isVisible());
}

// From a grid cell: one teacher opens the week at once, two teachers ask
// first; the copy icon puts an HTML table on the clipboard; closing enables
// the window again.
void TstPanels::teacherWeek()
{
    ProgramState &st = m_w->st();
    enterGrid();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    for (int i = 1; i <= table().rows(); ++i)
        for (int j = 1; j <= table().cols(); ++j) {
            const QString &h = table().cell(i, j).uch;
            if (!r1 && !h.isEmpty() && !h.contains(u','))
                r1 = i, c1 = j;
            if (!r2 && h.contains(QStringLiteral(", ")))
                r2 = i, c2 = j;
        }
    QVERIFY(r1 > 0);
    QVERIFY(r2 > 0);

    const QString teacher = table().cell(r1, c1).uch;
    cellMenu(r1, c1, "MenuItem25"); // "Расписание учителя"
    auto *panel = child<QWidget>(*m_w, "Rct_rasp_ucitelya");
    QVERIFY(panel->isVisible());
    QVERIFY(panel->isEnabled());
    QVERIFY(!child<QWidget>(*m_w, "Tab_1")->isEnabled());
    QCOMPARE(child<QLabel>(*m_w, "Label33")->text(), QStringLiteral("Учитель ") + teacher);
    QCOMPARE(child<QLabel>(*m_w, "Label32")->text(), weekTitle());
    auto *grid = child<QTableWidget>(*m_w, "StringGrid3");
    QCOMPARE(grid->columnCount(), 8);
    QCOMPARE(grid->rowCount(), st.max_ur);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("№"));
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), daySet(1));
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->currentColumn(), 1);
    // (the class and its brackets are held together by no-break spaces)
    QVERIFY(grid->item(r1 - 1, 1)->text().replace(QChar(0xA0), u' ').contains(table().cell(r1, c1).ur + QStringLiteral(" ( ")));
    QVERIFY(child<QWidget>(*m_w, "Image14")->isVisible());
    QVERIFY(!child<QWidget>(*m_w, "Rectangle44")->isVisible());

    // A message over the open week disables it and gives it back afterwards.
    m_w->Rct_SoobPokaz(QStringLiteral("Проверка"), 0);
    QVERIFY(!panel->isEnabled());
    closeInfo(*m_w);
    QVERIFY(panel->isEnabled());
    QVERIFY(!child<QWidget>(*m_w, "Tab_1")->isEnabled());

    click(child<QWidget>(*m_w, "Image14"));
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QVERIFY(mime && mime->hasHtml());
    QVERIFY(mime->html().contains(QStringLiteral("<table")));
    QCOMPARE(mime->html().count(QStringLiteral("<tr>")), st.max_ur + 1);
    // "HTML Format" with its header, and the plain text as a tab-separated table.
    QCOMPARE(mime->data(htmlFormatMime()), FormatHTMLClipboardHeader(mime->html().toUtf8()) + QByteArray(1, '\0'));
    const QStringList lines = mime->text().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), st.max_ur + 1);
    QCOMPARE(lines[0].split(u'\t').mid(0, 2), (QStringList{QStringLiteral("№"), daySet(1)}));
    QVERIFY(!mime->text().contains(u'<'));
    QCOMPARE(lines[r1].split(u'\t').size(), 8);
    click(child<QWidget>(*m_w, "Image12"));
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());

    // Two teachers: the choice first, then the second teacher's week in move mode.
    const QString hint = table().cell(r2, c2).uch;
    const QString second = hint.mid(hint.indexOf(QStringLiteral(", ")) + 2);
    cellMenu(r2, c2, "MenuItem1"); // "Перенести"
    auto *choice = child<QWidget>(*m_w, "Rct_uch_rasp_set");
    QVERIFY(choice->isVisible());
    QVERIFY(child<QRadioButton>(*m_w, "RadioButton7")->isChecked());
    QCOMPARE(child<QRadioButton>(*m_w, "RadioButton8")->text(), second);
    click(child<QRadioButton>(*m_w, "RadioButton8"));
    click(child<QWidget>(*m_w, "Button7"));
    QVERIFY(!choice->isVisible());
    QVERIFY(panel->isVisible());
    QCOMPARE(child<QLabel>(*m_w, "Label33")->text(), QStringLiteral("Учитель ") + second);
    QVERIFY(child<QWidget>(*m_w, "Rectangle44")->isVisible());
    QCOMPARE(grid->item(0, 1)->text(), kWeekCross); // the day moved from is crossed out
    // A free slot on another day gets the callout.
    int fr = -1, fc = -1;
    for (int c = 2; c <= kWeekdays && fr < 0; ++c)
        for (int r = 0; r < grid->rowCount() && fr < 0; ++r)
            if (grid->item(r, c)->text().isEmpty())
                fr = r, fc = c;
    QVERIFY(fr >= 0);
    const QRect rc = grid->visualItemRect(grid->item(fr, fc));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rc.center());
    QVERIFY(child<QWidget>(*m_w, "Suda")->isVisible());
    QCOMPARE(st.vibr_den_nov, fc);
    QCOMPARE(st.vibr_ur_y_nov, fr + 1);
    QVERIFY(child<QLabel>(*m_w, "Label65")->text() != QStringLiteral("Нельзя"));
    const QString moved = table().cell(r2, c2).ur;
    click(child<QWidget>(*m_w, "Rectangle44"));
    QVERIFY(!panel->isVisible());
    QVERIFY(child<QWidget>(*m_w, "Tab_1")->isEnabled());
    QVERIFY(table().cell(r2, c2).ur.isEmpty());
    QCOMPARE(setkaUr(st, fc, fr + 1, c2), moved);
}

// A lesson of the teacher's week too long for its column wraps before its
// bracket: "( 5а )" stays whole on one line, no ")" stands alone, and the row
// is high enough for the lines.
void TstPanels::teacherWeekKeepsBracketsWhole()
{
    ProgramState &st = m_w->st();
    enterGrid();
    int r1 = 0, c1 = 0;
    for (int i = 1; i <= table().rows() && !r1; ++i)
        for (int j = 1; j <= table().cols() && !r1; ++j)
            if (!table().cell(i, j).uch.isEmpty() && !table().cell(i, j).uch.contains(u','))
                r1 = i, c1 = j;
    QVERIFY(r1 > 0);
    const QString teacher = table().cell(r1, c1).uch;
    // The teacher also gives "Астрономия" in that class, on Tuesday's first lesson.
    for (QStringList &row : st.mas_Nagruzka)
        if (row.value(1) == teacher)
            row[c1 + 2] += QStringLiteral("Астрономия\r");
    st.Setka[2].SetkaMasUr[1][c1] = QStringLiteral("Астрономия");
    cellMenu(r1, c1, "MenuItem25");
    auto *grid = child<QTableWidget>(*m_w, "StringGrid3");
    QVERIFY(grid && grid->isVisible());
    QTableWidgetItem *item = grid->item(0, 2);
    QVERIFY(item->text().startsWith(QStringLiteral("Астрономия")));
    // The lines as the grid lays them out at the column's width.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    QTextLayout layout(item->text(), grid->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(grid->columnWidth(2) - 2 * margin);
        lines << item->text().mid(l.textStart(), l.textLength()).trimmed();
    }
    layout.endLayout();
    QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|'))); // it does not fit one line
    for (const QString &line : lines)
        QVERIFY2(line.contains(u'(') == line.contains(u')'), qPrintable(lines.join(u'|')));
    QVERIFY(grid->rowHeight(0) >= static_cast<QAbstractItemView *>(grid)->sizeHintForRow(0));
    click(child<QWidget>(*m_w, "Image12"));
}

// The choice between two teachers shows both names whole, however long.
void TstPanels::teacherChoiceShowsLongNames()
{
    enterGrid();
    int r = 0, c = 0;
    for (int i = 1; i <= table().rows() && !r; ++i)
        for (int j = 1; j <= table().cols() && !r; ++j)
            if (!table().cell(i, j).ur.isEmpty())
                r = i, c = j;
    QVERIFY(r > 0);
    const QString longName = QStringLiteral("Остроградский-Вышнеградский Константин Аполлинариевич");
    table().cell(r, c).uch = QStringLiteral("Ким Ю, ") + longName;
    cellMenu(r, c, "MenuItem25");
    auto *choice = child<QWidget>(*m_w, "Rct_uch_rasp_set");
    QVERIFY(choice->isVisible());
    for (const char *name : {"RadioButton7", "RadioButton8"}) {
        auto *radio = child<QRadioButton>(*m_w, name);
        QVERIFY(radio->width() >= radio->sizeHint().width());
        QVERIFY(choice->rect().contains(radio->geometry()));
    }
    QCOMPARE(child<QRadioButton>(*m_w, "RadioButton8")->text(), longName);
    QVERIFY(choice->rect().contains(child<QWidget>(*m_w, "Button7")->geometry()));
    click(child<QWidget>(*m_w, "Image13"));
    QVERIFY(!choice->isVisible());
}

QTEST_MAIN(TstPanels)
#include "tst_panels.moc"

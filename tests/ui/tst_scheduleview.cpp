// The schedule table on screen in real widgets, on the demonstration school:
// today's day file at start-up, typing a lesson, keyboard moves, dragging a
// lesson to another row, the freeze toggle, saving and the grid weekday.
#include "analysis/grid.h"
#include "core/cp1251.h"
#include "schedule/dayfiles.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/scheduleview.h"
#include "ui/style.h"
#include "ui/widgets.h"
#include "uitestutil.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QComboBox>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using raspedit::ui::uitest::makeDemoSchool;
using raspedit::ui::uitest::typeText;

namespace {

// Answers the next question with `answer` if one shows within two seconds.
void answerNext(MainWindow &w, bool yes)
{
    auto *timer = new QTimer(&w);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &w, [&w, yes, timer] {
        QuestionPanel *q = w.questionPanel();
        if (!q->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        (yes ? q->yes() : q->no())->click();
    });
    QTimer::singleShot(2000, timer, &QObject::deleteLater);
    timer->start();
}

void dismissInfo(MainWindow &w)
{
    if (w.infoPanel()->isVisible())
        w.infoPanel()->button()->click();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstScheduleView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startShowsToday();
    void typingDerivesTeacherAndColours();
    void keysMoveTheEditor();
    void dragExchangesCells();
    void freezeToggle();
    void saveWritesDayFile();
    void gridShowsWeekday();
    void selectionAndCaretSurviveKeysAndClicks();
    void datePickersIgnoreStrayWheelAndSpeakRussian();
    void teacherLabelFollowsFocusWhole();
    void focusStaysInTheTableAndNote();
    void longTextsCutWithHint();

private:
    ScheduleView *view() const { return m_w->schedulePage()->view(); }
    DayTable &t() const { return m_w->table(); }
    QWidget *vp() const { return static_cast<QAbstractScrollArea *>(view()->body())->viewport(); }
    QPoint inViewport(const QRect &viewRect) const { return vp()->mapFrom(view(), viewRect.center()); }
    void clickLesson(int row, int col, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseClick(vp(), b, {}, inViewport(view()->cellRect(row, col)));
    }
    // A column whose rows 1..4 are unlocked lessons.
    int openColumn() const
    {
        for (int c = 1; c <= t().cols(); ++c) {
            bool ok = t().rows() >= 4;
            for (int r = 1; ok && r <= 4; ++r)
                ok = !t().cell(r, c).locked() && !t().cell(r, c).ur.isEmpty();
            if (ok)
                return c;
        }
        return 0;
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_demo;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_w;
};

void TstScheduleView::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // Whatever weekday today is, the school has a day file for it.
    const QString error = makeDemoSchool(m_demo.path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TstScheduleView::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(QStringLiteral("r_data")));
    QVERIFY(QFile::copy(m_demo.filePath(QStringLiteral("data.bcs")), m_dir->filePath(QStringLiteral("data.bcs"))));
    QDir r(m_demo.filePath(QStringLiteral("r_data")));
    for (const QString &f : r.entryList(QDir::Files))
        QVERIFY(QFile::copy(r.filePath(f), m_dir->filePath(QStringLiteral("r_data/") + f)));
    m_w = std::make_unique<MainWindow>(m_dir->path());
    m_w->setFatalExitHandler([] {});
    m_w->resize(1300, 800);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    dismissInfo(*m_w);
    m_w->st().settings.CheckBox2 = false;
}

void TstScheduleView::cleanup()
{
    if (m_w)
        m_w->setFatalExitHandler([] {});
    m_w.reset();
    m_dir.reset();
}

void TstScheduleView::startShowsToday()
{
    QVERIFY(view()->isVisible());
    QVERIFY(view()->hasTable());
    QCOMPARE(t().cols(), m_w->st().classCount());
    // The model holds today's file: every lesson text of row 1 is in it.
    const QString file = cp1251::decode(readFile(QDir(m_dir->path()).filePath(dayFileName(QDate::currentDate()))));
    int filled = 0;
    for (int c = 1; c <= t().cols(); ++c)
        if (!t().cell(1, c).ur.isEmpty()) {
            ++filled;
            QVERIFY2(file.contains(t().cell(1, c).ur + QLatin1Char('#')), qPrintable(t().cell(1, c).ur));
        }
    QVERIFY(filled > 0);
    // Geometry: the header of class 1 is above its column, cell boxes follow the pitch.
    const int W = m_w->st().settings.TrackBar3;
    QCOMPARE(view()->cellRect(1, 1).size(), QSize(W, 20));
    QCOMPARE(view()->cellRect(2, 3).topLeft() - view()->cellRect(1, 1).topLeft(), QPoint(2 * (W + 5), 45));
    QCOMPARE(view()->kabRect(1, 1).top(), view()->cellRect(1, 1).top() + 19);
    QCOMPARE(view()->headerRect(1).left(), view()->cellRect(1, 1).left());
    // A click on a cell puts the lesson editor on it with the cell's text.
    const int c = openColumn();
    QVERIFY(c > 0);
    clickLesson(2, c);
    QLineEdit *ed = view()->lessonEditor();
    QVERIFY(ed->isVisible());
    QCOMPARE(ed->text(), t().cell(2, c).ur);
    QVERIFY(view()->cellRect(2, c).contains(vp()->mapTo(view(), ed->geometry().center())));
    QCOMPARE(std::pair(t().RamkaRow, t().RamkaCol), std::pair(2, c));
    // Scrolling the body moves the header with it.
    view()->scrollTo(QPoint(40, 0));
    QCOMPARE(view()->headerRect(1).left(), view()->cellRect(1, 1).left());

    // A new column width on the settings page reaches the table at once;
    // the frame stays on the clicked cell and the window ends enabled.
    view()->scrollTo(QPoint(0, 0));
    auto *track = m_w->findChild<QSlider *>(QStringLiteral("TrackBar3"));
    QVERIFY(track);
    const int W2 = W == 70 ? 75 : 70;
    track->setValue(W2);
    QCOMPARE(m_w->st().settings.TrackBar3, W2);
    const QPoint col2 = vp()->mapFrom(view(), view()->cellRect(1, 2).topLeft());
    QCOMPARE(col2.x(), (W2 + 5) * (2 - 1) + 5);
    QCOMPARE(view()->cellRect(1, 2).width(), W2);
    QCOMPARE(view()->headerRect(2).left(), view()->cellRect(1, 2).left());
    QCOMPARE(std::pair(t().RamkaRow, t().RamkaCol), std::pair(2, c));
    QVERIFY(view()->isEnabled());
}

void TstScheduleView::typingDerivesTeacherAndColours()
{
    // Two lessons of one teacher in different rows and classes: teaching the
    // second class's subject in the first row makes a coincidence there.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    for (int a = 1; a <= t().rows() && !r1; ++a)
        for (int b = 1; b <= t().cols() && !r1; ++b) {
            const DayCell &x = t().cell(a, b);
            if (x.locked() || x.uch.isEmpty() || x.uch.contains(QLatin1Char(',')))
                continue;
            for (int a2 = 1; a2 <= t().rows() && !r1; ++a2)
                for (int b2 = 1; b2 <= t().cols() && !r1; ++b2)
                    if (a2 != a && b2 != b && t().cell(a2, b2).uch == x.uch && !t().cell(a, b2).locked()
                        && !t().cell(a2, b2).locked())
                        r1 = a, c1 = b, r2 = a2, c2 = b2;
        }
    QVERIFY(r1 > 0);
    const QString teacher = t().cell(r1, c1).uch;
    const QString subject = t().cell(r2, c2).ur;
    m_w->findChild<QWidget *>(QStringLiteral("sRadioButton2"))->setProperty("checked", true);
    clickLesson(r1, c2);
    QLineEdit *ed = view()->lessonEditor();
    QVERIFY(ed->isVisible());
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    QVERIFY(t().cell(r1, c2).ur.isEmpty());
    typeText(ed, subject);
    QCOMPARE(t().cell(r1, c2).ur, subject);
    QCOMPARE(t().cell(r1, c2).uch, teacher);
    QVERIFY(t().cell(r1, c2).fill != kFillWhite);
    QVERIFY(t().cell(r1, c1).fill != kFillWhite);
    // The teacher label beside the table follows the cell.
    QTest::keyClick(ed, Qt::Key_Return);
    QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("sLabel7"))->text(), teacher);
}

void TstScheduleView::keysMoveTheEditor()
{
    const int c = openColumn();
    QVERIFY(c > 0);
    clickLesson(2, c);
    QLineEdit *ed = view()->lessonEditor();
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 1}, {Qt::Key_Return, 2}};
    for (const auto &s : steps) {
        QTest::keyClick(ed, s.key);
        QCOMPARE(t().focus.row, s.row);
        QVERIFY(ed->hasFocus());
        QCOMPARE(ed->text(), t().cell(s.row, c).ur);
        QVERIFY(view()->cellRect(s.row, c).contains(vp()->mapTo(view(), ed->geometry().center())));
    }
    // A locked cell is skipped on the way up.
    t().cell(2, c).styl = kStylLocked;
    t().cell(2, c).urVisible = false;
    clickLesson(3, c);
    QTest::keyClick(ed, Qt::Key_Up);
    QCOMPARE(t().focus.row, 1);
}

void TstScheduleView::dragExchangesCells()
{
    const int c = openColumn();
    QVERIFY(c > 0);
    const DayCell a = t().cell(2, c), b = t().cell(3, c);
    const QPoint from = inViewport(view()->cellRect(2, c));
    QTest::mousePress(vp(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 46)), vp()->mapToGlobal(QPointF(from + QPoint(0, 46))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp(), &move);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, from + QPoint(0, 46));
    QTRY_COMPARE(t().cell(2, c).ur, b.ur);
    QCOMPARE(t().cell(3, c).ur, a.ur);
    QCOMPARE(t().cell(3, c).kab, a.kab);
    QCOMPARE(t().cell(2, c).kab, b.kab);
    QCOMPARE(view()->lessonMove().peremesen, 0);
    QVERIFY(!view()->moveTimer()->isActive());
    // A short drag (less than half a row) puts the lesson back.
    QTest::mousePress(vp(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(vp(), Qt::LeftButton, {}, from);
    QTest::qWait(120);
    QCOMPARE(t().cell(2, c).ur, b.ur);
}

void TstScheduleView::freezeToggle()
{
    m_w->findChild<QWidget *>(QStringLiteral("sRadioButton3"))->setProperty("checked", true);
    QWidget *panel7 = view()->numbers();
    const QPoint p = panel7->mapFrom(view(), view()->snegRect(2).center());
    answerNext(*m_w, true);
    QTest::mouseClick(panel7, Qt::LeftButton, {}, p);
    QVERIFY(t().frozen(2));
    for (int c = 1; c <= t().cols(); ++c)
        QVERIFY(t().cell(2, c).locked());
    answerNext(*m_w, true);
    QTest::mouseClick(panel7, Qt::LeftButton, {}, p);
    QVERIFY(!t().frozen(2));
}

void TstScheduleView::saveWritesDayFile()
{
    const int c = openColumn();
    clickLesson(1, c);
    QLineEdit *ed = view()->lessonEditor();
    ed->selectAll();
    typeText(ed, QStringLiteral("Черчение"));
    view()->memo()->setPlainText(QStringLiteral("Дежурит 7а"));
    const QString path = QDir(m_dir->path()).filePath(dayFileName(m_w->schedulePage()->scheduleDate()));
    QFile::remove(path);
    answerNext(*m_w, true);
    m_w->schedulePage()->img_SB11Click();
    const QString text = cp1251::decode(readFile(path));
    QVERIFY(text.contains(QStringLiteral("Черчение#")));
    QVERIFY(text.contains(QStringLiteral("Дежурит 7а")));
    dismissInfo(*m_w);
}

void TstScheduleView::gridShowsWeekday()
{
    answerNext(*m_w, true);
    QTest::mouseClick(m_w->tabButton(MainWindow::Tab::Setka), Qt::LeftButton);
    QVERIFY(view()->gridMode());
    QVERIFY(!view()->memo()->isVisible());
    const ProgramState &s = m_w->st();
    int filled = 0;
    for (int r = 1; r <= t().rows(); ++r)
        for (int c = 1; c <= t().cols(); ++c) {
            QCOMPARE(t().cell(r, c).ur, setkaUr(s, s.vibr_den_set, r, c));
            filled += !t().cell(r, c).ur.isEmpty();
        }
    QVERIFY(filled > 0);
    // Back on "Расписание" the day file is shown again, with its note.
    answerNext(*m_w, true);
    QTest::mouseClick(m_w->tabButton(MainWindow::Tab::Raspisanie), Qt::LeftButton);
    QVERIFY(!view()->gridMode());
    QVERIFY(view()->memo()->isVisible());
}

// A selection made with the keyboard survives the keys' release, so typing
// replaces it; a click into a lesson box leaves the caret where it was clicked.
void TstScheduleView::selectionAndCaretSurviveKeysAndClicks()
{
    const int c = openColumn();
    QVERIFY(c > 0);
    clickLesson(1, c);
    QLineEdit *ed = view()->lessonEditor();
    QVERIFY(ed->hasFocus());
    QTest::keyClick(ed, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(ed->selectedText(), t().cell(1, c).ur);
    typeText(ed, QStringLiteral("Математика"));
    QCOMPARE(t().cell(1, c).ur, QStringLiteral("Математика"));

    QTest::keyClick(ed, Qt::Key_End);
    QTest::keyClick(ed, Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(ed->selectedText(), QStringLiteral("Математика"));
    typeText(ed, QStringLiteral("Физика"));
    QCOMPARE(t().cell(1, c).ur, QStringLiteral("Физика"));

    QPoint middle;
    for (int x = 0; x < ed->width() && middle.isNull(); ++x)
        if (ed->cursorPositionAt(QPoint(x, ed->height() / 2)) == 3)
            middle = QPoint(x, ed->height() / 2);
    QVERIFY(!middle.isNull());
    QTest::mouseClick(ed, Qt::LeftButton, {}, middle);
    QCOMPARE(ed->cursorPosition(), 3);
    QCOMPARE(t().cell(1, c).ur, QStringLiteral("Физика"));
}

// The wheel over a date box without focus leaves its date; a date changed
// with the keys goes through the picker's handler (its question); every
// calendar of the window is Russian.
void TstScheduleView::datePickersIgnoreStrayWheelAndSpeakRussian()
{
    auto *p3 = m_w->findChild<QDateEdit *>(QStringLiteral("sDateTimePicker3"));
    auto *p2 = m_w->findChild<QDateEdit *>(QStringLiteral("sDateTimePicker2"));
    QVERIFY(p3 && p2);
    const QDate prepared = p3->date();
    const QDate edited = p2->date();
    clickLesson(1, 1);
    // A wheel event as the window system delivers it (spontaneous): the
    // application first offers the box the focus, then the box gets the wheel.
    const auto wheelOver = [](QWidget *box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(box, &wheel); // sendEvent would clear the spontaneous mark
    };
    for (QDateEdit *box : {p3, p2}) {
        QVERIFY(!box->hasFocus());
        wheelOver(box);
        QVERIFY(!box->hasFocus());
    }
    QCOMPARE(p3->date(), prepared);
    QCOMPARE(p2->date(), edited);
    // So do the lists of the arrangement panel.
    if (uitest::child<QWidget>(*m_w, "sPanel8")->isHidden())
        m_w->schedulePage()->LabPanInstrClick();
    auto *cbox12 = uitest::child<QComboBox>(*m_w, "CBox12");
    QVERIFY(cbox12->isVisible());
    const int lessons = cbox12->currentIndex();
    wheelOver(cbox12);
    QCOMPARE(cbox12->currentIndex(), lessons);
    QVERIFY(!cbox12->hasFocus());
    // Clicked into, the box takes the wheel as usual.
    QTest::mouseClick(p3, Qt::LeftButton, {}, QPoint(8, p3->height() / 2));
    QVERIFY(p3->hasFocus());

    bool asked = false;
    QTimer::singleShot(200, this, [&] {
        asked = m_w->questionPanel()->isVisible();
        if (asked)
            m_w->questionPanel()->no()->click();
    });
    p2->setFocus();
    QTest::keyClick(p2, Qt::Key_Up);
    QTest::keyClick(p2, Qt::Key_Return);
    QTest::qWait(300);
    QVERIFY(asked);

    for (QDateEdit *d : m_w->findChildren<QDateEdit *>())
        QCOMPARE(d->calendarWidget()->locale().language(), QLocale::Russian);
}

// "Учитель:" shows the whole teacher text of the focused cell, two names
// included, and follows the focus to an empty cell and back.
void TstScheduleView::teacherLabelFollowsFocusWhole()
{
    auto *label = m_w->findChild<QLabel *>(QStringLiteral("sLabel7"));
    int r2 = 0, c2 = 0, re = 0, ce = 0;
    for (int r = 1; r <= t().rows(); ++r)
        for (int c = 1; c <= t().cols(); ++c) {
            const DayCell &x = t().cell(r, c);
            if (!r2 && x.urVisible && x.uch.contains(QStringLiteral(", ")))
                r2 = r, c2 = c;
            if (!re && x.urVisible && x.ur.isEmpty())
                re = r, ce = c;
        }
    if (!re) { // make an empty lesson
        re = 1, ce = openColumn();
        t().cell(re, ce).ur.clear();
        t().cell(re, ce).uch.clear();
    }
    QVERIFY(r2 > 0);
    view()->scrollTo(QPoint(0, 0));
    clickLesson(r2, c2);
    QCOMPARE(label->text(), t().cell(r2, c2).uch);
    clickLesson(re, ce);
    QCOMPARE(label->text(), QString());
    clickLesson(r2, c2);
    QCOMPARE(label->text(), t().cell(r2, c2).uch);
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    // Locking another lesson from its menu: the label shows that lesson's teacher.
    const int c = openColumn();
    QVERIFY(c > 0 && t().cell(2, c).uch != t().cell(r2, c2).uch);
    clickLesson(2, c, Qt::RightButton);
    QAction *z1 = view()->popupMenu()->findChild<QAction *>(QStringLiteral("Z1"));
    QVERIFY(z1);
    view()->popupMenu()->hide();
    z1->trigger();
    QVERIFY(t().cell(2, c).locked());
    QCOMPARE(label->text(), t().cell(2, c).uch);
    clickLesson(r2, c2);
    // Too narrow a bar: the text is elided and the full text is the hint.
    m_w->resize(900, 800);
    QVERIFY(label->text() == t().cell(r2, c2).uch || label->toolTip() == t().cell(r2, c2).uch);
}

// A lesson taken from the pick list leaves the focus in the table; Tab in
// the note moves on instead of typing a tab character.
void TstScheduleView::focusStaysInTheTableAndNote()
{
    const int c = openColumn();
    QVERIFY(c > 0);
    view()->scrollTo(QPoint(0, 0));
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, inViewport(view()->cellRect(2, c)));
    QListWidget *list = view()->lessonList();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(list->count() > 0);
    list->setCurrentRow(0);
    const QString item = list->item(0)->text();
    list->setFocus(); // as the user's click on it does
    emit list->itemDoubleClicked(list->item(0));
    QCOMPARE(t().cell(2, c).ur, item);
    QTRY_VERIFY(view()->lessonEditor()->hasFocus());

    auto *memo = m_w->findChild<QPlainTextEdit *>(QStringLiteral("sMemo1"));
    QVERIFY(memo && memo->isVisible());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(!memo->toPlainText().contains(QLatin1Char('\t')));
}

// At the narrowest columns a lesson, a room or a class name too long for its
// box is cut with "…" inside the box and its whole text is the hint; a short
// one stays whole without a hint. The gap marker covers no ink of the lesson,
// and the room moves aside from it.
void TstScheduleView::longTextsCutWithHint()
{
    m_w->st().settings.TrackBar3 = kMinColumnWidth;
    view()->RaspWidth(kMinColumnWidth);
    view()->scrollTo(QPoint(0, 0));
    const int c = openColumn();
    QVERIFY(c > 0);
    const QString lesson = QStringLiteral("Изобразит. искусство"), room = QStringLiteral("Спортзал");
    const QString klass = QStringLiteral("11-информатика");
    t().cell(1, c).ur = lesson;
    t().cell(1, c).kab = room;
    t().cell(2, c).ur = QStringLiteral("ИЗО");
    t().cell(2, c).kab = QStringLiteral("12");
    t().header(c) = klass;
    t().focus = {DayFocus::Lesson, 4, c}; // the editor stays away from the cells looked at
    view()->refresh();

    const struct
    {
        int row;
        bool room;
        QString whole;
        bool cut;
    } boxes[] = {{1, false, lesson, true}, {2, false, QStringLiteral("ИЗО"), false}, {2, true, QStringLiteral("12"), false}};
    for (const auto &b : boxes) {
        const ScheduleView::ShownText s = view()->shownText(b.row, c, b.room);
        const QRect box = b.room ? view()->kabRect(b.row, c) : view()->cellRect(b.row, c);
        QCOMPARE(s.cut, b.cut);
        QVERIFY(QRectF(box).contains(s.rect));
        QVERIFY(QFontMetricsF(calibri(12, !b.room)).horizontalAdvance(s.text) <= s.rect.width() + 0.5);
        if (b.cut) {
            QVERIFY(s.text.endsWith(u'…'));
            QVERIFY(b.whole.startsWith(s.text.chopped(1)));
        } else {
            QCOMPARE(s.text, b.whole);
            QVERIFY(qAbs(s.rect.center().x() - QRectF(box).center().x()) < 1); // centred
        }
        QCOMPARE(view()->hintAt(box.center()), b.cut ? b.whole : QString());
    }
    // The hint shows through the body's own tooltip event.
    const QPoint at = inViewport(view()->cellRect(1, c));
    QHelpEvent help(QEvent::ToolTip, at, vp()->mapToGlobal(at));
    QApplication::sendEvent(vp(), &help);
    QTRY_COMPARE(QToolTip::text(), lesson);
    QToolTip::hideText();
    // The class name in the header strip.
    QVERIFY(view()->shownHeader(c).cut);
    QCOMPARE(view()->hintAt(view()->headerRect(c).center()), klass);

    // Under the gap marker's place in the lesson box there is no ink of a
    // lesson that fills the box (drawn without the marker).
    t().cell(1, c).ur = QStringLiteral("ДДДДДДДДДД");
    view()->refresh();
    const QImage img = vp()->grab().toImage();
    const QRect under = view()->oknaRect(1, c).intersected(view()->cellRect(1, c).adjusted(1, 1, -1, -1));
    for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x) {
            const QPoint p = vp()->mapFrom(view(), QPoint(x, y));
            QVERIFY2(img.pixelColor(p) == QColor(Qt::white), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        }
    // With the marker shown the room keeps right of it, cut where needed.
    t().cell(1, c).okna = QStringLiteral("1");
    t().cell(1, c).oknaVisible = true;
    view()->refresh();
    const ScheduleView::ShownText r = view()->shownText(1, c, true);
    QVERIFY(r.rect.left() > view()->oknaRect(1, c).right());
    QCOMPARE(view()->hintAt(view()->kabRect(1, c).center()), r.cut ? room : QString());
    QVERIFY(!view()->shownText(2, c, true).cut);
}

QTEST_MAIN(TstScheduleView)
#include "tst_scheduleview.moc"

// Editing the day table: when typing starts the analysis, selection moves,
// function keys, pick lists, the drop target and the exchange of two cells.
#include "dayfixture.h"

#include "analysis/dayengine.h"
#include "schedule/editing.h"

#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// Tests call the editing functions directly on a ProgramState, a DayTable and a RecordingAnalysis
// joined in an EditContext, with no session or database. The one exception is
// roomPickListWithEngine, which uses a real DayEngine.
class TstDayEditing : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void typingStartsAnalysis_data();
    void typingStartsAnalysis();
    void enterAndArrows_data();
    void enterAndArrows();
    void functionKeys();
    void lockListSubjectIsLockedAgain();
    void roomKeys();
    void gridTabWritesWeekday();
    void lessonPickList();
    void roomPickList();
    void roomPickListWithEngine();
    void roomListHeight_data();
    void roomListHeight();
    void pickListPlacement();
    void dropTarget_data();
    void dropTarget();
    void dragExchangesCells();
    void dropOnLockedOrSameRow();
    void slideSteps_data();
    void slideSteps();
    void rightPressBlocksNextDrag();
    void gridLessonToOtherDay();

private:
    ProgramState st;
    DayTable t;
    RecordingAnalysis an;
};

void TstDayEditing::init()
{
    // QTest reuses one object for all tests, so init resets all three members. The classes get ids
    // 1 to 3 and the names 5а, 6а and 7а from k + 4 before KlassCreate builds six rows.
    st = ProgramState{};
    t = DayTable{};
    an = RecordingAnalysis{};
    for (int k = 1; k <= 3; ++k)
        st.mas_Klass.append({QString::number(k), u"%1а"_s.arg(k + 4)});
    st.max_ur = 6;
    KlassCreate(st, t);
}

void TstDayEditing::typingStartsAnalysis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("fill");
    QTest::addColumn<bool>("analyses");
    QTest::newRow("first letter, white cell") << u"М"_s << kFillWhite << false;
    QTest::newRow("second letter") << u"Ма"_s << kFillWhite << true;
    QTest::newRow("emptied coloured cell") << QString() << quint32(0xFF1F3864) << true;
    QTest::newRow("emptied white cell") << QString() << kFillWhite << false;
}

// With CheckBox4 set, a key in the lesson box of row 2, class 2 always clears the derived teacher.
// The analysis (PoiskUchit, then Okna) runs for two or more letters, or for an emptied cell that
// still has a coloured fill. It does not run for a single letter in a white cell or for an emptied
// white cell.
void TstDayEditing::typingStartsAnalysis()
{
    QFETCH(QString, text);
    QFETCH(quint32, fill);
    QFETCH(bool, analyses);
    t.CheckBox4 = true;
    t.cell(2, 2).ur = text;
    t.cell(2, 2).fill = fill;
    t.cell(2, 2).uch = u"Старый"_s;
    EditContext c{st, t, an};
    UrokKeyUp(c, 2, 2, 'A');
    QCOMPARE(t.cell(2, 2).uch, QString()); // derived again
    QCOMPARE(an.calls, analyses ? (QStringList{u"PoiskUchit(,1)"_s, u"Okna(1,-1)"_s}) : QStringList{});
}

void TstDayEditing::enterAndArrows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("lockedRow"); // 0: none
    QTest::addColumn<int>("focusRow");  // 0: the focus stays
    QTest::addColumn<QString>("label");
    QTest::newRow("enter") << 2 << vk::Enter << 0 << 3 << u"T2"_s; // label: the row just edited
    QTest::newRow("down") << 2 << vk::Down << 0 << 3 << u"T3"_s;   // label: the row moved to
    QTest::newRow("up skips locked") << 4 << vk::Up << 3 << 2 << u"T2"_s;
    QTest::newRow("down skips locked") << 2 << vk::Down << 3 << 4 << u"T4"_s;
    QTest::newRow("up in row 1") << 1 << vk::Up << 0 << 0 << QString();
    QTest::newRow("enter in last row") << 6 << vk::Enter << 0 << 0 << u"T6"_s;
    QTest::newRow("down, every lower row locked") << 5 << vk::Down << 6 << 0 << QString();
}

void TstDayEditing::enterAndArrows()
{
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, lockedRow);
    QFETCH(int, focusRow);
    QFETCH(QString, label);
    for (int r = 1; r <= 6; ++r)
        t.cell(r, 1).ur = u"x"_s;
    if (lockedRow) {
        t.cell(lockedRow, 1).styl = kStylLocked;
        t.cell(lockedRow, 1).urVisible = false;
    }
    // The analysis derives teacher T<row> for every lesson.
    an.onPoisk = [this] {
        for (int r = 1; r <= 6; ++r)
            t.cell(r, 1).uch = u"T%1"_s.arg(r);
    };
    for (int r = 1; r <= 6; ++r)
        t.cell(r, 1).uch = u"T%1"_s.arg(r);
    t.focus = {DayFocus::Lesson, row, 1};
    EditContext c{st, t, an};
    UrokKeyUp(c, row, 1, key);
    QCOMPARE(t.focus, (DayFocus{DayFocus::Lesson, focusRow ? focusRow : row, 1}));
    if (focusRow)
        QCOMPARE(t.RamkaRow, focusRow);
    QCOMPARE(t.sLabel7, label);
    QVERIFY(an.calls.contains(u"PoiskUchit(,1)"_s)); // navigation always analyses
}

void TstDayEditing::functionKeys()
{
    // Each function key must lead to exactly one analysis call for cell (2,3) and change nothing
    // else. F4 and F5 lock from the lesson box but unlock from the room box, while F8 and F9 call
    // the same handler from both.
    struct Case
    {
        int key;
        bool room;
        QString call;
    };
    const Case cases[] = {{vk::F4, false, u"BlokUrYachejka(2,3)"_s},  {vk::F5, false, u"BlokUchNach(2,3)"_s},
                          {vk::F8, false, u"RBut2Click(2,3)"_s},      {vk::F9, false, u"RBut4Click(2,3)"_s},
                          {vk::F4, true, u"RazBlokUrYachejka(2,3)"_s}, {vk::F5, true, u"RazBlokUrUchitel(2,3)"_s},
                          {vk::F8, true, u"RBut2Click(2,3)"_s},       {vk::F9, true, u"RBut4Click(2,3)"_s}};
    for (const Case &k : cases) {
        an.calls.clear();
        t.cell(2, 3).uch = u"Иванов"_s;
        t.cell(2, 3).ur = u"Алгебра"_s;
        EditContext c{st, t, an};
        if (k.room)
            KabKeyUp(c, 2, 3, k.key);
        else
            UrokKeyUp(c, 2, 3, k.key);
        QCOMPARE(an.calls, QStringList{k.call});
        QCOMPARE(t.cell(2, 3).uch, u"Иванов"_s); // nothing else happens
        QCOMPARE(st.radio_but_click, 0);
    }
    QCOMPARE(t.regim, DayTable::Regim::sRadioButton4); // F9 last chose "выбранного учителя"
}

void TstDayEditing::lockListSubjectIsLockedAgain()
{
    // Физика is checked in the lock list. After PoiskUchit, the edited cell's lesson is therefore
    // passed on to CheckList with (1,1,1,6).
    st.sCheckListBox1 = {{u"Алгебра"_s, false}, {u"Физика"_s, true}};
    t.cell(1, 1).ur = u"Физика"_s;
    EditContext c{st, t, an};
    UrokKeyUp(c, 1, 1, 'A');
    QCOMPARE(an.calls, (QStringList{u"PoiskUchit(,1)"_s, u"CheckList(1,1,1,6)"_s}));
}

void TstDayEditing::roomKeys()
{
    // In room boxes, Down moves into row 5 although it is locked, shows the new row's teacher and
    // makes one KabPoisk(1,0,) call. Down in row 6 stays put. Enter from row 3 moves to row 4 but
    // labels the row just left, T3, as Enter does for lessons.
    for (int r = 1; r <= 6; ++r)
        t.cell(r, 2).uch = u"T%1"_s.arg(r);
    t.cell(5, 2).styl = kStylLocked; // room boxes of locked cells are not skipped
    t.cell(5, 2).urVisible = false;
    EditContext c{st, t, an};
    KabKeyUp(c, 4, 2, vk::Down);
    QCOMPARE(t.focus, (DayFocus{DayFocus::Room, 5, 2}));
    QCOMPARE(t.sLabel7, u"T5"_s);
    QCOMPARE(an.calls, QStringList{u"KabPoisk(1,0,)"_s});
    t.focus = {DayFocus::Room, 6, 2};
    KabKeyUp(c, 6, 2, vk::Down); // last row: stays
    QCOMPARE(t.focus, (DayFocus{DayFocus::Room, 6, 2}));
    KabKeyUp(c, 3, 2, vk::Enter);
    QCOMPARE(t.focus, (DayFocus{DayFocus::Room, 4, 2}));
    QCOMPARE(t.sLabel7, u"T3"_s);
}

void TstDayEditing::gridTabWritesWeekday()
{
    st.vibr_den_set = 3;
    QStringList counted;
    // The fourth argument, true, makes edits write into st.Setka[vibr_den_set], here day 3. The
    // callback fires for the lesson edit only, so the room edit adds nothing to counted.
    EditContext c{st, t, an, true, [&](const QString &s, int r, int k) { counted << u"%1:%2:%3"_s.arg(s).arg(r).arg(k); }};
    t.cell(2, 1).ur = u"Х"_s;
    UrokKeyUp(c, 2, 1, 'X');
    t.cell(2, 1).kab = u"7"_s;
    KabKeyUp(c, 2, 1, '7');
    QCOMPARE(st.Setka[3].SetkaMasUr[2][1], u"Х"_s);
    QCOMPARE(st.Setka[3].SetkaMasKab[2][1], u"7"_s);
    QCOMPARE(counted, QStringList{u"Х:2:1"_s}); // also without the analysis
    QVERIFY(st.Setka[1].SetkaMasUr[2][1].isEmpty());
}

void TstDayEditing::lessonPickList()
{
    // After three leading fields, record field 3 holds class 1's subjects and field 4 holds class
    // 2's. For class 1, empty pieces and line feeds are dropped, repeats across teachers are
    // merged, and the two spellings of Алгебра stay apart. No record reaches class 3, so its list
    // stays hidden.
    st.mas_Nagruzka = {{u"1"_s, u"Иванов"_s, u"1"_s, u"Физика\rалгебра\r"_s, u"Химия\r"_s},
                       {u"2"_s, u"Петров"_s, u"2"_s, u"\nАлгебра\r\r\r\nФизика\r"_s},
                       {u"3"_s, u"Короткий"_s, u"3"_s}};
    EditContext c{st, t, an};
    PickList l = RaspUrDblClick(c, 3, 1);
    QVERIFY(l.visible);
    QCOMPARE(l.items, (QStringList{u"Алгебра"_s, u"алгебра"_s, u"Физика"_s}));
    QCOMPARE(l.height, 190);
    QCOMPARE(l.row, 3);
    QVERIFY(t.ListBox4Visible);
    // A second double click closes it.
    QVERIFY(!RaspUrDblClick(c, 3, 1).visible);
    QVERIFY(!t.ListBox4Visible);
    // No lessons for the class: the list stays hidden.
    QVERIFY(!RaspUrDblClick(c, 3, 3).visible);

    // Taking an item.
    l = RaspUrDblClick(c, 3, 1);
    t.cell(3, 1).uch = u"старый"_s;
    an.calls.clear();
    // An empty selection changes nothing and runs no analysis. A real selection sets the lesson,
    // runs PoiskUchit, shows the derived teacher and closes the list.
    ListBox4DblClick(c, l, QString()); // nothing selected
    QVERIFY(an.calls.isEmpty());
    an.onPoisk = [this] { t.cell(3, 1).uch = u"Иванов"_s; };
    ListBox4DblClick(c, l, u"Физика"_s);
    QCOMPARE(t.cell(3, 1).ur, u"Физика"_s);
    QCOMPARE(t.sLabel7, u"Иванов"_s);
    QVERIFY(!t.ListBox4Visible);
    QCOMPARE(an.calls, QStringList{u"PoiskUchit(,1)"_s});
}

void TstDayEditing::roomPickList()
{
    st.mas_kab = {u"12"_s, u"12а"_s, u"14"_s, u"15"_s, u"7"_s};
    t.cell(2, 1).kab = u"12/14"_s;
    t.cell(2, 3).kab = u"7"_s;
    t.cell(3, 1).kab = u"15"_s; // another row does not matter
    QStringList asked;
    // Rooms other than the cell's own are checked through KabPoisk mode 2, answered here by
    // roomInUse. 12 and 14 are busy in row 2, so of 12, 12а, 14 and 15 only 12а and 15 remain. 7
    // is left out by the cell's own text without any lookup. Two items give a height of 19 × 2 + 5
    // = 43.
    an.roomInUse = [&](int row, const QString &room) {
        asked << room;
        return row == 2 && (room == u"12"_s || room == u"14"_s) ? 1 : 0;
    };
    EditContext c{st, t, an};
    PickList l = RaspKabDblClick(c, 2, 3);
    QCOMPARE(l.items, (QStringList{u"12а"_s, u"15"_s}));
    QCOMPARE(l.height, 19 * 2 + 5);
    QVERIFY(!asked.contains(u"7"_s)); // taken by its own text already
    QVERIFY(t.ListBox1Visible);
    QVERIFY(!RaspKabDblClick(c, 2, 3).visible); // second double click closes

    l = RaspKabDblClick(c, 2, 3);
    ListBox1DblClick(c, l, u"15"_s);
    QCOMPARE(t.cell(2, 3).kab, u"15"_s);
    QVERIFY(!t.ListBox1Visible);

    st.mas_kab = {u"7"_s};
    t.cell(2, 3).kab = u"7"_s;
    // When the cell holds the only room, the list still opens, empty, at height 20.
    l = RaspKabDblClick(c, 2, 3);
    QVERIFY(l.visible);
    QVERIFY(l.items.isEmpty());
    QCOMPARE(l.height, 20);
}

void TstDayEditing::roomPickListWithEngine()
{
    st.mas_kab = {u"12"_s, u"13"_s, u"14"_s, u"15"_s};
    t.cell(4, 1).kab = u"12/14"_s;
    t.cell(4, 2).kab = u"15\\"_s; // "15\" counts as "15/"
    ScriptedPrompt p;
    DayEngine engine(st, t, p);
    EditContext c{st, t, engine};
    // The real DayEngine answers the room lookups: 12 and 14 from "12/14" and 15 from "15\" are
    // taken in row 4, which leaves 13.
    QCOMPARE(RaspKabDblClick(c, 4, 3).items, QStringList{u"13"_s});
}

void TstDayEditing::roomListHeight_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("h");
    // One to ten items give 19 × n + 5, so 1 gives 24 and 10 gives 195. No items give 20, and
    // eleven give 190, which is lower than ten.
    QTest::newRow("none") << 0 << 20;
    QTest::newRow("one") << 1 << 24;
    QTest::newRow("ten") << 10 << 195;
    QTest::newRow("eleven") << 11 << 190;
}

void TstDayEditing::roomListHeight()
{
    QFETCH(int, n);
    QFETCH(int, h);
    QCOMPARE(raspedit::roomListHeight(n), h);
}

void TstDayEditing::pickListPlacement()
{
    // Fits under the box: 100 + 20 + 190 + 80 + 20 = 410 <= 410.
    QCOMPARE(pickListTop(100, 20, 190, 80, 410), 120.0);
    // With one less in the last argument (409), the list goes above the box instead: 100 − 190 =
    // −90.
    QCOMPARE(pickListTop(100, 20, 190, 80, 409), -90.0);
}

void TstDayEditing::dropTarget_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("row");
    // y maps to (y + 30) / 45, rounded half to even and kept within rows 1 to 6. For example, 100
    // gives 130 / 45 ≈ 2.9, so row 3; 800 is clamped to 6 and −200 to 1.
    QTest::newRow("y 100") << 100.0 << 3;
    QTest::newRow("far below") << 800.0 << 6;
    QTest::newRow("above the table") << -200.0 << 1;
    QTest::newRow("half to even down") << 82.5 << 2; // 112.5 / 45 = 2.5
    QTest::newRow("half to even up") << 127.5 << 4;  // 3.5
}

void TstDayEditing::dropTarget()
{
    QFETCH(double, y);
    QFETCH(int, row);
    QCOMPARE(geom::targetRow(y, 6), row);
}

void TstDayEditing::dragExchangesCells()
{
    DayCell &a = t.cell(2, 1);
    a.ur = u"Алгебра"_s;
    a.kab = u"12"_s;
    a.uch = u"Иванов"_s;
    a.fill = 0xFF1F3864;
    DayCell &b = t.cell(3, 1);
    b.ur = u"Химия"_s;
    b.kab = u"7"_s;
    b.uch = u"Петров"_s;
    const DayCell a0 = a, b0 = b;
    EditContext c{st, t, an};
    LessonMove m;
    // Mouse down arms the move, and mouse up at y 100 returns target row 3. With the last argument
    // false, the move is ready at once (peremesen 2) instead of sliding, and the exchange waits
    // for Timer1Timer.
    QVERIFY(UrokMouseDown(c, m, 2, 1, true, true));
    QCOMPARE(UrokMouseUp(c, m, 2, 1, 100, false), 3);
    QCOMPARE(m.peremesen, 2);
    QCOMPARE(t.cell(2, 1).ur, u"Алгебра"_s); // not yet: the next tick exchanges
    t.CheckBox4 = true;
    Timer1Timer(c, m);
    QCOMPARE(t.cell(3, 1).ur, a0.ur);
    QCOMPARE(t.cell(3, 1).kab, a0.kab);
    QCOMPARE(t.cell(3, 1).uch, a0.uch);
    QCOMPARE(t.cell(3, 1).fill, a0.fill);
    QCOMPARE(t.cell(2, 1).ur, b0.ur);
    QCOMPARE(t.cell(2, 1).uch, b0.uch);
    QCOMPARE(t.focus, (DayFocus{DayFocus::Lesson, 3, 1}));
    QCOMPARE(m.peremesen, 0);
    QVERIFY(!m.TimerOn);
    // The exchange runs one analysis sequence and then clears the move state and stops the timer.
    QCOMPARE(an.calls, (QStringList{u"PoiskUchit(,0)"_s, u"KabPoisk(1,0,)"_s, u"Okna(1,-1)"_s}));

    // Onto an empty cell: the lesson moves, its old cell is empty.
    QVERIFY(UrokMouseDown(c, m, 3, 1, true, true));
    // geom::urY gives the y of a row, so this drop lands on row 5.
    UrokMouseUp(c, m, 3, 1, geom::urY(5), false);
    Timer1Timer(c, m);
    QCOMPARE(t.cell(5, 1).ur, u"Алгебра"_s);
    QCOMPARE(t.cell(3, 1).ur, QString());
    QCOMPARE(t.cell(3, 1).kab, QString());

    // A locked lesson travels with its lock.
    t.cell(5, 1).styl = kStylLocked;
    t.cell(5, 1).urVisible = false;
    t.cell(5, 1).imgVisible = t.cell(5, 1).labVisible = true;
    // exchangeCells swaps rows 5 and 6 of class 1 directly. The lock style and the visibility of
    // the lesson box and image travel with the lesson.
    exchangeCells(c, 5, 6, 1);
    QCOMPARE(t.cell(6, 1).styl, kStylLocked);
    QVERIFY(!t.cell(6, 1).urVisible && t.cell(6, 1).imgVisible);
    QVERIFY(t.cell(5, 1).urVisible && !t.cell(5, 1).imgVisible);
}

void TstDayEditing::dropOnLockedOrSameRow()
{
    t.cell(2, 1).ur = u"Алгебра"_s;
    t.cell(3, 1).styl = kStylLocked;
    EditContext c{st, t, an};
    LessonMove m;
    QVERIFY(UrokMouseDown(c, m, 2, 1, true, true));
    // Row 3 is locked, so the drop returns the source row 2 and no move starts. A later tick
    // changes nothing.
    QCOMPARE(UrokMouseUp(c, m, 2, 1, 100, true), 2);
    QCOMPARE(m.peremesen, 0);
    QVERIFY(!m.TimerOn);
    QCOMPARE(an.calls, QStringList{u"PoiskUchit(,0)"_s}); // "совпадения" repaints
    Timer1Timer(c, m);
    QCOMPARE(t.cell(2, 1).ur, u"Алгебра"_s);

    // In regime sRadioButton3, a drop on the lesson's own row runs no analysis at all.
    t.regim = DayTable::Regim::sRadioButton3;
    an.calls.clear();
    QVERIFY(UrokMouseDown(c, m, 2, 1, true, true));
    UrokMouseUp(c, m, 2, 1, geom::urY(2), true);
    QVERIFY(an.calls.isEmpty());
}

void TstDayEditing::slideSteps_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("end");
    // For adjacent rows the slide takes 12 steps of 4, down or up. Two rows apart it takes 10
    // steps of 9. The sign of mn_per_Ur follows the direction.
    QTest::newRow("adjacent, down") << 2 << 3 << -4 << 12 << 47.0; // 3 pixels past the source row
    QTest::newRow("adjacent, up") << 3 << 2 << 4 << 12 << 98.0;
    QTest::newRow("two apart") << 1 << 3 << -9 << 10 << 5.0;
}

void TstDayEditing::slideSteps()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(int, step);
    QFETCH(int, steps);
    QFETCH(double, end);
    t.cell(source, 1).ur = u"a"_s;
    EditContext c{st, t, an};
    LessonMove m;
    QVERIFY(UrokMouseDown(c, m, source, 1, true, true));
    UrokMouseUp(c, m, source, 1, geom::urY(target), true);
    QCOMPARE(m.peremesen, 1);
    QCOMPARE(m.mn_per_Ur, step);
    Timer1Timer(c, m); // a tick while sliding exchanges nothing
    QCOMPARE(t.cell(source, 1).ur, u"a"_s);
    int n = 0;
    // The 100-step cap ends the loop if slideStep never stops, so that failure shows as a wrong
    // count instead of a hang.
    while (slideStep(m) && n < 100)
        ++n;
    QCOMPARE(n, steps);
    QCOMPARE(m.y_nach, end);
    QCOMPARE(m.peremesen, 2);
    // Once the slide ends, peremesen is 2, and the next tick makes the exchange.
    Timer1Timer(c, m);
    QCOMPARE(t.cell(target, 1).ur, u"a"_s);
}

void TstDayEditing::rightPressBlocksNextDrag()
{
    EditContext c{st, t, an};
    LessonMove m;
    // The right button opens the menu and sets FPressed. The next left press only clears that
    // flag, so a drag starts only on the press after it. A false last argument (auto-arrangement
    // running) or a move already under way also refuses the drag.
    QVERIFY(!UrokMouseDown(c, m, 1, 1, false, true)); // right button: the menu
    QVERIFY(!UrokMouseDown(c, m, 2, 1, true, true));  // only clears the flag
    QVERIFY(UrokMouseDown(c, m, 2, 1, true, true));
    m.FPressed = false;
    QVERIFY(!UrokMouseDown(c, m, 2, 1, true, false)); // auto-arrangement running
    m.peremesen = 1;
    QVERIFY(!UrokMouseDown(c, m, 2, 1, true, true)); // a move is running
}

void TstDayEditing::gridLessonToOtherDay()
{
    // In grid mode, the lesson at day 1, row 2, class 3 is to move to day 4, row 5 of the same
    // class.
    EditContext c{st, t, an, true};
    st.vibr_den_set = 1;
    st.vibr_ur_y_star = 2;
    st.vibr_ur_x = 3;
    st.vibr_den_nov = 4;
    st.vibr_ur_y_nov = 5;
    t.cell(2, 3).ur = u"Химия"_s;
    t.cell(2, 3).kab = u"7"_s;
    st.Setka[1].SetkaMasUr[2][3] = u"Химия"_s;
    // Without a free target the move is refused with a message. A target already holding Физика is
    // refused as well, and the lesson stays. With a free, empty target, the lesson and its room go
    // to day 4, the old grid and table cells are emptied, and the result is an empty string.
    QCOMPARE(Rectangle44Click(c, false, {}), u"Выберите свободный урок"_s);
    QCOMPARE(Rectangle44Click(c, true, u"Физика"_s), u"Вы же видите, что тут занято"_s);
    QCOMPARE(t.cell(2, 3).ur, u"Химия"_s);
    QCOMPARE(Rectangle44Click(c, true, {}), QString());
    QCOMPARE(st.Setka[4].SetkaMasUr[5][3], u"Химия"_s);
    QCOMPARE(st.Setka[4].SetkaMasKab[5][3], u"7"_s);
    QCOMPARE(st.Setka[1].SetkaMasUr[2][3], QString());
    QCOMPARE(t.cell(2, 3).ur, QString());
    QCOMPARE(t.cell(2, 3).kab, QString());
}

QTEST_GUILESS_MAIN(TstDayEditing)
#include "tst_dayediting.moc"

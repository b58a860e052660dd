// Locks of cells, teachers, regions, subjects, rows and the second shift.
#include "analysis/locks.h"
#include "analysis/teachers.h"
#include "fixture.h"

#include <QTest>

using namespace raspedit;

namespace {

const QString kSovpadenie = QStringLiteral("Этот предмет имеет совпадение\rВсе равно заблокировать?");
const QString kPhysics = QStringLiteral("Физика");
const QString kChem = QStringLiteral("Химия");

struct School
{
    ProgramState st;
    DayTable t;
    ScriptedPrompt prompt{QStringLiteral("Да")};
    explicit School(int classes = 4, int rows = 6)
    {
        fixture::makeTable(st, t, rows, classes);
        fixture::addTeacher(st, QStringLiteral("Иванов"), 3, {});
        fixture::addTeacher(st, QStringLiteral("Петров"), 5, {});
        st.sCheckListBox1 = {{QStringLiteral("Алгебра"), false}, {kPhysics, false}, {kChem, false}};
        st.chek_pderm = 1;
    }
    DayCell &c(int i, int j) { return t.cell(i, j); }
    void lesson(int i, int j, const QString &ur, const QString &uch = QString())
    {
        c(i, j).ur = ur;
        c(i, j).uch = uch;
    }
    bool locked(int i, int j) { return c(i, j).styl == kStylLocked; }
    QString lockMap()
    {
        QString m;
        for (int i = 1; i <= t.rows(); ++i) {
            for (int j = 1; j <= t.cols(); ++j)
                m += locked(i, j) ? u'X' : u'.';
            m += u'|';
        }
        return m;
    }
};

} // namespace

class TestLocks : public QObject
{
    Q_OBJECT

private slots:
    void cellKeysToggle();
    void regionCommands();
    void teacherLocks();
    void teacherLockAsksOnCoincidence();
    void subjectList();
    void subjectCoincidenceDeclined();
    void subjectTicksFromSettings();
    void freezing();
    void freezingAsksAndRefuses();
    void secondShift();
    void removeAllLocks();
};

// F4 in the lesson box locks and moves to the room box; F4 there unlocks.
void TestLocks::cellKeysToggle()
{
    School s;
    s.lesson(2, 3, kPhysics);
    s.c(2, 3).kab = QStringLiteral("12");
    BlokUrYachejka(s.t, 2, 3);
    DayCell &c = s.c(2, 3);
    QCOMPARE(c.styl, kStylLocked);
    QCOMPARE(c.lab, kPhysics);
    QVERIFY(!c.urVisible && c.imgVisible && c.labVisible && c.kabVisible);
    QCOMPARE(c.ur, kPhysics);
    QCOMPARE(c.kab, QStringLiteral("12"));
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Room, 2, 3}));
    RazBlokUrYachejka(s.t, 2, 3);
    QCOMPARE(c.styl, kStylOrdinary);
    QVERIFY(c.urVisible && !c.imgVisible && !c.labVisible);
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Lesson, 2, 3}));
    BlokUrYachejka(s.t, 0, 3); // outside the table: nothing
    BlokUrYachejka(s.t, 7, 1);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|....|....|"));
}

// "Вправо и вверх" on (3, 5) of 10 classes locks the empty cells of rows 1..3,
// columns 5..10; the unlocking commands free every cell of their region.
void TestLocks::regionCommands()
{
    School s(10, 6);
    s.lesson(2, 6, kPhysics);
    s.lesson(4, 5, kPhysics);
    MenuItem11Click(s.t, 3, 5);
    QCOMPARE(s.lockMap(), QStringLiteral("....XXXXXX|....X.XXXX|....XXXXXX|..........|..........|..........|"));
    MenuItem12Click(s.t, 5, 2);
    QCOMPARE(s.lockMap(), QStringLiteral("....XXXXXX|....X.XXXX|....XXXXXX|..........|XX........|XX........|"));
    BlokUrYachejka(s.t, 2, 6);
    MenuItem14Click(s.t, 2, 6);
    QCOMPARE(s.lockMap(), QStringLiteral("....X.....|....X.....|....XXXXXX|..........|XX........|XX........|"));
    MenuItem15Click(s.t, 6, 1);
    QCOMPARE(s.lockMap(), QStringLiteral("....X.....|....X.....|....XXXXXX|..........|XX........|.X........|"));
    BlokYach(s.t, 3, 1, 2, 10); // empty range
    BlokYach(s.t, -5, -5, 99, 99); // clipped
    QCOMPARE(s.lockMap().count(u'X'), 58);
}

// A lesson with two teachers locked by teacher locks the lessons of both.
void TestLocks::teacherLocks()
{
    School s;
    s.t.regim = DayTable::Regim::sRadioButton2;
    s.lesson(1, 1, kPhysics, QStringLiteral("Иванов, Петров"));
    s.lesson(2, 2, kChem, QStringLiteral("Петров"));
    s.lesson(3, 3, kPhysics, QStringLiteral("Иванов"));
    s.lesson(4, 4, kPhysics, QStringLiteral("Ивановa")); // another name
    s.lesson(5, 1, QString(), QStringLiteral("Иванов"));  // no lesson
    BlokUchNach(s.t, s.prompt, 1, 1);
    QVERIFY(s.prompt.questions.isEmpty());
    QCOMPARE(s.lockMap(), QStringLiteral("X...|.X..|..X.|....|....|....|"));
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Room, 1, 1}));
    RazBlokUrUchitel(s.t, 2, 2); // Петров's lessons, the shared one too
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|..X.|....|....|....|"));
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Lesson, 2, 2}));
    RazBlokUrUchitel(s.t, 3, 3);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|....|....|"));
    // Nothing for a cell without lesson or teacher.
    BlokUrUchitel(s.t, 5, 1);
    BlokUrUchitel(s.t, 6, 4);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|....|....|"));
    // In "не выделять цветом" F5 does nothing.
    s.t.regim = DayTable::Regim::sRadioButton3;
    BlokUchNach(s.t, s.prompt, 1, 1);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|....|....|"));
}

void TestLocks::teacherLockAsksOnCoincidence()
{
    School s;
    s.lesson(1, 1, kPhysics, QStringLiteral("Иванов"));
    s.lesson(1, 2, kChem, QStringLiteral("Иванов"));
    s.lesson(3, 3, kChem, QStringLiteral("Петров"));
    PoiskUchit(s.st, s.t, QString(), 0);

    s.prompt.answers = {QStringLiteral("Нет")};
    BlokUchNach(s.t, s.prompt, 1, 1);
    QCOMPARE(s.prompt.questions, QStringList{kSovpadenie});
    QCOMPARE(s.lockMap().count(u'X'), 0);
    BlokUchNach(s.t, s.prompt, 1, 1); // "Да"
    QCOMPARE(s.prompt.questions.size(), 2);
    QCOMPARE(s.lockMap(), QStringLiteral("XX..|....|....|....|....|....|"));
    // Петров has no highlighted lesson: no question.
    BlokUchNach(s.t, s.prompt, 3, 3);
    QCOMPARE(s.prompt.questions.size(), 2);
    QVERIFY(s.locked(3, 3));

    // "выбранного учителя": a row with two highlighted lessons asks.
    School v;
    v.t.regim = DayTable::Regim::sRadioButton4;
    v.lesson(2, 1, kPhysics, QStringLiteral("Иванов"));
    v.lesson(2, 3, kChem, QStringLiteral("Иванов"));
    v.lesson(4, 2, kChem, QStringLiteral("Петров"));
    PoiskUchit(v.st, v.t, QStringLiteral("Петров"), 0);
    BlokUchNach(v.t, v.prompt, 4, 2);
    QVERIFY(v.prompt.questions.isEmpty());
    QVERIFY(v.locked(4, 2));
    PoiskUchit(v.st, v.t, QStringLiteral("Иванов"), 0);
    v.prompt.answers = {QStringLiteral("нет")};
    BlokUchNach(v.t, v.prompt, 2, 1);
    QCOMPARE(v.prompt.questions, QStringList{kSovpadenie});
    QVERIFY(!v.locked(2, 1));
}

// Checking a subject locks its lessons in every row (frozen ones too);
// unchecking does not unlock them in a frozen row.
void TestLocks::subjectList()
{
    School s;
    s.lesson(1, 1, kPhysics);
    s.lesson(2, 2, kPhysics);
    s.lesson(3, 3, kChem);
    s.lesson(2, 4, QStringLiteral("физика"));
    s.t.setFrozen(2, true);
    lockCell(s.t, 2, 1);
    lockCell(s.t, 2, 3);

    setLockListCheck(s.st, s.t, s.prompt, 1, true);
    QCOMPARE(s.lockMap(), QStringLiteral("X...|XXX.|....|....|....|....|"));
    setLockListCheck(s.st, s.t, s.prompt, 1, false);
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXX.|....|....|....|....|"));

    // Without the gate nothing follows a tick; a later CheckList applies it.
    s.st.chek_pderm = 0;
    setLockListCheck(s.st, s.t, s.prompt, 2, true);
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXX.|....|....|....|....|"));
    CheckList(s.st, s.t, s.prompt, 0, 1, -1, s.t.rows());
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXX.|..X.|....|....|....|"));
    // A row range limits the work; bad items do nothing.
    s.st.sCheckListBox1[1].checked = true;
    CheckList(s.st, s.t, s.prompt, 0, 2, 1, 6);
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXX.|..X.|....|....|....|"));
    CheckList(s.st, s.t, s.prompt, 0, 1, 7, 6);
    CheckList(s.st, s.t, s.prompt, 0, 1, -2, 6);
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXX.|..X.|....|....|....|"));
}

void TestLocks::subjectCoincidenceDeclined()
{
    School s;
    s.lesson(1, 1, kPhysics, QStringLiteral("Иванов"));
    s.lesson(1, 2, kChem, QStringLiteral("Иванов"));
    s.lesson(4, 3, kPhysics, QStringLiteral("Петров"));
    PoiskUchit(s.st, s.t, QString(), 0);
    lockCell(s.t, 4, 3);

    s.prompt.answers = {QStringLiteral("Нет")};
    setLockListCheck(s.st, s.t, s.prompt, 1, true);
    QCOMPARE(s.prompt.questions,
             QStringList{QStringLiteral("Предмет Физика имеет совпадение\rВсе равно заблокировать?")});
    QVERIFY(!s.st.sCheckListBox1[1].checked);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|....|....|")); // unchecking unlocked it

    setLockListCheck(s.st, s.t, s.prompt, 1, true); // "Да"
    QVERIFY(s.st.sCheckListBox1[1].checked);
    QCOMPARE(s.lockMap(), QStringLiteral("X...|....|....|..X.|....|....|"));
    // A locked (hidden) coincidence is not asked about again.
    s.prompt.questions.clear();
    CheckList(s.st, s.t, s.prompt, 1, 1, 1, 6);
    QVERIFY(s.prompt.questions.isEmpty());
}

void TestLocks::subjectTicksFromSettings()
{
    School s;
    s.lesson(1, 1, kChem);
    s.lesson(2, 1, kPhysics);
    s.st.SGBlockPredm = {{QStringLiteral("1"), kChem}, {QStringLiteral("2"), QStringLiteral("Пение")}};
    s.st.sCheckListBox1[1].checked = true; // unticked by the call
    s.st.chek_pderm = 0;
    sCheckListBox1Checked(s.st, s.t, s.prompt);
    QCOMPARE(s.st.sCheckListBox1[0].checked, false);
    QCOMPARE(s.st.sCheckListBox1[1].checked, false);
    QCOMPARE(s.st.sCheckListBox1[2].checked, true);
    QCOMPARE(s.lockMap().count(u'X'), 0);
    s.st.chek_pderm = 1;
    s.st.sCheckListBox1[2].checked = false;
    sCheckListBox1Checked(s.st, s.t, s.prompt);
    QCOMPARE(s.lockMap(), QStringLiteral("X...|....|....|....|....|....|"));
}

// Freezing locks the whole row; unfreezing restores only subject and
// second-shift locks in it, not earlier cell locks.
void TestLocks::freezing()
{
    School s;
    s.st.vt_sm_x = 2;
    s.st.vt_sm_y = 3;
    s.lesson(2, 1, kPhysics);
    s.lesson(2, 2, kChem);
    s.st.sCheckListBox1[1].checked = true;
    BlokUrYachejka(s.t, 2, 2);
    QVERIFY(Zamoroz(s.st, s.t, s.prompt, 2));
    QVERIFY(s.t.frozen(2));
    QCOMPARE(s.lockMap(), QStringLiteral("....|XXXX|....|....|....|....|"));
    QVERIFY(s.prompt.questions.isEmpty());
    QVERIFY(Zamoroz(s.st, s.t, s.prompt, 2));
    QVERIFY(!s.t.frozen(2));
    // Физика (ticked) and the second-shift empty cells of rows 1..3, columns 3..4.
    QCOMPARE(s.lockMap(), QStringLiteral("..XX|X.XX|..XX|....|....|....|"));
    QVERIFY(!Zamoroz(s.st, s.t, s.prompt, 0));
    QVERIFY(!Zamoroz(s.st, s.t, s.prompt, 7));
}

void TestLocks::freezingAsksAndRefuses()
{
    School s;
    s.lesson(3, 1, kPhysics, QStringLiteral("Иванов"));
    s.lesson(3, 4, kChem, QStringLiteral("Иванов"));
    PoiskUchit(s.st, s.t, QString(), 0);
    QVERIFY(!Zamoroz(s.st, s.t, s.prompt, 3, true)); // auto-arrangement running
    QVERIFY(s.prompt.questions.isEmpty());
    s.prompt.answers = {QStringLiteral("Нет")};
    QVERIFY(!Zamoroz(s.st, s.t, s.prompt, 3));
    QCOMPARE(s.prompt.questions, QStringList{kSovpadenie});
    QVERIFY(!s.t.frozen(3));
    QCOMPARE(s.lockMap().count(u'X'), 0);
    QVERIFY(Zamoroz(s.st, s.t, s.prompt, 3));
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|XXXX|....|....|....|"));
    // Repainted: the locked coincidence keeps its colour.
    QVERIFY(s.c(3, 1).fill != kFillWhite);
}

// Moving a second-shift track bar clears every hand-made lock and locks the
// empty first-shift rows of the second-shift classes; 0 removes that area.
void TestLocks::secondShift()
{
    School s;
    s.lesson(1, 4, kPhysics);
    s.lesson(5, 1, kChem);
    s.st.sCheckListBox1[2].checked = true;
    BlokUrYachejka(s.t, 6, 1);
    s.t.setFrozen(6, true);
    s.st.vt_sm_x = 2;
    s.st.vt_sm_y = 2;
    VtorayaSmenaBlok(s.st, s.t, s.prompt, 1);
    QCOMPARE(s.lockMap(), QStringLiteral("..X.|..XX|....|....|X...|....|"));
    QVERIFY(s.t.frozen(6)); // the snowflake stays as it was
    s.st.vt_sm_y = 0;
    VtorayaSmenaBlok(s.st, s.t, s.prompt, 1);
    QCOMPARE(s.lockMap(), QStringLiteral("....|....|....|....|X...|....|"));
    s.st.chek_pderm = 0;
    VtorayaSmenaBlok(s.st, s.t, s.prompt, 1);
    QCOMPARE(s.lockMap().count(u'X'), 0);
    // ind 0 only adds.
    BlokUrYachejka(s.t, 6, 2);
    s.st.vt_sm_y = 1;
    VtorayaSmenaBlok(s.st, s.t, s.prompt, 0);
    QCOMPARE(s.lockMap(), QStringLiteral("..X.|....|....|....|....|.X..|")); // (1, 4) has a lesson
    DayTable empty;
    VtorayaSmenaBlok(s.st, empty, s.prompt, 1);
}

void TestLocks::removeAllLocks()
{
    School s;
    s.lesson(1, 1, kPhysics);
    s.lesson(2, 2, kPhysics);
    s.t.setFrozen(2, true);
    lockCell(s.t, 2, 1);
    lockCell(s.t, 2, 2);
    s.st.sCheckListBox1[1].checked = true;
    s.st.sCheckListBox1[0].checked = true;
    lockCell(s.t, 1, 1);
    BlokUrYachejka(s.t, 5, 4);
    N2Click(s.st, s.t, s.prompt);
    for (const LockListEntry &e : std::as_const(s.st.sCheckListBox1))
        QVERIFY(!e.checked);
    QCOMPARE(s.lockMap().count(u'X'), 0);
    QVERIFY(s.t.frozen(2));
}

QTEST_GUILESS_MAIN(TestLocks)
#include "tst_locks.moc"

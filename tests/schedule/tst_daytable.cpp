// The day table model: incremental rebuild, headers, grid resizing, geometry,
// last used rows and the snapshot copies.
#include "core/helpers.h"
#include "schedule/daytable.h"

#include <QTest>

using namespace raspedit;
using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test; a _data slot feeds rows to the slot of the same name.
class TstDayTable : public QObject
{
    Q_OBJECT
private slots:
    void firstBuildAndGeometry();
    void rebuildKeepsCellsThatStay();
    void rowsChangedTwiceBeforeRebuild();
    void headerLetterCase();
    void trackBarsAndMemo();
    void maxUrVsego_data();
    void maxUrVsego();
    void snapshotsRoundTrip();
};

// Replaces mas_Klass with entries numbered from "1" in order, each with its name, e.g. {"1",
// "5А"}, {"2", "5Б"}.
static void setClasses(ProgramState &st, const QStringList &names)
{
    st.mas_Klass.clear();
    int id = 1;
    for (const QString &n : names)
        st.mas_Klass.append({QString::number(id++), n});
}

// A fresh state has klassvis -1. The build gives a 6×3 table, klassvis 3 and max_ur_staroe 6.
// Every Setka day gets 7×4 arrays: one more than the rows and classes, as index 0 counts. urX is
// (c-1)·(W+5)+5, e.g. W=55, c=3 gives 125. Rows are 45 apart, with rooms 19 below lessons;
// headerX(W,1) is 75 for every W tried.
void TstDayTable::firstBuildAndGeometry()
{
    ProgramState st;
    DayTable t;
    QCOMPARE(st.klassvis, -1);
    setClasses(st, {u"5А"_s, u"5Б"_s, u"6А"_s});
    st.max_ur = 6;
    KlassCreate(st, t);
    QCOMPARE(t.rows(), 6);
    QCOMPARE(t.cols(), 3);
    QCOMPARE(st.klassvis, 3);
    QCOMPARE(st.max_ur_staroe, 6);
    for (int d = 1; d <= 7; ++d) {
        QCOMPARE(st.Setka[d].SetkaMasUr.size(), 7);
        QCOMPARE(st.Setka[d].SetkaMasKab[6].size(), 4);
    }
    for (int W : {55, 67, 80}) {
        QCOMPARE(geom::urX(W, 1), 5);
        QCOMPARE(geom::urY(1), 5);
        QCOMPARE(geom::kabY(1), 24);
        QCOMPARE(geom::urX(W, 3), 2 * (W + 5) + 5);
        QCOMPARE(geom::urY(2), 50);
        QCOMPARE(geom::headerX(W, 1), 75);
    }
    QCOMPARE(geom::oknaY(1), 17.5);
    QCOMPARE(geom::snegY(2), 58);
    QCOMPARE(geom::numUrokaY(2), 61);
    // The frame is one unit outside cell [1][1] at (5,5): 4 = 5-1, and 57 = 55+2 wide.
    QCOMPARE(geom::ramka(55, 1, 1), (geom::Rect{4, 4, 57, 41}));
}

// Growing from 3 to 5 classes keeps lessons, rooms, frozen rows and Setka, and new cells are
// default. Shrinking drops column 5 and moves the frame back to [1][1]. With no class there are 0
// columns and RamkaCol 0.
void TstDayTable::rebuildKeepsCellsThatStay()
{
    ProgramState st;
    DayTable t;
    setClasses(st, {u"1"_s, u"2"_s, u"3"_s});
    KlassCreate(st, t);
    t.cell(6, 3).ur = u"Химия"_s;
    t.cell(2, 1).kab = u"12"_s;
    t.setFrozen(2, true);
    st.Setka[1].SetkaMasUr[6][3] = u"Химия"_s;

    setClasses(st, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
    KlassCreate(st, t);
    QCOMPARE(t.cols(), 5);
    QCOMPARE(t.cell(6, 3).ur, u"Химия"_s);
    QCOMPARE(t.cell(2, 1).kab, u"12"_s);
    QVERIFY(t.frozen(2));
    QCOMPARE(t.cell(6, 5), DayCell{});
    QCOMPARE(st.Setka[1].SetkaMasUr[6][3], u"Химия"_s);

    t.cell(1, 5).ur = u"уйдёт"_s;
    t.cell(1, 5).oknaVisible = true;
    t.RamkaRow = 4;
    t.RamkaCol = 5;
    setClasses(st, {u"1"_s, u"2"_s, u"3"_s});
    KlassCreate(st, t);
    QCOMPARE(t.cols(), 3);
    QCOMPARE(t.RamkaRow, 1); // the frame goes back to cell [1][1], never beyond the table
    QCOMPARE(t.RamkaCol, 1);
    // 4 = three classes plus index 0.
    QCOMPARE(st.Setka[1].SetkaMasUr[0].size(), 4);
    setClasses(st, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s});
    KlassCreate(st, t);
    QCOMPARE(t.cell(1, 5), DayCell{}); // nothing of a removed column comes back

    setClasses(st, {});
    KlassCreate(st, t);
    QCOMPARE(t.cols(), 0);
    QCOMPARE(st.klassvis, 0);
    QCOMPARE(t.RamkaCol, 0); // no class: no frame
}

// max_ur changes twice before a rebuild. Only KlassCreate updates max_ur_staroe, and going to 10
// rows keeps row 6 and leaves the new row 10 unfrozen.
void TstDayTable::rowsChangedTwiceBeforeRebuild()
{
    ProgramState st;
    DayTable t;
    setClasses(st, {u"1"_s});
    KlassCreate(st, t);
    t.cell(6, 1).ur = u"А"_s;
    st.max_ur = 8;
    st.max_ur = 10;
    QCOMPARE(st.max_ur_staroe, 6); // only the build changes it
    KlassCreate(st, t);
    QCOMPARE(t.rows(), 10);
    QCOMPARE(st.max_ur_staroe, 10);
    QCOMPARE(t.cell(6, 1).ur, u"А"_s);
    QVERIFY(!t.frozen(10));
    st.max_ur = 6;
    KlassCreate(st, t);
    QCOMPARE(t.rows(), 6);
    // Back to 6 rows, Setka shrinks to 7 entries again.
    QCOMPARE(st.Setka[3].SetkaMasKab.size(), 7);
}

// RadioButton10 false gives the header a lowercase letter; true gives the capital.
void TstDayTable::headerLetterCase()
{
    ProgramState st;
    DayTable t;
    setClasses(st, {u"5А"_s});
    st.settings.RadioButton10 = false; // "Строчная"
    KlassCreate(st, t);
    QCOMPARE(t.header(1), u"5а"_s);
    st.settings.RadioButton10 = true; // "Заглавная"
    KlassCreate(st, t);
    QCOMPARE(t.header(1), u"5А"_s);
}

// 60 = 55+5 is the column pitch and 45 the row pitch. The memo starts 30 below room row 6 and
// spans three columns: 55·3 + 5·3 - 5 = 175. trackBar1X is 70 minus the scroll; on resize an
// unscrolled body gives 68 instead.
void TstDayTable::trackBarsAndMemo()
{
    QCOMPARE(geom::trackBar1Width(55, 6), 60 * 5 + 3);
    QCOMPARE(geom::trackBar2Height(6), 45 * 5 + 3);
    const geom::Rect m = geom::memo(55, 6, 3);
    QCOMPARE(m.x, 5.0);
    QCOMPARE(m.y, double(geom::kabY(6) + 20 + 10));
    QCOMPARE(m.w, 55.0 * 3 + 5 * 3 - 5);
    QVERIFY(!geom::trackBarsShown(1));
    QVERIFY(geom::trackBarsShown(2));
    QCOMPARE(geom::trackBar1X(200), -130); // the body scrolled right by 200
    QCOMPARE(geom::trackBar1X(0), 70);     // scrolled back: Panel7's width exactly
    QCOMPARE(geom::trackBar1XOnResize(0), 68);
    QCOMPARE(geom::trackBar1XOnResize(200), -130);
    QCOMPARE(geom::trackBar1XPlaced(), 68);
}

void TstDayTable::maxUrVsego_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("r1");
    QTest::addColumn<int>("r2");
    // Lessons: column 1 row 3, column 2 row 5, column 3 row 6 (of 6 rows).
    QTest::newRow("one shift") << false << 0 << 0 << 6 << -1;
    // With the second shift and bounds 2,2, r1 is 5 and r2 is 4.
    QTest::newRow("second shift of column 3") << true << 2 << 2 << 5 << 4;
    QTest::newRow("shift ticked, no bounds") << true << 0 << 0 << 6 << 0;
}

void TstDayTable::maxUrVsego()
{
    QFETCH(bool, shift);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, r1);
    QFETCH(int, r2);
    ProgramState st;
    DayTable t;
    setClasses(st, {u"1"_s, u"2"_s, u"3"_s});
    KlassCreate(st, t);
    t.cell(3, 1).ur = u"a"_s;
    t.cell(5, 2).ur = u"b"_s;
    t.cell(6, 3).ur = u"c"_s;
    // CheckBox3 turns the second shift on; secondShift reports it, and r2 is checked only then.
    st.settings.CheckBox3 = shift;
    st.vt_sm_x = x;
    st.vt_sm_y = y;
    const MaxUrResult m = MaxUrVsego(st, t);
    QCOMPARE(m.r1, r1);
    QCOMPARE(m.secondShift, shift);
    if (shift)
        QCOMPARE(m.r2, r2);
    // An empty table gives 0.
    DayTable empty;
    empty.resize(6, 3);
    // A table with no lesson gives r1 0, whatever the settings.
    QCOMPARE(MaxUrVsego(st, empty).r1, 0);
}

// toIshod copies the table into sost_rasp, sized to its 16 rows and styles included. fromIshod
// into a table of the same size restores lesson, teacher and style. toItog from that table makes
// itog equal to ishod.
void TstDayTable::snapshotsRoundTrip()
{
    ProgramState st;
    DayTable t;
    setClasses(st, {u"1"_s, u"2"_s});
    st.max_ur = 16;
    KlassCreate(st, t);
    t.cell(16, 2).ur = u"ур"_s;
    t.cell(16, 2).kab = u"12"_s;
    t.cell(16, 2).uch = u"Иванов"_s;
    t.cell(16, 2).styl = kStylLocked;
    toIshod(t, st.sost_rasp);
    QCOMPARE(st.sost_rasp.ishod_ur.rows(), 16);
    QCOMPARE(st.sost_rasp.ishod_styl(16, 2), kStylLocked);
    DayTable u;
    u.resize(16, 2);
    fromIshod(u, st.sost_rasp);
    QCOMPARE(u.cell(16, 2).ur, u"ур"_s);
    QCOMPARE(u.cell(16, 2).uch, u"Иванов"_s);
    QCOMPARE(u.cell(16, 2).styl, kStylLocked);
    toItog(u, st.sost_rasp);
    QCOMPARE(st.sost_rasp.itog_ur, st.sost_rasp.ishod_ur);
    // A smaller table takes only what it has.
    DayTable small;
    small.resize(2, 1);
    fromItog(small, st.sost_rasp);
    // Cell [2][1] was never set, so it stays empty, and reading into the 2×1 table goes through.
    QCOMPARE(small.cell(2, 1).ur, QString());
}

QTEST_GUILESS_MAIN(TstDayTable)
#include "tst_daytable.moc"

// Teachers, highlighting, rooms, gaps, lessons without a teacher, hours.
#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/rooms.h"
#include "analysis/teachers.h"
#include "fixture.h"

#include <QRandomGenerator>
#include <QTest>

using namespace raspedit;

namespace {

// Colour numbers the fixture stores for the two teachers. The tests look up expected fills as
// colorr at these indexes.
const QString kIvanov = QStringLiteral("Иванов");
const QString kPetrov = QStringLiteral("Петров");
constexpr int kIvanovColour = 3, kPetrovColour = 5;

// A school of `classes` classes and `rows` rows; Иванов and Петров in the load.
struct School
{
    ProgramState st;
    DayTable t;
    // Defaults to 3 classes and 6 rows. With the single-class constructor only class 1 gets any
    // load.
    explicit School(int classes = 3, int rows = 6)
    {
        fixture::makeTable(st, t, rows, classes);
        // One subject list per class, where index 0 is class 1. The guard below keeps index 1 in
        // range when there is a single class.
        QList<QStringList> iv(classes), pe(classes);
        iv[0] << QStringLiteral("Алгебра") << QStringLiteral("Физика");
        pe[0] << QStringLiteral("Алгебра");
        if (classes > 1) {
            pe[1] << QStringLiteral("Алгебра") << QStringLiteral("Химия");
            iv[1] << QStringLiteral("Физика");
        }
        // Иванов is added before Петров. The subject index is built only after both are in, so it
        // covers their load.
        fixture::addTeacher(st, kIvanov, kIvanovColour, iv);
        fixture::addTeacher(st, kPetrov, kPetrovColour, pe);
        fixture::buildSubjectIndex(st);
    }
    // Indexes are 1-based, row first, then class. The tests address cells from (1, 1) up to (rows,
    // classes).
    DayCell &c(int i, int j) { return t.cell(i, j); }
    // Sets both the subject and the teacher hint. An omitted hint clears any hint already in the
    // cell.
    void lesson(int i, int j, const QString &ur, const QString &uch = QString())
    {
        c(i, j).ur = ur;
        c(i, j).uch = uch;
    }
};

} // namespace

class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void splitHint_data();
    void splitHint();
    void teacherHintsFromLoad();
    void colourOfTeacher();
    void coincidenceColours_data();
    void coincidenceColours();
    void coincidenceBySubstringAndUnknownTeacher();
    void chosenTeacher();
    void noHighlightMode();
    void displayModeSwitches();
    void roomCoincidences_data();
    void roomCoincidences();
    void roomInUse_data();
    void roomInUse();
    void gaps();
    void gapsOfTwoTeachers();
    void hoursPerTeacherTable();
    void lessonsWithoutTeacher();
    void engineInterface();
};

void TestAnalysis::splitHint_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("two names") << "Иванов, Петров" << "Иванов" << "Петров";
    // A hint with no ", " is treated as the second teacher, not the first.
    QTest::newRow("one name is the second") << "Иванов" << "" << "Иванов";
    QTest::newRow("empty") << "" << "" << "";
    // Without ", " nothing is cut off before the comma.
    QTest::newRow("comma without blank") << "Иванов,Петров" << "Иванов," << "Петров";
    // Only the first ", " splits. Everything after it stays together as the second part.
    QTest::newRow("three names") << "А, Б, В" << "А" << "Б, В";
}

void TestAnalysis::splitHint()
{
    QFETCH(QString, hint);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const UchPara p = splitTeachers(hint);
    QCOMPARE(p.first.toString(), first);
    QCOMPARE(p.second.toString(), second);
}

// Teachers come from the load in the order of the subject index, only those
// teaching the subject in that very class; a hint already there is kept and
// reg 0 derives nothing.
void TestAnalysis::teacherHintsFromLoad()
{
    School s;
    // Runs in the mode that noHighlightMode checks. The derived hints are then tested without
    // highlighting mixed in.
    s.t.regim = DayTable::Regim::sRadioButton3;
    s.lesson(1, 1, QStringLiteral("Алгебра"));             // both teach it in class 1
    s.lesson(1, 2, QStringLiteral("Алгебра"));             // only Петров in class 2
    s.lesson(2, 2, QStringLiteral("Физика"));              // Иванов
    s.lesson(3, 3, QStringLiteral("Физика"));              // nobody in class 3
    s.lesson(4, 1, QStringLiteral("Рисование"));           // not in the load
    s.lesson(5, 1, QStringLiteral("Алгебра"), QStringLiteral("Сидоров")); // kept
    s.lesson(6, 1, QStringLiteral("алгебра"));             // case matters

    // Calls with reg 0 first, to show that nothing is derived. The reg 1 call below then fills the
    // hints.
    PoiskUchit(s.st, s.t, QString(), 0);
    QCOMPARE(s.c(1, 1).uch, QString());

    PoiskUchit(s.st, s.t, QString(), 1);
    // Both teachers teach Алгебра in class 1. Their names are joined with ", ", Иванов first.
    QCOMPARE(s.c(1, 1).uch, QStringLiteral("Иванов, Петров"));
    QCOMPARE(s.c(1, 2).uch, kPetrov);
    QCOMPARE(s.c(2, 2).uch, kIvanov);
    QCOMPARE(s.c(3, 3).uch, QString());
    QCOMPARE(s.c(4, 1).uch, QString());
    QCOMPARE(s.c(5, 1).uch, QStringLiteral("Сидоров"));
    QCOMPARE(s.c(6, 1).uch, QString());
}

// The colour number of the first load row of the name; 0 for an unknown
// name and for a stored number that is not a colour.
void TestAnalysis::colourOfTeacher()
{
    School s;
    QCOMPARE(UchCvet(s.st, kPetrov), kPetrovColour);
    QCOMPARE(UchCvet(s.st, QStringLiteral("Никто")), 0);
    // Adds a second load row for Петров with colour 9. The lookup still answers 5, because the
    // first row of the name decides.
    fixture::addTeacher(s.st, kPetrov, 9, {});
    QCOMPARE(UchCvet(s.st, kPetrov), kPetrovColour);
    fixture::addTeacher(s.st, QStringLiteral("Битый"), 0, {});
    // Field 2 of a load row holds the colour number. Here 40 is stored, which the expectation
    // treats as no colour, giving 0.
    s.st.mas_Nagruzka.last()[2] = QStringLiteral("40");
    QCOMPARE(UchCvet(s.st, QStringLiteral("Битый")), 0);
    s.st.mas_Nagruzka.last()[2] = QStringLiteral("abc");
    QCOMPARE(UchCvet(s.st, QStringLiteral("Битый")), 0);
    // Rows beyond the teacher list are not searched.
    s.st.mas_Nagruzka.last()[2] = QStringLiteral("7");
    // After this removal the last load row, Битый's, lies past the end of mas_Ped. A valid 7 then
    // still gives 0.
    s.st.mas_Ped.removeLast();
    QCOMPARE(UchCvet(s.st, QStringLiteral("Битый")), 0);
}

void TestAnalysis::coincidenceColours_data()
{
    // The two hints go into classes 1 and 2 of the same row. The colour column is the index into
    // colorr that both cells are expected to get.
    QTest::addColumn<QString>("hint1");
    QTest::addColumn<QString>("hint2");
    QTest::addColumn<int>("colour");
    QTest::newRow("pair, then the second teacher") << "Иванов, Петров" << "Петров" << kPetrovColour;
    // Иванов is the shared teacher, yet Петров's colour 5 is expected. The second teacher of the
    // first cell's pair sets the colour.
    QTest::newRow("second teacher's colour wins") << "Иванов, Петров" << "Иванов" << kPetrovColour;
    QTest::newRow("first column starts") << "Иванов" << "Иванов, Петров" << kIvanovColour;
    QTest::newRow("no common teacher") << "Иванов" << "Петров" << 0;
}

void TestAnalysis::coincidenceColours()
{
    QFETCH(QString, hint1);
    QFETCH(QString, hint2);
    QFETCH(int, colour);
    School s;
    s.lesson(2, 1, QStringLiteral("Алгебра"), hint1);
    s.lesson(2, 2, QStringLiteral("Химия"), hint2);
    s.lesson(3, 1, QStringLiteral("Физика"), hint1); // other row: never a partner
    s.c(4, 3).fill = 0xFF123456;                     // stale highlight is reset
    s.c(4, 3).urColor = kFontWhite;
    // Called with no teacher and reg 0 in the table's default mode. Nothing is derived; the call
    // only recolours the cells.
    PoiskUchit(s.st, s.t, QString(), 0);
    const std::uint32_t fill = colorr[size_t(colour)];
    const std::uint32_t font = colour ? kFontWhite : kFontBlack;
    QCOMPARE(s.c(2, 1).fill, fill);
    QCOMPARE(s.c(2, 2).fill, fill);
    QCOMPARE(s.c(2, 1).urColor, font);
    QCOMPARE(s.c(2, 2).urColor, font);
    QCOMPARE(s.c(3, 1).fill, kFillWhite);
    QCOMPARE(s.c(4, 3).fill, kFillWhite);
    QCOMPARE(s.c(4, 3).urColor, kFontBlack);
}

void TestAnalysis::coincidenceBySubstringAndUnknownTeacher()
{
    School s;
    // Ким and Кимова count as the same teacher, since both cells get white text. The match is by
    // contained name, not by equal strings.
    s.lesson(1, 1, QStringLiteral("Физика"), QStringLiteral("Ким"));
    s.lesson(1, 2, QStringLiteral("Химия"), QStringLiteral("Кимова"));
    // A teacher missing from the load: a white pair with white text.
    s.lesson(2, 1, QStringLiteral("Физика"), QStringLiteral("Сидоров"));
    s.lesson(2, 3, QStringLiteral("Химия"), QStringLiteral("Сидоров"));
    // A partner needs no lesson of its own, the starting cell does.
    s.lesson(3, 1, QString(), kIvanov);
    s.lesson(3, 2, QStringLiteral("Химия"), kIvanov);
    PoiskUchit(s.st, s.t, QString(), 0);
    QCOMPARE(s.c(1, 1).urColor, kFontWhite);
    QCOMPARE(s.c(1, 2).urColor, kFontWhite);
    // Сидоров is not in the load. The pair is still found, giving white text, but the fill stays
    // white.
    QCOMPARE(s.c(2, 1).fill, kFillWhite);
    QCOMPARE(s.c(2, 1).urColor, kFontWhite);
    QCOMPARE(s.c(2, 3).urColor, kFontWhite);
    QCOMPARE(s.c(3, 1).fill, colorr[kIvanovColour]);
    QCOMPARE(s.c(3, 2).fill, colorr[kIvanovColour]);
}

// "выбранного учителя": the given teacher, else the teacher of the focused
// lesson box; a room box or no focus highlights nothing.
void TestAnalysis::chosenTeacher()
{
    School s;
    s.t.regim = DayTable::Regim::sRadioButton4;
    s.lesson(1, 1, QStringLiteral("Алгебра"), QStringLiteral("Иванов, Петров"));
    s.lesson(2, 2, QStringLiteral("Химия"), kPetrov);
    s.lesson(3, 3, QStringLiteral("Физика"), kIvanov);
    s.lesson(4, 3, QStringLiteral("Физика"), QStringLiteral("Ким"));

    // With Иванов chosen, cell (1, 1) holds the pair "Иванов, Петров". It takes Петров's colour,
    // the same rule as for coincidences.
    PoiskUchit(s.st, s.t, kIvanov, 0);
    QCOMPARE(s.c(1, 1).fill, colorr[kPetrovColour]); // first, then second teacher's colour
    QCOMPARE(s.c(2, 2).fill, kFillWhite);
    QCOMPARE(s.c(3, 3).fill, colorr[kIvanovColour]);
    QCOMPARE(s.c(3, 3).urColor, kFontWhite);

    // With no teacher given, the teacher comes from the focused lesson box. Here that box is (2,
    // 2), so Петров is chosen.
    s.t.focus = {DayFocus::Lesson, 2, 2};
    PoiskUchit(s.st, s.t, QString(), 0);
    QCOMPARE(s.c(1, 1).fill, colorr[kPetrovColour]);
    QCOMPARE(s.c(2, 2).fill, colorr[kPetrovColour]);
    QCOMPARE(s.c(3, 3).fill, kFillWhite);

    // Three focuses that must highlight nothing: a room box, the default focus, and a lesson box
    // on the empty cell (5, 1).
    for (const DayFocus &f : {DayFocus{DayFocus::Room, 2, 2}, DayFocus{}, DayFocus{DayFocus::Lesson, 5, 1}}) {
        s.t.focus = f;
        PoiskUchit(s.st, s.t, QString(), 0);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 3; ++j)
                QCOMPARE(s.c(i, j).fill, kFillWhite);
    }
}

void TestAnalysis::noHighlightMode()
{
    School s;
    s.t.regim = DayTable::Regim::sRadioButton3;
    s.lesson(1, 1, QStringLiteral("Алгебра"));
    s.lesson(1, 2, QStringLiteral("Алгебра"));
    s.c(1, 1).fill = 0xFF000001;
    PoiskUchit(s.st, s.t, kPetrov, 1);
    QCOMPARE(s.c(1, 2).uch, kPetrov); // teachers still derived
    QCOMPARE(s.c(1, 1).fill, kFillWhite);
    QCOMPARE(s.c(1, 2).fill, kFillWhite);
}

void TestAnalysis::displayModeSwitches()
{
    School s;
    s.lesson(1, 1, QStringLiteral("Алгебра"), kIvanov);
    s.lesson(2, 2, QStringLiteral("Физика"), kIvanov);
    s.lesson(2, 3, QStringLiteral("Химия"), kIvanov);
    // By mouse: the teacher of cell (1, 1) is shown, focus on (1, 1).
    setRegim(s.st, s.t, DayTable::Regim::sRadioButton4);
    QCOMPARE(s.c(2, 2).fill, colorr[kIvanovColour]);
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Lesson, 1, 1}));
    QCOMPARE((QList<int>{s.t.RamkaRow, s.t.RamkaCol}), (QList<int>{1, 1})); // the frame follows the focus
    QCOMPARE(s.t.sLabel7, kIvanov);
    // F8 on (2, 3): coincidences; focus follows the key's cell.
    s.st.radio_but_click = 1;
    setRegim(s.st, s.t, DayTable::Regim::sRadioButton2);
    RBut2Click(s.st, s.t, 2, 3);
    s.st.radio_but_click = 0;
    // After the switch, Иванов's single lesson in row 1 has no partner, so it is white. Row 2
    // holds two of his lessons and keeps his colour.
    QCOMPARE(s.c(1, 1).fill, kFillWhite);
    QCOMPARE(s.c(2, 2).fill, colorr[kIvanovColour]);
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Lesson, 2, 3}));
    QCOMPARE((QList<int>{s.t.RamkaRow, s.t.RamkaCol}), (QList<int>{2, 3}));
    // A locked cell is not focused.
    s.c(1, 1).urVisible = false;
    setRegim(s.st, s.t, DayTable::Regim::sRadioButton3);
    QCOMPARE(s.c(2, 2).fill, kFillWhite);
    QCOMPARE(s.t.focus, (DayFocus{DayFocus::Lesson, 2, 3}));
    QCOMPARE((QList<int>{s.t.RamkaRow, s.t.RamkaCol}), (QList<int>{2, 3}));
}

void TestAnalysis::roomCoincidences_data()
{
    // Cell a goes to (2, 1) and cell b to (2, 3). The red column says whether both room boxes are
    // expected in red.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("red");
    // Both "/" and "\\" split a room text in two. "14" is then shared by the two cells.
    QTest::newRow("combined rooms share 14") << "12/14" << "14\\15" << true;
    // Parts are compared whole, so "12" does not match "12а".
    QTest::newRow("12 and 12а differ") << "12" << "12а" << false;
    QTest::newRow("same room") << "31" << "31" << true;
    // The empty part after the slash is ignored, and "31" still matches.
    QTest::newRow("one side empty") << "31/" << "31" << true;
    // A text made of a slash alone has two empty parts. Neither part matches "31".
    QTest::newRow("only a slash") << "/" << "31" << false;
    QTest::newRow("one room twice in a cell") << "31/31" << "20" << true;
    // Only the first slash splits. The right part is "2/3", which is not equal to "2".
    QTest::newRow("after the first slash is one room") << "1/2/3" << "2" << false;
}

void TestAnalysis::roomCoincidences()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, red);
    School s;
    s.c(2, 1).kab = a;
    s.c(2, 3).kab = b;
    s.c(3, 2).kab = b;                // another row never coincides
    s.c(1, 1).kabColor = kFontRed;    // stale mark is reset
    // Mode 1 only recolours the rooms and returns 0. It also resets the red mark left on (1, 1).
    QCOMPARE(KabPoisk(s.t, 1, 0, QString()), 0);
    const std::uint32_t want = red ? kFontRed : kFontBlack;
    QCOMPARE(s.c(2, 1).kabColor, want);
    QCOMPARE(s.c(2, 3).kabColor, want);
    QCOMPARE(s.c(3, 2).kabColor, kFontBlack);
    QCOMPARE(s.c(1, 1).kabColor, kFontBlack);
}

void TestAnalysis::roomInUse_data()
{
    // The text is stored in row 3, class 2. The inUse column is what KabPoisk in mode 2 is
    // expected to return for that row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("inUse");
    QTest::newRow("whole text") << "12" << "12" << 1;
    QTest::newRow("prefix of a room") << "12а" << "12" << 0;
    QTest::newRow("left of combined") << "12/14" << "12" << 1;
    QTest::newRow("right of combined") << "12/14" << "14" << 1;
    QTest::newRow("backslash") << "12\\14" << "14" << 1;
    QTest::newRow("part of a name") << "12/14" << "1" << 0;
    // The asked room is compared with each part, never with the whole text. "12/14" therefore
    // finds nothing.
    QTest::newRow("combined asked whole") << "12/14" << "12/14" << 0;
}

void TestAnalysis::roomInUse()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(int, inUse);
    School s;
    s.c(3, 2).kab = text;
    QCOMPARE(KabPoisk(s.t, 2, 3, room), inUse);
    // Expected 0 for row 2, which is empty, for rows 0 and 99, which lie outside the table, and
    // for mode 3.
    QCOMPARE(KabPoisk(s.t, 2, 2, room), 0);
    QCOMPARE(KabPoisk(s.t, 2, 0, room), 0);
    QCOMPARE(KabPoisk(s.t, 2, 99, room), 0);
    QCOMPARE(KabPoisk(s.t, 3, 3, room), 0);
}

// Lessons in rows 1, 2 and 5: the row-2 lesson shows 2, the total is 2.
void TestAnalysis::gaps()
{
    School s;
    // i % 3 places Иванов at (1, 2), (2, 3) and (5, 3). Rows 3 and 4 between his second and third
    // lessons give the gap of 2.
    for (int i : {1, 2, 5})
        s.lesson(i, 1 + i % 3, QStringLiteral("Физика"), kIvanov);
    s.lesson(6, 3, QStringLiteral("Химия"), kPetrov);
    // A stale marker in a cell without a lesson. Mode 1 is expected to clear it and hide it.
    s.c(4, 1).okna = QStringLiteral("7");
    s.c(4, 1).oknaVisible = true;

    // Mode 1 writes the markers and returns the total. The marker sits on the lesson before the
    // gap, here (2, 3).
    QCOMPARE(Okna(s.st, s.t, 1, -1), 2);
    QCOMPARE(s.c(2, 3).okna, QStringLiteral("2"));
    QVERIFY(s.c(2, 3).oknaVisible);
    for (const auto &[i, j] : {std::pair{1, 2}, std::pair{5, 3}, std::pair{6, 3}, std::pair{4, 1}}) {
        QCOMPARE(s.c(i, j).okna, QString());
        QVERIFY(!s.c(i, j).oknaVisible);
    }
    // With Иванов in rows 1, 2 and 5, poiskur is expected to give 2 for n = 3. It gives -1 for n =
    // 2, for n = 6 and for an empty name.
    QCOMPARE(poiskur(s.t, 3, kIvanov), 2);
    QCOMPARE(poiskur(s.t, 2, kIvanov), -1);
    QCOMPARE(poiskur(s.t, 6, kIvanov), -1);
    QCOMPARE(poiskur(s.t, 1, QString()), -1);

    // Counting only: the markers stay, the total goes to the variant.
    s.c(2, 3).ur.clear();
    s.c(2, 3).uch.clear();
    s.lesson(3, 1, QStringLiteral("Физика"), kIvanov);
    // Sized to 3 so that variant 2 exists. The call below stores its sum there.
    s.st.var_rasp.resize(3);
    QCOMPARE(Okna(s.st, s.t, 2, 2), 2); // rows 1, 3, 5: two gaps of one
    QCOMPARE(s.st.var_rasp[2].sum, 2);
    // Mode 2 only counts. The marker of the now-empty cell keeps its old text.
    QCOMPARE(s.c(2, 3).okna, QStringLiteral("2"));
    QCOMPARE(Okna(s.st, s.t, 2, 40), 2); // a variant that does not exist is left alone

    // Turning the option on recomputes the markers. Row 1 now shows 1, because row 2 is empty
    // before the lesson in row 3.
    CheckBox4Change(s.st, s.t, true);
    QVERIFY(s.t.CheckBox4);
    QCOMPARE(s.c(1, 2).okna, QStringLiteral("1"));
    CheckBox4Change(s.st, s.t, false);
    QCOMPARE(s.c(1, 2).okna, QString());
    QVERIFY(!s.c(1, 2).oknaVisible);
}

// Gaps 1 and 3 show "1,3"; only the second teacher's gap shows "3". A
// teacher twice in one row has the gap on both cells; rows of both shifts count.
void TestAnalysis::gapsOfTwoTeachers()
{
    // Four classes and eight rows. The second-shift values below change none of the expected
    // markers or totals.
    School s(4, 8);
    s.lesson(1, 1, QStringLiteral("Алгебра"), QStringLiteral("Иванов, Петров"));
    s.lesson(3, 2, QStringLiteral("Физика"), kIvanov);
    s.lesson(5, 3, QStringLiteral("Химия"), kPetrov);
    s.lesson(1, 4, QStringLiteral("Физика"), QStringLiteral("Сидоров, Ким"));
    s.lesson(2, 4, QStringLiteral("Физика"), QStringLiteral("Сидоров, Ким"));
    s.lesson(6, 4, QStringLiteral("Физика"), QStringLiteral("Ким"));
    s.lesson(6, 3, QStringLiteral("Физика"), QStringLiteral("Ким"));
    s.lesson(8, 1, QStringLiteral("Физика"), QStringLiteral("Ким"));
    s.st.vt_sm_x = 2;
    s.st.vt_sm_y = 3;
    // Иванов: rows 1 and 3 give 1. Петров: rows 1 and 5 give 3. Ким: rows 2 to 6 give 3, then rows
    // 6 to 8 give 1, counted once for each of his two row-6 cells. Сидоров has no gap.
    QCOMPARE(Okna(s.st, s.t, 1, -1), 1 + 3 + 3 + 1 + 1);
    QCOMPARE(s.c(1, 1).okna, QStringLiteral("1,3"));
    QCOMPARE(s.c(1, 4).okna, QString());           // next lesson follows at once
    QCOMPARE(s.c(2, 4).okna, QStringLiteral("3"));  // only the second teacher has a gap
    QCOMPARE(s.c(6, 4).okna, QStringLiteral("1"));
    QCOMPARE(s.c(6, 3).okna, QStringLiteral("1"));
}

void TestAnalysis::hoursPerTeacherTable()
{
    School s;
    ScriptedPrompt prompt;
    // An empty day gives an empty list and one message.
    QVERIFY(img_SB3Click(s.t, prompt).isEmpty());
    QCOMPARE(prompt.messages, QStringList{QStringLiteral("Ничего не найдено")});

    // A pair counts one hour for each teacher. Петров gets a second hour from (5, 3), which has a
    // teacher but no subject.
    s.lesson(1, 1, QStringLiteral("Алгебра"), QStringLiteral("Петров, Иванов"));
    s.lesson(2, 1, QStringLiteral("Физика"), kIvanov);
    s.lesson(3, 2, QStringLiteral("Физика"), QStringLiteral("Ким"));
    s.lesson(4, 2, QStringLiteral("Физика"), QStringLiteral("Кимова"));
    s.lesson(4, 3, QString(), QStringLiteral("Яковлев"));     // no lesson: not listed
    s.lesson(5, 3, QString(), kPetrov);                       // but counted
    s.lesson(6, 3, QStringLiteral("ИЗО"), QStringLiteral("алексеев"));
    // The expected order puts "алексеев" after the capitalised names, and keeps Ким and Кимова
    // apart. In code-point order every capital Cyrillic letter sorts before every small one.
    const QList<UchHours> want{{kIvanov, 2}, {QStringLiteral("Ким"), 1}, {QStringLiteral("Кимова"), 1},
                               {kPetrov, 2}, {QStringLiteral("алексеев"), 1}};
    QCOMPARE(img_SB3Click(s.t, prompt), want);
    // The message is given only for the empty day, so the count stays at 1.
    QCOMPARE(prompt.messages.size(), 1);
    QCOMPARE(KolUrUUchVDen(s.t, kPetrov), 2);
    QCOMPARE(KolUrUUchVDen(s.t, QStringLiteral("Ким")), 1);
}

void TestAnalysis::lessonsWithoutTeacher()
{
    School s;
    // Nothing is found and migan_mn stays 0.
    QVERIFY(NetUchit(s.st, s.t).isEmpty());
    QCOMPARE(s.st.migan_mn, 0);
    // Class 2 is named, and that name heads its entry.
    s.t.header(2) = QStringLiteral("2а");
    s.lesson(1, 2, QStringLiteral("Физика"));
    s.lesson(3, 2, QStringLiteral("Химия"));
    s.lesson(2, 2, QStringLiteral("Алгебра"), kPetrov);
    s.lesson(2, 1, QStringLiteral("Алгебра"), kPetrov);
    // One entry per class that has lessons without a teacher. It is the class name, then each such
    // subject in row order, each part ending in "\r". Class 1 has none, since its lesson has a
    // teacher.
    QCOMPARE(NetUchit(s.st, s.t), QStringList{QStringLiteral("2а\rФизика\rХимия\r")});
    QCOMPARE(s.st.migan, 0);
    QCOMPARE(s.st.migan_mn, 10);

    const QStringList captions{QStringLiteral("Печально"), QStringLiteral("Ну и ладно"), QStringLiteral("Я все исправлю"),
                               QStringLiteral("Так надо")};
    // A fixed seed makes the 200 draws repeatable. They are expected to produce exactly the four
    // captions.
    QRandomGenerator rng(1);
    QSet<QString> seen;
    for (int n = 0; n < 200; ++n)
        seen.insert(Rct_NetUchitCaption(rng));
    QCOMPARE(seen, QSet<QString>(captions.begin(), captions.end()));
}

// The interface that loading and editing call runs the same routines.
void TestAnalysis::engineInterface()
{
    School s;
    ScriptedPrompt prompt;
    DayEngine e(s.st, s.t, prompt);
    s.lesson(1, 1, QStringLiteral("Алгебра"));
    s.lesson(1, 2, QStringLiteral("Алгебра"));
    s.lesson(3, 2, QStringLiteral("Химия"));
    s.lesson(2, 3, QStringLiteral("Физика"));
    s.c(1, 1).kab = s.c(1, 2).kab = QStringLiteral("12");
    // With reg 1, Петров is derived for the class-2 Алгебра and the class-1 cell gets the pair.
    // The row-1 coincidence then takes Петров's colour.
    e.PoiskUchit(QString(), 1);
    QCOMPARE(s.c(1, 1).fill, colorr[kPetrovColour]);
    QCOMPARE(e.KabPoisk(1, 0, QString()), 0);
    QCOMPARE(s.c(1, 2).kabColor, kFontRed);
    // Mode 2 asks whether room 12 is used in row 1. Both cells hold it, so the answer is 1.
    QCOMPARE(e.KabPoisk(2, 1, QStringLiteral("12")), 1);
    e.Okna(1, -1);
    // The class-2 Химия in row 3 was also derived as Петров's lesson. Row 2 between his lessons
    // gives the marker 1 on (1, 2).
    QCOMPARE(s.c(1, 2).okna, QStringLiteral("1"));
    // Физика in class 3 has no teacher in the load. It is the one entry, and it switches Img_Migan
    // on.
    e.NetUchit();
    QVERIFY(e.Img_Migan);
    QCOMPARE(e.Memo1.size(), 1);
    QCOMPARE(s.t.Memo1, e.Memo1); // the table shows the same list
    // Giving teachers to both remaining teacherless lessons empties the list and clears Img_Migan.
    s.lesson(2, 3, QStringLiteral("Алгебра"), kPetrov);
    s.lesson(3, 2, QStringLiteral("Алгебра"), kPetrov);
    e.NetUchit();
    QVERIFY(!e.Img_Migan);
    QVERIFY(s.t.Memo1.isEmpty());
}

QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"

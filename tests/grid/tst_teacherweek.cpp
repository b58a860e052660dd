// A teacher's week from the grid: cell texts and row height, the refusals,
// the two-teacher choice, move mode with its crosses, completing a move, and
// the HTML table of the copy icon.
#include "gridfixture.h"

#include "analysis/teacherweek.h"

#include <QRandomGenerator>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// Each slot gets a fresh fixture from init, so moves and setting changes made in one slot never
// reach the next.
class TstTeacherWeek : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timetableTexts();
    void rowHeightFollowsMostLessons();
    void refusals_data();
    void refusals();
    void twoTeachers();
    void moveModeCrosses();
    void slotClick();
    void completeMoveToAnotherDay();
    void unknownTeacherShowsNothing();
    void htmlTable();

private:
    // Created in init and deleted in cleanup around every slot.
    GridFixture *f = nullptr;
    ProgramState &st() { return f->st(); }
    DayTable &t() { return f->table; }
};

// Three classes, six rows; Иванова teaches Математика in 5а and 6б and
// Физика in 6б; Петрова teaches Химия in 7в. The table shows Monday.
void TstTeacherWeek::init()
{
    f = new GridFixture;
    QVERIFY(f->openGrid({u"5а"_s, u"6б"_s, u"7в"_s}, 6));
    // One load string per class in the order 5а, 6б, 7в. Иванова has nothing in 7в, and Петрова
    // has only Химия there.
    f->addTeacher(u"Иванова"_s, {u"Математика\r"_s, u"Математика\rФизика\r"_s, QString()});
    f->addTeacher(u"Петрова"_s, {QString(), QString(), u"Химия\r"_s});
    auto &g = st().Setka;
    g[1].SetkaMasUr[1][1] = u"Математика"_s;
    g[1].SetkaMasUr[2][2] = u"Математика"_s;
    g[2].SetkaMasUr[3][2] = u"Физика"_s;
    g[2].SetkaMasUr[4][1] = u"Русский"_s;   // class 5а busy, not her lesson
    g[3].SetkaMasUr[1][3] = u"Химия"_s;
    g[5].SetkaMasUr[6][1] = u"Физика"_s;    // not in her list for 5а
    t().cell(1, 1).ur = u"Математика"_s;
    t().cell(1, 1).uch = u"Иванова"_s;
    t().cell(2, 2).ur = u"Математика"_s;
    t().cell(2, 2).uch = u"Иванова"_s;
}

void TstTeacherWeek::cleanup()
{
    delete f;
    f = nullptr;
}

// The show caption with hint "1;1" (row;class) records the cell in vibr_ur_y_star and vibr_ur_x
// and opens show mode: copy icon, no move rectangle, no target. cell takes column then row. Column
// 0 holds the lesson number, so cell(0, 5) is "6", and columns 1 to 7 are Monday to Sunday. The
// selection starts at Monday lesson 1.
void TstTeacherWeek::timetableTexts()
{
    ScriptedPrompt p;
    TeacherWeek w;
    TeacherChoice ch;
    QCOMPARE(MenuItem25Click(st(), t(), p, u"Расписание учителя"_s, u"1;1"_s, w, ch), WeekOpen::Shown);
    QCOMPARE(st().vibr_ur_y_star, 1);
    QCOMPARE(st().vibr_ur_x, 1);
    QVERIFY(w.visible);
    QCOMPARE(w.Label33, u"Учитель Иванова"_s);
    QCOMPARE(w.Label32, u"Расписание уроков на неделю"_s);
    QVERIFY(w.Image14 && !w.Rectangle44 && !w.Suda);
    QCOMPARE(w.header, (QStringList{u"№"_s, u"Понедельник"_s, u"Вторник"_s, u"Среда"_s, u"Четверг"_s, u"Пятница"_s,
                                    u"Суббота"_s, u"Воскресенье"_s}));
    QCOMPARE(w.rows(), 6);
    QCOMPARE(w.cell(0, 5), u"6"_s);
    QCOMPARE(w.cell(1, 0), u"Математика ( 5а )"_s);
    QCOMPARE(w.cell(1, 1), u"Математика ( 6б )"_s);
    QCOMPARE(w.cell(2, 2), u"Физика ( 6б )"_s);
    QCOMPARE(w.cell(2, 3), QString());   // Русский is not hers
    QCOMPARE(w.cell(5, 5), QString());   // Физика only in 6б
    QCOMPARE(w.cell(3, 0), QString());   // Химия is Петрова's
    QCOMPARE(w.rowHeight, 21);
    QCOMPARE(w.selCol, 1);
    QCOMPARE(w.selRow, 0);
    QCOMPARE(st().vibr_den_nov, 1);
    QCOMPARE(st().vibr_ur_y_nov, 1);

    // Upper-case class letters follow the setting.
    st().settings.RadioButton10 = true;
    // RaspUchSetki with mode 0 redraws the timetable directly, with no prompt and no choice of
    // teacher.
    RaspUchSetki(st(), t(), u"Иванова"_s, 0, w);
    QCOMPARE(w.cell(1, 0), u"Математика ( 5А )"_s);
}

// A cell with three of her lessons joins them with carriage returns. The row height grows to 63,
// three lines of 21 each.
void TstTeacherWeek::rowHeightFollowsMostLessons()
{
    auto &g = st().Setka;
    g[4].SetkaMasUr[2][1] = u"Математика"_s;
    g[4].SetkaMasUr[2][2] = u"Математика"_s;
    g[4].SetkaMasUr[2][3] = u"Химия"_s;
    f->addTeacher(u"Сидоров"_s, {u"Математика\r"_s, u"Математика\r"_s, u"Химия\r"_s});
    TeacherWeek w;
    RaspUchSetki(st(), t(), u"Сидоров"_s, 0, w);
    QCOMPARE(w.cell(4, 1), u"Математика ( 5а )\rМатематика ( 6б )\rХимия ( 7в )"_s);
    QCOMPARE(w.rowHeight, 63);
}

void TstTeacherWeek::refusals_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("message");
    QTest::newRow("lesson without teacher") << u"Астрономия"_s
                                            << u"По данному предмету в данном классе\r\nне указан учитель в нагрузке"_s;
    QTest::newRow("empty cell") << QString() << u"Шутите?\r\nПредмет не указан."_s;
}

// RaspisanieUcitelya refuses with a message when the cell's lesson has no teacher in that class's
// load (nobody has Астрономия) or when the cell is empty. A hint that is malformed or outside the
// table refuses without a message.
void TstTeacherWeek::refusals()
{
    QFETCH(QString, lesson);
    QFETCH(QString, message);
    t().cell(3, 3).ur = lesson;
    ScriptedPrompt p;
    TeacherWeek w;
    TeacherChoice ch;
    QCOMPARE(RaspisanieUcitelya(st(), t(), p, u"3;3"_s, 0, w, ch), WeekOpen::Refused);
    QCOMPARE(p.messages, QStringList{message});
    QVERIFY(!w.visible && !ch.visible);
    // A hint that is not a cell of the table is ignored.
    QCOMPARE(RaspisanieUcitelya(st(), t(), p, u"9;1"_s, 0, w, ch), WeekOpen::Refused);
    QCOMPARE(RaspisanieUcitelya(st(), t(), p, u"x"_s, 0, w, ch), WeekOpen::Refused);
    // Only the first call produced a message; the two bad hints added none.
    QCOMPARE(p.messages.size(), 1);
}

// A cell whose teacher text names two teachers, separated by a comma and a space, opens the choice
// dialog instead of the week, with the first name preselected. Button7Click with the second name
// selected opens her week in move mode, with reg 1 and the move rectangle shown.
void TstTeacherWeek::twoTeachers()
{
    t().cell(1, 3).ur = u"Химия"_s;
    t().cell(1, 3).uch = u"Петрова, Иванова"_s;
    ScriptedPrompt p;
    TeacherWeek w;
    TeacherChoice ch;
    QCOMPARE(RaspisanieUcitelya(st(), t(), p, u"1;3"_s, 1, w, ch), WeekOpen::Choice);
    QVERIFY(ch.visible && !w.visible);
    QCOMPARE(ch.RadioButton7, u"Петрова"_s);
    QCOMPARE(ch.RadioButton8, u"Иванова"_s);
    QVERIFY(ch.RadioButton7Checked);
    QCOMPARE(ch.Label67, u"1"_s);
    ch.RadioButton7Checked = false;
    Button7Click(st(), t(), ch, w);
    QVERIFY(!ch.visible && w.visible);
    QCOMPARE(w.Label33, u"Учитель Иванова"_s);
    QCOMPARE(w.reg, 1);
    QVERIFY(w.Rectangle44);

    // Through the prompt: "Да" keeps the preselected first teacher, a name picks one, anything else cancels.
    struct Case
    {
        QString answer;
        WeekOpen result;
        QString teacher;
    };
    for (const Case &c : {Case{u"Да"_s, WeekOpen::Shown, u"Петрова"_s}, Case{u"Иванова"_s, WeekOpen::Shown, u"Иванова"_s},
                          Case{u"Нет"_s, WeekOpen::Refused, QString()}}) {
        ScriptedPrompt q(c.answer);
        TeacherWeek w2;
        // openTeacherWeek puts the same choice as a single question to the prompt instead of
        // showing the dialog.
        QCOMPARE(openTeacherWeek(st(), t(), q, u"1;3"_s, 0, w2), c.result);
        QCOMPARE(q.questions.size(), 1);
        QVERIFY(q.questions[0].contains(u"Для какого учителя вывести расписание?"_s));
        QCOMPARE(w2.teacher, c.teacher);
        QCOMPARE(w2.visible, c.result == WeekOpen::Shown);
    }
}

// In move mode a cross marks each slot where the lesson cannot go. That is the whole source
// column, Monday, and every slot where 5а already has any lesson, even one she does not teach. Her
// own busy slots keep their text. A cell holding one blank counts as free, as on Thursday lesson
// 2.
void TstTeacherWeek::moveModeCrosses()
{
    st().vibr_den_set = 1;
    st().Setka[4].SetkaMasUr[2][1] = u" "_s; // one blank: an empty cell
    ScriptedPrompt p;
    TeacherWeek w;
    TeacherChoice ch;
    QCOMPARE(MenuItem25Click(st(), t(), p, u"Перенести"_s, u"1;1"_s, w, ch), WeekOpen::Shown);
    QCOMPARE(w.Label32, u"На какой день перенести МАТЕМАТИКА для 5а класса ?"_s);
    QVERIFY(w.moveMode());
    QVERIFY(w.Rectangle44 && !w.Image14);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(w.cell(1, r), u"✕"_s); // the day moved from, also where she teaches
    QCOMPARE(w.cell(2, 3), u"✕"_s);     // 5а busy, she is free
    QCOMPARE(w.cell(5, 5), u"✕"_s);     // 5а busy with a lesson not hers
    QCOMPARE(w.cell(2, 2), u"Физика ( 6б )"_s); // she is busy
    QCOMPARE(w.cell(3, 0), QString());  // both free
    QCOMPARE(w.cell(2, 0), QString());
    QCOMPARE(w.cell(4, 1), QString());  // 5а free there
}

// StringGrid3CellClick takes column then zero-based row: (3, 2) is Wednesday lesson 3. In show
// mode a click changes nothing. In move mode a free slot sets the target and picks one of five
// phrases. A slot that is not free gets "Нельзя", and a row outside the timetable is ignored.
void TstTeacherWeek::slotClick()
{
    TeacherWeek w;
    RaspUchSetki(st(), t(), u"Иванова"_s, 0, w);
    // The seeded generator makes the phrase pick repeatable, but the test still accepts any of the
    // five.
    QRandomGenerator rng(7);
    StringGrid3CellClick(st(), w, 3, 2, rng); // show mode: nothing
    QVERIFY(!w.Suda);
    QCOMPARE(st().vibr_den_nov, 1);

    st().vibr_ur_x = 1;
    st().vibr_ur_y_star = 1;
    RaspUchSetki(st(), t(), u"Иванова"_s, 1, w);
    StringGrid3CellClick(st(), w, 3, 2, rng);
    QVERIFY(w.Suda);
    QVERIFY((QStringList{u"Вот сюда хочу"_s, u"А может сюда?"_s, u"Вот тут будет"_s, u"Тут хорошо бы"_s,
                         u"Давайте сюда?"_s})
                .contains(w.Label65));
    QCOMPARE(st().vibr_den_nov, 3);
    QCOMPARE(st().vibr_ur_y_nov, 3);
    StringGrid3CellClick(st(), w, 2, 2, rng);
    QCOMPARE(w.Label65, u"Нельзя"_s);
    StringGrid3CellClick(st(), w, 3, 99, rng); // outside: nothing
    QCOMPARE(st().vibr_ur_y_nov, 3);
}

// completeMove refuses an occupied slot with a message and keeps the window open. On a free slot
// it moves the lesson and its room in Setka from Monday lesson 1 to Wednesday lesson 4. It empties
// the source cell of the table, unlocking it and resetting its display, and closes the window.
void TstTeacherWeek::completeMoveToAnotherDay()
{
    st().vibr_den_set = 1;
    t().cell(1, 1).kab = u"12"_s;
    st().Setka[1].SetkaMasKab[1][1] = u"12"_s;
    t().cell(1, 1).styl = kStylLocked;
    ScriptedPrompt p;
    TeacherWeek w;
    TeacherChoice ch;
    QCOMPARE(RaspisanieUcitelya(st(), t(), p, u"1;1"_s, 1, w, ch), WeekOpen::Shown);
    RecordingAnalysis an;
    EditContext c{st(), t(), an, true};
    GridBar bar;
    QRandomGenerator rng(1);

    StringGrid3CellClick(st(), w, 2, 2, rng); // her Физика
    QVERIFY(!completeMove(c, w, bar, p));
    QCOMPARE(p.messages.last(), u"Вы же видите, что тут занято"_s);
    QVERIFY(w.visible);

    // Column 3, row 3 is Wednesday lesson 4, which is free for both her and 5а.
    StringGrid3CellClick(st(), w, 3, 3, rng); // Wednesday, lesson 4: free
    QVERIFY(completeMove(c, w, bar, p));
    // The move succeeded without a new message; the only one is from the refused attempt.
    QCOMPARE(p.messages.size(), 1);
    QCOMPARE(st().Setka[3].SetkaMasUr[4][1], u"Математика"_s);
    QCOMPARE(st().Setka[3].SetkaMasKab[4][1], u"12"_s);
    QCOMPARE(st().Setka[1].SetkaMasUr[1][1], QString());
    QCOMPARE(st().Setka[1].SetkaMasKab[1][1], QString());
    const DayCell &src = t().cell(1, 1);
    QCOMPARE(src.ur, QString());
    QCOMPARE(src.kab, QString());
    QCOMPARE(src.uch, QString());
    QCOMPARE(src.styl, kStylOrdinary);
    QVERIFY(src.urVisible && !src.imgVisible && !src.labVisible);
    QVERIFY(!w.visible);

    // A timetable without rows has no slot to choose.
    TeacherWeek empty;
    empty.Label32 = u"x"_s;
    QVERIFY(!completeMove(c, empty, bar, p));
    QCOMPARE(p.messages.last(), u"Выберите свободный урок"_s);
}

// An unknown teacher still gets a timetable with the grid's six rows, but each row's seven day
// texts are empty and the height stays at the base 21.
void TstTeacherWeek::unknownTeacherShowsNothing()
{
    TeacherWeek w;
    RaspUchSetki(st(), t(), u"Нет такого"_s, 0, w);
    QCOMPARE(w.rows(), 6);
    for (int r = 0; r < w.rows(); ++r)
        QCOMPARE(w.dayTexts(r), QStringList(7));
    QCOMPARE(w.rowHeight, 21);
}

// Image14Click turns the timetable into HTML. It puts the title in bold before the table, adds one
// header row of bold cells and then one row per lesson, and escapes any markup in the texts. cells
// is indexed by row and then column, so cells[0][7] is Sunday lesson 1.
void TstTeacherWeek::htmlTable()
{
    TeacherWeek w;
    w.Label33 = u"Учитель Иванова"_s;
    RaspUchSetki(st(), t(), u"Иванова"_s, 0, w);
    const QString h = Image14Click(w);
    QVERIFY(h.startsWith(u"<b>Учитель Иванова<br><table border=\"1\" style=\"border-collapse: collapse;\"></b><br>"_s));
    QVERIFY(h.endsWith(u"</table>"_s));
    QCOMPARE(h.count(u"<tr>"_s), 7); // header and six lessons
    QCOMPARE(h.count(u"</tr>"_s), 7);
    QVERIFY(h.contains(u"<tr><td><b>№</b></td><td><b>Понедельник</b></td>"_s));
    QVERIFY(h.contains(u"<tr><td><b>1</b></td><td>Математика ( 5а )</td><td></td>"_s));
    // Markup characters in a text cannot break the table.
    w.cells[0][7] = u"<i>&"_s;
    QVERIFY(Image14Click(w).contains(u"<td>&lt;i&gt;&amp;</td>"_s));
}

QTEST_GUILESS_MAIN(TstTeacherWeek)
#include "tst_teacherweek.moc"

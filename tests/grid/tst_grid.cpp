// The weekly grid in the table: switching days keeps edits, saving (blank
// cells, whole or nothing, missing rows), the refresh orders of the three
// entry points, filling a dated day, and the per-weekday counters.
#include "gridfixture.h"

#include "analysis/dayengine.h"
#include "schedule/dayfiles.h"

#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// Each slot builds its own fixture and grid, so no slot relies on state left behind by another.
class TstGrid : public QObject
{
    Q_OBJECT
private slots:
    void switchingDaysKeepsEdits();
    void enteringShowsChosenDayWithRooms();
    void saveStoresEveryDayAndEmptiesSingleBlank();
    void saveIsWholeOrNothing();
    void saveRestoresMissingRows();
    void leavingGridModeStoresShownDay();
    void refreshOrder_data();
    void refreshOrder();
    void fillFromGrid_data();
    void fillFromGrid();
    void fillFromGridCancelled();
    void counters();
    void lessonCountResizesGrid();
};

// rctSetClick first stores the table into the Setka day being left and then loads the new day. Row
// 1 of class column 1 on day 5 shows Химия only after the switch. Физика, typed into day 2,
// survives a visit to day 5 and comes back with its room. Row 1 is empty again on day 2, so
// nothing leaks from day 5 into the table.
void TstGrid::switchingDaysKeepsEdits()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    ProgramState &st = f.st();
    st.Setka[5].SetkaMasUr[1][1] = u"Химия"_s;
    RecordingAnalysis an;
    GridBar bar;
    // The grid opens on day 1, so switching to day 2 must repaint two buttons: 2 becomes selected
    // with a white caption and 1 goes back to idle.
    rctSetClick(st, f.table, an, bar, 2);
    QCOMPARE(st.vibr_den_set, 2);
    QCOMPARE(dayButtonFill(st, 2), kDayButtonSelected);
    QCOMPARE(dayButtonFill(st, 1), kDayButtonIdle);
    QCOMPARE(dayButtonCaption(st, 2), kFontWhite);

    f.table.cell(3, 2).ur = u"Физика"_s;
    f.table.cell(3, 2).kab = u"14"_s;
    // Leaving day 2 must keep the row-3 edit of class column 2 in Setka. The table then shows day
    // 5, where that cell is empty.
    rctSetClick(st, f.table, an, bar, 5);
    QCOMPARE(f.table.cell(1, 1).ur, u"Химия"_s);
    QCOMPARE(f.table.cell(3, 2).ur, QString());
    rctSetClick(st, f.table, an, bar, 2);
    QCOMPARE(f.table.cell(3, 2).ur, u"Физика"_s);
    QCOMPARE(f.table.cell(3, 2).kab, u"14"_s);
    QCOMPARE(f.table.cell(1, 1).ur, QString());

    // A button hint outside 1..7 changes nothing.
    rctSetClick(st, f.table, an, bar, 0);
    rctSetClick(st, f.table, an, bar, 8);
    // The selection is still day 2 and the edited cell is untouched after both out-of-range hints.
    QCOMPARE(st.vibr_den_set, 2);
    QCOMPARE(f.table.cell(3, 2).ur, u"Физика"_s);
}

// dejstv reloads the chosen day from the database, not from Setka. It also resets every display
// attribute of each cell: the lock style, a hidden lesson, the teacher text and the colour.
void TstGrid::enteringShowsChosenDayWithRooms()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 6));
    ProgramState &st = f.st();
    st.Setka[4].SetkaMasUr[2][1] = u"Музыка"_s;
    st.Setka[4].SetkaMasKab[2][1] = u"7"_s;
    ScriptedPrompt p;
    // The save puts Музыка and room 7 of day 4 into the database. That is what dejstv must bring
    // back once Setka is overwritten below.
    QVERIFY(SetkaSave(st, f.db(), f.table, p));

    // Stale table contents: a lock, a teacher hint, a coloured lesson.
    DayCell &c = f.table.cell(2, 1);
    c.styl = kStylLocked;
    c.urVisible = false;
    c.uch = u"Петров"_s;
    c.urColor = kFontRed;
    st.vibr_den_set = 4;
    st.Setka[4].SetkaMasUr[2][1] = u"не сохранено"_s; // unsaved: re-entering reloads from the database
    RecordingAnalysis an;
    GridBar bar;
    QString error;
    // Entering grid mode with day 4 chosen loads rooms as well as lessons into the table.
    QVERIFY(dejstv(st, f.db(), f.table, an, bar, &error));
    QCOMPARE(c.ur, u"Музыка"_s);
    QCOMPARE(c.kab, u"7"_s);
    QCOMPARE(c.uch, QString());
    // Black colour, both texts visible and the ordinary style show that no stale display state is
    // carried into grid mode.
    QCOMPARE(c.urColor, kFontBlack);
    QVERIFY(c.urVisible && c.kabVisible);
    QCOMPARE(c.styl, kStylOrdinary);
}

// askAndSaveGrid checks the table and every weekday in Setka for forbidden characters before
// asking anything. On a yes it writes all seven days. A lesson cell of exactly one space is stored
// empty, while two spaces, and any room, keep their text as typed.
void TstGrid::saveStoresEveryDayAndEmptiesSingleBlank()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    ProgramState &st = f.st();
    st.Setka[7].SetkaMasUr[6][2] = u"Труд"_s;
    st.Setka[7].SetkaMasKab[6][2] = u"Мастерская"_s;
    st.Setka[3].SetkaMasUr[1][1] = u"Физ-ра"_s;
    // The shown day (1) comes from the table, not from Setka.
    f.table.cell(1, 1).ur = u" "_s;
    f.table.cell(1, 2).ur = u"  "_s;
    f.table.cell(2, 1).ur = u"Англ. яз."_s;
    f.table.cell(2, 1).kab = u" "_s;
    // This apostrophe is the only difference from the accepted third attempt, so it alone causes
    // the first refusal.
    f.table.cell(3, 1).ur = u"Д'Артаньян"_s;
    // A forbidden character on the table or on a weekday left with its edits
    // is refused before the question, and nothing is written.
    ScriptedPrompt refused;
    QCOMPARE(askAndSaveGrid(st, f.db(), f.table, refused), SaveResult::Forbidden);
    f.table.cell(3, 1).ur = u"Дартаньян"_s;
    st.Setka[4].SetkaMasKab[2][1] = u"каб. №5"_s;
    // The table is clean now, and the second refusal comes only from "№" in a room of day 4, which
    // is not shown. This proves hidden days are checked too.
    QCOMPARE(askAndSaveGrid(st, f.db(), f.table, refused), SaveResult::Forbidden);
    QVERIFY(refused.questions.isEmpty());
    // Each refusal shows one message and asks no question. The message starts with the
    // forbidden-characters text followed by a carriage return.
    QCOMPARE(refused.messages.size(), 2);
    QVERIFY(refused.messages[0].startsWith(u"Содержатся запрещенные символы.\r"_s));
    st.Setka[4].SetkaMasKab[2][1] = u"каб. 5"_s;
    ScriptedPrompt no(u"Нет"_s);
    // Answering "Нет" to the single save question returns Cancelled and writes nothing: rows 2 and
    // 3 of day 1 stay empty in the database.
    QCOMPARE(askAndSaveGrid(st, f.db(), f.table, no), SaveResult::Cancelled);
    QCOMPARE(no.questions, QStringList{u"Сохранить сетку?"_s});
    QCOMPARE(f.stored(u"Ur"_s, 1, 2, 1), QString());
    QCOMPARE(f.stored(u"Ur"_s, 1, 3, 1), QString());
    ScriptedPrompt p;
    QCOMPARE(askAndSaveGrid(st, f.db(), f.table, p), SaveResult::Saved);
    QCOMPARE(p.messages, QStringList{u"Данные сохранены"_s});

    // The single-blank lesson of row 1 in class column 1 was stored as empty. The two-blank one in
    // class column 2 is kept.
    QCOMPARE(f.stored(u"Ur"_s, 1, 1, 1), QString());
    QCOMPARE(f.stored(u"Ur"_s, 1, 1, 2), u"  "_s);
    QCOMPARE(f.stored(u"Ur"_s, 1, 2, 1), u"Англ. яз."_s);
    QCOMPARE(f.stored(u"Kab"_s, 1, 2, 1), u" "_s); // only lesson cells are cleaned
    QCOMPARE(f.stored(u"Ur"_s, 1, 3, 1), u"Дартаньян"_s);
    QCOMPARE(f.stored(u"Ur"_s, 3, 1, 1), u"Физ-ра"_s);
    QCOMPARE(f.stored(u"Ur"_s, 7, 6, 2), u"Труд"_s);
    QCOMPARE(f.stored(u"Kab"_s, 7, 6, 2), u"Мастерская"_s);
    // The single blank is also cleared in Setka[1], the in-memory copy of the shown day, and not
    // only in the database.
    QCOMPARE(st.Setka[1].SetkaMasUr[1][1], QString());
    // No NULLs: every class cell of every grid row holds text.
    for (const QString &tbl : Database::gridTables())
        QCOMPARE(f.db().select(u"SELECT id FROM [%1] WHERE [%2] IS NULL"_s.arg(tbl, Database::classColumn(st.mas_Klass[0][0]))).size(), 0);
}

// The save of all seven days either completes or leaves nothing written. Setka is still updated
// from the table first, so a failed save does not lose the user's edit.
void TstGrid::saveIsWholeOrNothing()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 6));
    ProgramState &st = f.st();
    f.table.cell(1, 1).ur = u"Алгебра"_s;
    // The last table written loses its class column: the save fails at day 7.
    QVERIFY(f.db().exec(u"ALTER TABLE [SetkaKab_7] DROP COLUMN [%1]"_s.arg(Database::classColumn(st.mas_Klass[0][0]))));
    ScriptedPrompt p;
    // SetkaSave returns false and reports exactly one message, which starts with the save-failure
    // text.
    QVERIFY(!SetkaSave(st, f.db(), f.table, p));
    QCOMPARE(p.messages.size(), 1);
    QVERIFY(p.messages[0].startsWith(u"Не удалось сохранить сетку: "_s));
    QCOMPARE(f.stored(u"Ur"_s, 1, 1, 1), QString()); // day 1 rolled back
    QCOMPARE(st.Setka[1].SetkaMasUr[1][1], u"Алгебра"_s); // the edit is still in memory
}

// Day 3 is damaged so that it has four stored lesson rows instead of six. Loading still gives a
// six-row table, and saving recreates the missing rows so that row 6 can hold a lesson. The second
// half clears the record ids in column 0 of every Setka row. The save must then address rows by
// position and neither duplicate nor drop any.
void TstGrid::saveRestoresMissingRows()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 6));
    ProgramState &st = f.st();
    // A damaged database: day 3 lost its last two lesson rows.
    const TMasRecord2 ids = f.db().select(u"SELECT id FROM [SetkaUr_3] ORDER BY id"_s);
    QVERIFY(f.db().DelStrokTable(u"SetkaUr_3"_s, u"id="_s + ids[4][0]));
    QVERIFY(f.db().DelStrokTable(u"SetkaUr_3"_s, u"id="_s + ids[5][0]));
    RecordingAnalysis an;
    GridBar bar;
    QString error;
    st.vibr_den_set = 3;
    QVERIFY(dejstv(st, f.db(), f.table, an, bar, &error));
    QCOMPARE(f.table.cell(6, 1).ur, QString());
    f.table.cell(6, 1).ur = u"Литература"_s;
    ScriptedPrompt p;
    QVERIFY(SetkaSave(st, f.db(), f.table, p));
    // Saving brought day 3 back to six rows, and row 6 received the new lesson.
    QCOMPARE(f.storedRows(u"SetkaUr_3"_s), 6);
    QCOMPARE(f.stored(u"Ur"_s, 3, 6, 1), u"Литература"_s);

    // A grid that never learnt its record ids writes into the rows there are.
    for (int d = 1; d <= kWeekdays; ++d)
        for (TMasRecord2 *m : {&st.Setka[d].SetkaMasUr, &st.Setka[d].SetkaMasKab})
            for (QStringList &row : *m)
                row[0].clear();
    // Day 3 is still the shown day, so this edit goes to row 1 of day 3. Row 6, written by the
    // earlier save, must be neither lost nor doubled.
    f.table.cell(1, 1).ur = u"Без номера"_s;
    QVERIFY(SetkaSave(st, f.db(), f.table, p));
    for (const QString &tbl : Database::gridTables())
        QCOMPARE(f.storedRows(tbl), 6);
    QCOMPARE(f.stored(u"Ur"_s, 3, 1, 1), u"Без номера"_s);
    QCOMPARE(f.stored(u"Ur"_s, 3, 6, 1), u"Литература"_s);
}

// leaveGridMode stores the table into Setka for the shown day, 6 here. It applies the same
// single-blank cleaning as a save, both in the table and in Setka, and leaves other days alone:
// day 1 row 2 stays empty.
void TstGrid::leavingGridModeStoresShownDay()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 6));
    ProgramState &st = f.st();
    st.vibr_den_set = 6;
    f.table.cell(1, 1).ur = u" "_s;
    f.table.cell(2, 1).ur = u"ИЗО"_s;
    f.table.cell(2, 1).kab = u"3"_s;
    leaveGridMode(st, f.table);
    QCOMPARE(f.table.cell(1, 1).ur, QString());
    QCOMPARE(st.Setka[6].SetkaMasUr[1][1], QString());
    QCOMPARE(st.Setka[6].SetkaMasUr[2][1], u"ИЗО"_s);
    QCOMPARE(st.Setka[6].SetkaMasKab[2][1], u"3"_s);
    QCOMPARE(st.Setka[1].SetkaMasUr[2][1], QString());
}

// Each row gives an entry point, the gaps check box, and the exact sequence of analysis calls the
// recorder must log. Okna comes last only in the two rows where gaps is on.
void TstGrid::refreshOrder_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<QStringList>("expected");
    // The search for teachers (poisk) and the checks (check) appear in all three rows. The search
    // for rooms (kab) appears only for dejstv and the fill.
    const QString poisk = u"PoiskUchit(,1)"_s, kab = u"KabPoisk(1,0,)"_s, check = u"CheckList(0,1,-1,6)"_s;
    const QString clear = u"VtorayaSmenaBlok(1)"_s; // RaspClear, then SetkaZapol
    // A day switch clears twice and skips the search for rooms. It ends with Okna because gaps is
    // on.
    QTest::newRow("day switch") << int(GridEntry::rctSetClick) << true
                                << QStringList{clear, clear, poisk, u"sCheckListBox1Checked[chek_pderm=0]"_s, check,
                                               u"NetUchit"_s, u"Okna(1,-1)"_s};
    // Entering grid mode runs the search for rooms right after the search for teachers. With gaps
    // off it ends at NetUchit.
    QTest::newRow("entering grid mode") << int(GridEntry::dejstv) << false
                                        << QStringList{clear, clear, poisk, kab, u"sCheckListBox1Checked[chek_pderm=0]"_s,
                                                       check, u"NetUchit"_s};
    // The fill clears only once. The gate is still 7, the value set before the call, when
    // sCheckListBox1Checked runs.
    QTest::newRow("fill from grid") << int(GridEntry::img_SB9Click) << true
                                    << QStringList{clear, poisk, kab, u"sCheckListBox1Checked[chek_pderm=7]"_s, check,
                                                   u"NetUchit"_s, u"Okna(1,-1)"_s};
}

// Whichever entry runs, it must log the expected calls and leave chek_pderm at 1. It must set
// CBox12 to the last used row of the day shown. All three entries show day 3, where Химия sits in
// row 4. Only the fill keeps the weekday badges visible.
void TstGrid::refreshOrder()
{
    QFETCH(int, entry);
    QFETCH(bool, gaps);
    QFETCH(QStringList, expected);
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    ProgramState &st = f.st();
    st.Setka[3].SetkaMasUr[4][2] = u"Химия"_s;
    st.Setka[2].SetkaMasUr[4][2] = u"Химия"_s;
    f.table.CheckBox4 = gaps;
    // CBox12 starts at -1, so the final 4 shows that each entry recomputes it.
    f.table.CBox12 = -1;
    st.chek_pderm = 7; // the fill from the grid leaves the gate alone until its end
    GateRecordingAnalysis an(st);
    GridBar bar;
    // All badges start shown, so the end of the test can see which entries hide them.
    bar.Rct_Set_schet.fill(true);
    ScriptedPrompt p;
    QString error;
    switch (GridEntry(entry)) {
    case GridEntry::rctSetClick:
        rctSetClick(st, f.table, an, bar, 3);
        break;
    case GridEntry::dejstv:
        st.vibr_den_set = 3;
        // dejstv reads day 3 from the database, so Химия has to be written there. The row is found
        // by the record id in column 0 of Setka row 4, and the column by the class 6б.
        QVERIFY(f.db().ZapisDan(u"SetkaUr_3"_s, Database::classColumn(st.mas_Klass[1][0]), u"Химия"_s,
                                st.Setka[3].SetkaMasUr[4][0]));
        QVERIFY(dejstv(st, f.db(), f.table, an, bar, &error));
        break;
    case GridEntry::img_SB9Click:
        QVERIFY(img_SB9Click(st, f.table, an, p, QDate(2026, 12, 16))); // a Wednesday
        break;
    }
    QCOMPARE(an.calls, expected);
    // Each entry ends with the gate at 1, whatever value it had during the run.
    QCOMPARE(st.chek_pderm, 1);
    QCOMPARE(f.table.CBox12, 4); // last used row of the day shown
    const bool badgesHidden = std::none_of(bar.Rct_Set_schet.begin() + 1, bar.Rct_Set_schet.end(), [](bool b) { return b; });
    QCOMPARE(badgesHidden, GridEntry(entry) != GridEntry::img_SB9Click);
}

void TstGrid::fillFromGrid_data()
{
    QTest::addColumn<bool>("roomsToo");
    QTest::newRow("rooms not taken") << false;
    QTest::newRow("rooms taken") << true;
}

// For a dated Monday, img_SB9Click asks one question and then rebuilds the day table from
// Setka[1]. Rooms are copied only when CheckBox1 is set and are cleared otherwise. A room in a
// cell the grid leaves empty is cleared too. Teachers are derived again through DayEngine, and
// sMemo1 is emptied.
void TstGrid::fillFromGrid()
{
    QFETCH(bool, roomsToo);
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    ProgramState &st = f.st();
    // The load holds one string per class in mas_Klass order, each lesson followed by a carriage
    // return. Иванова teaches Математика in 5а and both subjects in 6б.
    f.addTeacher(u"Иванова"_s, {u"Математика\r"_s, u"Математика\rФизика\r"_s});
    st.settings.CheckBox1 = roomsToo;
    st.Setka[1].SetkaMasUr[1][1] = u"Математика"_s; // 14.12.2026 is a Monday
    st.Setka[1].SetkaMasKab[1][1] = u"21"_s;
    st.Setka[1].SetkaMasUr[2][2] = u"Физика"_s;
    st.Setka[2].SetkaMasUr[1][1] = u"Другой день"_s;
    // What the dated day held before: rooms and a teacher that must not survive.
    f.table.cell(1, 1).kab = u"99"_s;
    f.table.cell(1, 1).uch = u"Сидоров"_s;
    f.table.cell(3, 2).kab = u"5"_s;
    f.table.sMemo1 = {u"заметка"_s};

    ScriptedPrompt p;
    // A real DayEngine is used instead of a recorder, so the derivation of teachers actually runs.
    DayEngine an(st, f.table, p);
    QVERIFY(img_SB9Click(st, f.table, an, p, QDate(2026, 12, 14)));
    QCOMPARE(p.questions, QStringList{u"Загрузить расписание на понедельник из сетки?\r\nНесохраненные данные будут удалены."_s});
    QCOMPARE(f.table.cell(1, 1).ur, u"Математика"_s);
    QCOMPARE(f.table.cell(2, 2).ur, u"Физика"_s);
    QCOMPARE(f.table.cell(1, 1).kab, roomsToo ? u"21"_s : QString());
    // Row 3 of 6б is empty in the Monday grid, so the old room 5 goes even when rooms are taken.
    QCOMPARE(f.table.cell(3, 2).kab, QString());
    // Teachers are derived again from the load.
    QCOMPARE(f.table.cell(1, 1).uch, u"Иванова"_s);
    QCOMPARE(f.table.cell(2, 2).uch, u"Иванова"_s);
    QVERIFY(f.table.sMemo1.isEmpty());
}

// Answering "Нет" makes img_SB9Click return false, keep the table as it was and run no analysis at
// all.
void TstGrid::fillFromGridCancelled()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 6));
    ProgramState &st = f.st();
    st.Setka[1].SetkaMasUr[1][1] = u"Математика"_s;
    f.table.cell(1, 1).ur = u"Своё"_s;
    ScriptedPrompt p(u"Нет"_s);
    RecordingAnalysis an;
    QVERIFY(!img_SB9Click(st, f.table, an, p, QDate(2026, 12, 14)));
    QCOMPARE(f.table.cell(1, 1).ur, u"Своё"_s);
    QVERIFY(an.calls.isEmpty());
}

// PodshetKolUr counts one lesson name in one class column over all weekdays, with exact spelling
// and case. It shows a badge only for days with a count, writes each count and the total, and
// places the callout at the given cell. Here the count for column 2 is day 1 rows 1 and 5, giving
// 2, plus day 4 row 2, giving 1, for a total of 3. Column 1 and lower-case "химия" are not
// counted.
void TstGrid::counters()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s, u"6б"_s}, 6));
    ProgramState &st = f.st();
    auto &g = st.Setka;
    g[1].SetkaMasUr[1][2] = u"Химия"_s;
    g[1].SetkaMasUr[5][2] = u"Химия"_s;
    g[4].SetkaMasUr[2][2] = u"Химия"_s;
    g[4].SetkaMasUr[3][1] = u"Химия"_s;  // another class
    g[6].SetkaMasUr[6][2] = u"химия"_s;  // another spelling
    GridBar bar;
    // Badge 3 starts shown to prove that a day without the lesson gets its badge hidden.
    bar.Rct_Set_schet[3] = true;
    const KolUr k = PodshetKolUr(st, bar, u"Химия"_s, 5, 2);
    QCOMPARE(k.total, 3);
    QCOMPARE(k.perDay[1], 2);
    QCOMPARE(k.perDay[4], 1);
    QCOMPARE(k.perDay[6], 0);
    for (int d = 1; d <= kWeekdays; ++d)
        QCOMPARE(bar.Rct_Set_schet[d], d == 1 || d == 4);
    QCOMPARE(bar.LabSet[1], u"2"_s);
    QCOMPARE(bar.LabSet[4], u"1"_s);
    QVERIFY(bar.OblKolUr);
    QCOMPARE(bar.Label11, u"Всего 3"_s);
    // The callout is anchored at the row and column passed in, here 5 and 2.
    QCOMPARE(bar.calloutRow, 5);
    QCOMPARE(bar.calloutCol, 2);

    // A lesson found nowhere hides every badge and leaves the callout alone.
    PodshetKolUr(st, bar, u"Астрономия"_s, 1, 1);
    QVERIFY(std::none_of(bar.Rct_Set_schet.begin(), bar.Rct_Set_schet.end(), [](bool b) { return b; }));
    QCOMPARE(bar.Label11, u"Всего 3"_s);
    // An empty cell hides the badges.
    PodshetKolUr(st, bar, u"Химия"_s, 5, 2);
    PodshetKolUr(st, bar, QString(), 5, 2);
    QVERIFY(std::none_of(bar.Rct_Set_schet.begin(), bar.Rct_Set_schet.end(), [](bool b) { return b; }));
    // A column the grid does not have counts nothing.
    QCOMPARE(countLesson(st, u"Химия"_s, 40).total, 0);
}

// ComboBox1Change sets the number of lessons for every grid table. Shrinking from 8 to 6 deletes
// rows from the end, so the first six ids and their texts remain. Growing back to 8 adds empty
// rows. dejstv then builds an eight-row table where row 8 is empty.
void TstGrid::lessonCountResizesGrid()
{
    GridFixture f;
    QVERIFY(f.openGrid({u"5а"_s}, 8));
    ProgramState &st = f.st();
    f.table.cell(6, 1).ur = u"Шестой"_s;
    f.table.cell(8, 1).ur = u"Восьмой"_s;
    ScriptedPrompt p;
    // The save puts Шестой and Восьмой into day 1, so the shrink has one row to keep and one to
    // drop.
    QVERIFY(SetkaSave(st, f.db(), f.table, p));
    const TMasRecord2 idsBefore = f.db().select(u"SELECT id FROM [SetkaKab_5] ORDER BY id"_s);

    QVERIFY(ComboBox1Change(st, f.db(), 6).ok);
    for (const QString &tbl : Database::gridTables())
        QCOMPARE(f.storedRows(tbl), 6);
    // The remaining ids of SetkaKab_5 equal the first six of the earlier list, so the rows were
    // removed from the end.
    QCOMPARE(f.db().select(u"SELECT id FROM [SetkaKab_5] ORDER BY id"_s), idsBefore.mid(0, 6));
    QCOMPARE(f.stored(u"Ur"_s, 1, 6, 1), u"Шестой"_s);

    QVERIFY(ComboBox1Change(st, f.db(), 8).ok);
    for (const QString &tbl : Database::gridTables())
        QCOMPARE(f.storedRows(tbl), 8);
    // Восьмой was in the deleted row 8, so growing back gives an empty row rather than the old
    // text.
    QCOMPARE(f.stored(u"Ur"_s, 1, 8, 1), QString());
    RecordingAnalysis an;
    GridBar bar;
    QString error;
    QVERIFY(dejstv(st, f.db(), f.table, an, bar, &error));
    QCOMPARE(f.table.rows(), 8);
    QCOMPARE(f.table.cell(6, 1).ur, u"Шестой"_s);
    QCOMPARE(f.table.cell(8, 1).ur, QString());
}

QTEST_GUILESS_MAIN(TstGrid)
#include "tst_grid.moc"

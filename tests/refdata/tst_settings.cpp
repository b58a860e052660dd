// The settings store: reading at start-up, writing with the control's value,
// the port rule, the lesson count that resizes the weekly grid tables, and
// the optimizer's budget that lives in a row the first databases did not have.
#include "refdata/loading.h"
#include "refdata/session.h"
#include "refdata/settings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;

// Each test gets its own temporary folder and a freshly loaded Session, because QTest runs init
// before and cleanup after every test function. Tests that check persistence build a second
// Session on the same folder to read back what the first one stored.
class TstSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void initialStateIsTheDesignedOne();
    void valuesSurviveARestart();
    void lessonCountResizesGridTables();
    void lessonCountFollowsTheTablesNotTheMemory();
    void portRule();
    void valuesAControlCannotGiveAreRefused_data();
    void valuesAControlCannotGiveAreRefused();
    void zapretKeepsHandlersQuiet();
    void damagedCellsReadSafely();
    void optimizerBudgetInARowOfItsOwn();

private:
    int gridRows(const QString &table);
    QTemporaryDir *m_dir = nullptr;
    Session *m_s = nullptr;
};

void TstSettings::init()
{
    m_dir = new QTemporaryDir;
    // The Session is given the folder's path, so the folder must exist first. prepare has to
    // succeed before load reads the settings into state().
    m_s = new Session(m_dir->path());
    QVERIFY(m_s->prepare());
    QVERIFY(m_s->load());
}

void TstSettings::cleanup()
{
    // The session is deleted before the folder, so QTemporaryDir's destructor removes a folder the
    // session no longer uses.
    delete m_s;
    delete m_dir;
}

int TstSettings::gridRows(const QString &table)
{
    // The single count(*) value is read as the first cell of the first row. Callers pass names
    // from Database::gridTables() or a fixed grid table name.
    return m_s->db().select(u"SELECT count(*) FROM "_qs + table).value(0).value(0).toInt();
}

// Checks the defaults a new folder loads with. The lesson count of 6 gives every weekday from 1 to
// 7 a grid of seven rows.
void TstSettings::initialStateIsTheDesignedOne()
{
    const ProgramState &st = m_s->state();
    const SettingsState &s = st.settings;
    QVERIFY(s.RadioButton1 && s.RadioButton3 && s.RadioButton5);
    QVERIFY(!s.CheckBox1 && !s.CheckBox2 && !s.CheckBox3 && !s.CheckBox5 && !s.CheckBox6 && !s.sCheckBox1);
    QCOMPARE(s.ComboBox1, 6);
    QCOMPARE(s.ComboBox2, 1);
    QCOMPARE(s.TrackBar3, 55);
    QVERIFY(!s.RadioButton10);
    QCOMPARE(st.max_ur, 6);
    QCOMPARE(st.max_ur_staroe, 6);
    QCOMPARE(st.max_prohod, 1);
    // var_rasp holds max_prohod + 1 entries: 1 pass gives 2 here, 12 passes give 13 in
    // valuesSurviveARestart, and 0 passes give 1 in damagedCellsReadSafely.
    QCOMPARE(st.var_rasp.size(), 2);
    for (int d = 1; d <= 7; ++d)
        QCOMPARE(st.Setka[d].SetkaMasUr.size(), 7); // row 0 + six lessons
}

// Every write goes through writeSetting(state, database, column, row, text). A second Session on
// the same folder then shows which values reached the Setting table and how each is read back into
// state.
void TstSettings::valuesSurviveARestart()
{
    ProgramState &st = m_s->state();
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 1, u"1"_qs).ok); // "подгружать ... из сетки"
    // The password holds both an apostrophe and a double quote, so it only comes back equal if
    // storing it survives SQL and string quoting.
    QVERIFY(writeSetting(st, m_s->db(), u"set_1"_qs, 6, u"p'a\"ss"_qs).ok);
    // Row 8 of set_1 set to "0" clears RadioButton1, which starts out set.
    QVERIFY(writeSetting(st, m_s->db(), u"set_1"_qs, 8, u"0"_qs).ok);
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 9, u"12"_qs).ok);
    QVERIFY(writeSetting(st, m_s->db(), u"set_3"_qs, 4, u"70"_qs).ok);
    QVERIFY(writeSetting(st, m_s->db(), u"set_3"_qs, 5, u"1"_qs).ok);
    // The pass count resizes var_rasp in memory at once, before any restart: 12 passes give 13
    // entries.
    QCOMPARE(st.var_rasp.size(), 13);

    Session again(m_dir->path());
    QVERIFY(again.prepare() && again.load());
    const SettingsState &s = again.state().settings;
    QVERIFY(s.CheckBox1);
    QVERIFY(!s.CheckBox5); // "выгружать в сетку" keeps its own state
    QCOMPARE(s.sEdit4, u"p'a\"ss"_qs);
    QVERIFY(!s.RadioButton1);
    QCOMPARE(again.state().max_prohod, 12);
    QCOMPARE(again.state().var_rasp.size(), 13);
    QCOMPARE(s.TrackBar3, 70);
    QVERIFY(s.RadioButton10);
}

void TstSettings::lessonCountResizesGridTables()
{
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    // a class, so the new rows have class cells to empty
    QVERIFY(db.Dob_v_Tabl_Stroku(u"Klass"_qs, u"5а"_qs, u"klass"_qs));
    // The new class's column is named after its row id. The cells written and checked below are in
    // column 1_kl, so this first class is expected to get id 1.
    QVERIFY(db.addClassColumnEverywhere(db.lastInsertId()));
    QVERIFY(loadMasKlass(st, db) && LoadSetkaDB(st, db));
    // SetkaMasUr[row][0] holds the table row's id, so this writes a lesson into the first lesson
    // row of day 2 for that class.
    QVERIFY(db.ZapisDan(u"SetkaUr_2"_qs, u"1_kl"_qs, u"Алгебра"_qs, st.Setka[2].SetkaMasUr[1][0]));

    // Growing twice, from 6 to 7 and then from 7 to 9, checks that the second resize counts from
    // the rows already added.
    QVERIFY(writeSetting(st, db, u"set_2"_qs, 3, u"7"_qs).ok);
    SettingResult r = writeSetting(st, db, u"set_2"_qs, 3, u"9"_qs);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(st.max_ur, 9);
    for (const QString &t : Database::gridTables()) {
        QCOMPARE(gridRows(t), 9);
        // The query covers every row, old or added. So each one must have a non-NULL cell for the
        // class and '.' in nam.
        QCOMPARE(db.select(u"SELECT count(*) FROM "_qs + t + u" WHERE [1_kl] IS NULL OR [nam] <> '.'"_qs)
                     .value(0).value(0), u"0"_qs);
    }
    // The grid in memory follows too: 9 lessons plus row 0 give day 5 ten rows of rooms.
    QCOMPARE(st.Setka[5].SetkaMasKab.size(), 10);
    QCOMPARE(db.SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 1), u"9"_qs);

    const QString firstId = st.Setka[2].SetkaMasUr[1][0];
    const QString sixthId = st.Setka[2].SetkaMasUr[6][0];
    // Shrinking to 6 drops the rows past the sixth. The ids read before the shrink show that rows
    // 1 and 6 are the same rows, not renumbered copies.
    QVERIFY(writeSetting(st, db, u"set_2"_qs, 3, u"6"_qs).ok);
    for (const QString &t : Database::gridTables())
        QCOMPARE(gridRows(t), 6);
    // the first six rows, with their contents, are the ones kept
    QCOMPARE(st.Setka[2].SetkaMasUr[1][0], firstId);
    QCOMPARE(st.Setka[2].SetkaMasUr[1][1], u"Алгебра"_qs);
    QCOMPARE(st.Setka[2].SetkaMasUr[6][0], sixthId);
    QCOMPARE(st.max_ur, 6);
    // max_ur_staroe belongs to the table build
    QCOMPARE(st.max_ur_staroe, 6);
}

void TstSettings::lessonCountFollowsTheTablesNotTheMemory()
{
    // The grid in memory is stale (never loaded): the tables still end with
    // exactly the chosen number of rows.
    ProgramState &st = m_s->state();
    // Replacing every day's grid with an empty TSetkaMas leaves no rows in memory. The final row
    // count can then only come from the tables.
    for (int d = 1; d <= 7; ++d)
        st.Setka[d] = TSetkaMas();
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 3, u"8"_qs).ok);
    for (const QString &t : Database::gridTables())
        QCOMPARE(gridRows(t), 8);
}

// A port above 65535 does not fit in quint16. It is refused as a port but still stored as text: ok
// is false while stored is true, clientPort keeps 8080, and sEdit5 holds "70000". After a restart
// the text is read back, clientPort is 0, and loading does not fail because of it.
void TstSettings::portRule()
{
    ProgramState &st = m_s->state();
    QVERIFY(writeSetting(st, m_s->db(), u"set_1"_qs, 4, u"8080"_qs).ok);
    QCOMPARE(st.settings.clientPort, quint16(8080));
    const SettingResult r = writeSetting(st, m_s->db(), u"set_1"_qs, 4, u"70000"_qs);
    QVERIFY(!r.ok);
    QVERIFY(r.stored);
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(st.settings.clientPort, quint16(8080));
    QCOMPARE(st.settings.sEdit5, u"70000"_qs);

    Session again(m_dir->path());
    QVERIFY(again.prepare() && again.load()); // start-up goes on
    QCOMPARE(again.state().settings.sEdit5, u"70000"_qs);
    QCOMPARE(again.state().settings.clientPort, quint16(0));
}

// Each row names a Setting cell and a text just outside what other tests accept. Lessons: 5 and 17
// are refused, 6 to 9 pass. Passes: 0 and 41 are refused, 1 and 12 pass. Optimizer: -1 and 601 are
// refused, 0, 5 and 7 pass. Width: 54 and 57 are refused, 55 and 70 pass. A second-shift value of
// 6 with six rows is refused, while 2 passes.
void TstSettings::valuesAControlCannotGiveAreRefused_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::newRow("lessons below 6") << u"set_2"_qs << 3 << u"5"_qs;
    QTest::newRow("lessons above 16") << u"set_2"_qs << 3 << u"17"_qs;
    QTest::newRow("lessons text") << u"set_2"_qs << 3 << u"много"_qs;
    QTest::newRow("passes 0") << u"set_2"_qs << 9 << u"0"_qs;
    QTest::newRow("passes 41") << u"set_2"_qs << 9 << u"41"_qs;
    QTest::newRow("box 2") << u"set_2"_qs << 1 << u"2"_qs;
    QTest::newRow("width 54") << u"set_3"_qs << 4 << u"54"_qs;
    QTest::newRow("width between steps") << u"set_3"_qs << 4 << u"57"_qs;
    QTest::newRow("shift beyond rows") << u"set_2"_qs << 4 << u"6"_qs;
    QTest::newRow("optimizer negative") << u"set_2"_qs << 10 << u"-1"_qs;
    QTest::newRow("optimizer above 600 s") << u"set_2"_qs << 10 << u"601"_qs;
    QTest::newRow("optimizer text") << u"set_2"_qs << 10 << u"3 с"_qs;
}

// Unlike the refused port, a refused value is not stored at all. The cell read beforehand is
// unchanged, and every grid table keeps its 6 rows, so a refused lesson count resizes nothing.
void TstSettings::valuesAControlCannotGiveAreRefused()
{
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(QString, value);
    const QString before = m_s->db().SchitDan(column, u"Setting"_qs, QString::number(row), 0);
    const SettingResult r = writeSetting(m_s->state(), m_s->db(), column, row, value);
    QVERIFY(!r.ok);
    QVERIFY(!r.stored);
    QCOMPARE(m_s->db().SchitDan(column, u"Setting"_qs, QString::number(row), 0), before);
    for (const QString &t : Database::gridTables())
        QCOMPARE(gridRows(t), 6);
}

// With zapret set, writes report ok and change the control's state in memory. Neither the
// CheckBox2 cell nor the lesson count reaches the database: the cell still reads "0", and
// SetkaUr_1 keeps 6 rows once zapret is cleared.
void TstSettings::zapretKeepsHandlersQuiet()
{
    ProgramState &st = m_s->state();
    st.zapret = 1;
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 2, u"1"_qs).ok);
    QVERIFY(st.settings.CheckBox2); // the control changes
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 3, u"9"_qs).ok);
    st.zapret = 0;
    QCOMPARE(m_s->db().SchitDan(u"set_2"_qs, u"Setting"_qs, u"2"_qs, 1), u"0"_qs);
    QCOMPARE(gridRows(u"SetkaUr_1"_qs), 6);
    // the slider of the second shift writes regardless
    st.zapret = 1;
    QVERIFY(writeSetting(st, m_s->db(), u"set_2"_qs, 4, u"2"_qs).ok);
    QCOMPARE(m_s->db().SchitDan(u"set_2"_qs, u"Setting"_qs, u"4"_qs, 1), u"2"_qs);
    QCOMPARE(st.vt_sm_y, 2);
}

// Cells are damaged with plain SQL, bypassing writeSetting's checks. They are then read into a
// fresh ProgramState through readSettings alone, with no Session load, and the read still
// succeeds.
void TstSettings::damagedCellsReadSafely()
{
    Database &db = m_s->db();
    QVERIFY(db.exec(u"UPDATE Setting SET set_2 = '99' WHERE id = 3"_qs));
    QVERIFY(db.exec(u"UPDATE Setting SET set_2 = NULL WHERE id = 9"_qs));
    QVERIFY(db.exec(u"UPDATE Setting SET set_3 = 'wide' WHERE id = 4"_qs));
    QVERIFY(db.exec(u"UPDATE Setting SET set_1 = '7' WHERE id = 8"_qs));
    ProgramState st;
    QVERIFY(readSettings(st, db));
    QCOMPARE(st.max_ur, 16);                // never more rows than a day holds
    QCOMPARE(st.max_prohod, 0);             // an empty number cell reads as 0
    QCOMPARE(st.var_rasp.size(), 1);
    QCOMPARE(st.settings.TrackBar3, 55);    // clamped by the slider
    QVERIFY(st.settings.RadioButton1);      // other values change nothing
}

QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"

void TstSettings::optimizerBudgetInARowOfItsOwn()
{
    // A database of the nine first rows (every one made before the optimizer)
    // reads "off" and is not changed by reading it.
    Database &db = m_s->db();
    // The dump holds every row with all three value columns in id order. Comparing two dumps
    // therefore checks that nothing was added, removed or changed.
    const auto dump = [&db]() {
        return db.select(u"SELECT [id], [set_1], [set_2], [set_3] FROM [Setting] ORDER BY [id]"_qs);
    };
    const TMasRecord2 nine = dump();
    QCOMPARE(nine.size(), 9);
    QCOMPARE(m_s->state().settings.SpinOptimize, 0);
    {
        // The second Session lives in its own block, so it is gone before the first session writes
        // below.
        Session again(m_dir->path());
        QVERIFY(again.prepare() && again.load());
        QCOMPARE(again.state().settings.SpinOptimize, 0);
    }
    // Loading twice left the nine rows as they were, so reading never creates row 10.
    QCOMPARE(dump(), nine);

    // Storing a budget adds row 10 and leaves the nine rows as they were.
    QVERIFY(writeSetting(m_s->state(), db, u"set_2"_qs, 10, u"5"_qs).ok);
    QCOMPARE(m_s->state().settings.SpinOptimize, 5);
    const TMasRecord2 ten = dump();
    QCOMPARE(ten.size(), 10);
    QCOMPARE(ten.mid(0, 9), nine);
    // Row 10 gets only its set_2 cell. The NULL set_1 and set_3 cells come back as null QStrings.
    QCOMPARE(ten.last(), (QStringList{u"10"_qs, QString(), u"5"_qs, QString()}));
    // Writing 0 and then 7 updates row 10 in place: the table keeps ten rows, and a budget of 0
    // does not remove the row.
    QVERIFY(writeSetting(m_s->state(), db, u"set_2"_qs, 10, u"0"_qs).ok);
    QVERIFY(writeSetting(m_s->state(), db, u"set_2"_qs, 10, u"7"_qs).ok);
    QCOMPARE(dump().size(), 10);
    Session again(m_dir->path());
    QVERIFY(again.prepare() && again.load());
    QCOMPARE(again.state().settings.SpinOptimize, 7);
    // Unused cells keep meaning nothing.
    QVERIFY(!isKnownSetting(u"set_3"_qs, 10));
}

// The database layout, the template, the statement helpers and the
// working-folder set-up.
#include "refdata/database.h"
#include "refdata/schema.h"
#include "refdata/session.h"
#include "refdata/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;

// Each test works on a new data.bcs in its own temporary folder, built with createSchema. A few
// tests open extra databases or folders of their own.
class TstDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void templateHoldsInitialSchool();
    void schitDanFlags();
    void shitId();
    void spisZapisShapes();
    void addClassColumnEverywhere();
    void dropClassColumnEverywhere();
    void apostropheRoundTrips();
    void busyHandlerBracketsWork();
    void failedOperationLeavesDatabaseAsItWas();
    void countersAscendAndAreNeverReused();
    void namesAreNeverTakenFromValues();
    void folderSetup();
    void unreadableDatabaseIsReported();
    void schemaVersionAtStartUp_data();
    void schemaVersionAtStartUp();
    void startFolder_data();
    void startFolder();

private:
    QTemporaryDir *m_dir = nullptr;
    Database *m_db = nullptr;
    ProgramState m_st;
};

// m_st is reset because the same object serves every test slot, and state left by one test would
// otherwise reach the next.
void TstDatabase::init()
{
    m_dir = new QTemporaryDir;
    m_db = new Database(m_dir->filePath(u"data.bcs"_qs));
    QVERIFY(m_db->open());
    QVERIFY2(createSchema(*m_db), qPrintable(m_db->lastError()));
    m_st = ProgramState();
}

// The database is deleted before its folder, so the file is closed before QTemporaryDir removes
// it.
void TstDatabase::cleanup()
{
    delete m_db;
    delete m_dir;
}

void TstDatabase::templateHoldsInitialSchool()
{
    for (const char *t : {"Nagruzka", "Klass", "Kab", "BlockPredm", "SpisPredm"})
        QCOMPARE(m_db->select(u"SELECT count(*) FROM "_qs + QLatin1String(t)).value(0).value(0), u"0"_qs);
    // The template holds 9 Setting rows and no rows in the school tables.
    QCOMPARE(m_db->select(u"SELECT count(*) FROM Setting"_qs).value(0).value(0), u"9"_qs);
    QCOMPARE(m_db->SchitDan(u"set_1"_qs, u"Setting"_qs, u"1"_qs, 0), u"0"_qs);
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 1), u"6"_qs);
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"9"_qs, 1), u"1"_qs);
    QCOMPARE(m_db->SchitDan(u"set_3"_qs, u"Setting"_qs, u"4"_qs, 1), u"55"_qs);
    // Each grid table starts with six lesson rows. SpisZapis rows are [id, nam], and the first
    // row's nam is ".".
    for (const QString &t : Database::gridTables()) {
        const TMasRecord2 rows = m_db->SpisZapis(u"nam"_qs, t, {});
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows.first().value(1), u"."_qs);
    }
}

void TstDatabase::schitDanFlags()
{
    // Setting the cell to NULL shows the two flags: flag 1 gives "0" and flag 0 gives empty text.
    QVERIFY(m_db->exec(u"UPDATE Setting SET set_2 = NULL WHERE id = 3"_qs));
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 1), u"0"_qs);
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 0), QString());
    // an id that is not a number, a missing row, a missing column: no error
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"abc"_qs, 1), u"0"_qs);
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"abc"_qs, 0), QString());
    QCOMPARE(m_db->SchitDan(u"set_2"_qs, u"Setting"_qs, u"99"_qs, 1), u"0"_qs);
    QCOMPARE(m_db->SchitDan(u"nope"_qs, u"Setting"_qs, u"1"_qs, 1), u"0"_qs);
    // Flag 1 reads a number back in its displayed form. "1.50" is stored and comes back as "1,5",
    // with a decimal comma and without the trailing zero.
    QVERIFY(m_db->ZapisDan(u"Setting"_qs, u"set_1"_qs, u"1.50"_qs, u"4"_qs));
    QCOMPARE(m_db->SchitDan(u"set_1"_qs, u"Setting"_qs, u"4"_qs, 1), u"1,5"_qs);
}

void TstDatabase::shitId()
{
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, u"5а"_qs, u"klass"_qs));
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, u"6б"_qs, u"klass"_qs));
    // ShitId returns the id of the matching row, which here is the id that was just inserted. An
    // unknown value or column gives empty text, not an error.
    QCOMPARE(m_db->ShitId(u"Klass"_qs, u"klass"_qs, u"6б"_qs), m_db->lastInsertId());
    QCOMPARE(m_db->ShitId(u"Klass"_qs, u"klass"_qs, u"7в"_qs), QString());
    QCOMPARE(m_db->ShitId(u"Klass"_qs, u"nope"_qs, u"5а"_qs), QString());
}

void TstDatabase::spisZapisShapes()
{
    // four classes, SetkaUr_3 with six records
    for (const char16_t *k : {u"5а", u"5б", u"6а", u"6б"}) {
        // Each new class gets its "<id>_kl" column in every class table right after its row is
        // added, so ids 1..4 follow the insert order.
        QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, QString::fromUtf16(k), u"klass"_qs));
        QVERIFY(m_db->addClassColumnEverywhere(m_db->lastInsertId()));
    }
    bool ok = false;
    m_st.mas_Klass = m_db->SpisZapis(u"klass"_qs, u"Klass"_qs, {}, &ok);
    QVERIFY(ok);
    QCOMPARE(m_st.mas_Klass.size(), 4);
    QCOMPARE(m_st.mas_Klass[2], (QStringList{u"3"_qs, u"6а"_qs}));

    // The "*Setka" form returns a row 0 of empty texts and then the six lessons, each row one
    // column wider than the four classes.
    const TMasRecord2 setka = m_db->SpisZapis(u"*Setka"_qs, u"SetkaUr_3"_qs, m_st.mas_Klass, &ok);
    QVERIFY(ok);
    QCOMPARE(setka.size(), 7);
    for (const QStringList &row : setka)
        QCOMPARE(row.size(), 5);
    QCOMPARE(setka[0], QStringList(5, QString()));
    QVERIFY(!setka[1][0].isEmpty());

    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Nagruzka"_qs, u"Иванова А.А."_qs, u"fio"_qs));
    // Zapolnit_Predmeti_Pust fills every class cell of the new teacher with empty text and gives
    // it colour 1. The row therefore reads id, name, colour and four empty cells.
    QVERIFY(m_db->Zapolnit_Predmeti_Pust(m_st, u"Nagruzka"_qs, m_db->lastInsertId()));
    const TMasRecord2 nag = m_db->SpisZapis(u"*Nagruzka"_qs, u"Nagruzka"_qs, m_st.mas_Klass, &ok);
    QVERIFY(ok);
    QCOMPARE(nag.size(), 1);
    QCOMPARE(nag[0], (QStringList{u"1"_qs, u"Иванова А.А."_qs, u"1"_qs, {}, {}, {}, {}}));
    // the cells hold the empty text, never NULL
    QCOMPARE(m_db->select(u"SELECT count(*) FROM Nagruzka WHERE [2_kl] IS NULL"_qs).value(0).value(0), u"0"_qs);
}

void TstDatabase::addClassColumnEverywhere()
{
    // a class whose id is 31 gets 31_kl in all fifteen tables, empty in every row
    QVERIFY(m_db->exec(u"INSERT INTO Klass (id, klass) VALUES (30, 'x')"_qs));
    QVERIFY(m_db->exec(u"DELETE FROM Klass"_qs));
    // The teacher row exists before the column is added, so the check covers filling cells in rows
    // that already exist.
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Nagruzka"_qs, u"Петров"_qs, u"fio"_qs));
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, u"7в"_qs, u"klass"_qs));
    QCOMPARE(m_db->lastInsertId(), u"31"_qs);
    QVERIFY(m_db->addClassColumnEverywhere(u"31"_qs));
    QStringList tables = Database::gridTables();
    tables << u"Nagruzka"_qs;
    for (const QString &t : tables) {
        bool ok = false;
        // Every table must accept the new column and hold empty text, not NULL, in every row.
        const TMasRecord2 r = m_db->select(u"SELECT [31_kl] FROM "_qs + t, {}, &ok);
        QVERIFY2(ok, qPrintable(t));
        QVERIFY(!r.isEmpty());
        for (const QStringList &row : r)
            QCOMPARE(row.value(0), u""_qs);
        QCOMPARE(m_db->select(u"SELECT count(*) FROM "_qs + t + u" WHERE [31_kl] IS NULL"_qs).value(0).value(0),
                 u"0"_qs);
    }
}

void TstDatabase::dropClassColumnEverywhere()
{
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, u"5а"_qs, u"klass"_qs));
    const QString id = m_db->lastInsertId();
    QVERIFY(m_db->addClassColumnEverywhere(id));
    // Dropping removes the class row as well as its columns, so Klass is empty and selecting the
    // column from a grid table fails.
    QVERIFY(m_db->dropClassColumnEverywhere(id));
    QCOMPARE(m_db->select(u"SELECT count(*) FROM Klass"_qs).value(0).value(0), u"0"_qs);
    bool ok = true;
    m_db->select(u"SELECT [1_kl] FROM SetkaKab_7"_qs, {}, &ok);
    QVERIFY(!ok);
}

// The busy handler brackets a transaction once, however many statements it runs.
void TstDatabase::busyHandlerBracketsWork()
{
    Database db(m_dir->filePath(QStringLiteral("busy.bcs")));
    QStringList calls;
    // The handler records each call, so the test can count how many times work was bracketed.
    db.setBusyHandler([&calls](bool on) { calls << (on ? QStringLiteral("on") : QStringLiteral("off")); });
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (x TEXT)")));
    // A single statement outside a transaction is bracketed by one on and one off.
    QCOMPARE(calls, (QStringList{QStringLiteral("on"), QStringLiteral("off")}));
    calls.clear();
    {
        Database::Transaction tx(db);
        for (int i = 0; i < 3; ++i)
            QVERIFY(db.exec(QStringLiteral("INSERT INTO t VALUES (?)"), {i}));
        // Inside a transaction, three statements produce only one "on". The matching "off" comes
        // when the transaction ends.
        QCOMPARE(calls, QStringList{QStringLiteral("on")});
        QVERIFY(tx.commit());
    }
    QCOMPARE(calls, (QStringList{QStringLiteral("on"), QStringLiteral("off")}));
}

void TstDatabase::apostropheRoundTrips()
{
    // The values are bound, not pasted into the text. The text round-trips unchanged, and Setting
    // still has 9 rows afterwards.
    const QString pass = u"pa'ss\"; DROP TABLE Setting; --"_qs;
    QVERIFY(m_db->ZapisDan(u"Setting"_qs, u"set_1"_qs, pass, u"6"_qs));
    QCOMPARE(m_db->SchitDan(u"set_1"_qs, u"Setting"_qs, u"6"_qs, 0), pass);
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Kab"_qs, u"д'Артаньян"_qs, u"kab"_qs));
    QCOMPARE(m_db->ShitId(u"Kab"_qs, u"kab"_qs, u"д'Артаньян"_qs), m_db->lastInsertId());
    QCOMPARE(m_db->select(u"SELECT count(*) FROM Setting"_qs).value(0).value(0), u"9"_qs);
}

void TstDatabase::failedOperationLeavesDatabaseAsItWas()
{
    // One grid table already has the column: adding it everywhere fails half-way
    // and nothing of it stays.
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Klass"_qs, u"5а"_qs, u"klass"_qs));
    // The column already exists in one grid table, so adding it everywhere fails part-way.
    QVERIFY(m_db->exec(u"ALTER TABLE SetkaKab_4 ADD COLUMN [1_kl] TEXT"_qs));
    QVERIFY(!m_db->addClassColumnEverywhere(u"1"_qs));
    QVERIFY(!m_db->lastError().isEmpty());
    bool ok = true;
    // Neither Nagruzka nor SetkaUr_1 keeps the column, so the tables already changed were rolled
    // back.
    m_db->select(u"SELECT [1_kl] FROM Nagruzka"_qs, {}, &ok);
    QVERIFY2(!ok, "Nagruzka kept a column of a failed operation");
    m_db->select(u"SELECT [1_kl] FROM SetkaUr_1"_qs, {}, &ok);
    QVERIFY(!ok);
    // the connection is usable afterwards, outside any transaction
    QVERIFY(m_db->ZapisDan(u"Setting"_qs, u"set_1"_qs, u"x"_qs, u"2"_qs));
    Database other(m_db->path());
    QCOMPARE(other.SchitDan(u"set_1"_qs, u"Setting"_qs, u"2"_qs, 0), u"x"_qs);

    // A colour handed out for a failed row is taken back.
    m_st.mas_Klass = {{u"99"_qs, u"9а"_qs}}; // no such column
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Nagruzka"_qs, u"Петров"_qs, u"fio"_qs));
    QVERIFY(!m_db->Zapolnit_Predmeti_Pust(m_st, u"Nagruzka"_qs, m_db->lastInsertId()));
    // After the failure the counter is back at 0 and the row's colour is empty.
    QCOMPARE(m_st.collor, 0);
    QCOMPARE(m_db->select(u"SELECT color FROM Nagruzka"_qs).value(0).value(0), QString());
}

void TstDatabase::countersAscendAndAreNeverReused()
{
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Kab"_qs, u"1"_qs, u"kab"_qs));
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Kab"_qs, u"2"_qs, u"kab"_qs));
    const QString last = m_db->lastInsertId();
    QVERIFY(m_db->DelStrokTable(u"Kab"_qs, u"id="_qs + last));
    // The new id is larger than the deleted highest id, so deleted ids are not handed out again.
    QVERIFY(m_db->Dob_v_Tabl_Stroku(u"Kab"_qs, u"3"_qs, u"kab"_qs));
    QVERIFY(m_db->lastInsertId().toInt() > last.toInt());
    const TMasRecord2 rows = m_db->SpisZapis(u"kab"_qs, u"Kab"_qs, {});
    QCOMPARE(rows.last().value(1), u"3"_qs);
    // An empty condition deletes every row of the table.
    QVERIFY(m_db->DelStrokTable(u"Kab"_qs, QString()));
    QCOMPARE(m_db->SpisZapis(u"kab"_qs, u"Kab"_qs, {}).size(), 0);
}

void TstDatabase::namesAreNeverTakenFromValues()
{
    // A table name carrying extra statement text, an id that is not a plain id, a free condition
    // such as "1=1" and a bracketed column name are each refused. Kab stays empty, so none of them
    // ran.
    QVERIFY(!m_db->ZapisDan(u"Setting; DROP TABLE Kab"_qs, u"set_1"_qs, u"1"_qs, u"1"_qs));
    QVERIFY(!m_db->ZapisDan(u"Setting"_qs, u"set_1"_qs, u"1"_qs, u"1 OR 1=1"_qs));
    QVERIFY(!m_db->DelStrokTable(u"Kab"_qs, u"1=1"_qs));
    QVERIFY(!m_db->Dob_v_Tabl_Stolbec(u"Kab"_qs, u"x] TEXT; --"_qs));
    bool ok = false;
    m_db->SpisZapis(u"kab"_qs, u"Kab]"_qs, {}, &ok);
    QVERIFY(!ok);
    QCOMPARE(m_db->select(u"SELECT count(*) FROM Kab"_qs).value(0).value(0), u"0"_qs);
}

void TstDatabase::folderSetup()
{
    QTemporaryDir dir;
    // both files missing: built from the layout
    FolderSetup s = prepareWorkingFolder(dir.path());
    QVERIFY(s.ok);
    QVERIFY(s.builtFromSchema);
    for (const char *sub : {"r_data", "setka", "raspisanie"})
        QVERIFY(QFileInfo(dir.filePath(QLatin1String(sub))).isDir());
    {
        Database db(databasePath(dir.path()));
        QCOMPARE(db.SchitDan(u"set_1"_qs, u"Setting"_qs, u"1"_qs, 0), u"0"_qs);
        QVERIFY(db.ZapisDan(u"Setting"_qs, u"set_1"_qs, u"1"_qs, u"1"_qs));
    }
    // an existing data.bcs is never replaced, also not by a template
    QString err;
    // Even with a template present, an existing data.bcs is kept, as the value written before
    // shows.
    QVERIFY(writeTemplate(templatePath(dir.path()), &err));
    s = prepareWorkingFolder(dir.path());
    QVERIFY(s.ok && !s.copiedTemplate && !s.builtFromSchema);
    {
        Database db(databasePath(dir.path()));
        QCOMPARE(db.SchitDan(u"set_1"_qs, u"Setting"_qs, u"1"_qs, 0), u"1"_qs);
    }
    // data.bcs missing, template present: copied
    QVERIFY(QFile::remove(databasePath(dir.path())));
    // When only the template is present, data.bcs is copied from it and holds the template's 0 in
    // set_1 row 1.
    s = prepareWorkingFolder(dir.path());
    QVERIFY(s.ok && s.copiedTemplate);
    Database db(databasePath(dir.path()));
    QCOMPARE(db.SchitDan(u"set_1"_qs, u"Setting"_qs, u"1"_qs, 0), u"0"_qs);
    QVERIFY(!writeTemplate(templatePath(dir.path()), &err)); // never overwrites
}

void TstDatabase::unreadableDatabaseIsReported()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"data.bcs"_qs));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 4096 identical bytes do not form a database, so open fails. The message says so, and a later
    // read with flag 1 still gives "0" instead of failing.
    f.write(QByteArray(4096, '\x5A'));
    f.close();
    Database db(f.fileName());
    QVERIFY(!db.open());
    QVERIFY(db.lastError().contains(u"Не удалось открыть базу данных"_qs));
    QCOMPARE(db.SchitDan(u"set_1"_qs, u"Setting"_qs, u"1"_qs, 1), u"0"_qs);
}

void TstDatabase::schemaVersionAtStartUp_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("accepted");
    // Version 0 is accepted and a current file is accepted. Any number above kSchemaVersion is
    // refused.
    QTest::newRow("files made before the number (0)") << 0 << true;
    QTest::newRow("current") << kSchemaVersion << true;
    QTest::newRow("newer") << kSchemaVersion + 1 << false;
    QTest::newRow("much newer") << 1000 << false;
}

// A school of today's layout (with the optimizer's settings row 10) opened
// through the shared start-up path: older files are stamped and keep every
// value; newer ones are refused and left byte for byte as they were.
void TstDatabase::schemaVersionAtStartUp()
{
    QFETCH(int, stored);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString path = databasePath(dir.path());
    {
        Database db(path);
        // The second argument of createSchema gives the school 8 lessons, which max_ur shows after
        // loading.
        QVERIFY(db.open() && createSchema(db, 8));
        QCOMPARE(schemaVersion(db), kSchemaVersion);
        QVERIFY(db.Dob_v_Tabl_Stroku(u"Klass"_qs, u"5а"_qs, u"klass"_qs));
        QVERIFY(db.addClassColumnEverywhere(db.lastInsertId()));
        // Setting row 10 with set_2 7 becomes settings.SpinOptimize after loading.
        QVERIFY(db.exec(u"INSERT INTO Setting (id, set_1, set_2, set_3) VALUES (10, '', '7', '')"_qs));
        // The stored version is overwritten with each data row's number before the file is
        // reopened.
        QVERIFY(db.exec(u"PRAGMA user_version = %1"_qs.arg(stored)));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is kept, so a refused start can be checked byte for byte.
    const QByteArray before = f.readAll();
    f.close();

    Session session(dir.path());
    // prepare() alone decides whether the version is accepted. load() is reached only for accepted
    // files.
    QCOMPARE(session.prepare(), accepted);
    if (!accepted) {
        QVERIFY2(session.error().contains(u"более новой версией программы"_qs), qPrintable(session.error()));
        QVERIFY(session.error().contains(u"Файл не изменён"_qs));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        return;
    }
    QVERIFY2(session.load(), qPrintable(session.error()));
    // An accepted older file is stamped with the current version, keeps its class and settings,
    // and passes the integrity check.
    QCOMPARE(schemaVersion(session.db()), kSchemaVersion);
    QCOMPARE(session.state().max_ur, 8);
    QCOMPARE(session.state().mas_Klass.size(), 1);
    QCOMPARE(session.state().settings.SpinOptimize, 7);
    QCOMPARE(session.db().select(u"PRAGMA integrity_check"_qs).value(0).value(0), u"ok"_qs);
}

void TstDatabase::startFolder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("lastHasSchool");
    // The expected value names a subfolder of the test folder, or is empty when an error is
    // expected.
    QTest::addColumn<QString>("expected"); // cwd, last, user, base, or empty for an error
    QTest::newRow("started in a folder") << QStringList() << true << u"cwd"_qs;
    QTest::newRow("--base") << QStringList{u"--base"_qs, u"BASE"_qs} << true << u"base"_qs;
    QTest::newRow("menu, last folder holds a school") << QStringList{u"--menu"_qs} << true << u"last"_qs;
    QTest::newRow("menu, last folder gone") << QStringList{u"--menu"_qs} << false << u"user"_qs;
    QTest::newRow("menu and --base") << QStringList{u"--menu"_qs, u"--base"_qs, u"BASE"_qs} << true << u"base"_qs;
    QTest::newRow("unknown option") << QStringList{u"--bogus"_qs} << true << QString();
    QTest::newRow("--base without a folder") << QStringList{u"--base"_qs} << true << QString();
}

void TstDatabase::startFolder()
{
    QFETCH(QStringList, args);
    QFETCH(bool, lastHasSchool);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString last = dir.filePath(u"last"_qs);
    QVERIFY(QDir().mkpath(last));
    // When lastHasSchool is false the last folder stays empty, and the menu start then falls back
    // to the user folder.
    if (lastHasSchool)
        QVERIFY(prepareWorkingFolder(last).ok);
    const QString base = dir.filePath(u"base"_qs);
    // BASE is a placeholder, replaced here by the real path, which only exists per run.
    args.replaceInStrings(u"BASE"_qs, base);
    // The arguments come first, then the working, last and user folders. --base wins over --menu,
    // and a start without options takes the working folder.
    const StartFolder f = chooseStartFolder(args, dir.filePath(u"cwd"_qs), last, dir.filePath(u"user"_qs));
    if (expected.isEmpty()) {
        QVERIFY(f.folder.isEmpty());
        // An unknown option and a --base without a folder both give no folder and the same error
        // text.
        QVERIFY(f.error.startsWith(u"Неизвестный параметр"_qs));
    } else {
        QVERIFY2(f.error.isEmpty(), qPrintable(f.error));
        QCOMPARE(f.folder, dir.filePath(expected));
    }
}

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"

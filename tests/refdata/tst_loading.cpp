// Loading the reference tables: the load with the subject list and subject
// index derived from it, stale auto-locked subjects, row heights, the grid.
#include "refdata/loading.h"
#include "refdata/session.h"

#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;

// Uses the same fresh-database fixture as the editing tests but has no prompt. Its helpers write
// straight through Database, so test data skips the editing checks.
class TstLoading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void noTeachers();
    void subjectIndex();
    void cellParsing_data();
    void cellParsing();
    void staleLockedSubjectsGo();
    void rowHeight();
    void sortedGridsAndRooms();
    void apostropheInLoad();

private:
    QString addClass(const QString &name);
    QString addTeacher(const QString &fio);
    void setCell(const QString &teacherId, const QString &classId, const QString &text);
    QTemporaryDir *m_dir = nullptr;
    Session *m_s = nullptr;
};

void TstLoading::init()
{
    m_dir = new QTemporaryDir;
    m_s = new Session(m_dir->path());
    QVERIFY(m_s->prepare());
    QVERIFY(m_s->load());
}

void TstLoading::cleanup()
{
    delete m_s;
    delete m_dir;
}

// The Klass row is inserted, the new id is taken from lastInsertId, and the class column is added
// to every table. mas_Klass is then reloaded, so the state lists the class for later calls.
QString TstLoading::addClass(const QString &name)
{
    Database &db = m_s->db();
    db.Dob_v_Tabl_Stroku(u"Klass"_qs, name, u"klass"_qs);
    const QString id = db.lastInsertId();
    db.addClassColumnEverywhere(id);
    loadMasKlass(m_s->state(), db);
    return id;
}

// mas_Ped is not reloaded here. Tests that read it call loadMasPed themselves.
QString TstLoading::addTeacher(const QString &fio)
{
    Database &db = m_s->db();
    db.Dob_v_Tabl_Stroku(u"Nagruzka"_qs, fio, u"fio"_qs);
    const QString id = db.lastInsertId();
    db.Zapolnit_Predmeti_Pust(m_s->state(), u"Nagruzka"_qs, id);
    return id;
}

// A failed QVERIFY returns only from this helper, and the calling test carries on.
void TstLoading::setCell(const QString &teacherId, const QString &classId, const QString &text)
{
    QVERIFY(m_s->db().ZapisDan(u"Nagruzka"_qs, Database::classColumn(classId), text, teacherId));
}

// With no teachers the load is empty. A blocked subject found nowhere in the load is deleted from
// BlockPredm itself.
void TstLoading::noTeachers()
{
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    addClass(u"5а"_qs);
    QVERIFY(db.Dob_v_Tabl_Stroku(u"BlockPredm"_qs, u"Физкультура"_qs, u"nam"_qs));
    QVERIFY(LoadNagruzkaBD(st, db));
    QVERIFY(st.mas_Nagruzka.isEmpty());
    QCOMPARE(st.RaspUrPredm.Count, 0);
    QVERIFY(st.sCheckListBox1.isEmpty());
    QVERIFY(st.SGSpisPredm.isEmpty());
    QVERIFY(st.SGBlockPredm.isEmpty());
    QCOMPARE(db.select(u"SELECT count(*) FROM BlockPredm"_qs).value(0).value(0), u"0"_qs);
}

void TstLoading::subjectIndex()
{
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    const QString k1 = addClass(u"5а"_qs), k2 = addClass(u"5б"_qs);
    // The three teachers get colours 1, 2 and 3 in order of insertion.
    const QString a = addTeacher(u"Иван"_qs), b = addTeacher(u"ван"_qs), c = addTeacher(u"Петрова"_qs);
    setCell(a, k1, u"Физика\rАлгебра\r"_qs);
    setCell(a, k2, u"Физика\r"_qs); // the same teacher in two classes: listed once
    setCell(b, k2, u"Физика\r"_qs); // a name inside another name is still its own
    setCell(c, k1, u"Биология\r"_qs);
    setCell(c, k2, u"Алгебра\r"_qs);
    QVERIFY(loadMasPed(st, db) && LoadNagruzkaBD(st, db));

    // Subjects are indexed in order of first appearance, going through the cells shown: Физика,
    // then Алгебра, then Биология. Each subject's teacher string lists every teacher once, each
    // name followed by a comma.
    QCOMPARE(st.RaspUrPredm.predmet, (QStringList{u"Физика"_qs, u"Алгебра"_qs, u"Биология"_qs}));
    QCOMPARE(st.RaspUrPredm.uchitel, (QStringList{u"Иван,ван,"_qs, u"Иван,Петрова,"_qs, u"Петрова,"_qs}));
    QCOMPARE(st.RaspUrPredm.Count, 3);
    // SpisPredm in order of first appearance; the grid and the lock list sorted
    const TMasRecord2 sp = db.SpisZapis(u"nam"_qs, u"SpisPredm"_qs, {});
    QCOMPARE(sp.size(), 3);
    QCOMPARE(sp[0][1], u"Физика"_qs);
    QCOMPARE(sp[2][1], u"Биология"_qs);
    QCOMPARE(st.SGSpisPredm.first().text, u"Алгебра"_qs);
    QCOMPARE(st.sCheckListBox1.first().name, u"Алгебра"_qs);
    QCOMPARE(st.sCheckListBox1.last().name, u"Физика"_qs);
    QCOMPARE(st.mas_Nagruzka[0].mid(1, 2), (QStringList{u"Иван"_qs, u"1"_qs}));
    QCOMPARE(st.mas_Nagruzka[2][2], u"3"_qs);

    // loading again rebuilds, never duplicates
    QVERIFY(LoadNagruzkaBD(st, db));
    QCOMPARE(db.SpisZapis(u"nam"_qs, u"SpisPredm"_qs, {}).size(), 3);
    QCOMPARE(st.RaspUrPredm.Count, 3);
}

// Only CR-terminated lines count as subjects, and empty lines are skipped. Text after the last CR
// stays in the cell but is not indexed. LFs are removed, so LF-only text gives no subjects and
// runs the lines together.
void TstLoading::cellParsing_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << u"Химия\rФизика\r"_qs << QStringList{u"Химия"_qs, u"Физика"_qs} << u"Химия\rФизика\r"_qs;
    QTest::newRow("no final CR") << u"Химия\rФизика"_qs << QStringList{u"Химия"_qs} << u"Химия\rФизика"_qs;
    QTest::newRow("CR LF") << u"Химия\r\nФизика\r\n"_qs << QStringList{u"Химия"_qs, u"Физика"_qs}
                           << u"Химия\rФизика\r"_qs;
    QTest::newRow("empty lines") << u"\rХимия\r\rФизика\r"_qs << QStringList{u"Химия"_qs, u"Физика"_qs}
                                 << u"\rХимия\r\rФизика\r"_qs;
    QTest::newRow("empty") << QString() << QStringList{} << QString();
    QTest::newRow("LF only") << u"Химия\nФизика\n"_qs << QStringList{} << u"ХимияФизика"_qs;
}

void TstLoading::cellParsing()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, subjects);
    QFETCH(QString, kept);
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    const QString k = addClass(u"7в"_qs);
    const QString t = addTeacher(u"Сидоров"_qs);
    setCell(t, k, cell);
    QVERIFY(LoadNagruzkaBD(st, db));
    QCOMPARE(st.RaspUrPredm.predmet, subjects);
    QCOMPARE(st.mas_Nagruzka[0][3], kept);
    // line feeds are dropped in memory only
    QCOMPARE(db.SchitDan(Database::classColumn(k), u"Nagruzka"_qs, t, 0), cell);
}

// A blocked subject that no longer appears in any cell (here Черчение) is removed on load, and a
// subject still in use stays blocked.
void TstLoading::staleLockedSubjectsGo()
{
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    const QString k = addClass(u"5а"_qs);
    const QString t = addTeacher(u"Иванова"_qs);
    setCell(t, k, u"Физкультура\rМузыка\r"_qs);
    QVERIFY(db.Dob_v_Tabl_Stroku(u"BlockPredm"_qs, u"Физкультура"_qs, u"nam"_qs));
    QVERIFY(db.Dob_v_Tabl_Stroku(u"BlockPredm"_qs, u"Черчение"_qs, u"nam"_qs));
    QVERIFY(LoadNagruzkaBD(st, db));
    QCOMPARE(st.SGBlockPredm.size(), 1);
    QCOMPARE(st.SGBlockPredm.first().text, u"Физкультура"_qs);
    // The checklist is sorted, so Музыка comes first and only Физкультура is ticked.
    tickBlockedSubjects(st);
    QCOMPARE(st.sCheckListBox1.size(), 2);
    QVERIFY(st.sCheckListBox1[1].checked);  // Физкультура
    QVERIFY(!st.sCheckListBox1[0].checked); // Музыка
}

// The height is 19 per line of the tallest cell across the teacher's classes. Three lines give 57,
// and a teacher with empty cells still gets one line, 19.
void TstLoading::rowHeight()
{
    ProgramState &st = m_s->state();
    const QString k1 = addClass(u"5а"_qs), k2 = addClass(u"5б"_qs);
    const QString t = addTeacher(u"Иванова"_qs), empty = addTeacher(u"Петров"_qs);
    setCell(t, k1, u"А\r"_qs);
    setCell(t, k2, u"А\rБ\rВ\r"_qs);
    QCOMPARE(MaxStrokTablNagruz(st, m_s->db(), empty), 19);
    QCOMPARE(MaxStrokTablNagruz(st, m_s->db(), t), 57);
}

void TstLoading::sortedGridsAndRooms()
{
    ProgramState &st = m_s->state();
    Database &db = m_s->db();
    for (const char16_t *r : {u"31", u"12", u"Спортзал", u"актовый зал", u"3"})
        QVERIFY(db.Dob_v_Tabl_Stroku(u"Kab"_qs, QString::fromUtf16(r), u"kab"_qs));
    QVERIFY(LoadSetDB(st, db));
    // Rooms are sorted as text, not as numbers, so "3" falls between "12" and "31". Digits come
    // before letters, and letter case is ignored, which puts "актовый зал" before "Спортзал".
    QCOMPARE(st.mas_kab, (QStringList{u"12"_qs, u"3"_qs, u"31"_qs, u"актовый зал"_qs, u"Спортзал"_qs}));
    QCOMPARE(st.SGKab.size(), 5);
    // Russian order: "Ё" as "Е" (by code point it would come before "А").
    QStringList names = {u"Жуков"_qs, u"Ёлкин"_qs, u"Егоров"_qs, u"Абрамов"_qs, u"ершов"_qs};
    std::stable_sort(names.begin(), names.end(), refLess);
    QCOMPARE(names, (QStringList{u"Абрамов"_qs, u"Егоров"_qs, u"Ёлкин"_qs, u"ершов"_qs, u"Жуков"_qs}));
}

// Apostrophes written directly to the database survive loading into teacher names, teacher strings
// and the subject list.
void TstLoading::apostropheInLoad()
{
    ProgramState &st = m_s->state();
    const QString k = addClass(u"5а"_qs);
    const QString t = addTeacher(u"О'Нил"_qs);
    setCell(t, k, u"Англ'яз\r"_qs);
    QVERIFY(loadMasPed(st, m_s->db()) && LoadNagruzkaBD(st, m_s->db()));
    QCOMPARE(st.mas_Ped[0][1], u"О'Нил"_qs);
    QCOMPARE(st.RaspUrPredm.uchitel[0], u"О'Нил,"_qs);
    QCOMPARE(st.SGSpisPredm.first().text, u"Англ'яз"_qs);
}

QTEST_GUILESS_MAIN(TstLoading)
#include "tst_loading.moc"

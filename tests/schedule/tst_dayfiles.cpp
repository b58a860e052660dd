// Day files: the layouts byte for byte, loading by class name, the older
// layout, damaged files, the analysis order of a load, the date pickers and
// the removal of old files.
#include "../common/filesizelimit.h"
#include "dayfixture.h"

#include "core/cp1251.h"
#include "schedule/dayfiles.h"

#include <QRandomGenerator>
#include <QTest>


using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

class TstDayFiles : public QObject
{
    Q_OBJECT
private slots:
    void saveExampleByteForByte();
    void saveFailureKeepsOldFileAndSaysSo();
    void loadMatchesClassesByName();
    void loadSkipsSurplusRowsAndColumns();
    void readerForgetsPreviousFile();
    void oldLayoutConvertedThenLoaded();
    void damagedFile_data();
    void damagedFile();
    void truncatedFileSaysWhatWasRead_data();
    void truncatedFileSaysWhatWasRead();
    void saveOntoDamagedFile();
    void loadRunsAnalysesInOrder();
    void noteWithoutHash();
    void pickers();
    void pruneOldFiles();
    void saveAndClearButtons();
    void randomBytesNeverBreakReaders();
};

// Encodes each string as cp1251 and ends it with CRLF, so a list of lines becomes the bytes of a
// day file; an empty string becomes a bare CRLF line.
static QByteArray lines(const QStringList &l)
{
    QByteArray out;
    for (const QString &s : l)
        out += cp1251::encode(s) + "\r\n";
    return out;
}

// The table has three classes and two rows and holds a few lessons, one room and a two-line note.
// RaspSave must write exactly the bytes of save_example.ini and show, as its only message, the
// success text it was given.
void TstDayFiles::saveExampleByteForByte()
{
    DayFixture f;
    // Cells are addressed (row, column) from 1: here two rows and three class columns.
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    f.table.cell(1, 1).ur = u"Математика"_s;
    f.table.cell(2, 3).ur = u"Физика"_s;
    f.table.cell(1, 1).kab = u"12"_s;
    f.table.cell(2, 2).ur = u" "_s; // a single space is saved as an empty field
    f.table.sMemo1 = {u"Дежурный"_s, u"Экскурсия"_s};
    ScriptedPrompt p;
    QVERIFY(RaspSave(f.st(), f.table, p, u"r_data/02.03.2026.ini"_s, u"Расписание на понедельник успешно сохранено"_s));
    QCOMPARE(f.read(u"r_data/02.03.2026.ini"_s), readData(u"save_example.ini"_s));
    // The space is not only written as an empty field but is also cleared in the table.
    QCOMPARE(f.table.cell(2, 2).ur, QString());
    QCOMPARE(p.messages, QStringList{u"Расписание на понедельник успешно сохранено"_s});
}

// Two ways a save can fail: a folder sits at the target path, and the write is cut off at half the
// earlier file's size. Both make RaspSave return false and show one message that starts with the
// write-failure text, not the success text passed in.
void TstDayFiles::saveFailureKeepsOldFileAndSaysSo()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 6));
    ScriptedPrompt p;
    // The target is a folder: the save cannot replace it.
    QVERIFY(QDir(f.dir.path()).mkpath(u"r_data/x.ini"_s));
    QVERIFY(!RaspSave(f.st(), f.table, p, u"r_data/x.ini"_s, u"ok"_s));
    // Exactly one message, and it is of the error kind.
    QCOMPARE(p.messages.size(), 1);
    QVERIFY(p.messages[0] != u"ok"_s);
    QVERIFY(p.messages[0].startsWith(u"Не удалось записать файл"_s));
    QCOMPARE(p.kinds, QList<int>{Prompt::Error});

    // The disk fills up halfway through the new file: the old one stays whole.
    for (int r = 1; r <= 6; ++r)
        f.table.cell(r, 1).ur = u"Математика"_s;
    QVERIFY(RaspSave(f.st(), f.table, p, u"r_data/y.ini"_s, u"ok"_s));
    const QByteArray before = f.read(u"r_data/y.ini"_s);
    f.table.cell(1, 1).ur = u"Литература"_s;
    bool savedFull = true;
    {
        // Kept in its own block so the limit object is destroyed before the checks; savedFull
        // carries the result out.
        const FileSizeLimit full(before.size() / 2);
        QVERIFY(full.ok());
        savedFull = RaspSave(f.st(), f.table, p, u"r_data/y.ini"_s, u"ok"_s);
    }
    QVERIFY(!savedFull);
    QVERIFY(p.messages.last().startsWith(u"Не удалось записать файл"_s));
    // The failed write leaves the earlier bytes intact, so the change to Литература never reaches
    // the file.
    QCOMPARE(f.read(u"r_data/y.ini"_s), before);
}

// The file's columns are 5а, 5б, 6а. The table is rebuilt without 5б and with 7а, which gives
// three columns. The load puts each file column under the class of the same name, so Физика moves
// from column 3 to column 2 and 7а gets nothing.
void TstDayFiles::loadMatchesClassesByName()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    f.write(u"r_data/a.ini"_s, readData(u"save_example.ini"_s));
    QVERIFY(f.deleteClass(u"5б"_s));
    QVERIFY(f.addClass(u"7а"_s));
    // Rebuilds the table for the changed class list before the load, so the columns exist to match
    // against.
    KlassCreate(f.st(), f.table);
    QCOMPARE(f.table.cols(), 3);
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/a.ini"_s));
    QCOMPARE(f.table.cell(1, 1).ur, u"Математика"_s);
    QCOMPARE(f.table.cell(1, 1).kab, u"12"_s);
    QCOMPARE(f.table.cell(2, 2).ur, u"Физика"_s); // 6а is column 2 now
    for (int r = 1; r <= 2; ++r)
        QCOMPARE(f.table.cell(r, 3).ur, QString()); // 7а is not in the file
    QCOMPARE(f.table.sMemo1, (QStringList{u"Дежурный"_s, u"Экскурсия"_s}));
    // A load whose names all match shows no message.
    QVERIFY(p.messages.isEmpty());
}

// Layout as written here: version line, "rows#cols#" line, class names, one lesson line per row,
// one room line per row, then the note. The table has 6 rows and classes "1" and "2", so only rows
// 1-6 of file columns 1-2 land in it.
void TstDayFiles::loadSkipsSurplusRowsAndColumns()
{
    DayFixture f;
    QVERIFY(f.open({u"1"_s, u"2"_s}, 6));
    // 8 rows x 3 columns in the file: rows 7-8 and column 3 are not read.
    QStringList l{u"ver.2.0"_s, u"8#3#"_s, u"1#2#3#"_s};
    for (int r = 1; r <= 8; ++r)
        l << u"L%1a#L%1b#L%1c#"_s.arg(r);
    for (int r = 1; r <= 8; ++r)
        l << u"K%1a#K%1b#K%1c#"_s.arg(r);
    l << u"заметка#"_s;
    f.write(u"r_data/b.ini"_s, lines(l));
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/b.ini"_s));
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(f.table.cell(r, 1).ur, u"L%1a"_s.arg(r));
        QCOMPARE(f.table.cell(r, 2).ur, u"L%1b"_s.arg(r));
        QCOMPARE(f.table.cell(r, 2).kab, u"K%1b"_s.arg(r));
    }
    QCOMPARE(f.table.sMemo1, QStringList{u"заметка"_s});
}

// ZapolnitMasRasp fills st().masNewRasp from a five-column file and then from a two-column one.
// Columns 3-5 of entries 0 and 1 must be empty afterwards, so nothing from the first read survives
// where the second file has no column.
void TstDayFiles::readerForgetsPreviousFile()
{
    DayFixture f;
    QVERIFY(f.open({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, 2));
    // Each file has two lesson lines, two empty room lines and an empty note line.
    f.write(u"r_data/five.ini"_s,
            lines({u"ver.2.0"_s, u"2#5#"_s, u"1#2#3#4#5#"_s, u"a#b#c#d#e#"_s, u"f#g#h#i#j#"_s, u"#####"_s,
                   u"#####"_s, u""_s}));
    f.write(u"r_data/two.ini"_s,
            lines({u"ver.2.0"_s, u"2#2#"_s, u"1#2#"_s, u"x#y#"_s, u"z#w#"_s, u"##"_s, u"##"_s, u""_s}));
    QString err;
    QVERIFY(ZapolnitMasRasp(f.st(), u"r_data/five.ini"_s, 1, &err));
    QVERIFY(ZapolnitMasRasp(f.st(), u"r_data/two.ini"_s, 1, &err));
    QCOMPARE(f.st().masNewRasp[1][1], u"x"_s);
    for (int c = 3; c <= 5; ++c) {
        QCOMPARE(f.st().masNewRasp[0][c], QString());
        QCOMPARE(f.st().masNewRasp[1][c], QString());
    }
}

// An old-layout file is rewritten in place into the current layout, matching
// old_layout_converted.ini, and then loaded. A second load finds the current layout and leaves the
// bytes alone.
void TstDayFiles::oldLayoutConvertedThenLoaded()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s}, 2));
    f.write(u"r_data/old.ini"_s, readData(u"old_layout.ini"_s));
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/old.ini"_s));
    QCOMPARE(f.read(u"r_data/old.ini"_s), readData(u"old_layout_converted.ini"_s));
    QCOMPARE(f.table.cell(1, 1).ur, u"Алгебра"_s);
    QCOMPARE(f.table.cell(1, 2).ur, u"Химия"_s);
    QCOMPARE(f.table.cell(2, 1).ur, u"Физика"_s);
    QCOMPARE(f.table.cell(2, 2).ur, QString());
    QCOMPARE(f.table.cell(1, 1).kab, u"12"_s);
    QCOMPARE(f.table.cell(1, 2).kab, u"14"_s);
    QCOMPARE(f.table.cell(2, 2).kab, u"7"_s);
    QCOMPARE(f.table.sMemo1, QStringList{u"Заметка"_s});
    // A second load reads it as a current-layout file, unchanged.
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/old.ini"_s));
    QCOMPARE(f.read(u"r_data/old.ini"_s), readData(u"old_layout_converted.ini"_s));

    // With no class yet the old file is kept: its lessons would have no column.
    DayFixture none;
    QVERIFY(none.open({}, 2));
    none.write(u"r_data/old.ini"_s, readData(u"old_layout.ini"_s));
    ScriptedPrompt q;
    // Without classes the load fails with one message, and the file keeps its old-layout bytes.
    QVERIFY(!RaspLoad(none.st(), none.db(), none.table, an, q, u"r_data/old.ini"_s));
    QCOMPARE(none.read(u"r_data/old.ini"_s), readData(u"old_layout.ini"_s));
    QCOMPARE(q.messages.size(), 1);
    QVERIFY(q.messages[0].contains(u"нет ни одного класса"_s));
}

// Each row gives the file bytes, whether RaspLoad returns true, whether a damage error is shown,
// and the expected lesson [1][1]. A second line that cannot be parsed fails the load. A file cut
// short still loads what it has and is reported. LF-only line ends and a missing final break count
// as sound.
void TstDayFiles::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");     // RaspLoad succeeds (with whatever it could read)
    QTest::addColumn<bool>("damaged");   // an error message says the file is damaged
    QTest::addColumn<QString>("cell11"); // lesson [1][1] afterwards

    const QByteArray good = readData(u"save_example.ini"_s);
    const QByteArray old = readData(u"old_layout.ini"_s);
    QTest::newRow("bad second line") << QByteArray("ver.2.0\r\nabc#3#\r\n5\xE0#\r\n") << false << true << QString();
    QTest::newRow("second line without second count") << QByteArray("ver.2.0\r\n2#\r\n") << false << true << QString();
    QTest::newRow("negative count") << QByteArray("ver.2.0\r\n-2#3#\r\n") << false << true << QString();
    // 99999999999 exceeds the largest 32-bit int, 2147483647, and is expected to count as damage.
    QTest::newRow("count beyond int") << QByteArray("ver.2.0\r\n99999999999#3#\r\n") << false << true << QString();
    // Cut short: what is there is loaded, and the file is said to be damaged.
    QTest::newRow("missing lines") << QByteArray("ver.2.0\r\n2#3#\r\n5\xE0#5\xE1#6\xE0#\r\nX##\r\n") << true << true
                                   << u"X"_s;
    // 2000000000 still fits in an int but far exceeds the lines present, so only row 1 (Y) is
    // loaded and the file is reported.
    QTest::newRow("huge row count, few lines")
        << QByteArray("ver.2.0\r\n2000000000#3#\r\n5\xE0#\r\nY#\r\n") << true << true << u"Y"_s;
    QTest::newRow("cut in the middle") << good.left(good.size() / 2) << true << true << u"Математика"_s;
    // The search starts before the final CRLF, so it finds the break that precedes the last line;
    // +2 keeps that break, which drops only the note line.
    QTest::newRow("note line missing") << good.left(good.lastIndexOf("\r\n", good.size() - 3) + 2) << true << true
                                       << u"Математика"_s;
    // Fields without a closing "#" are not taken: the load succeeds but [1][1] stays empty, and
    // damage is reported.
    QTest::newRow("fields without #") << QByteArray("ver.2.0\r\n2#3#\r\n5\xE0\r\nZ\r\n") << true << true << QString();
    QTest::newRow("whole file") << good << true << false << u"Математика"_s;
    QTest::newRow("LF only") << QByteArray(good).replace("\r\n", "\n") << true << false << u"Математика"_s;
    QTest::newRow("no final line break") << good.chopped(2) << true << false << u"Математика"_s;
    // An older-layout file without its closing line is not converted (and so
    // not rewritten with what little could be read).
    QTest::newRow("old layout without ~end~") << old.left(old.indexOf("~end~")) << false << true << QString();
    // Cut where "12|" first appears, so the file is incomplete and is not converted.
    QTest::newRow("old layout cut after two lines") << old.left(old.indexOf("12|")) << false << true << QString();
    // A single '|'-separated line without the rest of an old-layout file fails too.
    QTest::newRow("one line with |") << QByteArray("1|\xC0\xEB\xE3\xE5\xE1\xF0\xE0|") << false << true << QString();
    QByteArray noise(4096, '\0');
    // Each byte comes from a fixed formula of its index, so this row is the same on every run.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 256);
    QTest::newRow("binary noise") << noise << false << true << QString();
    // An empty file fails and is still reported as damaged.
    QTest::newRow("empty file") << QByteArray() << false << true << QString();
}

// When cell11 is empty for a failing row, the table is expected to be cleared even though RaspLoad
// returns false.
void TstDayFiles::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(bool, damaged);
    QFETCH(QString, cell11);
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    f.table.cell(1, 1).ur = u"прежнее"_s; // whatever was on screen is cleared
    f.write(u"r_data/d.ini"_s, bytes);
    RecordingAnalysis an;
    ScriptedPrompt p;
    QCOMPARE(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/d.ini"_s), loads);
    QCOMPARE(f.table.cell(1, 1).ur, cell11);
    if (damaged) {
        // One message, of the error kind.
        QCOMPARE(p.messages.size(), 1);
        QVERIFY2(p.messages[0].contains(u"повреждён"_s), qPrintable(p.messages[0]));
        QCOMPARE(p.kinds, QList<int>{Prompt::Error});
        // dayFileDamage agrees with the prompt: a non-empty text for a damaged file, an empty
        // string for a sound one.
        QVERIFY(!dayFileDamage(f.path(u"r_data/d.ini"_s)).isEmpty());
    } else {
        QCOMPARE(p.messages, QStringList());
        QCOMPARE(dayFileDamage(f.path(u"r_data/d.ini"_s)), QString());
    }
    QCOMPARE(f.read(u"r_data/d.ini"_s), bytes); // never rewritten
}

// keep is how many leading lines of the 8-line example survive: 3 is version, counts and names
// only; 4 adds lesson row 1 of 2; 6 has both lesson rows plus room row 1; 7 lacks only the note.
void TstDayFiles::truncatedFileSaysWhatWasRead_data()
{
    QTest::addColumn<int>("keep"); // lines of the 8-line example kept
    QTest::addColumn<QString>("read");
    QTest::newRow("no lesson row") << 3 << u"Ничего не загружено."_s;
    QTest::newRow("one lesson row") << 4 << u"Загружено: уроки — строка 1 из 2, кабинеты — нет, заметка — нет."_s;
    QTest::newRow("lessons and one room row")
        << 6 << u"Загружено: уроки — все, кабинеты — строка 1 из 2, заметка — нет."_s;
    QTest::newRow("all but the note") << 7 << u"Загружено: уроки — все, кабинеты — все, заметка — нет."_s;
}

void TstDayFiles::truncatedFileSaysWhatWasRead()
{
    QFETCH(int, keep);
    QFETCH(QString, read);
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    // Splitting on '\n' leaves the '\r' on each line, so joining with '\n' restores the CRLF
    // endings; the added '\n' closes the last kept line.
    const QList<QByteArray> all = readData(u"save_example.ini"_s).split('\n');
    f.write(u"r_data/09.12.2026.ini"_s, all.mid(0, keep).join('\n') + '\n');
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/09.12.2026.ini"_s));
    QCOMPARE(f.table.cell(1, 1).ur, keep >= 4 ? u"Математика"_s : QString());
    // One message: the damage sentence with the file name and "keep of 8" lines, then a single
    // '\r', then the summary of what was read.
    QCOMPARE(p.messages,
             QStringList{u"Файл 09.12.2026.ini повреждён: он обрывается (строк %1 из 8).\r"_s.arg(keep) + read});
    QCOMPARE(p.kinds, QList<int>{Prompt::Error});
}

// img_SB11Click on a damaged day file says in its question that the file will be replaced and a
// .bad copy kept. "Нет" changes nothing and makes no copy. "Да" keeps the cut bytes in the copy
// and writes the current layout. A later save over a damaged file adds a numbered copy beside the
// first one.
void TstDayFiles::saveOntoDamagedFile()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 2));
    const QDate wednesday(2026, 12, 9);
    // dayFileName gives the date's path relative to the fixture folder, the form that f.write and
    // f.path take.
    const QString name = dayFileName(wednesday);
    // The first 20 bytes of an old-layout file: cut short, so damaged.
    const QByteArray cut = readData(u"old_layout.ini"_s).left(20);
    f.write(name, cut);
    f.table.cell(1, 1).ur = u"Алгебра"_s;

    // The question says so; "Нет" changes nothing.
    ScriptedPrompt no(u"Нет"_s);
    QCOMPARE(img_SB11Click(f.st(), f.table, no, wednesday), SaveResult::Cancelled);
    QCOMPARE(no.questions, QStringList{u"Файл расписания на среду (09.12.2026) повреждён и будет заменён.\r"
                                       u"Его копия останется в файле 09.12.2026.ini.bad.\r\n"
                                       u"Сохранить расписание на среду?"_s});
    QCOMPARE(f.read(name), cut);
    QVERIFY(!QFile::exists(f.path(name + u".bad"_s)));

    ScriptedPrompt yes;
    QCOMPARE(img_SB11Click(f.st(), f.table, yes, wednesday), SaveResult::Saved);
    QCOMPARE(yes.messages, QStringList{u"Расписание на среду успешно сохранено"_s});
    QCOMPARE(f.read(name + u".bad"_s), cut);
    QVERIFY(isCurrentLayout(f.read(name)));
    QVERIFY(f.read(name).contains(cp1251::encode(u"Алгебра#"_s)));

    // Saved again over a sound file: the usual question, no copy.
    ScriptedPrompt again;
    QCOMPARE(img_SB11Click(f.st(), f.table, again, wednesday), SaveResult::Saved);
    QCOMPARE(again.questions, QStringList{u"Сохранить расписание на среду?"_s});

    // Another damaged file of that date: a copy beside the first one, which
    // stays; the save without a question (the CLI's) keeps it too.
    const QByteArray cut2 = readData(u"save_example.ini"_s).left(30);
    f.write(name, cut2);
    QString copy;
    // The last argument receives the full path of the copy made; the first copy's name is taken,
    // so ".2.bad" is used.
    QVERIFY(RaspSave(f.st(), f.table, yes, name, u"ok"_s, &copy));
    QCOMPARE(copy, f.path(name + u".2.bad"_s));
    QCOMPARE(f.read(name + u".2.bad"_s), cut2);
    QCOMPARE(f.read(name + u".bad"_s), cut);
    // The copies are not day files: removal of old files passes them by.
    QVERIFY(raspedit::pruneOldFiles(f.dir.path(), QDate(2030, 1, 1)).contains(f.path(name)));
    QVERIFY(QFile::exists(f.path(name + u".bad"_s)));
}

// RecordingAnalysis logs each analysis call as a string, and a load must produce exactly this
// sequence. Set up with CheckBox4 on and chek_pderm at 0, the load leaves chek_pderm at 1.
void TstDayFiles::loadRunsAnalysesInOrder()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    f.write(u"r_data/a.ini"_s, readData(u"save_example.ini"_s));
    f.table.CheckBox4 = true;
    f.st().chek_pderm = 0;
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/a.ini"_s));
    const QStringList expected{u"VtorayaSmenaBlok(1)"_s, // RaspClear
                               u"PoiskUchit(,1)"_s,      u"KabPoisk(1,0,)"_s,
                               u"sCheckListBox1Checked"_s, u"CheckList(0,1,-1,2)"_s,
                               u"NetUchit"_s,            u"VtorayaSmenaBlok(1)"_s,
                               u"Okna(1,-1)"_s};
    QCOMPARE(an.calls, expected);
    QCOMPARE(f.st().chek_pderm, 1);
    QCOMPARE(f.table.CBox12, 2); // MaxUrVsego ran: row 2 holds Физика
}

// The note line is split on "#" into sMemo1 entries. A note line with no "#" at all is kept whole
// as one entry.
void TstDayFiles::noteWithoutHash()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 1));
    // One row and one column: version, counts, name, lesson, room, note.
    f.write(u"r_data/n.ini"_s, lines({u"ver.2.0"_s, u"1#1#"_s, u"5а#"_s, u"М#"_s, u"1#"_s, u"a#b#tail"_s}));
    RecordingAnalysis an;
    ScriptedPrompt p;
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/n.ini"_s));
    QCOMPARE(f.table.sMemo1, (QStringList{u"a"_s, u"b"_s})); // text after the last "#" is dropped
    f.write(u"r_data/n.ini"_s, lines({u"ver.2.0"_s, u"1#1#"_s, u"5а#"_s, u"М#"_s, u"1#"_s, u"целиком"_s}));
    QVERIFY(RaspLoad(f.st(), f.db(), f.table, an, p, u"r_data/n.ini"_s));
    QCOMPARE(f.table.sMemo1, QStringList{u"целиком"_s});
}

// openOtherDate first asks to drop unsaved changes. "Нет" gives Cancelled, leaves the table as it
// is and runs no analysis. "Да" loads the file and puts focus and frame on lesson [1][1]. A date
// with no file gives Missing. A damaged file gives Failed with an error.
void TstDayFiles::pickers()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s, u"5б"_s, u"6а"_s}, 2));
    f.write(u"r_data/09.12.2026.ini"_s, readData(u"save_example.ini"_s));
    RecordingAnalysis an;
    f.table.cell(2, 2).ur = u"своё"_s;

    ScriptedPrompt no(u"Нет"_s);
    QCOMPARE(openOtherDate(f.st(), f.db(), f.table, an, no, QDate(2026, 12, 9)), PickerResult::Cancelled);
    QCOMPARE(f.table.cell(2, 2).ur, u"своё"_s);
    QCOMPARE(no.questions, QStringList{u"Все несохраненные изменения будут удалены.\r\nПродолжить?"_s});
    QVERIFY(an.calls.isEmpty());

    ScriptedPrompt yes;
    QCOMPARE(openOtherDate(f.st(), f.db(), f.table, an, yes, QDate(2026, 12, 9)), PickerResult::Loaded);
    QCOMPARE(f.table.cell(1, 1).ur, u"Математика"_s);
    QCOMPARE(f.table.focus, (DayFocus{DayFocus::Lesson, 1, 1}));
    QCOMPARE(f.table.RamkaRow, 1);

    QCOMPARE(openOtherDate(f.st(), f.db(), f.table, an, yes, QDate(2026, 12, 10)), PickerResult::Missing);
    // The missing case clears the table: [1][1] held Математика from the previous load.
    QCOMPARE(f.table.cell(1, 1).ur, QString());
    QCOMPARE(yes.messages.last(), u"А расписания на 10.12.2026 не существует"_s);

    // A damaged file is reported and the operation ends with the table as it was.
    f.table.cell(2, 2).ur = u"своё"_s;
    // A negative row count and a non-numeric column count, so the second line is damaged.
    f.write(u"r_data/11.12.2026.ini"_s, QByteArray("ver.2.0\n-5#x#\n"));
    QCOMPARE(openOtherDate(f.st(), f.db(), f.table, an, yes, QDate(2026, 12, 11)), PickerResult::Failed);
    QVERIFY(yes.messages.last().contains(u"повреждён"_s));
    QCOMPARE(yes.kinds.last(), int(Prompt::Error));
    // Unlike the missing case, the failure leaves the table as it was.
    QCOMPARE(f.table.cell(2, 2).ur, u"своё"_s);
}

// Cutoff 1.09.2025. Of the eight files, only the four with a date before it go: the .ini ones in
// r_data, whatever the extension's case, and the .docx/.xlsx in raspisanie. Kept are the cutoff
// date, later dates, names that are not dates, and other extensions. The list of removed paths is
// returned.
void TstDayFiles::pruneOldFiles()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 6));
    QDir d(f.dir.path());
    // pruneOldFiles scans this folder as well as r_data.
    QVERIFY(d.mkpath(u"raspisanie"_s));
    for (const QString &n : {u"r_data/31.08.2025.ini"_s, u"r_data/01.09.2025.ini"_s, u"r_data/копия.ini"_s,
                             u"raspisanie/31.08.2025.docx"_s, u"raspisanie/31.08.2025.xlsx"_s,
                             u"raspisanie/02.09.2025.docx"_s, u"r_data/31.08.2025.txt"_s,
                             u"r_data/30.08.2025.INI"_s})
        f.write(n, "x");
    const QStringList removed = raspedit::pruneOldFiles(f.dir.path(), QDate(2025, 9, 1));
    QCOMPARE(removed.size(), 4);
    QVERIFY(!QFile::exists(f.path(u"r_data/31.08.2025.ini"_s)));
    QVERIFY(!QFile::exists(f.path(u"r_data/30.08.2025.INI"_s))); // the extension in any case
    QVERIFY(!QFile::exists(f.path(u"raspisanie/31.08.2025.docx"_s)));
    QVERIFY(!QFile::exists(f.path(u"raspisanie/31.08.2025.xlsx"_s)));
    for (const QString &n : {u"r_data/01.09.2025.ini"_s, u"r_data/копия.ini"_s, u"raspisanie/02.09.2025.docx"_s,
                             u"r_data/31.08.2025.txt"_s})
        QVERIFY2(QFile::exists(f.path(n)), qPrintable(n));
}

// A "#" in a lesson makes img_SB11Click return Forbidden without asking, show an error naming that
// character and write no file. A clean table is saved only after "Да". img_SB10Click then clears
// only after "Да", resetting style, visibility and the frozen row. It also clears the Setka
// weekday picked by vibr_den_set and runs one analysis.
void TstDayFiles::saveAndClearButtons()
{
    DayFixture f;
    QVERIFY(f.open({u"5а"_s}, 2));
    const QDate wednesday(2026, 12, 9);
    // "#" separates the fields of a day file, so a lesson that contains it is refused.
    f.table.cell(1, 1).ur = u"Алгебра#"_s;
    ScriptedPrompt p;
    QCOMPARE(img_SB11Click(f.st(), f.table, p, wednesday), SaveResult::Forbidden);
    QVERIFY(p.questions.isEmpty());
    QCOMPARE(p.messages, QStringList{u"Содержатся запрещенные символы.\r"_s + f.st().soob_zapret_simv +
                                     u"\rНедопустимый символ: «#»"_s});
    QCOMPARE(p.kinds, QList<int>{Prompt::Error});
    QVERIFY(!QFile::exists(f.path(dayFileName(wednesday))));

    f.table.cell(1, 1).ur = u"Алгебра"_s;
    ScriptedPrompt no(u"Нет"_s);
    QCOMPARE(img_SB11Click(f.st(), f.table, no, wednesday), SaveResult::Cancelled);
    QCOMPARE(no.questions, QStringList{u"Сохранить расписание на среду?"_s});
    QVERIFY(!QFile::exists(f.path(dayFileName(wednesday))));
    ScriptedPrompt yes;
    QCOMPARE(img_SB11Click(f.st(), f.table, yes, wednesday), SaveResult::Saved);
    QCOMPARE(yes.messages, QStringList{u"Расписание на среду успешно сохранено"_s});
    QVERIFY(f.read(u"r_data/09.12.2026.ini"_s).contains(cp1251::encode(u"Алгебра#"_s)));

    // Clear: only after "Да"; on the grid tab the weekday being edited too.
    RecordingAnalysis an;
    f.st().vibr_den_set = 2;
    f.st().Setka[2].SetkaMasUr[1][1] = u"Алгебра"_s;
    // The "Нет" prompt from the save is reused, so nothing is cleared.
    QVERIFY(!img_SB10Click(f.st(), f.table, an, no, true));
    QCOMPARE(f.table.cell(1, 1).ur, u"Алгебра"_s);
    f.table.cell(1, 1).styl = kStylLocked;
    f.table.cell(1, 1).urVisible = false;
    f.table.cell(1, 1).imgVisible = true;
    f.table.setFrozen(1, true);
    QVERIFY(img_SB10Click(f.st(), f.table, an, yes, true));
    QCOMPARE(yes.questions.last(), u"Несохраненные данные будут удалены.\r\nОчистить?"_s);
    QCOMPARE(f.table.cell(1, 1).ur, QString());
    QCOMPARE(f.table.cell(1, 1).styl, kStylOrdinary);
    QVERIFY(f.table.cell(1, 1).urVisible && !f.table.cell(1, 1).imgVisible);
    QVERIFY(!f.table.frozen(1));
    QCOMPARE(f.st().Setka[2].SetkaMasUr[1][1], QString());
    QCOMPARE(an.calls, QStringList{u"VtorayaSmenaBlok(1)"_s});
    // CBox12 drops to 0 once the table holds no lesson.
    QCOMPARE(f.table.CBox12, 0);
}

// 400 inputs, each one of the four heads in turn followed by up to 599 bytes. parseDayFile either
// succeeds with a 34×201 array or gives a non-empty error: 34 = 2×16+2 and 201 = 200+1 come from
// the counts passed, whatever the file says. convertOldLayout always gives current-layout bytes
// that parseDayFile accepts for 6 rows and two classes.
void TstDayFiles::randomBytesNeverBreakReaders()
{
    // Noise behind a valid head, and noise alone, through both readers.
    QRandomGenerator rng(20261209);
    const QByteArray heads[] = {"ver.2.0\r\n16#200#\r\n", "ver.2.0\r\n3#2#\r\n", "1|", ""};
    for (int i = 0; i < 400; ++i) {
        QByteArray b = heads[i % 4];
        const int n = int(rng.bounded(600));
        for (int k = 0; k < n; ++k) {
            // sizeof alphabet - 1 leaves out the terminating NUL.
            static const char alphabet[] = "#|\r\n~end0123456789ab\xE0\xFF";
            // One byte in four is arbitrary; the rest come from characters the layouts use.
            b += rng.bounded(4) == 0 ? char(rng.bounded(256)) : alphabet[rng.bounded(int(sizeof alphabet) - 1)];
        }
        TMasRecord2 m;
        QString err;
        if (parseDayFile(b, 16, 200, 1, m, &err)) {
            QCOMPARE(m.size(), 34);
            QCOMPARE(m[0].size(), 201);
        } else {
            QVERIFY(!err.isEmpty());
        }
        const QByteArray converted = convertOldLayout(b, 6, {u"5а"_s, u"5б"_s});
        QVERIFY(isCurrentLayout(converted));
        QVERIFY(parseDayFile(converted, 6, 2, 1, m, &err));
    }
}

QTEST_GUILESS_MAIN(TstDayFiles)
#include "tst_dayfiles.moc"

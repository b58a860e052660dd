// raspedit-cli day show / copy / prune on a prepared working folder.
#include "../cli/clirunner.h"
#include "dayfixture.h"

#include "core/cp1251.h"
#include "schedule/dayjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// Each test runs the command-line tool through runCli on the fixture's folder. It then checks the
// exit code, the JSON output, the error text and the files left in r_data.
class TstDayCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void showLoadsAndAnalyses();
    void showMissingDate();
    void showConvertsOldLayout();
    void copyToAnotherDate();
    void damagedFiles();
    void prune();

private:
    std::unique_ptr<DayFixture> f;
};

void TstDayCli::init()
{
    // Each test gets a new fixture with three classes, 5а, 5б and 6а in that order, and six lesson
    // rows.
    f = std::make_unique<DayFixture>();
    QVERIFY(f->open({u"5а"_s, u"5б"_s, u"6а"_s}, 6));
    Database &db = f->db();
    // Иванов teaches Математика in 5а and 5б (colour 3).
    QVERIFY(db.Dob_v_Tabl_Stroku(u"Nagruzka"_s, u"Иванов"_s, u"fio"_s));
    const QString id = db.lastInsertId();
    QVERIFY(db.ZapisDan(u"Nagruzka"_s, u"color"_s, u"3"_s, id));
    const QString k1 = db.ShitId(u"Klass"_s, u"klass"_s, u"5а"_s);
    const QString k2 = db.ShitId(u"Klass"_s, u"klass"_s, u"5б"_s);
    // Each subject in a load cell ends in "\r", the separator the load lists use. The class column
    // is the class id followed by "_kl".
    QVERIFY(db.ZapisDan(u"Nagruzka"_s, k1 + u"_kl"_s, u"Математика\r"_s, id));
    QVERIFY(db.ZapisDan(u"Nagruzka"_s, k2 + u"_kl"_s, u"Математика\r"_s, id));
}

void TstDayCli::showLoadsAndAnalyses()
{
    // The day file has a version line, then the lesson rows and classes ("2#3#"), the class names,
    // two lesson lines, two room lines and the note. Each field ends in '#'. The damaged-file test
    // confirms that the first number counts lesson rows.
    f->write(u"r_data/09.12.2026.ini"_s,
             cp1251::encode(u"ver.2.0\r\n2#3#\r\n5а#5б#6а#\r\nМатематика#Математика#\r\n##Физика#\r\n12#12#\r\n###\r\n"
                            u"Дежурный#\r\n"_s));
    const CliRun r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"09.12.2026"_s, u"--okna"_s});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = r.json().object();
    QCOMPARE(o[u"date"_s].toString(), u"09.12.2026"_s);
    QCOMPARE(o[u"rows"_s].toInt(), 6);
    QCOMPARE(o[u"classes"_s].toArray(), (QJsonArray{u"5а"_s, u"5б"_s, u"6а"_s}));
    // The table keeps its six rows although the file holds two, so frozen and cells each have six
    // entries.
    QCOMPARE(o[u"frozen"_s].toArray().size(), 6);
    QCOMPARE(o[u"note"_s].toArray(), QJsonArray{u"Дежурный"_s});
    const QJsonArray cells = o[u"cells"_s].toArray();
    QCOMPARE(cells.size(), 6);
    // cells is indexed [row][class], so cells[0][0] is row 1 of 5а.
    const QJsonObject c11 = cells[0].toArray()[0].toObject();
    QCOMPARE(c11[u"ur"_s].toString(), u"Математика"_s);
    QCOMPARE(c11[u"uch"_s].toString(), u"Иванов"_s);
    QCOMPARE(c11[u"fill"_s].toString(), argbHex(colorr[3])); // one teacher in two classes
    QCOMPARE(c11[u"urColor"_s].toString(), u"FFFFFFFF"_s);
    QCOMPARE(c11[u"kabColor"_s].toString(), u"FFFF0000"_s); // room 12 twice
    QCOMPARE(c11[u"locked"_s].toBool(), false);
    // cells[1][2] is row 2 of 6а, the third class.
    QCOMPARE(cells[1].toArray()[2].toObject()[u"ur"_s].toString(), u"Физика"_s);
    // No teacher in the load teaches Физика, so the netUch text names it.
    QVERIFY(o[u"netUch"_s].toString().contains(u"Физика"_s));
}

void TstDayCli::showMissingDate()
{
    // A well-formed date with no file exits 1 with a message. A date in another format exits 2.
    const CliRun r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"10.12.2026"_s});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), u"А расписания на 10.12.2026 не существует"_s);
    QCOMPARE(runCli(f->dir.path(), {u"day"_s, u"show"_s, u"10-12-2026"_s}).exitCode, 2);
}

void TstDayCli::showConvertsOldLayout()
{
    f->write(u"r_data/01.02.2026.ini"_s, readData(u"old_layout.ini"_s));
    const CliRun r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"01.02.2026"_s});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray cells = r.json().object()[u"cells"_s].toArray();
    QCOMPARE(cells[0].toArray()[1].toObject()[u"ur"_s].toString(), u"Химия"_s);
    QCOMPARE(cells[1].toArray()[1].toObject()[u"kab"_s].toString(), u"7"_s);
    // Showing an older-layout file rewrites it on disk in the ver.2.0 layout, here with 6 lesson
    // rows and 3 classes.
    QVERIFY(f->read(u"r_data/01.02.2026.ini"_s).startsWith("ver.2.0\r\n6#3#\r\n"));
}

void TstDayCli::copyToAnotherDate()
{
    f->write(u"r_data/09.12.2026.ini"_s,
             cp1251::encode(u"ver.2.0\r\n1#1#\r\n6а#\r\nХимия#\r\n7#\r\nзаметка#\r\n"_s));
    CliRun r = runCli(f->dir.path(), {u"day"_s, u"copy"_s, u"09.12.2026"_s, u"16.12.2026"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().object()[u"message"_s].toString(), u"Расписание на среду успешно сохранено"_s);
    r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"16.12.2026"_s});
    QCOMPARE(r.exitCode, 0);
    // The source file lists only 6а, yet the copy shows Химия in the third column. Lessons are
    // therefore matched to classes by name, not by position.
    const QJsonObject c = r.json().object()[u"cells"_s].toArray()[0].toArray()[2].toObject();
    QCOMPARE(c[u"ur"_s].toString(), u"Химия"_s);
    QCOMPARE(c[u"kab"_s].toString(), u"7"_s);
    // A copy from a date without a file exits 1 and creates no target file.
    QCOMPARE(runCli(f->dir.path(), {u"day"_s, u"copy"_s, u"01.01.2020"_s, u"02.01.2020"_s}).exitCode, 1);
    QVERIFY(!QFile::exists(f->path(u"r_data/02.01.2020.ini"_s)));
}

// A file cut short is shown with what it holds and said to be damaged; an
// older-layout file cut before "~end~" is refused and left alone; a copy onto
// a damaged file keeps that file beside the new one.
void TstDayCli::damagedFiles()
{
    // The header promises two lesson rows, but only one follows. show still exits 0, warns how far
    // loading got, lists one damaged entry, returns the row it did read, and leaves the file as it
    // was.
    const QByteArray cut = cp1251::encode(u"ver.2.0\r\n2#3#\r\n5а#5б#6а#\r\nМатематика##\r\n"_s);
    f->write(u"r_data/09.12.2026.ini"_s, cut);
    CliRun r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"09.12.2026"_s});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(u"повреждён"_s) && r.err.contains(u"Загружено: уроки — строка 1 из 2"_s), qPrintable(r.err));
    QCOMPARE(r.json().object()[u"damaged"_s].toArray().size(), 1);
    QCOMPARE(r.json().object()[u"cells"_s].toArray()[0].toArray()[0].toObject()[u"ur"_s].toString(),
             u"Математика"_s);
    QCOMPARE(f->read(u"r_data/09.12.2026.ini"_s), cut);

    const QByteArray old = readData(u"old_layout.ini"_s);
    // Cutting the older layout just before its "~end~" marker makes it unreadable. show exits 1,
    // names the marker in the error and leaves the file untouched.
    const QByteArray oldCut = old.left(old.indexOf("~end~"));
    f->write(u"r_data/01.02.2026.ini"_s, oldCut);
    r = runCli(f->dir.path(), {u"day"_s, u"show"_s, u"01.02.2026"_s});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"~end~"_s), qPrintable(r.err));
    QCOMPARE(f->read(u"r_data/01.02.2026.ini"_s), oldCut);

    f->write(u"r_data/02.12.2026.ini"_s,
             cp1251::encode(u"ver.2.0\r\n1#1#\r\n6а#\r\nХимия#\r\n7#\r\nзаметка#\r\n"_s));
    // Copying onto the damaged file keeps its bytes under a ".bad" name, reported as damagedCopy.
    // The new file at the target then shows without error.
    r = runCli(f->dir.path(), {u"day"_s, u"copy"_s, u"02.12.2026"_s, u"01.02.2026"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().object()[u"damagedCopy"_s].toString(), u"r_data/01.02.2026.ini.bad"_s);
    QCOMPARE(f->read(u"r_data/01.02.2026.ini.bad"_s), oldCut);
    QCOMPARE(runCli(f->dir.path(), {u"day"_s, u"show"_s, u"01.02.2026"_s}).exitCode, 0);
}

void TstDayCli::prune()
{
    // The files hold only "x", so pruning goes by the date in the name, not by the content.
    f->write(u"r_data/31.08.2025.ini"_s, "x");
    f->write(u"r_data/01.09.2025.ini"_s, "x");
    // Files dated before the given date are removed and listed by relative path. The file for that
    // date itself stays.
    const CliRun r = runCli(f->dir.path(), {u"day"_s, u"prune"_s, u"01.09.2025"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().object()[u"removed"_s].toArray(), QJsonArray{u"r_data/31.08.2025.ini"_s});
    QVERIFY(QFile::exists(f->path(u"r_data/01.09.2025.ini"_s)));
}

QTEST_GUILESS_MAIN(TstDayCli)
#include "tst_daycli.moc"

// raspedit-cli day hours and the display options of day show.
#include "../cli/clirunner.h"
#include "../schedule/dayfixture.h"

#include "core/cp1251.h"
#include "core/state.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;

namespace {
// Eight upper-case hex digits with zero padding, the form in which day show prints the fill of a
// cell.
QString hex(quint32 v)
{
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}
} // namespace

class TestAnalysisCli : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init before every test slot. Each test starts from a fresh fixture with the same
    // database and day files.
    void init();
    void hours();
    void hoursOfEmptyDayAndMissingDay();
    void showModes();

private:
    std::unique_ptr<DayFixture> f;
};

void TestAnalysisCli::init()
{
    f = std::make_unique<DayFixture>();
    QVERIFY(f->open({QStringLiteral("5а"), QStringLiteral("5б")}, 6));
    Database &db = f->db();
    // The class ids form the load column names, as "<id>_kl", in the Nagruzka table.
    const QString k1 = db.ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), QStringLiteral("5а"));
    const QString k2 = db.ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), QStringLiteral("5б"));
    struct T
    {
        QString name, colour, load1, load2;
    };
    // Each load value lists subjects, each ending in "\r". Петров teaches Химия in 5а only. Иванов
    // teaches Математика in both classes and Физика in 5б.
    for (const T &t : {T{QStringLiteral("Петров"), QStringLiteral("5"), QStringLiteral("Химия\r"), QString()},
                       T{QStringLiteral("Иванов"), QStringLiteral("3"), QStringLiteral("Математика\r"),
                         QStringLiteral("Математика\rФизика\r")}}) {
        QVERIFY(db.Dob_v_Tabl_Stroku(QStringLiteral("Nagruzka"), t.name, QStringLiteral("fio")));
        // The new row's id is read right after its insert. The three writes below address that
        // row.
        const QString id = db.lastInsertId();
        QVERIFY(db.ZapisDan(QStringLiteral("Nagruzka"), QStringLiteral("color"), t.colour, id));
        QVERIFY(db.ZapisDan(QStringLiteral("Nagruzka"), k1 + QStringLiteral("_kl"), t.load1, id));
        QVERIFY(db.ZapisDan(QStringLiteral("Nagruzka"), k2 + QStringLiteral("_kl"), t.load2, id));
    }
    // Rows: 1 Математика / Математика, 2 Химия / -, 3 - / -, 4 - / Физика.
    f->write(QStringLiteral("r_data/09.12.2026.ini"),
             cp1251::encode(QStringLiteral("ver.2.0\r\n4#2#\r\n5а#5б#\r\nМатематика#Математика#\r\nХимия##\r\n##\r\n"
                                           "#Физика#\r\n##\r\n##\r\n##\r\n##\r\n\r\n")));
    // A second day whose only lesson, Пение, is in nobody's load.
    f->write(QStringLiteral("r_data/10.12.2026.ini"),
             cp1251::encode(QStringLiteral("ver.2.0\r\n1#2#\r\n5а#5б#\r\nПение##\r\n##\r\n\r\n")));
}

void TestAnalysisCli::hours()
{
    // The hours come from the load: Иванов has Математика in both classes of row 1 and Физика in
    // row 4 of 5б, which is 3. Петров has the Химия of row 2, which is 1.
    const CliRun r = runCli(f->dir.path(), {QStringLiteral("day"), QStringLiteral("hours"), QStringLiteral("09.12.2026")});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray want{QJsonObject{{QStringLiteral("uchitel"), QStringLiteral("Иванов")}, {QStringLiteral("hours"), 3}},
                          QJsonObject{{QStringLiteral("uchitel"), QStringLiteral("Петров")}, {QStringLiteral("hours"), 1}}};
    QCOMPARE(r.json().array(), want);
}

void TestAnalysisCli::hoursOfEmptyDayAndMissingDay()
{
    // No lesson matches a teacher. The call still succeeds, with an empty array and the message on
    // stderr.
    CliRun r = runCli(f->dir.path(), {QStringLiteral("day"), QStringLiteral("hours"), QStringLiteral("10.12.2026")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().array(), QJsonArray());
    QCOMPARE(r.err.trimmed(), QStringLiteral("Ничего не найдено"));
    r = runCli(f->dir.path(), {QStringLiteral("day"), QStringLiteral("hours"), QStringLiteral("11.12.2026")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("А расписания на 11.12.2026 не существует"));
    // Without a date the command exits with 2, apart from the 1 given for a day that does not
    // exist.
    QCOMPARE(runCli(f->dir.path(), {QStringLiteral("day"), QStringLiteral("hours")}).exitCode, 2);
}

void TestAnalysisCli::showModes()
{
    auto cellsOf = [&](const QStringList &extra) {
        const CliRun r = runCli(f->dir.path(), QStringList{QStringLiteral("day"), QStringLiteral("show"),
                                                           QStringLiteral("09.12.2026")} + extra);
        // QCOMPARE returns from the function it is written in when it fails. Wrapping it in a void
        // lambda lets cellsOf still return an array.
        [&] { QCOMPARE(r.exitCode, 0); }();
        return r.json().object()[QStringLiteral("cells")].toArray();
    };
    // Takes 1-based row and class and reads the JSON rows of classes at i - 1 and j - 1.
    auto field = [](const QJsonArray &cells, int i, int j, const char *name) {
        return cells[i - 1].toArray()[j - 1].toObject()[QLatin1String(name)].toString();
    };
    // Coincidences: Иванов in both classes of row 1.
    QJsonArray c = cellsOf({});
    // Row 1 holds Иванов in both classes, so both take colour 3. Петров alone in row 2 keeps
    // colour 0.
    QCOMPARE(field(c, 1, 1, "fill"), hex(colorr[3]));
    QCOMPARE(field(c, 1, 2, "fill"), hex(colorr[3]));
    QCOMPARE(field(c, 2, 1, "fill"), hex(colorr[0]));
    // Without --okna no gap marker is printed.
    QCOMPARE(field(c, 1, 2, "okna"), QString());
    // No highlighting.
    c = cellsOf({QStringLiteral("--mode"), QStringLiteral("ne-vydelyat")});
    QCOMPARE(field(c, 1, 1, "fill"), hex(colorr[0]));
    // The chosen teacher's lessons, and the gap counters.
    c = cellsOf({QStringLiteral("--mode"), QStringLiteral("vybrannogo"), QStringLiteral("--teacher"), QStringLiteral("Петров"),
                 QStringLiteral("--okna")});
    // Only Петров's lesson takes his colour 5. Иванов's cells stay at colour 0.
    QCOMPARE(field(c, 2, 1, "fill"), hex(colorr[5]));
    QCOMPARE(field(c, 1, 1, "fill"), hex(colorr[0]));
    QCOMPARE(field(c, 1, 2, "okna"), QStringLiteral("2")); // Иванов: rows 1 and 4 of 5б
    // Row 4 is Иванов's last lesson in 5б, so no marker follows it.
    QCOMPARE(field(c, 4, 2, "okna"), QString());
}

QTEST_GUILESS_MAIN(TestAnalysisCli)
#include "tst_analysis_cli.moc"

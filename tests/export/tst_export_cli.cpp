// raspedit-cli export on the demonstration school: the day and grid files
// written where the window writes them, with the day as "day show" loads it
// and the printing options stored in the database.
#include "../cli/clirunner.h"
#include "core/helpers.h"
#include "readback.h"
#include "schedule/dayfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

class TstExportCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportDay();
    void exportGrid();
    void refusals();

private:
    QTemporaryDir m_school;
    QString m_date;     // a weekday of the demonstration school with a day file
    QJsonObject m_day;  // "day show" of that date
};

void TstExportCli::initTestCase()
{
    QVERIFY(runCli(m_school.path(), {u"demo"_s}).exitCode == 0);
    const QStringList files = QDir(m_school.filePath(u"r_data"_s)).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    m_date = files.first().chopped(4);
    const CliRun show = runCli(m_school.path(), {u"day"_s, u"show"_s, m_date});
    QCOMPARE(show.exitCode, 0);
    m_day = show.json().object();
}

// The day in Word and in Excel, with the lesson counts of the arrangement
// panel's presets or as given.
void TstExportCli::exportDay()
{
    // Eleven classes of whole words take a landscape page ("Альбомная") as one table.
    QCOMPARE(runCli(m_school.path(), {u"setting"_s, u"set_1"_s, u"8"_s, u"0"_s}).exitCode, 0);
    const CliRun word = runCli(m_school.path(), {u"export"_s, u"day"_s, m_date, u"--format"_s, u"docx"_s});
    QCOMPARE(word.exitCode, 0);
    const QString path = m_school.filePath(u"raspisanie/"_s + m_date + u".docx"_s);
    QCOMPARE(QString::fromUtf8(word.out), path + u'\n');
    const QJsonObject doc = readBack(path);
    const QJsonArray cells = m_day[u"cells"_s].toArray();
    const QJsonArray classes = m_day[u"classes"_s].toArray();
    // The preset is the last lesson row used: every demo day uses its rows up to the last.
    int lastUsed = 0;
    for (int i = 0; i < cells.size(); ++i)
        for (const QJsonValue &c : cells[i].toArray())
            if (!c.toObject()[u"ur"_s].toString().isEmpty())
                lastUsed = i + 1;
    QVERIFY(lastUsed > 0);
    const QJsonObject tb = doc[u"tables"_s].toArray().at(0).toObject();
    QCOMPARE(tb[u"rows"_s].toInt(), lastUsed + 3);
    QCOMPARE(tb[u"cols"_s].toInt(), int(classes.size()) + 1);
    QCOMPARE(docText(tb, 1, 1), day(parseShortDate(m_date)) + u' ' + DataSlov(parseShortDate(m_date)));
    const QJsonObject first = cells[0].toArray()[0].toObject();
    QCOMPARE(docText(tb, 3, 2), first[u"ur"_s].toString() + u'\n' + first[u"kab"_s].toString());

    const CliRun cut = runCli(m_school.path(),
                              {u"export"_s, u"day"_s, m_date, u"--format"_s, u"xlsx"_s, u"--cbox12"_s, u"3"_s});
    QCOMPARE(cut.exitCode, 0);
    const QJsonObject sh = readBack(m_school.filePath(u"raspisanie/"_s + m_date + u".xlsx"_s));
    QCOMPARE(sh[u"title"_s].toString(), day(parseShortDate(m_date)) + u' ' + m_date);
    QCOMPARE(sh[u"maxRow"_s].toInt(), 5);
    QCOMPARE(xlValue(sh, "B2").toString(), classes[0].toString().toLower());

    // The printing options stored in the database: classes in a column.
    QCOMPARE(runCli(m_school.path(), {u"setting"_s, u"set_1"_s, u"9"_s, u"0"_s}).exitCode, 0);
    QCOMPARE(runCli(m_school.path(), {u"export"_s, u"day"_s, m_date, u"--format"_s, u"docx"_s}).exitCode, 0);
    const QJsonObject col = readBack(path)[u"tables"_s].toArray().at(0).toObject();
    QCOMPARE(col[u"rows"_s].toInt(), int(classes.size()) + 3);
    QCOMPARE(col[u"cols"_s].toInt(), lastUsed + 1);
    QCOMPARE(runCli(m_school.path(), {u"setting"_s, u"set_1"_s, u"9"_s, u"1"_s}).exitCode, 0);

    // Across a portrait page they do not fit even at the least size: two
    // tables, each with its "№" column, share the classes.
    QCOMPARE(runCli(m_school.path(), {u"setting"_s, u"set_1"_s, u"8"_s, u"1"_s}).exitCode, 0);
    QCOMPARE(runCli(m_school.path(), {u"export"_s, u"day"_s, m_date, u"--format"_s, u"docx"_s}).exitCode, 0);
    const QJsonArray parts = readBack(path)[u"tables"_s].toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].toObject()[u"cols"_s].toInt() + parts[1].toObject()[u"cols"_s].toInt(), int(classes.size()) + 2);
    QCOMPARE(docText(parts[1].toObject(), 2, 1), u"№"_s);
}

void TstExportCli::exportGrid()
{
    for (const char *f : {"docx", "xlsx"}) {
        const CliRun r = runCli(m_school.path(), {u"export"_s, u"grid"_s, u"--format"_s, QLatin1String(f)});
        QCOMPARE(r.exitCode, 0);
        const QString path = m_school.filePath(u"setka/Сетка."_s + QLatin1String(f));
        QCOMPARE(QString::fromUtf8(r.out), path + u'\n');
        QVERIFY(QFile::exists(path));
    }
    // Monday to Friday have lessons, the weekend none: five merged weekday cells.
    const QJsonObject sh = readBack(m_school.filePath(u"setka/Сетка.xlsx"_s));
    QCOMPARE(sh[u"title"_s].toString(), u"Сетка"_s);
    QCOMPARE(xlMerges(sh).size(), 5);
    QCOMPARE(xlValue(sh, "A2").toString(), u"Понедельник"_s);
    const QJsonObject doc = readBack(m_school.filePath(u"setka/Сетка.docx"_s));
    QCOMPARE(docText(doc[u"tables"_s].toArray().at(0).toObject(), 1, 1), u"День"_s);
}

void TstExportCli::refusals()
{
    const QDate missing = parseShortDate(m_date).addYears(-5);
    const CliRun none = runCli(m_school.path(), {u"export"_s, u"day"_s, shortDate(missing), u"--format"_s, u"docx"_s});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.err.trimmed(), noScheduleMessage(missing));
    QVERIFY(!QFile::exists(m_school.filePath(u"raspisanie/"_s + shortDate(missing) + u".docx"_s)));

    const QList<QStringList> usage = {
        {u"export"_s, u"day"_s, m_date},
        {u"export"_s, u"day"_s, m_date, u"--format"_s, u"pdf"_s},
        {u"export"_s, u"day"_s, m_date, u"--format"_s, u"docx"_s, u"--cbox12"_s, u"99"_s},
        {u"export"_s, u"grid"_s},
        {u"export"_s, u"week"_s},
    };
    for (const QStringList &args : usage)
        QVERIFY2(runCli(m_school.path(), args).exitCode == 2, qPrintable(args.join(u' ')));
}

QTEST_GUILESS_MAIN(TstExportCli)
#include "tst_export_cli.moc"

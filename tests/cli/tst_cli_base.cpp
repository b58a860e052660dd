// raspedit-cli on a working folder: start-up data steps, load, setting.
#include "clirunner.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TstCliBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadOnAnEmptyFolder();
    void lessonCountThroughTheCli();
    void exitCodes();
};

// The base folder does not exist yet inside the temporary directory, so load itself must create
// it, its three subfolders and data.bcs.
void TstCliBase::loadOnAnEmptyFolder()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(u"school"_qs);
    const CliRun r = runCli(base, {u"load"_qs});
    QCOMPARE(r.exitCode, 0);
    for (const char *sub : {"r_data", "setka", "raspisanie"})
        QVERIFY(QFileInfo(QDir(base).filePath(QLatin1String(sub))).isDir());
    QVERIFY(QFileInfo::exists(QDir(base).filePath(u"data.bcs"_qs)));
    const QJsonObject o = r.json().object();
    // These are the defaults of a new database. Settings come back as strings, grouped by section
    // and key.
    QCOMPARE(o.value(u"max_ur"_qs).toInt(), 6);
    QCOMPARE(o.value(u"max_prohod"_qs).toInt(), 1);
    QVERIFY(o.value(u"classes"_qs).toArray().isEmpty());
    QCOMPARE(o.value(u"settings"_qs)[u"set_1"_qs][u"1"_qs].toString(), u"0"_qs); // no import by the CLI
    QCOMPARE(o.value(u"settings"_qs)[u"set_3"_qs][u"4"_qs].toString(), u"55"_qs);
    // Even an empty school lists every reference table as an array, never as a missing key.
    for (const char *k : {"teachers", "nagruzka", "predmety", "spisPredm", "kab", "blockPredm"})
        QVERIFY(o.value(QLatin1String(k)).isArray());
}

// Each runCli call is a separate process, so set_2/3 must reach the database to change the next
// load's max_ur. Setting it back to 6 checks both directions, and that the raw setting reads the
// same value.
void TstCliBase::lessonCountThroughTheCli()
{
    QTemporaryDir dir;
    QCOMPARE(runCli(dir.path(), {u"setting"_qs, u"set_2"_qs, u"3"_qs, u"9"_qs}).exitCode, 0);
    CliRun r = runCli(dir.path(), {u"load"_qs});
    QCOMPARE(r.json()[u"max_ur"_qs].toInt(), 9);
    QCOMPARE(runCli(dir.path(), {u"setting"_qs, u"set_2"_qs, u"3"_qs, u"6"_qs}).exitCode, 0);
    r = runCli(dir.path(), {u"load"_qs});
    QCOMPARE(r.json()[u"max_ur"_qs].toInt(), 6);
    QCOMPARE(r.json()[u"settings"_qs][u"set_2"_qs][u"3"_qs].toString(), u"6"_qs);
}

void TstCliBase::exitCodes()
{
    QTemporaryDir dir;
    // Exit code 2 is a usage error: no command, an unknown command, or an unknown setting section.
    QCOMPARE(runCli(dir.path(), {}).exitCode, 2);
    QCOMPARE(runCli(dir.path(), {u"no-such-command"_qs}).exitCode, 2);
    QCOMPARE(runCli(dir.path(), {u"setting"_qs, u"set_9"_qs, u"1"_qs, u"1"_qs}).exitCode, 2);
    const CliRun port = runCli(dir.path(), {u"setting"_qs, u"set_1"_qs, u"4"_qs, u"70000"_qs});
    // Exit code 1 is a refusal, and the test expects its message on stderr.
    QCOMPARE(port.exitCode, 1);
    QVERIFY(!port.err.isEmpty());
    // After the refusal, the test still expects 70000 in the stored settings.
    QCOMPARE(runCli(dir.path(), {u"load"_qs}).json()[u"settings"_qs][u"set_1"_qs][u"4"_qs].toString(), u"70000"_qs);
    // A lesson count of 20 is refused with 1, unlike 9 and 6 above.
    QCOMPARE(runCli(dir.path(), {u"setting"_qs, u"set_2"_qs, u"3"_qs, u"20"_qs}).exitCode, 1);
}

QTEST_GUILESS_MAIN(TstCliBase)
#include "tst_cli_base.moc"

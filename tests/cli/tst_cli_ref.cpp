// raspedit-cli ref and import-legacy, run as a user would: every question is
// answered "Да", refusals print the program's message and exit with 1.
#include "clirunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TstCliRef : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void editingSession();
    void refusals_data();
    void refusals();
    void importLegacy();
};

// Runs each step as its own process on one folder. A failing step puts the command line and its
// stderr into the failure message. One load then checks the combined result.
void TstCliRef::editingSession()
{
    QTemporaryDir dir;
    const QString b = dir.path();
    // set-load gives 6б an empty subject and one with trailing blanks. Each kept subject is stored
    // trimmed and ended by \r. move-class left puts 6б ahead of 5а, and rename-class turns 5а into
    // 7в.
    const QList<QStringList> steps{
        {u"ref"_qs, u"add-teacher"_qs, u"Иванов И.И."_qs},
        {u"ref"_qs, u"add-class"_qs, u"5"_qs, u"а"_qs},
        {u"ref"_qs, u"add-class"_qs, u"6"_qs, u"б"_qs},
        {u"ref"_qs, u"set-load"_qs, u"Иванов И.И."_qs, u"6б"_qs, u"Физика"_qs, QString(), u"Химия  "_qs},
        {u"ref"_qs, u"move-class"_qs, u"6б"_qs, u"left"_qs},
        {u"ref"_qs, u"rename-class"_qs, u"5а"_qs, u"7"_qs, u"в"_qs},
        {u"ref"_qs, u"add-room"_qs, u"12"_qs},
        {u"ref"_qs, u"block"_qs, u"Химия"_qs},
    };
    for (const QStringList &s : steps) {
        const CliRun r = runCli(b, s);
        QVERIFY2(r.exitCode == 0, qPrintable(s.join(u' ') + u": "_qs + r.err));
    }
    const QJsonObject load = runCli(b, {u"load"_qs}).json().object();
    const QJsonArray classes = load.value(u"classes"_qs).toArray();
    QCOMPARE(classes.size(), 2);
    // Class order follows the move, not the order the classes were added.
    QCOMPARE(classes[0].toObject().value(u"klass"_qs).toString(), u"6б"_qs);
    QCOMPARE(classes[1].toObject().value(u"klass"_qs).toString(), u"7в"_qs);
    // The first row belongs to the only teacher. Its cells follow the class order above, so
    // cells[0] is 6б's load and cells[1] is 7в's, which was never set.
    const QJsonArray cells = load.value(u"nagruzka"_qs).toArray()[0].toObject().value(u"cells"_qs).toArray();
    // The empty subject leaves nothing, and "Химия  " loses its blanks, giving two \r-terminated
    // entries.
    QCOMPARE(cells[0].toString(), u"Физика\rХимия\r"_qs);
    QCOMPARE(cells[1].toString(), QString());
    QCOMPARE(load.value(u"kab"_qs).toArray().size(), 1);
    QCOMPARE(load.value(u"blockPredm"_qs).toArray()[0].toString(), u"Химия"_qs);

    // delete-all answers on stdout with a JSON object whose message is the program's text.
    const CliRun all = runCli(b, {u"ref"_qs, u"delete-all"_qs});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.json().object().value(u"message"_qs).toString(), u"Ну, готово"_qs);
    // The room added earlier is still there after delete-all.
    QCOMPARE(runCli(b, {u"load"_qs}).json().object().value(u"kab"_qs).toArray().size(), 1);
}

// Every row runs on a folder that already holds teacher Петров, class 5а and room 12. The
// duplicate rows therefore hit existing entries, and deleting Петров would empty the teacher list
// while a class exists.
void TstCliRef::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank teacher") << QStringList{u"ref"_qs, u"add-teacher"_qs, u"   "_qs} << 1
                                   << u"Заполните ФИО учителя"_qs;
    QTest::newRow("duplicate teacher") << QStringList{u"ref"_qs, u"add-teacher"_qs, u"Петров"_qs} << 1
                                       << u"Такой учитель уже существует"_qs;
    QTest::newRow("duplicate class") << QStringList{u"ref"_qs, u"add-class"_qs, u"5"_qs, u"а"_qs} << 1
                                     << u"Такой класс уже существует"_qs;
    QTest::newRow("last teacher") << QStringList{u"ref"_qs, u"delete-teacher"_qs, u"Петров"_qs} << 1
                                  << u"Пока существует хотя бы один класс, список учителей не может быть пустым"_qs;
    QTest::newRow("duplicate room") << QStringList{u"ref"_qs, u"add-room"_qs, u"12"_qs} << 1
                                    << u"Такой кабинет уже есть"_qs;
    // The apostrophe is refused. The message goes on to list the allowed characters, so only its
    // start is given.
    QTest::newRow("forbidden subject") << QStringList{u"ref"_qs, u"set-load"_qs, u"Петров"_qs, u"5а"_qs, u"a'b"_qs}
                                       << 1 << u"Можно использовать лишь:"_qs;
    QTest::newRow("unknown class") << QStringList{u"ref"_qs, u"delete-class"_qs, u"9я"_qs} << 1
                                   << u"Класс не найден: 9я"_qs;
    // "up" is not a direction move-class accepts, so this is a usage error with 2. Its empty
    // message matches any stderr.
    QTest::newRow("usage") << QStringList{u"ref"_qs, u"move-class"_qs, u"5а"_qs, u"up"_qs} << 2 << QString();
}

void TstCliRef::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QCOMPARE(runCli(dir.path(), {u"ref"_qs, u"add-teacher"_qs, u"Петров"_qs}).exitCode, 0);
    QCOMPARE(runCli(dir.path(), {u"ref"_qs, u"add-class"_qs, u"5"_qs, u"а"_qs}).exitCode, 0);
    QCOMPARE(runCli(dir.path(), {u"ref"_qs, u"add-room"_qs, u"12"_qs}).exitCode, 0);
    const CliRun r = runCli(dir.path(), args);
    QCOMPARE(r.exitCode, exitCode);
    // stderr only has to start with the expected text; the rest may add detail.
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
}

// Copies the legacy settings file, the load file and one grid day into an otherwise empty folder
// before importing.
void TstCliRef::importLegacy()
{
    QTemporaryDir dir;
    const QString data = QStringLiteral(RASPEDIT_TEST_DATA "/legacy");
    QVERIFY(QFile::copy(data + u"/setting.ini"_qs, dir.filePath(u"setting.ini"_qs)));
    QVERIFY(QFile::copy(data + u"/nagruz.ini"_qs, dir.filePath(u"nagruz.ini"_qs)));
    QDir(dir.path()).mkpath(u"setka"_qs);
    QVERIFY(QFile::copy(data + u"/setka/Понедельник.ini"_qs, dir.filePath(u"setka/Понедельник.ini"_qs)));

    const CliRun r = runCli(dir.path(), {u"import-legacy"_qs});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = r.json().object();
    // The import reports what it took: pending, the class and teacher counts, and the grid days
    // found. Only day 1 is listed, matching the single Понедельник file.
    QVERIFY(o.value(u"pending"_qs).toBool());
    QCOMPARE(o.value(u"classes"_qs).toInt(), 2);
    QCOMPARE(o.value(u"teachers"_qs).toInt(), 3);
    QCOMPARE(o.value(u"gridDays"_qs).toArray(), QJsonArray{1});

    const QJsonObject load = runCli(dir.path(), {u"load"_qs}).json().object();
    // max_ur 8 comes from the legacy settings. set_1/1 reads "1" here, where a fresh folder shows
    // "0".
    QCOMPARE(load.value(u"max_ur"_qs).toInt(), 8);
    QCOMPARE(load.value(u"settings"_qs).toObject().value(u"set_1"_qs).toObject().value(u"1"_qs).toString(), u"1"_qs);
    QCOMPARE(load.value(u"nagruzka"_qs).toArray().size(), 3);

    // A second import on the same folder succeeds but reports nothing pending and no classes.
    const CliRun again = runCli(dir.path(), {u"import-legacy"_qs});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(!again.json().object().value(u"pending"_qs).toBool());
    QCOMPARE(again.json().object().value(u"classes"_qs).toInt(), 0);
}

QTEST_GUILESS_MAIN(TstCliRef)
#include "tst_cli_ref.moc"

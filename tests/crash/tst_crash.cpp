// Killing the program in the middle of an operation never damages the
// school: each operation runs as a child process that is stopped with
// SIGKILL at a named point (RASPEDIT_PAUSE_AT: the child reports the point
// and waits there to be killed) and, in a second pass, after a random delay.
// Afterwards the database passes PRAGMA integrity_check, the fifteen tables
// have one column per class and max_ur grid rows, the whole database is
// either the old or the new one, and every file is the old or the new file.
#include "../cli/clirunner.h"
#include "refdata/database.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace raspedit;

namespace {

using Files = QMap<QString, QByteArray>;

struct State
{
    QString dump;  // every table, every row
    Files files;   // every file but the database itself
};

// The child: raspedit-cli ARGS, or the test's own child for "grid-save".
void startChild(QProcess &p, const QString &base, const QStringList &op)
{
    if (op.first() == u"grid-save"_qs)
        p.start(QStringLiteral(CRASHCHILD), {base, op.first()});
    else
        p.start(QStringLiteral(RASPEDIT_CLI), QStringList{u"--base"_qs, base} + op);
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
    }
    for (const char *sub : {"r_data", "setka", "raspisanie"})
        QDir().mkpath(to + u'/' + QLatin1String(sub));
    return true;
}

Files readFiles(const QString &base)
{
    Files out;
    QDirIterator it(base, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(base.size() + 1);
        if (rel.startsWith(u"data.bcs"_qs))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            out.insert(rel, f.readAll());
    }
    return out;
}

// Checks the database and returns its dump; fails the test on a broken invariant.
QString checkDatabase(const QString &base, QString *why)
{
    Database db(base + u"/data.bcs"_qs);
    bool ok = false;
    const QString integrity = db.select(u"PRAGMA integrity_check"_qs, {}, &ok).value(0).value(0);
    if (!ok || integrity != u"ok"_qs) {
        *why = u"integrity_check: "_qs + integrity + db.lastError();
        return {};
    }
    QStringList classCols;
    for (const QStringList &r : db.select(u"SELECT id FROM Klass"_qs))
        classCols << Database::classColumn(r.value(0));
    classCols.sort();
    const int maxUr = db.SchitDan(u"set_2"_qs, u"Setting"_qs, u"3"_qs, 1).toInt();
    const auto columnsOf = [&](const QString &t, int fixed) {
        QStringList c;
        for (const QStringList &r : db.select(u"PRAGMA table_info(%1)"_qs.arg(t)))
            c << r.value(1);
        c = c.mid(fixed);
        c.sort();
        return c;
    };
    if (columnsOf(u"Nagruzka"_qs, 3) != classCols) {
        *why = u"Nagruzka columns do not match the classes"_qs;
        return {};
    }
    for (const QString &t : Database::gridTables()) {
        if (columnsOf(t, 2) != classCols) {
            *why = t + u" columns do not match the classes"_qs;
            return {};
        }
        if (db.select(u"SELECT count(*) FROM %1"_qs.arg(t)).value(0).value(0).toInt() != maxUr) {
            *why = t + u" does not have max_ur rows"_qs;
            return {};
        }
    }
    QString dump;
    for (const QStringList &t : db.select(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_qs)) {
        dump += u"## "_qs + t.value(0) + u'\n';
        // Every start rebuilds the subject list under new ids: its texts count.
        QString sql = u"SELECT * FROM [%1] ORDER BY id"_qs.arg(t.value(0));
        if (t.value(0) == u"SpisPredm"_qs)
            sql = u"SELECT nam FROM SpisPredm ORDER BY nam"_qs;
        else if (t.value(0) == u"sqlite_sequence"_qs)
            sql = u"SELECT * FROM sqlite_sequence WHERE name <> 'SpisPredm' ORDER BY name"_qs;
        for (const QStringList &r : db.select(sql))
            dump += r.join(u'\t') + u'\n';
    }
    return dump;
}

// The same file; Word and Excel files are zip archives whose entries carry
// the time they were written, so two whole writes of one document differ
// only there: same size, and the archive's end record in its place.
bool sameFile(const QString &name, const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return true;
    if (!name.endsWith(u".docx"_qs) && !name.endsWith(u".xlsx"_qs))
        return false;
    return a.size() == b.size() && a.size() > 22 && a.startsWith("PK\x03\x04") &&
           a.mid(a.size() - 22, 4) == QByteArray("PK\x05\x06");
}

bool sameFiles(const Files &a, const Files &b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!sameFile(it.key(), it.value(), b[it.key()]))
            return false;
    return true;
}

// Qt's save file writes an unnamed file and, when the target exists, links
// it under "TARGET.XXXXXX" and renames that over the target. A kill between
// the two leaves the whole new file under that name beside the target.
QString savedUnder(const QString &name)
{
    static const QRegularExpression kTempName(u"^(.+)\\.[A-Za-z0-9]{6}$"_qs);
    const QRegularExpressionMatch m = kTempName.match(name);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString describeFiles(const Files &now, const State &before, const State &after)
{
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        QString name = it.key();
        if (!before.files.contains(name) && !after.files.contains(name) && !savedUnder(name).isEmpty())
            name = savedUnder(name);
        const bool isOld = before.files.contains(name) && sameFile(name, it.value(), before.files[name]);
        const bool isNew = after.files.contains(name) && sameFile(name, it.value(), after.files[name]);
        if (!isOld && !isNew)
            return u"file %1 is neither the old nor the new one (%2 bytes)"_qs.arg(it.key()).arg(it.value().size());
    }
    for (auto it = before.files.cbegin(); it != before.files.cend(); ++it)
        if (!now.contains(it.key()) && after.files.contains(it.key()))
            return u"file %1 is gone"_qs.arg(it.key());
    return {};
}

} // namespace

class TstCrash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killAtNamedPoint_data();
    void killAtNamedPoint();
    void killAfterRandomDelay_data();
    void killAfterRandomDelay();

private:
    // The state after running op to its end on a copy of the school.
    State finished(const QStringList &op);
    State m_old;
    QTemporaryDir m_root;
    QString m_school;
    QStringList m_days;
    int m_case = 0;
};

void TstCrash::initTestCase()
{
    m_school = m_root.filePath(u"school"_qs);
    const CliRun demo = runCli(m_school, {u"demo"_qs});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.err));
    for (const QString &f : QDir(m_school + u"/r_data"_qs).entryList({u"*.ini"_qs}, QDir::Files, QDir::Name))
        m_days << f.chopped(4);
    QVERIFY(m_days.size() >= 2);
    QString why;
    m_old.dump = checkDatabase(m_school, &why);
    QVERIFY2(!m_old.dump.isEmpty(), qPrintable(why));
    m_old.files = readFiles(m_school);
}

State TstCrash::finished(const QStringList &op)
{
    const QString dir = m_root.filePath(u"new%1"_qs.arg(++m_case));
    State s;
    if (!copyTree(m_school, dir))
        return s;
    QProcess p;
    startChild(p, dir, op);
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << op << p.readAllStandardError();
        return s;
    }
    QString why;
    s.dump = checkDatabase(dir, &why);
    s.files = readFiles(dir);
    return s;
}

namespace {

QStringList operation(const QString &name, const QStringList &days)
{
    if (name == u"grid save"_qs) return {u"grid-save"_qs};
    if (name == u"lesson count"_qs) return {u"setting"_qs, u"set_2"_qs, u"3"_qs, u"9"_qs};
    if (name == u"add class"_qs) return {u"ref"_qs, u"add-class"_qs, u"11"_qs, u"б"_qs};
    if (name == u"delete all"_qs) return {u"ref"_qs, u"delete-all"_qs};
    if (name == u"day save"_qs) return {u"day"_qs, u"copy"_qs, days[0], days[1]};
    if (name == u"export"_qs) return {u"export"_qs, u"day"_qs, days[0], u"--format"_qs, u"docx"_qs};
    return {};
}

} // namespace

void TstCrash::killAtNamedPoint_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("expectNew");
    const struct { const char *op; const char *point; bool expectNew; } cases[] = {
        {"grid save", "db-commit", false},     {"grid save", "db-committed", true},
        {"lesson count", "db-exec@5", false},
        {"lesson count", "db-commit", false},  {"lesson count", "db-committed", true},
        {"add class", "db-exec@9", false},     {"add class", "db-commit", false},
        {"add class", "db-committed", true},   {"delete all", "db-exec@3", false},
        {"delete all", "db-commit", false},    {"delete all", "db-committed", true},
        {"day save", "file-open", false},      {"day save", "file-commit", false},
        {"day save", "file-committed", true},  {"export", "file-open", false},
        {"export", "file-commit", false},      {"export", "file-committed", true},
    };
    for (const auto &c : cases)
        QTest::addRow("%s at %s", c.op, c.point) << QString::fromLatin1(c.op) << QString::fromLatin1(c.point) << c.expectNew;
}

void TstCrash::killAtNamedPoint()
{
    QFETCH(QString, op);
    QFETCH(QString, point);
    QFETCH(bool, expectNew);
    const QStringList args = operation(op, m_days);
    const State after = finished(args);
    QVERIFY2(!after.dump.isEmpty(), "the operation itself fails");
    QVERIFY2(after.dump != m_old.dump || after.files != m_old.files, "the operation changes nothing");

    const QString dir = m_root.filePath(u"kill%1"_qs.arg(++m_case));
    QVERIFY(copyTree(m_school, dir));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"RASPEDIT_PAUSE_AT"_qs, point);
    p.setProcessEnvironment(env);
    startChild(p, dir, args);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    while (!err.contains("pause: ") && p.state() != QProcess::NotRunning && clock.elapsed() < 120000) {
        p.waitForReadyRead(200);
        err += p.readAllStandardError();
    }
    QVERIFY2(err.contains("pause: "), qPrintable(u"never reached "_qs + point + u": "_qs + QString::fromUtf8(err)));
    p.kill(); // SIGKILL
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);

    QString why;
    const QString dump = checkDatabase(dir, &why);
    QVERIFY2(!dump.isEmpty(), qPrintable(why));
    QVERIFY2(dump == (expectNew ? after.dump : m_old.dump), expectNew ? "not the new database" : "not the old database");
    const Files files = readFiles(dir);
    const QString fileProblem = describeFiles(files, m_old, after);
    QVERIFY2(fileProblem.isEmpty(), qPrintable(fileProblem));
    QVERIFY(sameFiles(files, expectNew ? after.files : m_old.files));
}

void TstCrash::killAfterRandomDelay_data()
{
    QTest::addColumn<QString>("op");
    for (const char *op : {"grid save", "lesson count", "add class", "delete all", "day save", "export"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// Kills at random moments over the whole run time of the operation (fixed
// seed); each outcome must be the old or the new state as a whole.
void TstCrash::killAfterRandomDelay()
{
    QFETCH(QString, op);
    const QStringList args = operation(op, m_days);
    QElapsedTimer clock;
    clock.start();
    const State after = finished(args);
    const qint64 runMs = std::max<qint64>(20, clock.elapsed());
    QVERIFY(!after.dump.isEmpty());
    QRandomGenerator rng(20261213);
    int olds = 0, news = 0;
    for (int i = 0; i < 12; ++i) {
        const QString dir = m_root.filePath(u"rnd%1"_qs.arg(++m_case));
        QVERIFY(copyTree(m_school, dir));
        QProcess p;
        startChild(p, dir, args);
        QVERIFY(p.waitForStarted());
        QThread::msleep(rng.bounded(static_cast<int>(runMs)));
        p.kill();
        p.waitForFinished(10000);
        QString why;
        const QString dump = checkDatabase(dir, &why);
        QVERIFY2(!dump.isEmpty(), qPrintable(u"iteration %1: "_qs.arg(i) + why));
        const bool isOld = dump == m_old.dump, isNew = dump == after.dump;
        QVERIFY2(isOld || isNew, qPrintable(u"iteration %1: a mixed database"_qs.arg(i)));
        const QString fileProblem = describeFiles(readFiles(dir), m_old, after);
        QVERIFY2(fileProblem.isEmpty(), qPrintable(u"iteration %1: "_qs.arg(i) + fileProblem));
        (isNew ? news : olds)++;
    }
    qInfo("%s: %d old, %d new (run %lld ms)", qPrintable(op), olds, news, runMs);
}

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"

// Password checks of the school server: timing of unknown logins, iteration
// counts and re-hashing, the lock-out, checks off the event loop, and the
// durability of the data folder's writes.
#include "server/accounts.h"
#include "server/foldersync.h"
#include "server/loginguard.h"
#include "server/passwordcheck.h"
#include "server/schoolserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <algorithm>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

// Median time of a few calls of fn, in microseconds.
template<typename Fn>
qint64 medianUs(Fn fn, int tries = 5)
{
    QList<qint64> t;
    for (int i = 0; i < tries; ++i) {
        QElapsedTimer e;
        e.start();
        fn();
        t.append(e.nsecsElapsed() / 1000);
    }
    std::sort(t.begin(), t.end());
    return t.at(t.size() / 2);
}

QJsonObject userOf(const QString &file, const QString &login)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(u"users"_s).toArray())
        if (v.toObject().value(u"login"_s).toString() == login)
            return v.toObject();
    return {};
}

} // namespace

class TstServerAuth : public QObject
{
    Q_OBJECT
private slots:
    void unknownLoginTakesAsLongAsKnown();
    void oldHashesWorkAndAreRehashed();
    void lockOutIsPerLogin();
    void busyAddressIsSlowedNotLocked();
    void checksRunOffTheEventLoop();
    void writesSyncTheirFolder();
};

// Which logins exist cannot be told from the time a wrong password takes.
void TstServerAuth::unknownLoginTakesAsLongAsKnown()
{
    QTemporaryDir dir;
    Accounts acc(dir.filePath(u"accounts.json"_s));
    acc.setHashIterations(20000);
    QVERIFY(acc.setUser(u"zavuch"_s, u"right"_s, {}, {}));
    QVERIFY(acc.verify(u"zavuch"_s, u"right"_s));
    // Tries alternate, so that a busy moment of a shared machine hits both
    // kinds alike; the bound is wide for the same reason (before the fix an
    // unknown login answered thousands of times faster).
    QList<qint64> knownTimes, unknownTimes;
    for (int i = 0; i < 9; ++i) {
        knownTimes << medianUs([&] { QVERIFY(!acc.verify(u"zavuch"_s, u"wrong"_s)); }, 1);
        unknownTimes << medianUs([&] { QVERIFY(!acc.verify(u"nobody"_s, u"wrong"_s)); }, 1);
    }
    std::sort(knownTimes.begin(), knownTimes.end());
    std::sort(unknownTimes.begin(), unknownTimes.end());
    const qint64 known = knownTimes.at(4), unknown = unknownTimes.at(4);
    qInfo("wrong password: known login %lld us, unknown login %lld us", known, unknown);
    QVERIFY2(unknown * 3 >= known && unknown <= known * 3,
             qPrintable(u"known %1 us, unknown %2 us"_s.arg(known).arg(unknown)));
}

// An account hashed with the old 20,000 iterations keeps its password; the
// first good check stores a new hash with the current count, which then
// verifies in a fresh process; a wrong password changes nothing.
void TstServerAuth::oldHashesWorkAndAreRehashed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"accounts.json"_s);
    const QByteArray salt = "0123456789abcdef";
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "старый", salt, 20000, 32);
    const QJsonObject old{{u"login"_s, u"old"_s}, {u"name"_s, u"Петрова"_s}, {u"post"_s, u"учитель"_s},
                          {u"salt"_s, QString::fromLatin1(salt.toBase64())}, {u"iterations"_s, 20000},
                          {u"hash"_s, QString::fromLatin1(hash.toBase64())}};
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{u"users"_s, QJsonArray{old}}}).toJson());
    }
    Accounts acc(file);
    acc.setHashIterations(30000);
    QVERIFY(acc.load());
    QVERIFY(!acc.verify(u"old"_s, u"wrong"_s));
    QCOMPARE(userOf(file, u"old"_s), old);

    const Account *a = acc.verify(u"old"_s, u"старый"_s);
    QVERIFY(a);
    QCOMPARE(a->name, u"Петрова"_s);
    const QJsonObject now = userOf(file, u"old"_s);
    QCOMPARE(now.value(u"iterations"_s).toInt(), 30000);
    QVERIFY(now.value(u"salt"_s) != old.value(u"salt"_s));
    QCOMPARE(now.value(u"name"_s), old.value(u"name"_s));
    QCOMPARE(now.value(u"post"_s), old.value(u"post"_s));

    Accounts fresh(file);
    fresh.setHashIterations(30000);
    QVERIFY(fresh.load());
    QVERIFY(fresh.verify(u"old"_s, u"старый"_s));
    QVERIFY(!fresh.verify(u"old"_s, u"wrong"_s));
    QCOMPARE(fresh.find(u"old"_s)->iterations, 30000);

    // Without a lower count for tests, a new hash uses the current guidance.
    Accounts plain(file);
    QVERIFY(plain.setUser(u"new"_s, u"пароль"_s, {}, {}));
    QCOMPARE(userOf(file, u"new"_s).value(u"iterations"_s).toInt(), 600000);
    QVERIFY(plain.verify(u"new"_s, u"пароль"_s));
}

// Behind one school NAT, a script guessing one teacher's password locks out
// that login from there, and nobody else.
void TstServerAuth::lockOutIsPerLogin()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    store.accounts().setHashIterations(1000);
    QVERIFY(store.accounts().setUser(u"zavuch"_s, u"right"_s, {}, {}));
    QVERIFY(store.accounts().setUser(u"ivanova"_s, u"своё"_s, {}, {}));
    SchoolServer s(store, ServerOptions{});
    const QString nat = u"10.1.1.1"_s;
    for (int i = 0; i < LoginGuard::kMaxFailures; ++i)
        QVERIFY(!s.verify(u"zavuch"_s, u"guess%1"_s.arg(i), nat));
    QVERIFY(s.verify(u"ivanova"_s, u"своё"_s, nat));
    QVERIFY(!s.verify(u"zavuch"_s, u"right"_s, nat)); // refused without a check for a while
    QVERIFY(s.verify(u"zavuch"_s, u"right"_s, u"10.1.1.2"_s));
    // Web-side failures of the pair lock only the web side.
    for (int i = 0; i < LoginGuard::kMaxFailures; ++i)
        QVERIFY(!s.verify(u"ivanova"_s, u"stale"_s, u"10.1.1.3"_s, SchoolServer::Side::Web));
    QVERIFY(!s.verify(u"ivanova"_s, u"своё"_s, u"10.1.1.3"_s, SchoolServer::Side::Web));
    QVERIFY(s.verify(u"ivanova"_s, u"своё"_s, u"10.1.1.3"_s));
}

// An address with many wrong passwords over many logins has its checks
// spaced out, but a right password gets through when its turn comes.
void TstServerAuth::busyAddressIsSlowedNotLocked()
{
    LoginGuard g;
    const QString a = u"10.2.2.2"_s;
    qint64 t = 1'000'000;
    QCOMPARE(g.spacingMs(a, t), 0);
    for (int i = 0; i < LoginGuard::kSlowAfter + 3; ++i)
        g.failed(a, u"login%1"_s.arg(i), LoginGuard::Side::Dispatcher, t);
    const int spacing = g.spacingMs(a, t);
    QVERIFY(spacing > 0 && spacing <= LoginGuard::kMaxSpacingMs);
    QCOMPARE(g.spacingMs(u"10.2.2.3"_s, t), 0); // other addresses are not slowed
    QVERIFY(!g.locked(a, u"login0"_s, LoginGuard::Side::Dispatcher, t));
    QVERIFY(g.tryNow(a, t));
    QVERIFY(!g.tryNow(a, t + 1));
    QVERIFY(g.tryNow(a, t + spacing));
    // Checks that can wait are queued one spacing apart, up to a bound.
    t += 10 * spacing;
    int last = -1;
    for (int i = 0; i < 5; ++i) {
        const int w = g.reserve(a, t);
        QCOMPARE(w, last < 0 ? 0 : last + spacing);
        last = w;
    }
    int w = 0;
    for (int i = 0; i < 1000 && w >= 0; ++i)
        w = g.reserve(a, t);
    QCOMPARE(w, -1);
    // After the window it is forgotten.
    QCOMPARE(g.spacingMs(a, t + LoginGuard::kWindowMs + 10 * spacing + 1), 0);

    // Through the server: after a spray of wrong passwords from the NAT, a
    // teacher's right password is accepted within a few seconds, not refused
    // for a minute.
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    store.accounts().setHashIterations(1000);
    QVERIFY(store.accounts().setUser(u"ivanova"_s, u"своё"_s, {}, {}));
    SchoolServer s(store, ServerOptions{});
    for (int i = 0; i < 3 * LoginGuard::kMaxFailures; ++i)
        s.verify(u"user%1"_s.arg(i), u"x"_s, a);
    QElapsedTimer e;
    e.start();
    bool accepted = false;
    while (!accepted && e.elapsed() < 3 * LoginGuard::kMaxSpacingMs) {
        QTest::qSleep(20);
        accepted = s.verify(u"ivanova"_s, u"своё"_s, a);
    }
    qInfo("accepted after %lld ms", e.elapsed());
    QVERIFY(accepted);
}

// Checks return at once and answer later while the event loop keeps turning;
// beyond the bound they are answered Busy without a derivation; old hashes
// are re-hashed on this path too.
void TstServerAuth::checksRunOffTheEventLoop()
{
    QTemporaryDir dir;
    Accounts acc(dir.filePath(u"accounts.json"_s));
    acc.setHashIterations(100000);
    QVERIFY(acc.setUser(u"zavuch"_s, u"right"_s, {}, {}));
    acc.setHashIterations(200000);
    PasswordChecker checker(acc, 2, 4);
    QObject context;
    QList<std::pair<int, PasswordChecker::Result>> answers;
    QElapsedTimer e;
    e.start();
    const QList<std::pair<QString, QString>> tries{{u"zavuch"_s, u"wrong"_s}, {u"nobody"_s, u"right"_s},
                                                   {u"zavuch"_s, u"right"_s}, {u"zavuch"_s, u"wrong2"_s},
                                                   {u"zavuch"_s, u"right"_s}};
    for (int i = 0; i < tries.size(); ++i)
        checker.check(tries[i].first, tries[i].second, u"10.3.3.%1"_s.arg(i), LoginGuard::Side::Dispatcher,
                      &context, [&answers, i](PasswordChecker::Result r, const Account *) { answers.append({i, r}); });
    const qint64 started = e.elapsed();
    QVERIFY(answers.isEmpty()); // never answered from within check()
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 5, 20000);
    qInfo("5 checks queued in %lld ms, answered after %lld ms, %d timer ticks meanwhile", started, e.elapsed(), ticks);
    QVERIFY2(started < 100, qPrintable(QString::number(started)));
    QVERIFY(ticks >= 3); // the loop turned while the derivations ran
    std::sort(answers.begin(), answers.end());
    using R = PasswordChecker::Result;
    const QList<R> expected{R::Refused, R::Refused, R::Accepted, R::Refused, R::Busy};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(answers[i].second, expected[i]);
    QCOMPARE(checker.pending(), 0);
    QCOMPARE(userOf(dir.filePath(u"accounts.json"_s), u"zavuch"_s).value(u"iterations"_s).toInt(), 200000);

    // A context gone before the answer gets none.
    bool called = false;
    {
        QObject gone;
        checker.check(u"zavuch"_s, u"wrong"_s, u"10.3.3.9"_s, LoginGuard::Side::Web, &gone,
                      [&called](PasswordChecker::Result, const Account *) { called = true; });
    }
    QTRY_COMPARE(checker.pending(), 0);
    QTest::qWait(50);
    QVERIFY(!called);
}

// Each write of the data folder syncs the folder it renamed into, and the
// writes still land.
void TstServerAuth::writesSyncTheirFolder()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    store.accounts().setHashIterations(1000);
    QStringList synced;
    setFolderSyncObserver([&synced](const QString &f) { synced.append(QDir(f).canonicalPath()); });
    const auto in = [&dir](const QString &sub) { return QDir(dir.filePath(sub)).canonicalPath(); };

    QVERIFY(store.accounts().setUser(u"zavuch"_s, u"p"_s, {}, {}));
    QCOMPARE(synced, QStringList{in(u"."_s)});
    synced.clear();
    Note n{u"01.09.2025"_s, u"08:00"_s, u"zavuch"_s, {}, u"Завуч"_s, {}, u"Линейка"_s, {}};
    QVERIFY(store.addNote(n));
    QCOMPARE(synced, QStringList{in(u"zametki"_s)});
    QCOMPARE(parseNotes(QString::fromUtf8(store.notesFile())).size(), 1);
    synced.clear();
    const QDate d(2025, 9, 1);
    QVERIFY(store.publish(d, u"zavuch"_s, u"5а$||Математика$12$Иванова$|"_s));
    QCOMPARE(synced, QStringList{in(u"days"_s)});
    PublishedDay day;
    QVERIFY(store.day(d, day));
    QCOMPARE(day.classes, QStringList{u"5а"_s});
    synced.clear();
    QVERIFY(store.withdraw(d));
    QCOMPARE(synced, QStringList{in(u"days"_s)});
    setFolderSyncObserver({});
}

QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"

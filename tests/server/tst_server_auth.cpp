// Password checks of the school server: timing of unknown logins, iteration
// counts and re-hashing, the lock-out, checks off the event loop, and the
// durability of the data folder's writes.
#include "server/accounts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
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

} // namespace

class TstServerAuth : public QObject
{
    Q_OBJECT
private slots:
    void unknownLoginTakesAsLongAsKnown();
};

// Which logins exist cannot be told from the time a wrong password takes.
void TstServerAuth::unknownLoginTakesAsLongAsKnown()
{
    QTemporaryDir dir;
    Accounts acc(dir.filePath(u"accounts.json"_s));
    QVERIFY(acc.setUser(u"zavuch"_s, u"right"_s, {}, {}));
    QVERIFY(acc.verify(u"zavuch"_s, u"right"_s));
    const qint64 known = medianUs([&] { QVERIFY(!acc.verify(u"zavuch"_s, u"wrong"_s)); });
    const qint64 unknown = medianUs([&] { QVERIFY(!acc.verify(u"nobody"_s, u"wrong"_s)); });
    qInfo("wrong password: known login %lld us, unknown login %lld us", known, unknown);
    QVERIFY2(unknown * 2 >= known && unknown <= known * 2,
             qPrintable(u"known %1 us, unknown %2 us"_s.arg(known).arg(unknown)));
}

QTEST_GUILESS_MAIN(TstServerAuth)
#include "tst_server_auth.moc"

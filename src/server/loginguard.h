// Wrong-password accounting of the school server. Guessing is stopped per
// address and login, so a script guessing one teacher's password behind a
// school's NAT locks out only that login from that address; an address with
// many wrong passwords (whatever the logins) is slowed down instead: its
// checks are spaced out, but a right password is still accepted when its
// turn comes. Times are milliseconds since the epoch, passed in.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace raspedit {

class LoginGuard
{
public:
    enum class Side { Dispatcher, Web };
    static constexpr int kMaxFailures = 10;   // per address and login within kWindowMs
    static constexpr qint64 kWindowMs = 60000;
    static constexpr int kSlowAfter = 10;     // wrong passwords of an address before it is slowed
    static constexpr int kStepMs = 250;       // each further one adds this much between its checks
    static constexpr int kMaxSpacingMs = 2000;
    static constexpr int kMaxWaitMs = 30000;  // reserve() refuses beyond this
    static constexpr int kMaxEntries = 10000; // beyond: forget everything rather than grow

    // True when login from address is refused without a check: kMaxFailures
    // wrong passwords for it from there within the window on the dispatcher,
    // or (side Web) on the web side. Wrong passwords on the web side (a
    // workstation reading the notes with a stale password) never lock the
    // dispatcher.
    bool locked(const QString &address, const QString &login, Side side, qint64 now);
    // The spacing between checks from address now (0 while it is not slowed).
    int spacingMs(const QString &address, qint64 now);
    // For a check that runs at once: true and the address's next slot taken
    // when its slot has come, false (the check is not made) before.
    bool tryNow(const QString &address, qint64 now);
    // For a check that can wait: the milliseconds until its slot (taken now),
    // or -1 when that would be beyond kMaxWaitMs.
    int reserve(const QString &address, qint64 now);
    void failed(const QString &address, const QString &login, Side side, qint64 now);

private:
    using Table = QHash<QString, QList<qint64>>;
    // The times of key within the window (an entry left empty is dropped).
    static qsizetype count(Table &t, const QString &key, qint64 now);
    static QString pairKey(const QString &address, const QString &login);

    Table m_dispatcher, m_web; // address + login -> times of wrong passwords
    Table m_address;           // address -> times of wrong passwords, any login and side
    QHash<QString, qint64> m_nextSlot;
};

} // namespace raspedit

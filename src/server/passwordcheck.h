// Password checks off the event loop: the PBKDF2 derivations run on a small
// pool of worker threads with a bounded number of checks pending, and the
// answer comes back on the checker's thread. The wrong-password accounting
// (LoginGuard of the accounts) applies: a locked login is refused without a
// check, and the checks of a slowed address wait for their turn.
#pragma once

#include "accounts.h"

#include <QObject>
#include <QThreadPool>
#include <functional>

namespace raspedit {

class PasswordChecker : public QObject
{
    Q_OBJECT
public:
    enum class Result { Accepted, Refused, Busy };
    // account is set only with Accepted and valid until the accounts reload.
    using Done = std::function<void(Result result, const Account *account)>;

    explicit PasswordChecker(Accounts &accounts, int threads = 2, int maxPending = 64, QObject *parent = nullptr);
    ~PasswordChecker() override; // waits for the derivations running

    // Checks login and password sent from address. done is called later on
    // this object's thread, never from within check(), and not at all once
    // context is destroyed. Busy: more than maxPending checks are waiting or
    // running, or the address would wait too long; nothing was checked.
    void check(const QString &login, const QString &password, const QString &address, LoginGuard::Side side,
               QObject *context, Done done);
    int pending() const { return m_pending; }

private:
    void run(const QString &login, const QString &password, const QString &address, LoginGuard::Side side,
             QObject *context, const Done &done);

    Accounts &m_accounts;
    QThreadPool m_pool;
    int m_maxPending;
    int m_pending = 0;
};

} // namespace raspedit

// Password checks on worker threads.
#include "passwordcheck.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace raspedit {

PasswordChecker::PasswordChecker(Accounts &accounts, int threads, int maxPending, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_maxPending(maxPending)
{
    // At least one worker thread, whatever was asked.
    m_pool.setMaxThreadCount(std::max(1, threads));
}

PasswordChecker::~PasswordChecker()
{
    // Workers post back to this object and read its accounts, so destruction waits until every
    // derivation has returned.
    m_pool.waitForDone();
}

void PasswordChecker::check(const QString &login, const QString &password, const QString &address,
                            LoginGuard::Side side, QObject *context, Done done)
{
    const QPointer<QObject> ctx(context);
    // Every early answer goes through a zero-time timer so that done never runs inside check(),
    // and it is dropped if context was destroyed meanwhile.
    const auto answer = [this, ctx, done](Result r) {
        QTimer::singleShot(0, this, [ctx, done, r] {
            if (ctx)
                done(r, nullptr);
        });
    };
    LoginGuard &guard = m_accounts.guard();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Locked logins are refused before anything is reserved, so they neither count as pending nor
    // use up the address's turns.
    if (guard.locked(address, login, side, now))
        return answer(Result::Refused);
    if (m_pending >= m_maxPending)
        return answer(Result::Busy);
    // reserve gives the delay before this address may be checked, or a negative value when it
    // would have to wait too long.
    const int wait = guard.reserve(address, now);
    if (wait < 0)
        return answer(Result::Busy);
    // A check counts as pending from here, including its wait, until finish() or the early return
    // in run().
    ++m_pending;
    // The arguments are copied into the timer; context is carried as a QPointer and checked again
    // in run, since it may be destroyed during the wait.
    QTimer::singleShot(wait, this, [=, this] { run(login, password, address, side, ctx, done); });
}

void PasswordChecker::run(const QString &login, const QString &password, const QString &address,
                          LoginGuard::Side side, QObject *context, const Done &done)
{
    const QPointer<QObject> ctx(context);
    // finish releases the slot, records a failure only when no account matched, and calls done
    // only if context still exists.
    const auto finish = [this, ctx, done, address, login, side](const Account *a) {
        --m_pending;
        if (!a)
            m_accounts.guard().failed(address, login, side, QDateTime::currentMSecsSinceEpoch());
        if (ctx)
            done(a ? Result::Accepted : Result::Refused, a);
    };
    Accounts::Check c;
    const Account *cached = nullptr;
    // beginCheck returning true means the answer is already known without a derivation. A vanished
    // context just frees its slot, with no failure recorded.
    if (!ctx || m_accounts.beginCheck(login, password, c, cached)) {
        if (!ctx)
            --m_pending;
        else
            finish(cached);
        return;
    }
    // Only the copy c goes to the worker; finishCheck runs back on this object's thread through a
    // queued call, so the accounts are touched only there.
    m_pool.start([this, c, finish]() mutable {
        Accounts::runCheck(c);
        QMetaObject::invokeMethod(this, [this, c, finish] { finish(m_accounts.finishCheck(c)); }, Qt::QueuedConnection);
    });
}

} // namespace raspedit

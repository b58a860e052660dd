// Wrong-password accounting.
#include "loginguard.h"

#include <algorithm>

namespace raspedit {

qsizetype LoginGuard::count(Table &t, const QString &key, qint64 now)
{
    const auto it = t.find(key);
    if (it == t.end())
        return 0;
    // Drops times more than kWindowMs old; a time exactly kWindowMs old still counts.
    it->removeIf([now](qint64 x) { return now - x > kWindowMs; });
    const qsizetype n = it->size();
    if (n == 0)
        t.erase(it);
    return n;
}

QString LoginGuard::pairKey(const QString &address, const QString &login)
{
    // The login is cut to 256 characters and set off from the address by a newline.
    return address + u'\n' + login.left(256);
}

bool LoginGuard::locked(const QString &address, const QString &login, Side side, qint64 now)
{
    const QString key = pairKey(address, login);
    // Dispatcher failures lock both sides; web failures lock only the web side.
    return count(m_dispatcher, key, now) >= kMaxFailures || (side == Side::Web && count(m_web, key, now) >= kMaxFailures);
}

int LoginGuard::spacingMs(const QString &address, qint64 now)
{
    const qsizetype n = count(m_address, address, now);
    if (n < kSlowAfter)
        return 0;
    // Spacing grows 250 ms per failure from the tenth: 10 gives 250, 11 gives 500, and 17 or more
    // are capped at 2000.
    return int(std::min<qint64>(kMaxSpacingMs, qint64(kStepMs) * (n - kSlowAfter + 1)));
}

bool LoginGuard::tryNow(const QString &address, qint64 now)
{
    const int spacing = spacingMs(address, now);
    if (spacing == 0) {
        m_nextSlot.remove(address);
        return true;
    }
    // A slot still in the future refuses without taking one; otherwise this check takes the slot
    // and the next one is spacing later.
    if (m_nextSlot.value(address, 0) > now)
        return false;
    m_nextSlot.insert(address, now + spacing);
    return true;
}

int LoginGuard::reserve(const QString &address, qint64 now)
{
    const int spacing = spacingMs(address, now);
    if (spacing == 0) {
        m_nextSlot.remove(address);
        return 0;
    }
    // Checks queue up: with spacing 500 and three calls at the same now, the waits are 0, 500 and
    // 1000.
    const qint64 slot = std::max(now, m_nextSlot.value(address, 0));
    // A refused check reserves nothing, so the queue does not grow.
    if (slot - now > kMaxWaitMs)
        return -1;
    m_nextSlot.insert(address, slot + spacing);
    return int(slot - now);
}

void LoginGuard::failed(const QString &address, const QString &login, Side side, qint64 now)
{
    for (Table *t : {side == Side::Web ? &m_web : &m_dispatcher, &m_address}) {
        // A full table is cleared whole rather than evicting single keys.
        if (t->size() >= kMaxEntries)
            t->clear();
        const QString key = t == &m_address ? address : pairKey(address, login);
        // Prunes the key's old times first, so its list holds only times within the window plus
        // the new one.
        count(*t, key, now);
        (*t)[key].append(now);
    }
    if (m_nextSlot.size() >= kMaxEntries)
        m_nextSlot.clear();
}

} // namespace raspedit

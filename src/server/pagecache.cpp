// The bounded store of made pages.
#include "pagecache.h"

namespace raspedit::web {

// Capacity is counted in kilobytes: the 32 MiB default gives 32768, and the floor of 1 keeps a
// tiny bound from disabling the cache.
PageCache::PageCache(qsizetype maxBytes) : m_pages(std::max<qsizetype>(maxBytes / 1024, 1)) {}

QByteArray PageCache::find(const QString &key, quint64 version)
{
    // Only the current version is answered; pages of an older version stay until the next insert
    // clears them.
    if (version != m_version)
        return {};
    const QByteArray *p = m_pages.object(key);
    return p ? *p : QByteArray();
}

void PageCache::insert(const QString &key, quint64 version, const QByteArray &page)
{
    // The first insert at a new version drops every page made from older data.
    if (version != m_version) {
        m_pages.clear();
        m_version = version;
    }
    // Each page costs one more than its whole kilobytes, so 3000 bytes cost 3 and even an empty
    // page costs 1.
    m_pages.insert(key, new QByteArray(page), page.size() / 1024 + 1);
}

} // namespace raspedit::web

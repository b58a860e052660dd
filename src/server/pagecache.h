// Pages of the school server kept between requests. A page is stored under a
// key (what was asked) together with the data version it was made from; a
// lookup with another version finds nothing, and the first store at a new
// version drops everything made before. The pages kept are bounded in bytes,
// the least recently used going first.
#pragma once

#include <QByteArray>
#include <QCache>
#include <QString>

namespace raspedit::web {

class PageCache
{
public:
    static constexpr qsizetype kDefaultBytes = 32 * 1024 * 1024;
    explicit PageCache(qsizetype maxBytes = kDefaultBytes);

    // The page stored under key at version, or a null QByteArray.
    QByteArray find(const QString &key, quint64 version);
    // Keeps page under key for version (a page over the bound is not kept).
    void insert(const QString &key, quint64 version, const QByteArray &page);
    qsizetype count() const { return m_pages.count(); }

private:
    QCache<QString, QByteArray> m_pages; // cost: kilobytes
    quint64 m_version = 0;
};

} // namespace raspedit::web

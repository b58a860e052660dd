// Escaping, cutting and per-address limiting of the server's log lines.
#include "logfilter.h"

#include <QHostAddress>
#include <QMutexLocker>

namespace raspedit {

namespace {

const QString kEllipsis = QStringLiteral("…");

bool shownEscaped(char32_t c)
{
    // Escaped: C0, DEL and C1, the line and paragraph separators, the bidi embeddings, overrides
    // and isolates, and the LRM, RLM and Arabic letter marks.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200e || c == 0x200f || c == 0x061c;
}

// The text of one character (or surrogate pair) as written.
void appendShown(QString &out, QStringView ch)
{
    const char32_t c = ch.size() == 2 ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    if (c == u'\\') {
        out += QLatin1String("\\\\");
    } else if (!shownEscaped(c)) {
        out += ch;
    } else if (c == 0x1b) {
        out += QLatin1String("\\x1b");
    } else if (c == u'\r') {
        out += QLatin1String("\\r");
    } else if (c == u'\n') {
        out += QLatin1String("\\n");
    } else if (c == u'\t') {
        out += QLatin1String("\\t");
    } else if (c <= 0xff) {
        // BEL (0x07) is written as \x07, and a C1 character such as 0x85 as \x85.
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    } else {
        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
}

// True when the word after the first `from` characters of line ends in a
// colon ("closed:", "refused:").
bool isEvent(const QString &line, qsizetype from)
{
    // from is the key's length, so this space is the one after the address and the word examined
    // is the third.
    const qsizetype start = line.indexOf(u' ', from);
    if (start < 0)
        return false;
    qsizetype end = line.indexOf(u' ', start + 1);
    if (end < 0)
        end = line.size();
    // end - start > 2 needs at least one character before the colon, so a lone ":" word is not an
    // event.
    return end - start > 2 && line.at(end - 1) == u':';
}

} // namespace

QString LogFilter::clean(QStringView line, int maxWord, int maxLine)
{
    // Floors of 2 leave room for at least one character plus the one-character ellipsis.
    maxWord = std::max(maxWord, 2);
    maxLine = std::max(maxLine, 2);
    QString out;
    out.reserve(std::min<qsizetype>(line.size(), maxLine) + 8);
    qsizetype lineKeep = 0; // the longest prefix of out that leaves room for the mark
    qsizetype wordStart = 0, wordKeep = 0;
    bool wordCut = false;
    // Stops once out passes maxLine, so the rest of a long input is never escaped.
    for (qsizetype i = 0; i < line.size() && out.size() <= maxLine;) {
        const qsizetype n = line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate() ? 2 : 1;
        const QStringView ch = line.mid(i, n);
        i += n;
        if (ch[0] == u' ') {
            wordCut = false;
            out += u' ';
            wordStart = wordKeep = out.size();
        } else if (wordCut) {
            continue; // the rest of a word already cut
        } else {
            appendShown(out, ch);
            // wordKeep is the longest part of the word that still leaves room for the mark. With
            // maxWord 5 and "abcdefg": at "abcd" wordKeep is 4, "abcde" is kept, and at "abcdef"
            // out is cut back to "abcd…", 5 characters; a word of exactly 5 stays whole.
            if (out.size() - wordStart <= maxWord - 1) {
                wordKeep = out.size();
            } else if (out.size() - wordStart > maxWord) {
                out.truncate(wordKeep);
                out += kEllipsis;
                wordCut = true;
            }
        }
        if (out.size() <= maxLine - 1)
            lineKeep = out.size();
    }
    // The line is cut the same way as a word, back to lineKeep so the mark still fits within
    // maxLine.
    if (out.size() > maxLine) {
        out.truncate(lineKeep);
        out += kEllipsis;
    }
    return out;
}

LogFilter::LogFilter() : LogFilter(Limits{}) {}

LogFilter::LogFilter(Limits limits) : m_limits(limits)
{
    // With no clock set, times are milliseconds since construction.
    m_started.start();
}

qint64 LogFilter::now() const
{
    // Called only from write() and flush(), under m_mutex.
    return m_clock ? m_clock() : m_started.elapsed();
}

void LogFilter::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

QString LogFilter::keyOf(const QString &line) const
{
    const qsizetype a = line.indexOf(u' ');
    // No space, or a leading space, gives no key, so the line is never limited.
    if (a <= 0)
        return {};
    qsizetype b = line.indexOf(u' ', a + 1);
    if (b < 0)
        b = line.size();
    const QString address = line.mid(a + 1, b - a - 1);
    if (address.isEmpty() || address.size() > 64 || QHostAddress(address).isNull())
        return {};
    return line.left(b);
}

void LogFilter::expire(qint64 now, const Sink &out)
{
    // Windows all last windowMs and are queued as they begin, so with a clock that does not go
    // back the ends are ascending and the loop stops at the first not yet due.
    while (!m_ends.empty() && m_ends.front().first <= now) {
        const auto [end, key] = m_ends.front();
        m_ends.pop_front();
        const auto it = m_windows.find(key);
        // Skips a queue entry whose key no longer maps to a window with this end.
        if (it == m_windows.end() || it->end != end)
            continue;
        if (it->dropped > 0) {
            // Undoes the count made at the first drop of this window.
            --m_pending;
            // The summary goes through clean() too, so the key in it is escaped and cut like any
            // other line.
            if (out)
                out(clean(key + QStringLiteral(": %1 lines not logged in the last minute").arg(it->dropped),
                          m_limits.maxWord, m_limits.maxLine));
        }
        m_windows.erase(it);
    }
}

qint64 LogFilter::flushRequest()
{
    // Any window with drops ends within windowMs from now, so a flush after that long writes its
    // summary.
    if (m_pending <= 0 || m_flushAsked)
        return -1;
    m_flushAsked = true;
    return m_limits.windowMs;
}

qint64 LogFilter::write(const QString &line, const Sink &out)
{
    QMutexLocker lock(&m_mutex);
    const qint64 now = this->now();
    expire(now, out);
    QString key = keyOf(line);
    if (!key.isEmpty()) {
        // Measured on the real key before any replacement by "*", so the third word is found in
        // the line as given.
        const bool event = isEvent(line, key.size());
        if (!m_windows.contains(key) && m_windows.size() >= m_limits.maxAddresses)
            key = key.left(key.indexOf(u' ')) + QStringLiteral(" *");
        auto it = m_windows.find(key);
        if (it == m_windows.end()) {
            // The window ends windowMs after its first line.
            it = m_windows.insert(key, Window{now + m_limits.windowMs});
            m_ends.emplace_back(it->end, key);
        }
        // Connection-end lines and other lines count separately within the same window, each
        // against perWindow.
        int &used = event ? it->events : it->lines;
        if (used >= m_limits.perWindow) {
            // m_pending counts windows, so only a window's first drop raises it.
            if (it->dropped++ == 0)
                ++m_pending;
            // A dropped line never reaches out.
            return flushRequest();
        }
        ++used;
    }
    if (out)
        out(clean(line, m_limits.maxWord, m_limits.maxLine));
    return flushRequest();
}

qint64 LogFilter::flush(const Sink &out)
{
    QMutexLocker lock(&m_mutex);
    // Cleared before expiring, so a further flush is asked for if windows with drops remain.
    m_flushAsked = false;
    expire(now(), out);
    return flushRequest();
}

} // namespace raspedit

// The school server's log lines as they are written out. Much of a line is
// the client's (a login, a path), so each line is made safe and small first:
// - control characters are shown, not obeyed: ESC as \x1b, CR and LF as \r
//   and \n, tab as \t, a backslash as \\, every other C0, DEL and C1 character
//   as \xNN, and the line and paragraph separators and bidirectional
//   controls as \uNNNN; a written line never holds a control character;
// - each space-separated word is cut to Limits::maxWord characters and the
//   line to Limits::maxLine (as escaped), the cut marked with "…";
// - lines whose second word is a client's address ("HTTP 1.2.3.4 …",
//   "TCP 1.2.3.4 …") are limited per first two words: after Limits::perWindow
//   of them within Limits::windowMs of the first, further ones are dropped
//   until the window is over, and then one line tells how many were:
//   "HTTP 1.2.3.4: 1234 lines not logged in the last minute". The lines of
//   what became of a connection (third word ending in a colon: "closed:",
//   "refused:", "dropped:") have a budget of their own of the same size, so
//   a client flooding requests still has its connection's end logged. Beyond
//   Limits::maxAddresses addresses within a window, the others share one
//   count named with "*" in place of the address. Other lines are never
//   dropped.
// Times are milliseconds from the clock (a monotonic one unless one is set). Safe to
// use from several threads; the sink is called under the filter's lock, so
// lines keep their order.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringView>
#include <deque>
#include <functional>

namespace raspedit {

class LogFilter
{
public:
    struct Limits
    {
        int maxWord = 120;
        int maxLine = 300;
        int perWindow = 20;
        qint64 windowMs = 60000;
        int maxAddresses = 10000;
    };
    using Clock = std::function<qint64()>;
    using Sink = std::function<void(const QString &)>;

    LogFilter();
    explicit LogFilter(Limits limits);
    void setClock(Clock clock);
    const Limits &limits() const { return m_limits; }

    // Passes line to out as it is to be written (after any summaries that
    // are due), or drops it. The result: the milliseconds after which the
    // caller should call flush() to have the summaries of the dropped lines
    // written even when nothing more is logged, or -1 when it need not (none
    // is pending, or a flush was asked for already and not made yet).
    qint64 write(const QString &line, const Sink &out);
    // Writes the summaries that are due; the result as for write().
    qint64 flush(const Sink &out);

    // line escaped and cut as described above.
    static QString clean(QStringView line, int maxWord, int maxLine);

private:
    struct Window
    {
        qint64 end = 0;
        int lines = 0, events = 0;
        qint64 dropped = 0;
    };
    void expire(qint64 now, const Sink &out);
    qint64 flushRequest();
    QString keyOf(const QString &line) const;
    qint64 now() const;

    Limits m_limits;
    Clock m_clock;
    QElapsedTimer m_started;
    QMutex m_mutex;
    QHash<QString, Window> m_windows;   // first two words -> current window
    std::deque<std::pair<qint64, QString>> m_ends; // (end, key), in the order the windows began
    qint64 m_pending = 0;  // windows with dropped lines
    bool m_flushAsked = false;
};

} // namespace raspedit

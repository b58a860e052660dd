// The server's side of its connections (used by schoolserver.cpp only): a
// listening socket that caps and prepares the connections it accepts, and
// what the server keeps for each connection (queued reply bytes, reading held
// back, the request limits of the web side).
#pragma once

#include "schoolserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace raspedit {

// A listening socket that caps the connections open at once and prepares
// every accepted socket before its user sees it.
class LimitedTcpServer : public QTcpServer
{
public:
    LimitedTcpServer(const ServerOptions &o, QString side, SchoolServer *owner)
        : QTcpServer(owner), m_max(o.maxConnections), m_perAddress(o.maxPerAddress),
          m_reserved(std::clamp(o.reservedSlots, 0, std::max(0, o.maxConnections - 1))), m_side(std::move(side)),
          m_owner(owner)
    {
    }
    std::function<void(QTcpSocket *)> setup;
    std::function<QTcpSocket *(QObject *)> makeSocket; // a QSslSocket for HTTPS; default QTcpSocket

protected:
    void incomingConnection(qintptr fd) override
    {
        QTcpSocket *s = makeSocket ? makeSocket(this) : new QTcpSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        const QString address = s->peerAddress().toString();
        const int held = m_held.value(address);
        const char *why = m_active >= m_max                         ? " refused: too many connections"
                          : held >= m_perAddress                    ? " refused: too many connections from the address"
                          : held > 0 && m_active >= m_max - m_reserved ? " refused: too many connections"
                                                                       : nullptr;
        if (why) {
            m_owner->log(m_side + u' ' + address + QLatin1String(why));
            s->abort();
            s->deleteLater();
            return;
        }
        ++m_active;
        ++m_held[address];
        connect(s, &QObject::destroyed, this, [this, address] {
            --m_active;
            if (--m_held[address] <= 0)
                m_held.remove(address);
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (setup)
            setup(s);
        addPendingConnection(s);
    }

private:
    int m_max, m_perAddress, m_reserved;
    int m_active = 0;
    QHash<QString, int> m_held; // address -> its open connections
    QString m_side;
    SchoolServer *m_owner;
};


// What the server keeps for one connection: how many reply bytes it has
// queued, and whether the reading of further requests is held back until
// the client takes them. While held, the socket's signals are blocked: it
// reads no more than its buffer (64 KiB) and nothing of it is parsed; every
// close goes through close() so that the socket is still released.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *s, QString side, SchoolServer *owner)
        : QObject(s), m_s(s), m_side(std::move(side)), m_owner(owner), m_peer(s->peerAddress().toString())
    {
        m_flow.setInterval(kTickMs);
        connect(&m_flow, &QTimer::timeout, this, &Connection::tick);
    }
    static Connection *of(QTcpSocket *s)
    {
        for (QObject *o : s->children())
            if (auto *c = dynamic_cast<Connection *>(o))
                return c;
        return nullptr;
    }

    const QString &peer() const { return m_peer; }
    // Whether readyRead is sent again on resuming though nothing new came
    // (requests already read but not yet answered).
    bool resumeWithoutData = false;
    QTimer *header = nullptr; // web: the time-out of the request being read
    bool http10 = false;      // web: the request being read is HTTP/1.0
    int requests = 0;         // web: answered so far
    bool last = false;        // web: the last answer is written; requests after it go unanswered
    bool held() const { return m_held || m_checking; }
    bool checking() const { return m_checking; }

    // While a password check of the connection is pending, nothing more of
    // it is read (its signals are blocked as while held); on the answer the
    // reading resumes (a connection whose client has gone meanwhile is closed).
    void setChecking(bool on)
    {
        m_checking = on;
        if (on) {
            m_s->blockSignals(true);
            return;
        }
        if (m_held)
            return;
        resume();
    }
    bool connected() const { return m_s->state() == QAbstractSocket::ConnectedState; }

    // Web: counts the bytes just received for the request being read (fresh:
    // its first ones). A request that fills the read buffer can never be
    // whole: it is answered 431 (its headers not yet ended) or 413 at once,
    // and the connection closed a second later. True when so.
    bool overLimit(bool fresh)
    {
        if (fresh) {
            m_requestBytes = 0;
            m_head.clear();
            m_headEnded = false;
        }
        const QByteArray in = m_s->peek(m_s->bytesAvailable());
        m_requestBytes += in.size();
        if (!m_headEnded) {
            const qsizetype from = std::max<qsizetype>(0, m_head.size() - 3);
            m_head += in;
            m_headEnded = m_head.indexOf("\r\n\r\n", from) >= 0;
        }
        if (m_requestBytes < m_s->readBufferSize())
            return false;
        refuseTooLarge(m_headEnded ? 413 : 431);
        return true;
    }

    // After n more bytes were queued to the client.
    void queued(qint64 n)
    {
        const qint64 left = m_s->bytesToWrite();
        if (left <= 0)
            return;
        if (m_flow.isActive()) {
            m_left += n;
        } else {
            m_left = left;
            m_sinceProgress.start();
            m_flow.start();
        }
        // One reply larger than the cap is no reason to wait: the client is
        // held back only when more than twice that is queued.
        if (!m_held && left > std::max(m_owner->options().maxQueuedBytes, 2 * n)) {
            m_held = true;
            m_s->blockSignals(true);
            m_flow.setInterval(kHeldTickMs); // its bytesWritten is blocked too: look often
        }
    }

    void close(const QString &why)
    {
        m_flow.stop();
        m_held = false;
        m_checking = false;
        m_s->blockSignals(false);
        if (!why.isEmpty())
            m_owner->log(m_side + u' ' + m_peer + QStringLiteral(" closed: ") + why);
        if (m_s->state() == QAbstractSocket::UnconnectedState)
            m_s->deleteLater(); // its disconnected() may have been blocked
        else
            m_s->abort();
    }

private:
    void tick()
    {
        if (m_s->state() == QAbstractSocket::UnconnectedState) {
            close({});
            return;
        }
        const qint64 left = m_s->bytesToWrite();
        if (left < m_left) {
            m_left = left;
            m_sinceProgress.restart();
        } else if (m_sinceProgress.elapsed() >= m_owner->options().sendTimeoutMs) {
            close(QStringLiteral("replies not taken"));
            return;
        }
        if (m_held && left <= m_owner->options().maxQueuedBytes / 2 &&
            m_s->state() == QAbstractSocket::ConnectedState) {
            m_held = false;
            m_flow.setInterval(kTickMs);
            if (!m_checking)
                resume();
        }
        if (left == 0 && !m_held)
            m_flow.stop();
    }

    static constexpr int kTickMs = 50;     // watching the bytes going out
    static constexpr int kHeldTickMs = 5;  // the same while reading is held back

    void refuseTooLarge(int code)
    {
        last = true;
        if (header)
            header->stop();
        m_owner->log(m_side + u' ' + m_peer + QStringLiteral(" refused: request too large (%1)").arg(code));
        const QByteArray status = code == 413 ? "413 Content Too Large" : "431 Request Header Fields Too Large";
        m_s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n"
                   "Cache-Control: no-store\r\nConnection: close\r\n\r\n" + QByteArray::number(code));
        // The client is likely still sending: what comes is read and dropped
        // for a moment, so that closing with unread bytes (a reset) does not
        // lose the answer. Nothing of it reaches the web server's parser.
        QObject::disconnect(m_s, &QTcpSocket::readyRead, nullptr, nullptr);
        if (m_s->isTransactionStarted())
            m_s->commitTransaction();
        m_s->readAll();
        connect(m_s, &QTcpSocket::readyRead, this, [this] { m_s->readAll(); });
        QTimer::singleShot(1000, this, [this] { close({}); });
    }

    void resume()
    {
        if (m_s->state() == QAbstractSocket::UnconnectedState) {
            close({}); // its disconnected() was blocked
            return;
        }
        m_s->blockSignals(false);
        if (m_s->bytesAvailable() > 0 || resumeWithoutData)
            QMetaObject::invokeMethod(
                m_s, [s = m_s] { Q_EMIT s->readyRead(); }, Qt::QueuedConnection);
    }

    QTcpSocket *m_s;
    QString m_side;
    SchoolServer *m_owner;
    QString m_peer;
    QTimer m_flow;
    QElapsedTimer m_sinceProgress;
    qint64 m_left = 0;
    bool m_held = false;
    bool m_checking = false;
    qint64 m_requestBytes = 0; // web: of the request being read
    QByteArray m_head;         // web: the request being read, until its headers end
    bool m_headEnded = false;
};

} // namespace raspedit

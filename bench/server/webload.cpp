/*
 * Loopback HTTP load clients and a latency summary for a server benchmark. KeepAliveClient runs
 * one loop per connection: connectNow opens a socket from its own source address, the connected
 * signal calls send, and each readyRead goes to onRead. onRead uses answerLength to cut complete
 * answers out of the buffer, counts each one, then sends again or reconnects. Socket errors go to
 * onError, which schedules a new connection. NeverReader and SlowClient each write from their own
 * timer into whichever socket is current and replace it after an error, while percentileMs turns
 * collected nanosecond latencies into milliseconds.
 */
#include "webload.h"

#include <algorithm>
#include <cmath>

namespace bench {

QHostAddress loopback(int subnet, int host)
{
    return QHostAddress((127u << 24) | (quint32(subnet) << 8) | quint32(host));
}

qsizetype answerLength(const QByteArray &got, int &status, bool &close)
{
    const qsizetype h = got.indexOf("\r\n\r\n");
    if (h < 0)
        return 0;
    const QByteArray head = got.left(h).toLower();
    // The three status digits follow "http/1.x " at bytes 9 to 11; for example, "http/1.1 404 not
    // found" gives 404, and a head shorter than 12 bytes gives 0.
    status = head.startsWith("http/1.") && head.size() >= 12 ? head.mid(9, 3).toInt() : 0;
    close = head.contains("\r\nconnection: close");
    qint64 length = 0;
    const qsizetype cl = head.indexOf("\r\ncontent-length:");
    if (cl >= 0) {
        const qsizetype e = head.indexOf("\r\n", cl + 2);
        // The value starts 17 bytes after cl, right after "\r\ncontent-length:". Without that
        // header the body length stays 0.
        length = head.mid(cl + 17, e < 0 ? -1 : e - cl - 17).trimmed().toLongLong();
    }
    // The header lowering keeps byte offsets, so h still indexes got. For example, with h = 40 and
    // Content-Length 10, the answer is complete once got holds 54 bytes, and 54 is returned.
    return got.size() - h - 4 >= length ? h + 4 + length : 0;
}

KeepAliveClient::KeepAliveClient(QHostAddress from, quint16 port, std::vector<QByteArray> requests, int pauseMs, int limit)
    : m_from(std::move(from)), m_port(port), m_requests(std::move(requests)), m_pauseMs(pauseMs), m_limit(limit)
{
}

void KeepAliveClient::start()
{
    connectNow();
}

void KeepAliveClient::stop()
{
    m_stopped = true;
    if (m_sock) {
        // Signals are cut before abort, so the abort's own error does not reach onError and start
        // a new connection.
        m_sock->disconnect(this);
        m_sock->abort();
    }
}

void KeepAliveClient::connectNow()
{
    if (m_stopped || finished())
        return;
    if (m_sock)
        m_sock->disconnect(this);
    m_sock = std::make_unique<QTcpSocket>();
    m_got.clear();
    m_inFlight = false;
    QTcpSocket *s = m_sock.get();
    connect(s, &QTcpSocket::connected, this, [this] { send(); });
    connect(s, &QTcpSocket::readyRead, this, [this] { onRead(); });
    connect(s, &QTcpSocket::errorOccurred, this, [this] { onError(); });
    // Port 0 lets the kernel pick the source port, while the address is m_from.
    s->bind(m_from, 0);
    s->connectToHost(QHostAddress::LocalHost, m_port);
}

void KeepAliveClient::send()
{
    if (m_stopped || finished() || !m_sock || m_sock->state() != QAbstractSocket::ConnectedState)
        return;
    m_sent.start();
    m_inFlight = true;
    // m_next only grows, so the modulo cycles through the requests in order across reconnects.
    m_sock->write(m_requests[m_next++ % m_requests.size()]);
}

void KeepAliveClient::onRead()
{
    m_got += m_sock->readAll();
    int status = 0;
    bool close = false;
    const qsizetype n = answerLength(m_got, status, close);
    // Bytes arriving while no request is waiting stay in m_got and are not counted.
    if (n == 0 || !m_inFlight)
        return;
    m_inFlight = false;
    if (status == okStatus) {
        latenciesNs.push_back(m_sent.nsecsElapsed());
    } else {
        ++failed;
        ++otherStatuses[status];
    }
    lastAnswerBytes = n;
    // Any bytes past this answer stay for the next call.
    m_got.remove(0, n);
    if (close) {
        // This is deferred so the socket is not replaced while its readyRead is still being
        // delivered.
        QTimer::singleShot(0, this, [this] { connectNow(); });
        return;
    }
    if (m_pauseMs > 0)
        QTimer::singleShot(m_pauseMs, this, [this] { send(); });
    else
        send();
}

void KeepAliveClient::onError()
{
    // An error counts as a failure under status 0 only when a request was waiting for its answer.
    if (m_inFlight) {
        ++failed;
        ++otherStatuses[0];
    }
    m_inFlight = false;
    // A refused connection is tried again a little later.
    QTimer::singleShot(m_sock && m_sock->error() == QAbstractSocket::RemoteHostClosedError ? 0 : 20, this,
                       [this] { connectNow(); });
}

NeverReader::NeverReader(QHostAddress from, quint16 port, QByteArray request, int intervalMs)
    : m_from(std::move(from)), m_port(port), m_request(std::move(request))
{
    m_tick.setInterval(intervalMs);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // It writes only while under 64 KiB waits in its own send queue, so the client's buffer
        // stops growing once the server stops reading.
        if (m_sock && m_sock->state() == QAbstractSocket::ConnectedState && m_sock->bytesToWrite() < 64 * 1024) {
            m_sock->write(m_request);
            ++sent;
        }
    });
}

void NeverReader::start()
{
    connectNow();
    m_tick.start();
}

void NeverReader::stop()
{
    m_stopped = true;
    m_tick.stop();
    if (m_sock) {
        m_sock->disconnect(this);
        m_sock->abort();
    }
}

void NeverReader::connectNow()
{
    if (m_stopped)
        return;
    if (m_sock)
        m_sock->disconnect(this);
    m_sock = std::make_unique<QTcpSocket>();
    // Qt stops taking bytes from the kernel once this much is buffered and
    // unread: the answers stay with the server.
    m_sock->setReadBufferSize(1);
    connect(m_sock.get(), &QTcpSocket::errorOccurred, this, [this] {
        // Every socket error, including a refused connect, is counted here.
        ++closedByServer;
        QTimer::singleShot(100, this, [this] { connectNow(); });
    });
    m_sock->bind(m_from, 0);
    m_sock->connectToHost(QHostAddress::LocalHost, m_port);
}

SlowClient::SlowClient(QHostAddress from, quint16 port, int intervalMs) : m_from(std::move(from)), m_port(port)
{
    m_tick.setInterval(intervalMs);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        static const QByteArray endless = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Wait: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
        if (m_sock && m_sock->state() == QAbstractSocket::ConnectedState) {
            // The min keeps repeating the last byte once the header text runs out, so no "\r\n"
            // ever ends the line.
            m_sock->write(endless.mid(std::min(m_pos, endless.size() - 1), 1));
            ++m_pos;
        }
    });
}

void SlowClient::start()
{
    connectNow();
    m_tick.start();
}

void SlowClient::stop()
{
    m_stopped = true;
    m_tick.stop();
    if (m_sock) {
        m_sock->disconnect(this);
        m_sock->abort();
    }
}

void SlowClient::connectNow()
{
    if (m_stopped)
        return;
    if (m_sock)
        m_sock->disconnect(this);
    m_sock = std::make_unique<QTcpSocket>();
    m_pos = 0;
    QTcpSocket *s = m_sock.get();
    connect(s, &QTcpSocket::connected, this, [this, s] {
        // The first byte goes out on connect, and the timer continues from position 1.
        s->write("G");
        m_pos = 1;
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this] {
        ++closedByServer;
        QTimer::singleShot(500, this, [this] { connectNow(); });
    });
    s->bind(m_from, 0);
    s->connectToHost(QHostAddress::LocalHost, m_port);
}

double percentileMs(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    // The index is ceil(p/100·n) − 1 for p > 0. For example, with n = 10 and p = 90 it is 8, the
    // ninth smallest; p = 0 gives 0.
    const size_t i = std::min(ns.size() - 1, size_t(std::ceil(p / 100.0 * double(ns.size()))) - (p > 0 ? 1 : 0));
    return double(ns[i]) / 1e6;
}

} // namespace bench

// Peers of the client tests, listening on 127.0.0.1 on a free port: a
// dispatcher that answers each received line as the test scripts it (at once,
// or late and in pieces), and a
// notes web server that answers each GET with a set status and body; both
// also behave badly on request (silent, closing early, sending noise).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

namespace raspedit::testpeers {

class Dispatcher : public QTcpServer
{
public:
    enum class Mode { Script, Silent, CloseEarly, Noise, Slow, Pieces };
    // One piece of a reply in Pieces mode: written afterMs after the line came.
    struct Piece
    {
        int afterMs;
        QByteArray bytes;
    };

    explicit Dispatcher(Mode m = Mode::Script) : mode(m)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onRead(s); });
            }
        });
    }
    quint16 port() const { return serverPort(); }

    Mode mode;
    // Answer to one received line (without its CR LF); empty: no answer.
    std::function<QByteArray(const QByteArray &line)> script;
    // Pieces mode: the answer to one line, piece by piece.
    std::function<QList<Piece>(const QByteArray &line)> pieces;
    // Script mode: close the connection after each answer.
    bool closeAfterAnswer = false;
    QList<QByteArray> lines; // every line received, without CR LF
    QByteArray raw;          // every byte received
    int connections = 0;
    qint64 noiseBytes = 10 * 1024 * 1024;

private:
    void onRead(QTcpSocket *s)
    {
        const QByteArray got = s->readAll();
        raw += got;
        m_pending += got;
        qsizetype end;
        while ((end = m_pending.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 2);
            lines.append(line);
            answer(s, line);
        }
    }

    void answer(QTcpSocket *s, const QByteArray &line)
    {
        switch (mode) {
        case Mode::Silent:
            return;
        case Mode::CloseEarly:
            s->disconnectFromHost();
            return;
        case Mode::Noise: {
            QByteArray chunk(64 * 1024, '\0');
            for (int i = 0; i < chunk.size(); ++i)
                chunk[i] = char('A' + (i * 7919) % 53);
            for (qint64 sent = 0; sent < noiseBytes; sent += chunk.size())
                s->write(chunk);
            return;
        }
        case Mode::Slow: {
            // The answer trickles in, a few bytes every 200 ms.
            const QByteArray a = script ? script(line) : QByteArray();
            QPointer<QTcpSocket> ps(s);
            for (qsizetype i = 0; i < a.size(); i += 3)
                QTimer::singleShot(200 * int(i / 3 + 1), Qt::PreciseTimer, s, [ps, part = a.mid(i, 3)] {
                    if (ps)
                        ps->write(part);
                });
            return;
        }
        case Mode::Pieces: {
            QPointer<QTcpSocket> ps(s);
            for (const Piece &p : pieces ? pieces(line) : QList<Piece>())
                QTimer::singleShot(p.afterMs, Qt::PreciseTimer, s, [ps, bytes = p.bytes] {
                    if (ps) {
                        ps->write(bytes);
                        ps->flush();
                    }
                });
            return;
        }
        case Mode::Script:
            if (script) {
                const QByteArray a = script(line);
                if (!a.isEmpty())
                    s->write(a);
                if (closeAfterAnswer)
                    s->disconnectFromHost();
            }
            return;
        }
    }

    QByteArray m_pending;
};

class HttpPeer : public QTcpServer
{
public:
    enum class Mode { Answer, Silent, CloseEarly };

    explicit HttpPeer(Mode m = Mode::Answer) : mode(m)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onRead(s); });
            }
        });
    }
    quint16 port() const { return serverPort(); }

    Mode mode;
    int status = 200;
    QByteArray body;
    QList<QByteArray> requests; // request heads, one per request

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buf[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests.append(buf.left(end));
        m_buf.remove(s);
        if (mode == Mode::Silent)
            return;
        if (mode == Mode::CloseEarly) {
            s->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain; charset=utf-8\r\n"
                          "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        s->write(head + body);
        s->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> m_buf;
};

} // namespace raspedit::testpeers

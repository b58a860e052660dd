// Loopback clients of bench_server's web phases and its abuse run. Every
// client connects from a source address of its own choosing (127.x.y.z), so
// many clients stay within the server's connections-per-address limit.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <vector>

namespace bench {

// 127.0.SUBNET.HOST
QHostAddress loopback(int subnet, int host);

// Where one HTTP/1.1 answer ends in got: the length of the whole answer
// (headers and Content-Length bytes of body) or 0 while it is not complete.
// status and close tell its status code and whether it carries
// "Connection: close".
qsizetype answerLength(const QByteArray &got, int &status, bool &close);

// One keep-alive connection sending `requests` (cycled) one at a time and
// timing each answer from its sending. An answer with "Connection: close",
// a closed connection or a refused one makes it connect again. With a
// positive pauseMs it waits that long between requests; with limit > 0 it
// stops after that many answers.
class KeepAliveClient : public QObject
{
public:
    KeepAliveClient(QHostAddress from, quint16 port, std::vector<QByteArray> requests, int pauseMs = 0, int limit = 0);
    void start();
    void stop();
    bool finished() const { return m_limit > 0 && answered() >= m_limit; }
    int answered() const { return int(latenciesNs.size()) + failed; }

    std::vector<qint64> latenciesNs; // answers with status 200 (or `okStatus`)
    int failed = 0;                  // other statuses and requests cut off
    int okStatus = 200;
    QMap<int, int> otherStatuses; // status (0: cut off) -> answers
    qsizetype lastAnswerBytes = 0;

private:
    void connectNow();
    void send();
    void onRead();
    void onError();

    QHostAddress m_from;
    quint16 m_port;
    std::vector<QByteArray> m_requests;
    int m_pauseMs, m_limit;
    std::unique_ptr<QTcpSocket> m_sock;
    QByteArray m_got;
    QElapsedTimer m_sent;
    bool m_inFlight = false, m_stopped = false;
    size_t m_next = 0;
};

// Sends `request` every intervalMs and never reads an answer: the server's
// replies pile up in its own queue.
class NeverReader : public QObject
{
public:
    NeverReader(QHostAddress from, quint16 port, QByteArray request, int intervalMs);
    void start();
    void stop();
    qint64 sent = 0;
    int closedByServer = 0;

private:
    void connectNow();
    QHostAddress m_from;
    quint16 m_port;
    QByteArray m_request;
    QTimer m_tick;
    std::unique_ptr<QTcpSocket> m_sock;
    bool m_stopped = false;
};

// A request that never ends: one byte of an endless header every intervalMs.
// A connection the server closes is opened again after half a second.
class SlowClient : public QObject
{
public:
    SlowClient(QHostAddress from, quint16 port, int intervalMs);
    void start();
    void stop();
    int closedByServer = 0;

private:
    void connectNow();
    QHostAddress m_from;
    quint16 m_port;
    QTimer m_tick;
    std::unique_ptr<QTcpSocket> m_sock;
    qsizetype m_pos = 0;
    bool m_stopped = false;
};

// p in 0..100 of unsorted latencies, in milliseconds (0 for none).
double percentileMs(std::vector<qint64> ns, double p);

} // namespace bench

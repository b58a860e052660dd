// The dispatcher client: messages, the publication payload, the exchange.
#include "dispatcher.h"

#include "core/prompt.h"
#include "schedule/daytable.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

#include <algorithm>
#include <utility>

namespace raspedit {

namespace {
// The separator that marks off login and password in publlDisp, pubdeDisp, zameDDisp and
// publZDisp; acceptedText finds the rest of a message as the part after the second one.
const QChar kVT(0x000B);
}

QString publPayload(const ProgramState &st, const DayTable &t, int cbox12, int cbox22)
{
    // For example, two classes "5А" and "5Б" with one row give "5А$5Б$||" followed by
    // "ur$kab$uch$ur$kab$uch$|". With no rows the payload ends right after "||".
    QString s;
    const int n = t.cols();
    for (int j = 1; j <= n; ++j)
        s += t.header(j) + u'$';
    s += QLatin1String("||");
    // publRows has already clipped the count to the table, so t.cell is asked only for rows the
    // table has.
    const int rows = publRows(st, t, cbox12, cbox22);
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= n; ++j) {
            const DayCell &c = t.cell(i, j);
            s += c.ur + u'$' + c.kab + u'$' + c.uch + u'$';
        }
        s += u'|';
    }
    return s;
}

// For example, with CheckBox3 on, vt_sm_x 1, vt_sm_y 6 and cbox22 7, the count is 13; a 10-row
// table clips it to 10. If vt_sm_x or vt_sm_y is 0, cbox12 is used instead, and a negative count
// becomes 0.
int publRows(const ProgramState &st, const DayTable &t, int cbox12, int cbox22)
{
    int rows = cbox12;
    if (st.settings.CheckBox3 && st.vt_sm_x > 0 && st.vt_sm_y > 0)
        rows = cbox22 + st.vt_sm_y;
    return std::clamp(rows, 0, t.rows());
}

QString publMarksJson(const QList<PublMark> &marks)
{
    QJsonArray a;
    for (const PublMark &m : marks)
        a.append(QJsonObject{{QStringLiteral("row"), m.row},
                             {QStringLiteral("col"), m.col},
                             {QStringLiteral("class"), m.klass},
                             {QStringLiteral("kind"), m.kind},
                             {QStringLiteral("subject"), m.subject},
                             {QStringLiteral("teachers"), m.teachers}});
    // Compact output holds no line breaks, because any in the texts are escaped, so the marks stay
    // on the single line of the message.
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The marks are gathered in a local list and moved into out only at the end. Any bad element
// rejects the whole array and leaves out untouched.
bool parsePublMarks(const QString &json, QList<PublMark> &out, int maxCount)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &e);
    // The count is checked before any element is read. An empty array passes and gives an empty
    // list.
    if (e.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() > maxCount)
        return false;
    QList<PublMark> marks;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const auto text = [&o](const char *key, QString &to) {
            const QJsonValue x = o.value(QLatin1String(key));
            to = x.toString();
            // A missing or non-string value fails. The length limit counts QString units.
            return x.isString() && to.size() <= 200;
        };
        const auto number = [&o](const char *key, int &to) {
            const QJsonValue x = o.value(QLatin1String(key));
            // toInt(-1) gives -1 for a fraction or a non-number, which then fails the 1..100000
            // range, so 2.5 and "3" are both refused.
            to = x.toInt(-1);
            return x.isDouble() && to >= 1 && to <= 100000;
        };
        PublMark m;
        // kind must be non-empty, while class, subject and teachers may be empty strings.
        if (!v.isObject() || !number("row", m.row) || !number("col", m.col) || !text("class", m.klass) ||
            !text("kind", m.kind) || m.kind.isEmpty() || !text("subject", m.subject) || !text("teachers", m.teachers))
            return false;
        marks.append(m);
    }
    out = std::move(marks);
    return true;
}

QString publDigest(const QString &payload)
{
    // 64 lowercase hex digits, compared by the server against the digest in publZDisp.
    return QString::fromLatin1(QCryptographicHash::hash(payload.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString conecDisp(const QString &login, const QString &password)
{
    // These two messages separate login and password with ";" and have no VT, so acceptedText
    // finds no rest in them and returns empty.
    return QStringLiteral("conecDisp") + login + u';' + password;
}

QString zameVDisp(const QString &login, const QString &password)
{
    return QStringLiteral("zameVDisp") + login + u';' + password + u';';
}

QString publlDisp(const QString &login, const QString &password, const QString &date, const QString &payload)
{
    // The date is the first ";" field after the leading ";" that follows the second VT;
    // acceptedText reads it from there.
    return QStringLiteral("publlDisp") + login + kVT + password + kVT + u';' + date + u';' + payload;
}

QString pubdeDisp(const QString &login, const QString &password, const QString &date)
{
    return QStringLiteral("pubdeDisp") + login + kVT + password + kVT + date;
}

QString zameDDisp(const QString &login, const QString &password, const QString &key)
{
    return QStringLiteral("zameDDisp") + login + kVT + password + kVT + key;
}

QString publZDisp(const QString &login, const QString &password, const QString &date, const QString &digest,
                  const QList<PublMark> &marks)
{
    return QStringLiteral("publZDisp") + login + kVT + password + kVT + date + u';' + digest + u';' +
           publMarksJson(marks);
}

QString markedText(const QString &date)
{
    return QStringLiteral("Замены на ") + date + QStringLiteral(" отмечены");
}

QString publishedText(const QString &date)
{
    return QStringLiteral("Расписание на ") + date + QStringLiteral(" опубликовано");
}

QString withdrawnText(const QString &date)
{
    return QStringLiteral("Публикация расписания на ") + date + QStringLiteral(" отменена");
}

QString acceptedText(const QString &message)
{
    // Every kind here is nine letters. section(kVT, 2) keeps everything from the third field on,
    // including any later VT.
    const QString kind = message.left(9);
    // login VT password VT the rest
    const QString rest = message.mid(9).section(kVT, 2);
    if (kind == QLatin1String("publlDisp"))
        return rest.startsWith(u';') ? publishedText(rest.mid(1).section(u';', 0, 0)) : QString();
    if (kind == QLatin1String("pubdeDisp"))
        return withdrawnText(rest);
    if (kind == QLatin1String("zameDDisp"))
        return kNoteDeletedText;
    if (kind == QLatin1String("publZDisp"))
        return markedText(rest.section(u';', 0, 0));
    return {};
}

// The read buffer is capped at kPollCap, so the socket holds no more than one poll may take.
// Timer3 drives all reading once an exchange has begun.
DispatcherClient::DispatcherClient(ProgramState &st, QObject *parent) : QObject(parent), m_st(st)
{
    m_sock.setProxy(QNetworkProxy::NoProxy);
    m_sock.setReadBufferSize(kPollCap);
    m_timer3.setObjectName(QStringLiteral("Timer3"));
    m_timer3.setInterval(kPollMs);
    connect(&m_timer3, &QTimer::timeout, this, &DispatcherClient::Timer3Timer);
}

bool DispatcherClient::settingsComplete() const
{
    const SettingsState &s = m_st.settings;
    return !s.sEdit2.isEmpty() && !s.sEdit5.isEmpty() && !s.sEdit3.isEmpty() && !s.sEdit4.isEmpty();
}

bool DispatcherClient::connectNow()
{
    // A leftover socket from an earlier exchange is dropped first. The wait blocks for at most
    // kConnectTimeoutMs, and a timed-out attempt is aborted so the socket is left unconnected.
    m_sock.abort();
    m_sock.connectToHost(m_st.settings.clientHost, m_st.settings.clientPort);
    if (m_sock.waitForConnected(kConnectTimeoutMs))
        return true;
    m_sock.abort();
    return false;
}

void DispatcherClient::ServerConekt()
{
    if (!settingsComplete() || !m_st.settings.sCheckBox1)
        return;
    if (busy()) {
        // A nullopt message stands for a refresh. A request beyond kMaxQueued is dropped without
        // notice.
        if (m_queue.size() < kMaxQueued)
            m_queue.append({std::nullopt, {}});
        return;
    }
    bool failed = false;
    if (!connected())
        failed = !connectNow();
    // This is checked again instead of using failed, because connectNow may just have succeeded.
    if (connected()) {
        if (!m_timer3.isActive())
            m_timer3.start();
        m_pending = Pending::Refresh;
        // A refresh expects "conec", not "soobs", so with m_accepted empty any "soobs" answer is
        // shown as an error.
        m_accepted.clear();
        if (!soobsen(conecDisp(loginText(), passwordText())))
            failed = true;
    }
    emit labZamet(failed ? kNetUnreachable : kNetUpdating);
    if (failed) {
        m_pending = Pending::None;
        finish(Outcome::Unreachable);
    }
}

bool DispatcherClient::SoobsenPubl(const QString &s, const QString &followUp)
{
    // An exchange already running is left to end on its own.
    if (!settingsComplete()) {
        // The settings and the box are checked before the queue, so a request that cannot be sent
        // is never queued. Returning true covers a queued message too.
        emit message(kNetNoSettings, Prompt::Info);
        if (!busy())
            finish(Outcome::NoSettings);
        return false;
    }
    if (!m_st.settings.sCheckBox1) {
        if (!busy())
            finish(Outcome::Off);
        return false;
    }
    if (busy()) {
        if (m_queue.size() >= kMaxQueued)
            return false;
        m_queue.append({s, followUp});
        return true;
    }
    if (!connected() && !connectNow()) {
        emit message(kNetTempUnavailable, Prompt::Error);
        finish(Outcome::Unreachable);
        return false;
    }
    if (!m_timer3.isActive())
        m_timer3.start();
    m_pending = Pending::Send;
    // This is set before sending, so handle can compare the reply against the carried-out text.
    m_accepted = acceptedText(s);
    m_followUp = followUp;
    m_followUpOutcome = Outcome::None;
    if (!soobsen(s)) {
        // soobsen has disconnected; a failed send is not reported.
        m_pending = Pending::None;
        finish(Outcome::Unreachable);
        return false;
    }
    return true;
}

bool DispatcherClient::soobsen(const QString &line)
{
    if (!connected()) {
        dropConnection();
        return false;
    }
    // The line end is added here. A partial write counts as a failure.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (m_sock.write(bytes) != bytes.size()) {
        dropConnection();
        return false;
    }
    m_sock.flush();
    // The timeout in Timer3Timer is counted from this message, and bytes left from an earlier
    // reply are dropped so they cannot mix into the next one.
    m_sinceSend.start();
    m_pollsSinceSend = 0;
    m_reply.clear();
    return true;
}

void DispatcherClient::TCPDis()
{
    // An exchange stopped from outside is over: nothing is waiting any more.
    m_pending = Pending::None;
    m_followUp.clear();
    dropConnection();
}

void DispatcherClient::dropConnection()
{
    // This also forgets waiting requests, which is why finish saves and restores the queue around
    // it.
    m_queue.clear();
    m_timer3.stop();
    if (m_sock.state() != QAbstractSocket::UnconnectedState) {
        // A graceful close is tried first; a socket that does not close at once is aborted.
        m_sock.disconnectFromHost();
        if (m_sock.state() != QAbstractSocket::UnconnectedState)
            m_sock.abort();
    }
    m_sock.abort(); // also drops what is still unread
    m_reply.clear();
}

void DispatcherClient::finish(Outcome o)
{
    // The next queued request is started from the event loop once this call and the delivery of
    // exchangeEnded are over, not from within them.
    const QList<Queued> queued = std::exchange(m_queue, {});
    m_pending = Pending::None;
    m_followUp.clear();
    dropConnection();
    m_queue = queued;
    m_outcome = o;
    emit exchangeEnded(o);
    if (!m_queue.isEmpty())
        QTimer::singleShot(0, this, &DispatcherClient::startQueued);
}

void DispatcherClient::startQueued()
{
    // A receiver of exchangeEnded may already have started an exchange; the queue then waits for
    // the next finish.
    if (busy() || m_queue.isEmpty())
        return;
    const Queued next = m_queue.takeFirst();
    if (next.message)
        SoobsenPubl(*next.message, next.followUp);
    else
        ServerConekt();
}

void DispatcherClient::endFollowUp(Outcome followUp)
{
    m_followUpOutcome = followUp;
    // lastOutcome stays Soobs whatever the follow-up did; only lastFollowUpOutcome changes.
    finish(Outcome::Soobs); // the publication itself was carried out
}

void DispatcherClient::failExchange()
{
    const Pending p = m_pending;
    // A failed follow-up is silent. A refresh reports on the notes panel, and a send reports
    // through message().
    if (p == Pending::FollowUp) {
        endFollowUp(Outcome::Unreachable);
        return;
    }
    if (p == Pending::Refresh)
        emit labZamet(kNetUnreachable);
    else if (p == Pending::Send)
        emit message(kNetTempUnavailable, Prompt::Error);
    finish(Outcome::Unreachable);
}

bool DispatcherClient::replyWhole(const QByteArray &r)
{
    // A "conec" counts as whole once it holds ten "$". With fewer, it waits for quiet or for the
    // peer to close.
    return r.startsWith("zameV") || (r.startsWith("conec") && r.count('$') >= 10);
}

bool DispatcherClient::replyBeginning(const QByteArray &r)
{
    // For example, "zam" may still become "zameV", so a quiet pause does not end it, while "xyz"
    // may not. Five or more bytes never count as a beginning.
    if (r.size() >= 5)
        return false;
    for (const char *kind : {"soobs", "conec", "zameV", "error"})
        if (QByteArray(kind).startsWith(r))
            return true;
    return false;
}

void DispatcherClient::Timer3Timer()
{
    // The exchange has already ended, so a stray tick only makes sure the connection is closed.
    if (m_pending == Pending::None) {
        TCPDis();
        return;
    }
    ++m_pollsSinceSend;
    // Whatever the kernel holds already counts as received, even when this
    // timer comes before the socket's own notification.
    if (m_sock.bytesAvailable() == 0 && connected())
        m_sock.waitForReadyRead(0);
    bool fresh = false;
    if (m_sock.bytesAvailable() > 0 && m_reply.size() < kPollCap) {
        // Only the room left is read, so m_reply never grows past kPollCap.
        const QByteArray data = m_sock.read(kPollCap - m_reply.size());
        if (!data.isEmpty()) {
            m_reply += data;
            m_sinceData.start();
            fresh = true;
        }
    }
    // A peer that has closed still gets its last unread bytes taken before this counts as gone.
    const bool peerGone = !connected() && m_sock.bytesAvailable() == 0;
    if (!m_reply.isEmpty()) {
        const bool full = m_reply.size() >= kPollCap;
        // For example, with kSettleMs 350, bytes such as "soobsOK" that had no new data for 350 ms
        // are handled; "soo" would keep waiting.
        const bool quiet = !fresh && m_sinceData.elapsed() >= kSettleMs && !replyBeginning(m_reply);
        if (full || peerGone || quiet || replyWhole(m_reply)) {
            // Decoded whole: a letter cut between two pieces is read as one.
            handle(QString::fromUtf8(std::exchange(m_reply, {})));
            // handle may have ended the exchange, or it may have sent a follow-up or "zameVDisp";
            // in that case m_sinceSend has restarted and the checks below apply to the new
            // message.
            if (m_pending == Pending::None)
                return;
            if (full) { // more than any reply: the peer is not a dispatcher
                failExchange();
                return;
            }
        }
    }
    // The peer has gone with nothing more to read, or no reply has come in
    // time. The time-out counts only time in which this poll ran often enough:
    // a window busy with other work for a while must not take the server for silent.
    const qint64 since = m_sinceSend.elapsed();
    // 5000 / 200 gives 25 polls. For example, after 6000 ms and 30 polls with nothing received,
    // the exchange fails; with part of a reply received, it waits until 8000 ms.
    const bool polled = m_pollsSinceSend >= kReplyTimeoutMs / kPollMs;
    const bool late = polled && since >= kReplyTimeoutMs && (m_reply.isEmpty() || since >= kReplyLimitMs);
    if (peerGone || late)
        failExchange();
}

DispatcherReply parseDispatcherReply(const QString &received)
{
    DispatcherReply r;
    const QStringView kind = QStringView(received).left(5);
    if (kind == QLatin1String("soobs")) {
        r.kind = DispatcherReply::Kind::Soobs;
        r.text = received.mid(5);
    } else if (kind == QLatin1String("conec")) {
        r.kind = DispatcherReply::Kind::Conec;
        // Fields count from the text after "conec", and missing fields become empty strings.
        // "error" must match exactly, so "errorX" is None.
        const QStringList f = received.mid(5).split(u'$');
        const auto at = [&f](int i) { return i < f.size() ? f[i] : QString(); };
        r.port = at(1);
        r.login = at(8);
        r.password = at(9);
    } else if (kind == QLatin1String("zameV")) {
        r.kind = DispatcherReply::Kind::ZameV;
    } else if (received == QLatin1String("error")) {
        r.kind = DispatcherReply::Kind::Error;
    }
    return r;
}

void DispatcherClient::handle(const QString &text)
{
    DispatcherReply r = parseDispatcherReply(text);
    if (m_pending == Pending::FollowUp) {
        // Told to nobody: the user has been told of the publication.
        if (r.kind == DispatcherReply::Kind::Soobs)
            endFollowUp(!m_accepted.isEmpty() && r.text == m_accepted ? Outcome::Soobs : Outcome::Declined);
        else if (r.kind == DispatcherReply::Kind::Error)
            endFollowUp(Outcome::Refused);
        else if (r.kind != DispatcherReply::Kind::None)
            endFollowUp(Outcome::Declined);
        return;
    }
    switch (r.kind) {
    case DispatcherReply::Kind::Soobs: {
        // Only an exact match with the expected text counts as carried out. An empty m_accepted
        // turns every "soobs" into a refusal.
        const bool accepted = !m_accepted.isEmpty() && r.text == m_accepted;
        emit message(r.text, accepted ? Prompt::Info : Prompt::Error);
        if (accepted && m_pending == Pending::Send && !m_followUp.isEmpty()) {
            m_pending = Pending::FollowUp;
            const QString next = std::exchange(m_followUp, {});
            // From here the reply compared against is the follow-up's own text, markedText(date).
            m_accepted = acceptedText(next);
            // A peer that closed after its answer ends the follow-up here.
            if (!connected() || !soobsen(next))
                endFollowUp(Outcome::Unreachable);
            break;
        }
        finish(accepted ? Outcome::Soobs : Outcome::Declined);
        break;
    }
    case DispatcherReply::Kind::Conec:
        // The exchange goes on: "zameVDisp" is sent on the same connection and polling continues.
        m_st.port_HTTP = std::move(r.port);
        m_st.login_HTTP = std::move(r.login);
        m_st.pas_HTTP = std::move(r.password);
        if (!soobsen(zameVDisp(loginText(), passwordText())))
            failExchange();
        break;
    case DispatcherReply::Kind::ZameV:
        // busy() is already false while notesWanted is delivered; finish then drops the
        // connection.
        m_pending = Pending::None;
        emit notesWanted();
        finish(Outcome::Notes);
        break;
    case DispatcherReply::Kind::Error:
        emit message(kNetNoRights, Prompt::Error);
        finish(Outcome::Refused);
        break;
    case DispatcherReply::Kind::None:
        // A reply that is not recognised is ignored, and the timeout in Timer3Timer ends the
        // exchange later.
        break;
    }
}

} // namespace raspedit

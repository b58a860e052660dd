// The notes file and its HTTP request.
#include "notes.h"

#include "markup.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace raspedit {

namespace {
// Vertical tab ends every field of a notes file line and of a note key; parseNotes splits on it,
// and key and noteLine write it after each field.
const QChar kVT(0x000B);
}

QString Note::key() const
{
    // Each of the five fields is followed by VT, so a note's key is exactly the start of its
    // noteLine.
    return dat + kVT + tim + kVT + log + kVT + par + kVT + im + kVT;
}

quint32 Note::colour() const
{
    // The first character is skipped and the next eight are taken. For "$800000FF" this gives
    // "800000FF", which is 0x800000FF; a cvet shorter than nine characters leaves fewer than eight
    // and fails the size test.
    const QString hex = cvet.mid(1, 8);
    bool ok = hex.size() == 8;
    for (QChar c : hex)
        ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
    // Eight hexadecimal digits always fit in quint32, so once ok holds the conversion cannot fail.
    return ok ? hex.toUInt(nullptr, 16) : kNoteDefaultColour;
}

QString noteColourCss(quint32 argb)
{
    // Alpha becomes a fraction with three decimals: the default 0xFF0061B0 gives
    // "rgba(0,97,176,1.000)".
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((argb >> 16) & 0xFF)
        .arg((argb >> 8) & 0xFF)
        .arg(argb & 0xFF)
        .arg(((argb >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}

QList<Note> parseNotes(const QString &text)
{
    QList<Note> notes;
    // A CR before each LF is chopped, so CR LF and bare LF files parse alike, and empty lines,
    // such as the one after the final line feed, give no note.
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line written by noteLine splits into nine parts, the last of them empty after the
        // closing VT, and only the first eight are used.
        const QStringList f = line.split(kVT);
        const auto at = [&f](int i) { return i < f.size() ? f[i] : QString(); };
        // Fields are assigned in declaration order (dat, tim, log, par, im, dolgn, message, cvet);
        // at() turns any missing field into an empty string, so a short or broken line still gives
        // a Note.
        notes.append(Note{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
    }
    return notes;
}

QList<Note> notesOfDate(const QString &text, const QString &date)
{
    QList<Note> r;
    // The whole file is parsed on every call, and the date must match the dat field character for
    // character.
    for (const Note &n : parseNotes(text))
        if (n.dat == date)
            r.append(n);
    return r;
}

QString noteLine(const Note &n)
{
    // Eight fields, each followed by VT, then CR LF. parseNotes gives back the same Note as long
    // as no field contains VT or a line feed.
    return n.key() + n.dolgn + kVT + n.message + kVT + n.cvet + kVT + QStringLiteral("\r\n");
}

QUrl notesFileUrl(const QString &host, const QString &port)
{
    bool ok = false;
    // The digit test limits the text to one to five decimal digits, and the range test then
    // rejects values such as "0" or "65536".
    const int p = port.toInt(&ok);
    const bool digits = !port.isEmpty() && port.size() <= 5 &&
                        std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!ok || !digits || p < 1 || p > 65535)
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // The host is trimmed, and a host that still leaves the URL invalid or host-less also yields
    // an empty URL.
    url.setHost(host.trimmed());
    url.setPort(p);
    url.setPath(QStringLiteral("/zametki/data.ini"));
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

NotesClient::NotesClient(QObject *parent) : QObject(parent)
{
    // The request goes straight to the server. A 3xx answer is not followed and reaches done with
    // a status other than 200, so finished() carries "".
    m_nam.setProxy(QNetworkProxy::NoProxy);
    m_nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_deadline.setSingleShot(true);
    // This timer bounds the whole request at 2 × kTimeoutMs, while the transfer time-out only
    // catches stalls; aborting still ends in done(), which sees no valid status or a broken 200
    // and gives kHttpError.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // finished() follows with an error
    });
}

NotesClient::~NotesClient()
{
    // The reply is abandoned first so that none of its signals reaches a destroyed client.
    abandon();
}

void NotesClient::abandon()
{
    if (!m_reply)
        return;
    QNetworkReply *r = m_reply;
    // m_reply is cleared and the reply disconnected before abort(), so the finished() that abort
    // emits does not run done() or emit a result for an abandoned request.
    m_reply = nullptr;
    r->disconnect(this);
    r->abort();
    // deleteLater() is used because abandon may run while the reply is inside one of its own
    // signals.
    r->deleteLater();
}

void NotesClient::ZaprosHTTP(const QUrl &url, const QString &login, const QString &password)
{
    abandon();
    m_body.clear();
    m_tooBig = false;
    if (url.isEmpty() || !url.isValid()) {
        // Queued so that finished() is never emitted from within ZaprosHTTP, the same as on the
        // network path.
        QMetaObject::invokeMethod(this, [this] { emit finished(kHttpError); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest req(url);
    // The credentials are sent with the first request, without waiting for a 401 challenge.
    req.setRawHeader("Authorization", basicAuthorization(login, password));
    req.setRawHeader("Connection", "close");
    req.setTransferTimeout(kTimeoutMs);
    // The notes file is always fetched from the network, and the request is kept on HTTP/1.1.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    m_reply = m_nam.get(req);
    // Bounds what the reply buffers itself before readBody drains it.
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::readyRead, this, &NotesClient::readBody);
    connect(m_reply, &QNetworkReply::finished, this, &NotesClient::done);
    m_deadline.start(2 * kTimeoutMs);
}

void NotesClient::readBody()
{
    if (!m_reply)
        return;
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(64 * 1024);
        // The bound is checked before appending, so a body of exactly kMaxBody bytes is kept and
        // one byte more aborts. The abort then leads to done(), which reports kHttpError because
        // m_tooBig is set.
        if (m_body.size() + chunk.size() > kMaxBody) {
            m_tooBig = true;
            m_reply->abort();
            return;
        }
        m_body += chunk;
    }
}

void NotesClient::done()
{
    // A reply that was abandoned, or already finished, leaves m_reply null, so late signals do
    // nothing.
    if (!m_reply)
        return;
    m_deadline.stop();
    // Drains bytes that arrived together with finished() without a readyRead of their own.
    if (!m_tooBig)
        readBody();
    QNetworkReply *r = m_reply;
    m_reply = nullptr;
    // The deletion is deferred, so r can still be read below.
    r->deleteLater();
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString result;
    // An invalid status means no HTTP answer (no connection, time-out or abort): kHttpError.
    // Status 200 without error gives the body, 200 with an error gives kHttpError, and any other
    // status leaves result empty.
    if (m_tooBig || !status.isValid())
        result = kHttpError;
    else if (status.toInt() == 200 && r->error() == QNetworkReply::NoError)
        result = QString::fromUtf8(m_body);
    else if (status.toInt() == 200)
        result = kHttpError; // the answer broke off
    if (result == QLatin1String("\n"))
        result.clear();
    // The buffer is freed before the result goes out; the next request starts with it empty
    // anyway.
    m_body.clear();
    emit finished(result);
}

} // namespace raspedit

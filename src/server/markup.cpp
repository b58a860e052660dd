// The two markup steps of a note and the safe rich text made of them.
#include "markup.h"

#include <QUrl>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

const QChar kLt(0xE000); // a "<" of the note itself while the steps run
const QChar kGt(0xE001); // a ">" of the note itself

// Whether a text of mas_do() ends at p. All but the tags are one character;
// every tag ends with ">".
bool precededByDo(const QString &s, qsizetype p)
{
    if (p <= 0)
        return false;
    const char16_t c = s[p - 1].unicode();
    if (c != u'>')
        return c == u' ' || c == u'*' || c == u'_' || c == u'~' || c == u'#' || c == u',' || c == u'\n';
    const QStringView before = QStringView(s).left(p);
    for (const QString &d : mas_do())
        if (before.endsWith(d))
            return true;
    return false;
}

// Whether a text of mas_posle() starts after k. All but the tags are one
// character; every tag starts with "<".
bool followedByPosle(const QString &s, qsizetype k)
{
    if (k + 1 >= s.size())
        return false;
    const char16_t c = s[k + 1].unicode();
    if (c != u'<')
        return c == u' ' || c == u'*' || c == u'_' || c == u'~' || c == u'#' || c == u'.' || c == u'?' ||
               c == u'!' || c == u':' || c == u',' || c == u'\n';
    const QStringView after = QStringView(s).mid(k + 1);
    for (const QString &d : mas_posle())
        if (after.startsWith(d))
            return true;
    return false;
}

// One mark pass in a single sweep. Going left to right, a mark that may open
// pairs with the first mark after it that may close and is not taken yet; once
// an opening mark finds none, no later one can. Whether a mark may open or close
// depends only on its neighbours in the text as given: a mark turned into a tag
// still counts as a mark there ("*" and the tags are in both lists), and the
// tags contain no marks, so the marks can be classed once before pairing.
QString markPass(QString s, QChar mark, const QString &tag)
{
    if (!s.contains(mark)) {
        if (s.startsWith(u' '))
            s.remove(0, 1);
        if (s.endsWith(u' '))
            s.chop(1);
        return s;
    }
    if (s.startsWith(mark))
        s.prepend(u' ');
    if (s.endsWith(mark))
        s.append(u' ');
    const qsizetype n = s.size();
    // The marks that may close, in text order; the next free one is at `next`.
    std::vector<qsizetype> closers;
    for (qsizetype q = 0; q < n; ++q)
        if (s[q] == mark && followedByPosle(s, q))
            closers.push_back(q);
    enum : char { Text, Open, Close };
    std::vector<char> role(size_t(n), Text);
    size_t next = 0; // closers before it are before the current mark or taken
    for (qsizetype p = 0; p < n; ++p) {
        if (s[p] != mark || role[size_t(p)] == Close || !precededByDo(s, p))
            continue;
        while (next < closers.size() && closers[next] <= p)
            ++next;
        if (next == closers.size())
            break; // no closing mark after p: none after a later mark either
        role[size_t(p)] = Open;
        role[size_t(closers[next++])] = Close;
    }
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    QString out;
    out.reserve(n + 8);
    qsizetype copied = 0; // s before it is in out
    for (qsizetype i = 0; i < n; ++i) {
        if (role[size_t(i)] == Text)
            continue;
        out += QStringView(s).mid(copied, i - copied);
        out += role[size_t(i)] == Open ? open : close;
        copied = i + 1;
    }
    out += QStringView(s).mid(copied);
    if (out.startsWith(u' '))
        out.remove(0, 1);
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

// One address pass in a single sweep: the text is copied to `out` as it is
// read, and the last "<a:" and "</a>" written so far tell whether an address
// found next stands inside a link.
QString addressPass(const QString &s, const QString &prefix, const QString &targetPrefix)
{
    QString out;
    out.reserve(s.size() + 16);
    qsizetype lastOpen = -1, lastClose = -1, scanned = 0;
    const auto append = [&](QStringView part) {
        out += part;
        // Tags may straddle the joint: look a few characters back.
        for (qsizetype i = std::max<qsizetype>(scanned - 3, 0); (i = out.indexOf(u'<', i)) >= 0; ++i) {
            const QStringView at = QStringView(out).mid(i);
            if (at.startsWith(QLatin1String("<a:")))
                lastOpen = std::max(lastOpen, i);
            else if (at.startsWith(QLatin1String("</a>")))
                lastClose = std::max(lastClose, i);
        }
        scanned = out.size();
    };
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = s.indexOf(prefix, from);
        if (pos < 0)
            break;
        append(QStringView(s).mid(from, pos - from));
        if (lastOpen > lastClose) { // inside a link
            append(QStringView(s).mid(pos, prefix.size()));
            from = pos + prefix.size();
            continue;
        }
        qsizetype end = pos + prefix.size();
        while (end < s.size() && s[end] != u' ' && s[end] != u'\n' && s[end] != u'<')
            ++end;
        const QString addr = s.mid(pos, end - pos);
        append(QStringLiteral("<b><a:") + targetPrefix + addr + u'>' + addr + QStringLiteral("</a></b>"));
        from = end;
    }
    append(QStringView(s).mid(from));
    return out;
}

QString restored(QString text)
{
    text.replace(kLt, u'<');
    text.replace(kGt, u'>');
    return text;
}

} // namespace

const QStringList &mas_do()
{
    static const QStringList l = {u" "_s,   u"*"_s,    u"_"_s,    u"~"_s,    u"#"_s,    u"<b>"_s,
                                  u"<u>"_s, u"<i>"_s,  u"<s>"_s,  u"</b>"_s, u"</u>"_s, u"</i>"_s,
                                  u"</s>"_s, u"<br>"_s, u","_s,    u"\n"_s};
    return l;
}

const QStringList &mas_posle()
{
    static const QStringList l = {u" "_s,   u"*"_s,   u"_"_s,   u"~"_s,    u"#"_s,    u"."_s,    u"?"_s,
                                  u"!"_s,   u":"_s,   u"<b>"_s, u"<u>"_s,  u"<i>"_s,  u"<s>"_s,  u"</b>"_s,
                                  u"</u>"_s, u"</i>"_s, u"</s>"_s, u"<br>"_s, u","_s,    u"\n"_s};
    return l;
}

QString SoobBezTegov(const QString &s)
{
    QString r = s;
    r.replace(QLatin1String("<br>"), QLatin1String("\n"));
    return r;
}

QString SoobSTegami(const QString &s)
{
    QString r = s;
    r = markPass(r, u'*', QStringLiteral("b"));
    r = markPass(r, u'~', QStringLiteral("s"));
    r = markPass(r, u'_', QStringLiteral("i"));
    r = markPass(r, u'#', QStringLiteral("u"));
    r = addressPass(r, QStringLiteral("https://"), QString());
    r = addressPass(r, QStringLiteral("http://"), QString());
    r = addressPass(r, QStringLiteral("www."), QStringLiteral("https://"));
    return r;
}

QString noteMarkup(const QString &message)
{
    return SoobSTegami(SoobBezTegov(message.left(kMaxNoteChars)));
}

bool noteLinkAllowed(const QString &url)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

QString noteLabelHtml(const QString &message)
{
    QString s = message.left(kMaxNoteChars);
    s.replace(kLt, QChar(QChar::ReplacementCharacter));
    s.replace(kGt, QChar(QChar::ReplacementCharacter));
    s = SoobBezTegov(s);
    s.replace(u'<', kLt);
    s.replace(u'>', kGt);
    const QString m = SoobSTegami(s);

    static const QStringList kTags = {u"<b>"_s, u"</b>"_s, u"<i>"_s, u"</i>"_s,
                                      u"<u>"_s, u"</u>"_s, u"<s>"_s, u"</s>"_s};
    QString out;
    out.reserve(m.size() * 2);
    QString text;
    const auto flushText = [&] {
        out += restored(text).toHtmlEscaped();
        text.clear();
    };
    int openLinks = 0; // anchors written and not yet closed
    std::vector<bool> linkStack;
    qsizetype i = 0;
    while (i < m.size()) {
        const QChar c = m[i];
        if (c == u'\n') {
            flushText();
            out += QLatin1String("<br>");
            ++i;
            continue;
        }
        if (c != u'<') {
            qsizetype j = i + 1; // the text up to the next tag or line feed
            while (j < m.size() && m[j] != u'<' && m[j] != u'\n')
                ++j;
            text += QStringView(m).mid(i, j - i);
            i = j;
            continue;
        }
        // Every "<" here was written by the steps: the note's own are placeholders.
        flushText();
        const QStringView rest = QStringView(m).mid(i);
        bool done = false;
        for (const QString &t : kTags) {
            if (rest.startsWith(t)) {
                out += t;
                i += t.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (rest.startsWith(QLatin1String("</a>"))) {
            if (!linkStack.empty()) {
                if (linkStack.back()) {
                    out += QLatin1String("</a>");
                    --openLinks;
                }
                linkStack.pop_back();
            }
            i += 4;
            continue;
        }
        if (rest.startsWith(QLatin1String("<a:"))) {
            const qsizetype close = m.indexOf(u'>', i + 3);
            if (close >= 0) {
                const QString target = restored(m.mid(i + 3, close - i - 3));
                const bool ok = noteLinkAllowed(target);
                if (ok) {
                    const QString href = QString::fromLatin1(QUrl(target).toEncoded());
                    out += QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">");
                    ++openLinks;
                }
                linkStack.push_back(ok);
                i = close + 1;
                continue;
            }
        }
        text += c; // not a tag of the steps: shown as it is
        ++i;
    }
    flushText();
    for (; openLinks > 0; --openLinks)
        out += QLatin1String("</a>");
    return out;
}

QByteArray basicAuthorization(const QString &login, const QString &password)
{
    return QByteArrayLiteral("Basic ") + (login + u':' + password).toUtf8().toBase64();
}

} // namespace raspedit

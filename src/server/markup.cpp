// The two markup steps of a note and the safe rich text made of them.
#include "markup.h"

#include <QUrl>

#include <vector>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

const QChar kLt(0xE000); // a "<" of the note itself while the steps run
const QChar kGt(0xE001); // a ">" of the note itself

bool precededByDo(const QString &s, qsizetype p)
{
    const QStringView before = QStringView(s).left(p);
    for (const QString &d : mas_do())
        if (before.endsWith(d))
            return true;
    return false;
}

bool followedByPosle(const QString &s, qsizetype k)
{
    const QStringView after = QStringView(s).mid(k + 1);
    for (const QString &d : mas_posle())
        if (after.startsWith(d))
            return true;
    return false;
}

QString markPass(QString s, QChar mark, const QString &tag)
{
    if (s.startsWith(mark))
        s.prepend(u' ');
    if (s.endsWith(mark))
        s.append(u' ');
    const QString open = u'<' + tag + u'>';
    const QString close = QStringLiteral("</") + tag + u'>';
    // Once no closing mark is found after p, none is found after a later p
    // either (nothing changes in between): later searches are skipped.
    bool noCloser = false;
    qsizetype p = 0;
    while (p < s.size()) {
        if (!noCloser && s[p] == mark && precededByDo(s, p)) {
            qsizetype k = -1;
            for (qsizetype q = p + 1; q < s.size(); ++q) {
                if (s[q] == mark && followedByPosle(s, q)) {
                    k = q;
                    break;
                }
            }
            if (k < 0) {
                noCloser = true;
            } else {
                s.replace(k, 1, close);
                s.replace(p, 1, open);
                p += 3;
                continue;
            }
        }
        ++p;
    }
    if (s.startsWith(u' '))
        s.remove(0, 1);
    if (s.endsWith(u' '))
        s.chop(1);
    return s;
}

bool insideLink(const QString &s, qsizetype pos)
{
    const qsizetype a = s.lastIndexOf(QLatin1String("<a:"), pos);
    if (a < 0)
        return false;
    return a > s.lastIndexOf(QLatin1String("</a>"), pos);
}

QString addressPass(QString s, const QString &prefix, const QString &targetPrefix)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = s.indexOf(prefix, from);
        if (pos < 0)
            break;
        if (insideLink(s, pos)) {
            from = pos + prefix.size();
            continue;
        }
        qsizetype end = pos + prefix.size();
        while (end < s.size() && s[end] != u' ' && s[end] != u'\n' && s[end] != u'<')
            ++end;
        const QString addr = s.mid(pos, end - pos);
        const QString repl = QStringLiteral("<b><a:") + targetPrefix + addr + u'>' + addr + QStringLiteral("</a></b>");
        s.replace(pos, end - pos, repl);
        from = pos + repl.size();
    }
    return s;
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
            text += c;
            ++i;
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

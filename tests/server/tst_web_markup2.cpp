// The note markup on hostile and random input: the same result as the plain
// (rescanning) way of making it, and a day page full of worst-case notes made
// quickly.
#include "server/markup.h"
#include "server/notes.h"
#include "server/webpages.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace raspedit;

namespace reference {

// The passes as first written: each opening mark searches the rest of the text
// for its closing mark and the text is rewritten in place.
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


QString steps(const QString &s)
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

} // namespace reference

class TstWebMarkup2 : public QObject
{
    Q_OBJECT
private slots:
    void sameAsReference();
    void worstCaseDayPageIsFast();
};

void TstWebMarkup2::sameAsReference()
{
    // Pieces that meet in every way: marks, blanks, punctuation, tags of the
    // passes typed by hand, line breaks, addresses and link syntax.
    static const QStringList pieces = {
        u"*"_qs, u"~"_qs, u"_"_qs, u"#"_qs, u" "_qs, u"x"_qs, u"ы"_qs, u"."_qs, u","_qs, u"!"_qs, u":"_qs,
        u"\n"_qs, u"<br>"_qs, u"<b>"_qs, u"</b>"_qs, u"<i>"_qs, u"</s>"_qs, u"<"_qs, u">"_qs, u"/"_qs,
        u"http://"_qs, u"https://"_qs, u"www."_qs, u"<a:"_qs, u"</a>"_qs, u"a.ru"_qs};
    QRandomGenerator rng(23);
    for (int round = 0; round < 20000; ++round) {
        QString in;
        const int len = int(rng.bounded(1, 30));
        const int alphabet = int(rng.bounded(4, int(pieces.size()) + 1)); // fewer kinds: more pairs
        for (int i = 0; i < len; ++i)
            in += pieces[rng.bounded(alphabet)];
        const QString want = reference::steps(SoobBezTegov(in));
        const QString got = SoobSTegami(SoobBezTegov(in));
        if (got != want)
            QFAIL(qPrintable(u"«"_qs + in + u"» gives «"_qs + got + u"», expected «"_qs + want + u"»"_qs));
    }
    // Long nested and unpaired runs.
    for (const QString &in : {u" *x"_qs.repeated(250), u" *a"_qs.repeated(300) + u" a*"_qs.repeated(300),
                              u"_*~#"_qs.repeated(200) + u" "_qs + u"#~*_ "_qs.repeated(200),
                              u"www.a "_qs.repeated(200), u"http://a.ru/*x*<br>"_qs.repeated(100)})
        QCOMPARE(SoobSTegami(SoobBezTegov(in)), reference::steps(SoobBezTegov(in)));
}

void TstWebMarkup2::worstCaseDayPageIsFast()
{
    // A notes file of 1 MiB of notes that each open and close a mark at every
    // other character, with the page around them.
    PublishedDay day;
    day.classes = {u"5а"_qs};
    day.rows = {{{u"Русский"_qs, u"12"_qs, u"Петров"_qs}}};
    const QList<QString> kinds = {u" *x"_qs.repeated(250), u" *a"_qs.repeated(125) + u" a*"_qs.repeated(125),
                                  u" _a"_qs.repeated(125) + u" a_"_qs.repeated(125)};
    QList<Note> notes;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 1024 * 1024; ++i) {
        Note n{u"11.12.2026"_qs, u"08:00"_qs, u"zavuch"_qs, QString::number(i), u"Завуч"_qs, u"Завуч"_qs,
               kinds[i % kinds.size()], u"$FF0061B0"_qs};
        bytes += noteLine(n).toUtf8().size();
        notes.append(n);
    }
    QElapsedTimer t;
    t.start();
    const QByteArray page = web::dayPage(QDate(2026, 12, 11), day, notes);
    const qint64 ms = t.elapsed();
    qInfo("%lld notes, %lld bytes of notes: page of %lld bytes in %lld ms", qlonglong(notes.size()),
          qlonglong(bytes), qlonglong(page.size()), ms);
    QVERIFY(page.contains("<b>a <b>a"));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms))); // a few tens of ms; generous for loaded machines
}

QTEST_GUILESS_MAIN(TstWebMarkup2)
#include "tst_web_markup2.moc"

// The school server's day pages: made once per state of the data and kept in
// a bounded store; the note form's token and the refusal of forms posted from
// elsewhere.
#include "server/pagecache.h"
#include "server/schoolserver.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace Qt::StringLiterals;

class TstWebPages : public QObject
{
    Q_OBJECT
private slots:
    void dayPageMadeOncePerChange();
    void pageCacheIsBounded();
    void noteFormFromElsewhereRefused();
};

namespace {

WebRequest get(const QString &path)
{
    WebRequest r;
    r.method = QHttpServerRequest::Method::Get;
    r.url = QUrl(path);
    r.remote = u"10.0.0.9"_s;
    return r;
}

Note note(const QString &text)
{
    return Note{u"09.12.2026"_s, u"08:00"_s, u"z"_s, u"p"_s, u"Завуч"_s, u"Завуч"_s, text, u"$FF0061B0"_s};
}

} // namespace

void TstWebPages::dayPageMadeOncePerChange()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    const QDate d(2026, 12, 9);
    QVERIFY(store.publish(d, u"z"_s, u"5а$6б$||Русский$12$Иванова$Физика$14$Петров$|"_s));
    QVERIFY(store.addNote(note(u"первая"_s)));
    SchoolServer s(store, ServerOptions{});
    s.setLog({});
    const auto page = [&](const QString &path) { return QString::fromUtf8(s.webAnswer(get(path)).body); };

    QString p = page(u"/day/09.12.2026"_s);
    QVERIFY(p.contains(u"Русский"_s) && p.contains(u"первая"_s));
    // A note written into the file behind the server's back is not seen: the
    // page was kept.
    QFile f(dir.filePath(u"zametki/data.ini"_s));
    QVERIFY(f.open(QIODevice::Append));
    f.write(noteLine(note(u"тайком"_s)).toUtf8());
    f.close();
    QCOMPARE(page(u"/day/09.12.2026"_s), p);
    // Another query is another page.
    QVERIFY(!page(u"/day/09.12.2026?class=6%D0%B1"_s).contains(u"Русский"_s));

    // Every change through the store shows at once.
    QVERIFY(store.addNote(note(u"вторая"_s)));
    p = page(u"/day/09.12.2026"_s);
    QVERIFY(p.contains(u"вторая"_s) && p.contains(u"тайком"_s));
    QVERIFY(store.deleteNote(note(u"вторая"_s).key()));
    QVERIFY(!page(u"/day/09.12.2026"_s).contains(u"вторая"_s));
    QVERIFY(store.publish(d, u"z"_s, u"5а$6б$||Химия$12$Иванова$Физика$14$Петров$|"_s));
    p = page(u"/day/09.12.2026"_s);
    QVERIFY(p.contains(u"Химия"_s) && !p.contains(u"Русский"_s));
    QVERIFY(store.setMarks(d, publDigest(u"5а$6б$||Химия$12$Иванова$Физика$14$Петров$|"_s),
                           {PublMark{1, 1, u"5а"_s, u"замена"_s, u"Химия"_s, u"Сидоров"_s}}));
    QVERIFY(page(u"/day/09.12.2026"_s).contains(u"вместо Сидоров"_s));
    QVERIFY(store.setMarks(d, publDigest(u"5а$6б$||Химия$12$Иванова$Физика$14$Петров$|"_s), {}));
    QVERIFY(!page(u"/day/09.12.2026"_s).contains(u"вместо Сидоров"_s));
    QVERIFY(store.withdraw(d));
    QCOMPARE(s.webAnswer(get(u"/day/09.12.2026"_s)).status, 404);
}

void TstWebPages::pageCacheIsBounded()
{
    web::PageCache c(64 * 1024);
    const QByteArray page(10 * 1024, 'x');
    for (int i = 0; i < 100; ++i)
        c.insert(QString::number(i), 1, page);
    QVERIFY(c.count() <= 6);
    QCOMPARE(c.find(u"99"_s, 1), page);
    QVERIFY(c.find(u"0"_s, 1).isNull());      // the oldest went first
    QVERIFY(c.find(u"99"_s, 2).isNull());     // made from older data
    c.insert(u"big"_s, 1, QByteArray(100 * 1024, 'y'));
    QVERIFY(c.find(u"big"_s, 1).isNull());    // over the bound: not kept
    c.insert(u"new"_s, 2, page);               // a new version drops the rest
    QCOMPARE(c.count(), 1);
}

void TstWebPages::noteFormFromElsewhereRefused()
{
    QTemporaryDir dir;
    SchoolStore store(dir.path());
    QVERIFY(store.prepare());
    QVERIFY(store.publish(QDate(2026, 12, 9), u"z"_s, u"5а$||Русский$12$Иванова$|"_s));
    QVERIFY(store.accounts().setUser(u"zavuch"_s, u"сек рет 1"_s, u"Завуч"_s, u"Завуч"_s));
    SchoolServer s(store, ServerOptions{});
    s.setLog({});

    // The page carries a token for its client in the note form, also when it
    // comes from the kept pages.
    const auto tokenOf = [&](const QString &client) {
        WebRequest g = get(u"/day/09.12.2026"_s);
        g.remote = client;
        const QString page = QString::fromUtf8(s.webAnswer(g).body);
        return QRegularExpression(u"<input type=\"hidden\" name=\"token\" value=\"([0-9a-f]+)\">"_s)
            .match(page)
            .captured(1)
            .toLatin1();
    };
    const QByteArray mine = tokenOf(u"10.0.0.9"_s);
    QCOMPARE(mine.size(), 64);
    QCOMPARE(tokenOf(u"10.0.0.9"_s), mine);
    const QByteArray other = tokenOf(u"10.0.0.7"_s);
    QVERIFY(!other.isEmpty() && other != mine);

    const auto post = [&](const QByteArray &origin, const QByteArray &token) {
        WebRequest r;
        r.method = QHttpServerRequest::Method::Post;
        r.url = QUrl(u"/day/09.12.2026/zametka"_s);
        r.remote = u"10.0.0.9"_s;
        r.host = "school.example:8100";
        r.origin = origin;
        r.authorization = "Basic " + QByteArray("zavuch:сек рет 1").toBase64();
        r.body = "text=note&cvet=%24FF2E7D32" + (token.isNull() ? QByteArray() : "&token=" + token);
        return s.webAnswer(r).status;
    };
    QCOMPARE(post("null", mine), 403);                        // sandboxed frame, cross-site redirect
    QCOMPARE(post("http://evil.example", mine), 403);         // another site
    QCOMPARE(post("http://school.example:8101", mine), 403);  // another port
    QCOMPARE(post({}, {}), 403);                              // no Origin, no token
    QCOMPARE(post({}, QByteArray(64, 'a')), 403);             // a made-up token
    QCOMPARE(post({}, other), 403);                           // another client's token
    QCOMPARE(store.notesFile(), QByteArray());
    QCOMPARE(post({}, mine), 303);                            // the form's own token
    QCOMPARE(post("http://school.example:8100", {}), 303);    // this server's own page
    QCOMPARE(parseNotes(QString::fromUtf8(store.notesFile())).size(), 2);

    // Tokens hold for their time window and the next one, then no longer.
    web::FormTokens t;
    const qint64 now = 1'800'000'000;
    const QByteArray tok = t.token(u"a"_s, now);
    QVERIFY(t.valid(tok, u"a"_s, now + web::FormTokens::kWindowSecs));
    QVERIFY(!t.valid(tok, u"a"_s, now + 2 * web::FormTokens::kWindowSecs));
    QVERIFY(!web::FormTokens().valid(tok, u"a"_s, now)); // another server's secret
}

QTEST_GUILESS_MAIN(TstWebPages)
#include "tst_web_pages.moc"

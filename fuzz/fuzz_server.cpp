// The requests raspedit-server takes from the network. The first byte picks
// the side: even, dispatcher message lines (one a line); odd, one web
// request whose parts are separated by zero bytes: method and URL ("GET /"),
// Host, Origin, Authorization, body. The school folder has the account
// "fuzz" with the password "fuzz" (Basic ZnV6ejpmdXp6), so the seeds reach
// publishing, withdrawing and the note form; the server object is made anew
// for each input, so no input is refused for the failures of earlier ones.
#include "fuzzutil.h"
#include "server/schoolserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPasswordDigestor>

using namespace raspedit;
using namespace raspedit::fuzz;

namespace {

struct School
{
    std::unique_ptr<QTemporaryDir> dir = scratchFolder();
    std::unique_ptr<SchoolStore> store;
    int inputs = 0;

    School()
    {
        application();
        // One PBKDF2 round: a wrong password costs nothing, the file is sound.
        const QByteArray salt = "fuzz-salt";
        const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "fuzz", salt, 1, 32);
        const QJsonObject user{{QLatin1String("login"), QLatin1String("fuzz")},
                               {QLatin1String("name"), QStringLiteral("Проверка")},
                               {QLatin1String("post"), QStringLiteral("завуч")},
                               {QLatin1String("salt"), QString::fromLatin1(salt.toBase64())},
                               {QLatin1String("iterations"), 1},
                               {QLatin1String("hash"), QString::fromLatin1(hash.toBase64())}};
        QFile f(dir->filePath(QStringLiteral("accounts.json")));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QJsonDocument(QJsonObject{{QLatin1String("users"), QJsonArray{user}}}).toJson()) <= 0)
            std::abort();
        f.close();
        reset();
    }

    // The folder as at the start: no published days, no notes.
    void reset()
    {
        store.reset();
        for (const QString &sub : {QStringLiteral("days"), QStringLiteral("zametki")})
            QDir(dir->filePath(sub)).removeRecursively();
        store = std::make_unique<SchoolStore>(dir->path());
        if (!store->prepare() || !store->accounts().load() || store->accounts().size() != 1)
            std::abort();
    }
};

QHttpServerRequest::Method methodOf(const QByteArray &name)
{
    using M = QHttpServerRequest::Method;
    static const QList<QPair<QByteArray, M>> kMethods = {{"GET", M::Get},   {"POST", M::Post},       {"PUT", M::Put},
                                                         {"HEAD", M::Head}, {"DELETE", M::Delete}, {"OPTIONS", M::Options}};
    for (const auto &[n, m] : kMethods)
        if (n == name)
            return m;
    return M::Unknown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static School school;
    if (size < 1)
        return 0;
    if (++school.inputs % 500 == 0)
        school.reset(); // keeps the folder small, so listing it stays cheap
    ServerOptions o;
    o.port = 0;
    o.httpPort = 0;
    SchoolServer server(*school.store, o);
    server.setLog([](const QString &) {});
    const QByteArray input = bytesOf(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        for (const QByteArray &line : input.split('\n')) {
            bool drop = false;
            const QByteArray reply = server.answer(QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line),
                                                   QStringLiteral("192.0.2.1"), drop);
            check(drop == reply.isEmpty(), "an answer to a dropped message, or no answer to a kept one");
            check(drop || reply == "error" || reply.startsWith("soobs") || reply.startsWith("conec") || reply == "zameV",
                  "an answer of an unknown kind");
            if (drop)
                break;
        }
        return 0;
    }
    const QList<QByteArray> p = input.split('\0');
    const auto at = [&p](int i) { return i < p.size() ? p[i] : QByteArray(); };
    WebRequest r;
    const QByteArray first = at(0);
    const qsizetype sp = first.indexOf(' ');
    r.method = methodOf(sp < 0 ? first : first.left(sp));
    r.url = QUrl::fromEncoded(sp < 0 ? QByteArray("/") : first.mid(sp + 1));
    r.host = at(1);
    r.origin = at(2);
    r.authorization = at(3);
    r.body = at(4);
    r.remote = QStringLiteral("192.0.2.2");
    const WebReply rep = server.webAnswer(r);
    check(rep.status >= 200 && rep.status < 600, "a status out of range");
    check(!rep.body.toLower().contains("<script"), "a script in a page");
    check(rep.location.isEmpty() || rep.location.startsWith("/day/"), "a redirect off the site");
    return 0;
}

// What the dispatcher client receives in one poll. A "conec" reply names the
// port of the notes file: whatever it holds, the notes request must go to the
// host of the settings and nowhere else.
#include "fuzzutil.h"
#include "server/dispatcher.h"
#include "server/notes.h"

using namespace raspedit;
using namespace raspedit::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    const QString received = QString::fromUtf8(bytesOf(data, size));
    const DispatcherReply r = parseDispatcherReply(received);
    switch (r.kind) {
    case DispatcherReply::Kind::Soobs:
        check(received.startsWith(QLatin1String("soobs")) && received.mid(5) == r.text, "the text of soobs");
        break;
    case DispatcherReply::Kind::Conec:
        for (const QString &host : {QStringLiteral("10.0.0.7"), QStringLiteral("school.example")}) {
            const QUrl url = notesFileUrl(host, r.port);
            if (url.isEmpty())
                continue;
            check(url.host() == host && url.userInfo().isEmpty() && url.path() == QLatin1String("/zametki/data.ini") &&
                      !url.hasQuery() && !url.hasFragment() && url.scheme() == QLatin1String("http"),
                  "the notes request leaves the configured host");
            check(url.port() == r.port.toInt(), "the port of the notes request");
        }
        break;
    case DispatcherReply::Kind::Error:
        check(received == QLatin1String("error"), "error is exactly error");
        break;
    case DispatcherReply::Kind::ZameV:
    case DispatcherReply::Kind::None:
        break;
    }
    return 0;
}

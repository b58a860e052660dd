// raspedit-server --dir DIR add-user LOGIN [--name NAME] [--post POST]
// raspedit-server --dir DIR serve [--listen ADDR] [--port P] [--http-port H] [options]
// The school's own schedule server (see server/schoolserver.h).
#include "server/schoolserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace raspedit;

namespace {

// Writes the message and a newline to standard error as UTF-8 and returns the code, so a caller
// can end with "return fail(...)". Usage mistakes use 2; failures of the store, the accounts or
// the server use the default 1.
int fail(const QString &message, int code = 1)
{
    const QByteArray b = (message + u'\n').toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    return code;
}

// Printed to standard output for --help (exit 0), and to standard error after a malformed command
// line (exit 2).
const char *kUsage = "raspedit-server --dir DIR add-user LOGIN [--name NAME] [--post POST]\n"
                     "raspedit-server --dir DIR serve [--listen ADDR] [--port P] [--http-port H] [options]\n"
                     "  add-user   adds or changes a staff account; asks for the password twice on a\n"
                     "             terminal, else reads it as one line from standard input\n"
                     "  serve      runs the server (default 127.0.0.1, dispatcher port 5100, web port 8100;\n"
                     "             port 0 takes any free port); logs one line per request\n"
                     "serve options:\n"
                     "  --tls-cert FILE --tls-key FILE  also serve the web side over HTTPS (PEM files)\n"
                     "  --https-port P           its port (default 8443)\n"
                     "  --max-connections N      connections at once on each side (100)\n"
                     "  --max-per-address N      of them from one address (10)\n"
                     "  --reserved-slots N       the last ones kept for addresses holding none (5; fewer\n"
                     "                           than --max-connections)\n"
                     "  --idle-timeout MS        close a connection idle this long (10000)\n"
                     "  --header-timeout MS      a web request's line and headers must come within (10000)\n"
                     "  --send-timeout MS        close a client that takes no reply bytes this long (60000)\n"
                     "  --lifetime MS            close any connection after (60000)\n"
                     "  --max-queued BYTES       reply bytes queued for one web client (1048576)\n"
                     "  --max-requests N         web requests on one connection (1000)\n";

// Reads one line from standard input. Any prompt goes to standard error, so standard output stays
// free for results.
QString readLine(bool echo, const char *prompt)
{
    if (prompt)
        std::fputs(prompt, stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO);
    // Echo is turned off only on a terminal and only when asked. The old settings are kept so they
    // can be restored after the line is read.
    if (tty && !echo) {
        tcgetattr(STDIN_FILENO, &old);
        termios t = old;
        t.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    QByteArray line;
    int c;
    // At most 4096 bytes are collected. The newline is not kept, and end of input also ends the
    // line.
    while ((c = std::fgetc(stdin)) != EOF && c != '\n' && line.size() < 4096)
        line += char(c);
    if (tty && !echo) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        // The Enter the user typed was not echoed, so a newline is written here to move the
        // cursor.
        std::fputc('\n', stderr);
    }
    // Input that ends lines with CR LF gives the same text as input ending with LF.
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// args holds the words after "add-user": the login comes first, then --name and --post pairs. An
// option given last without a value falls through to the unknown-parameter error.
int addUser(SchoolStore &store, QStringList args)
{
    if (args.isEmpty())
        return fail(QString::fromLatin1(kUsage), 2);
    const QString login = args.takeFirst();
    QString name, post;
    while (!args.isEmpty()) {
        const QString o = args.takeFirst();
        if (o == QLatin1String("--name") && !args.isEmpty())
            name = args.takeFirst();
        else if (o == QLatin1String("--post") && !args.isEmpty())
            post = args.takeFirst();
        else
            return fail(QStringLiteral("Неизвестный параметр: %1").arg(o), 2);
    }
    // The login is checked before any password is asked, so a bad login fails without a prompt.
    if (const QString why = Accounts::loginRefusal(login); !why.isEmpty())
        return fail(QStringLiteral("Недопустимый логин. ") + why);
    QString password;
    // On a terminal the password is typed twice without echo and both entries must match. From a
    // pipe or file it is read as a single line with no prompt.
    if (isatty(STDIN_FILENO)) {
        password = readLine(false, "Пароль: ");
        if (readLine(false, "Ещё раз: ") != password)
            return fail(QStringLiteral("Пароли не совпадают"));
    } else {
        password = readLine(true, nullptr);
    }
    if (const QString why = Accounts::passwordRefusal(password); !why.isEmpty())
        return fail(QStringLiteral("Недопустимый пароль. ") + why);
    // A refusal from the accounts store ends with its error text and exit code 1. On success a
    // confirmation goes to standard output.
    if (!store.accounts().setUser(login, password, name, post))
        return fail(store.accounts().error());
    std::printf("%s\n", QStringLiteral("Учётная запись %1 сохранена").arg(login).toUtf8().constData());
    return 0;
}

// A whole number in [min, max] into `into`.
template<typename T>
bool parseNumber(const QString &s, T &into, qint64 min, qint64 max)
{
    bool ok = false;
    // The value is parsed as 64-bit first, so a value too large for T fails the range check
    // instead of being cut down. With min 100 and max 86400000, both "50" and "90000000" fail and
    // leave into unchanged.
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < min || v > max)
        return false;
    into = T(v);
    return true;
}

bool parsePort(const QString &s, quint16 &port)
{
    bool ok = false;
    const int p = s.toInt(&ok);
    // Port 0 is accepted; the usage text says it takes any free port. An empty or non-numeric
    // value fails.
    if (!ok || p < 0 || p > 65535)
        return false;
    port = quint16(p);
    return true;
}

// The serve options that take milliseconds and counts, by name.
int ServerOptions::*timeOption(const QString &opt)
{
    // Returns a pointer to a ServerOptions member, so main parses every timeout in one branch
    // through o.*t. nullptr tells main to try the next kind of option.
    if (opt == QLatin1String("--idle-timeout"))
        return &ServerOptions::idleTimeoutMs;
    if (opt == QLatin1String("--header-timeout"))
        return &ServerOptions::headerTimeoutMs;
    if (opt == QLatin1String("--send-timeout"))
        return &ServerOptions::sendTimeoutMs;
    if (opt == QLatin1String("--lifetime"))
        return &ServerOptions::maxLifetimeMs;
    return nullptr;
}

// The same scheme for the count options.
int ServerOptions::*countOption(const QString &opt)
{
    if (opt == QLatin1String("--max-connections"))
        return &ServerOptions::maxConnections;
    if (opt == QLatin1String("--max-per-address"))
        return &ServerOptions::maxPerAddress;
    if (opt == QLatin1String("--reserved-slots"))
        return &ServerOptions::reservedSlots;
    if (opt == QLatin1String("--max-requests"))
        return &ServerOptions::maxRequestsPerConnection;
    return nullptr;
}

// SIGINT and SIGTERM end the event loop through a pipe: a signal handler may
// only write to it.
int g_signalPipe[2] = {-1, -1};

// Writes one byte to the pipe's write end. The notifier on the read end then quits the event loop
// from ordinary code. The result of the write is ignored, since nothing useful can be done about
// it here.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString dir;
    ServerOptions o;
    // Only --dir and --help may come before the command. The first word not starting with '-' is
    // the command, and an unknown leading option exits with 2.
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--dir") && !args.isEmpty())
            dir = args.takeFirst();
        else if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else
            return fail(QStringLiteral("Неизвестный параметр: %1\n").arg(opt) + QString::fromLatin1(kUsage), 2);
    }
    if (dir.isEmpty() || args.isEmpty())
        return fail(QString::fromLatin1(kUsage), 2);
    const QString command = args.takeFirst();
    // The store is prepared before either command's own arguments are read, so a directory that
    // cannot be prepared fails for add-user too.
    SchoolStore store(dir);
    if (!store.prepare())
        return fail(store.error());
    if (command == QLatin1String("add-user"))
        return addUser(store, args);
    if (command != QLatin1String("serve"))
        return fail(QString::fromLatin1(kUsage), 2);

    // Each serve option takes the next word as its value. When it is the last word the value is
    // empty, which every branch below rejects, so a missing value is reported like a bad one.
    while (!args.isEmpty()) {
        const QString opt = args.takeFirst();
        const QString v = args.isEmpty() ? QString() : args.takeFirst();
        if (opt == QLatin1String("--listen")) {
            if (!o.listen.setAddress(v))
                return fail(QStringLiteral("Неверный адрес: %1").arg(v), 2);
        } else if (opt == QLatin1String("--port")) {
            if (!parsePort(v, o.port))
                return fail(QStringLiteral("Неверный порт: %1").arg(v), 2);
        } else if (opt == QLatin1String("--http-port")) {
            if (!parsePort(v, o.httpPort))
                return fail(QStringLiteral("Неверный порт: %1").arg(v), 2);
        } else if (opt == QLatin1String("--https-port")) {
            if (!parsePort(v, o.httpsPort))
                return fail(QStringLiteral("Неверный порт: %1").arg(v), 2);
        } else if (opt == QLatin1String("--tls-cert") || opt == QLatin1String("--tls-key")) {
            if (v.isEmpty())
                return fail(QStringLiteral("Не указан файл для %1").arg(opt), 2);
            (opt == QLatin1String("--tls-cert") ? o.tlsCertFile : o.tlsKeyFile) = v;
        } else if (const auto t = timeOption(opt)) { // milliseconds
            // Timeouts run from 100 ms up to one day (86400000 ms).
            if (!parseNumber(v, o.*t, 100, 24 * 3600 * 1000))
                return fail(QStringLiteral("Неверное время ожидания: %1").arg(v), 2);
        } else if (const auto n = countOption(opt)) {
            // Counts run from 1 to one million, except --reserved-slots, which may be 0.
            if (!parseNumber(v, o.*n, opt == QLatin1String("--reserved-slots") ? 0 : 1, 1000000))
                return fail(QStringLiteral("Неверное число для %1: %2").arg(opt, v), 2);
        } else if (opt == QLatin1String("--max-queued")) {
            // Queued reply bytes run from 65536 up to 4294967296.
            if (!parseNumber(v, o.maxQueuedBytes, 64 * 1024, qint64(1) << 32))
                return fail(QStringLiteral("Неверное число для %1: %2").arg(opt, v), 2);
        } else {
            return fail(QStringLiteral("Неизвестный параметр: %1").arg(opt), 2);
        }
    }
    // Either both the certificate and the key are given, or neither is.
    if (o.tlsCertFile.isEmpty() != o.tlsKeyFile.isEmpty())
        return fail(QStringLiteral("Параметры --tls-cert и --tls-key задаются вместе"), 2);
    // Having no accounts only triggers a warning; the server still starts.
    if (store.accounts().size() == 0)
        std::fputs("raspedit-server: no accounts yet; add one with add-user\n", stderr);

    SchoolServer server(store, o);
    if (!server.start())
        return fail(server.error());
    // The pipe is created after the server starts. If pipe() fails, no handlers are installed and
    // SIGINT and SIGTERM keep their default action.
    if (::pipe(g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const QString host = o.listen.toString();
    // The ports printed are taken from the started server, not from o. The HTTPS address is added
    // only when the server reports a nonzero HTTPS port.
    QString line = QStringLiteral("raspedit-server: dispatcher %1:%2, web http://%1:%3/")
                       .arg(host)
                       .arg(server.dispatcherPort())
                       .arg(server.httpPort());
    if (server.httpsPort())
        line += QStringLiteral(" and https://%1:%2/").arg(host).arg(server.httpsPort());
    server.log(line);
    // Runs until quit, which SIGINT or SIGTERM triggers through the pipe; the loop's exit code
    // becomes the program's.
    return app.exec();
}

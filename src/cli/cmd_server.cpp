// raspedit-cli publish|withdraw|notes|note-markup: the schedule server client
// with the server settings of the database, as the window uses it.
#include "cli.h"

#include "analysis/dayengine.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"
#include "server/dispatcher.h"
#include "server/markup.h"
#include "server/notes.h"
#include "server/publmarks.h"
#include "substitution/cover.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

// No exchange of the client lasts this long; a guard against a hang only.
constexpr int kGuardMs = 30000;

QString forTerminal(QString s)
{
    s.replace(u'\r', u'\n');
    return s;
}

void printLine(const QString &s)
{
    const QByteArray b = forTerminal(s).toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
}

// The checks of the toolbar buttons and of SoobsenPubl before any connection.
int checkSettings(Context &ctx, const DispatcherClient &c)
{
    if (!ctx.st().settings.sCheckBox1)
        return fail(kNetBoxOff);
    if (!c.settingsComplete())
        return fail(kNetNoSettings);
    return Ok;
}

// Runs one exchange to its end; returns the exit code and prints the server's text.
// A follow-up the server does not take is told on the error output only: what
// was asked first has been done.
int runSend(Context &ctx, const QString &msg, const QString &followUp = {})
{
    DispatcherClient c(ctx.st());
    if (const int rc = checkSettings(ctx, c); rc != Ok)
        return rc;
    QString said;
    QObject::connect(&c, &DispatcherClient::message, [&said](const QString &t, int) { said = t; });
    QEventLoop loop;
    QObject::connect(&c, &DispatcherClient::exchangeEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
    if (c.SoobsenPubl(msg, followUp))
        loop.exec();
    c.TCPDis();
    if (c.lastOutcome() == DispatcherClient::Outcome::Soobs) {
        printLine(said);
        if (!followUp.isEmpty() && c.lastFollowUpOutcome() != DispatcherClient::Outcome::Soobs) {
            const QByteArray b = u"Сервер не отметил замены на странице дня\n"_s.toUtf8();
            std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
        }
        return Ok;
    }
    // A refusal of the server (its own text), refused rights or no answer.
    return fail(forTerminal(said.isEmpty() ? kNetTempUnavailable : said));
}

int publishOrWithdraw(Context &ctx, const QStringList &args, bool publish)
{
    const QString usage = publish ? u"publish DATE"_s : u"withdraw DATE"_s;
    if (args.size() != 1)
        return usageError(usage);
    const QDate d = parseShortDate(args.first());
    if (!d.isValid())
        return usageError(u"Дата должна быть в виде ДД.ММ.ГГГГ: %1"_s.arg(args.first()));
    ProgramState &st = ctx.st();
    const SettingsState &s = st.settings;
    if (!s.sCheckBox1)
        return fail(kNetBoxOff);
    if (!publish)
        return runSend(ctx, pubdeDisp(s.sEdit3, s.sEdit4, shortDate(d)));

    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    // Covered lessons are published with the teacher who actually teaches
    // them; the server is told which they are right after.
    DaySubstitutions subs;
    QString error;
    if (!loadDaySubstitutions(ctx.db(), d, subs, &error))
        return fail(error);
    SubstitutedAnalysis substituted(st, t, engine, subs);
    DayAnalysis &an = subs.isEmpty() ? static_cast<DayAnalysis &>(engine) : substituted;
    KlassCreate(st, t);
    const QString name = dayFileName(d);
    if (!QFileInfo::exists(dayFilePath(st, name)))
        return fail(noScheduleMessage(d));
    const qsizetype before = ctx.prompt.messages.size();
    if (!RaspLoad(st, ctx.db(), t, an, ctx.prompt, name, 1))
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка загрузки"_s);
    const int cbox12 = std::max(0, t.CBox12), cbox22 = std::max(0, t.CBox22);
    const QString payload = publPayload(st, t, cbox12, cbox22);
    const QString marks = publMarksMessage(st, t, subs, publRows(st, t, cbox12, cbox22), shortDate(d), payload);
    return runSend(ctx, publlDisp(s.sEdit3, s.sEdit4, shortDate(d), payload), marks);
}

} // namespace

int cmdPublish(Context &ctx, const QStringList &args)
{
    return publishOrWithdraw(ctx, args, true);
}

int cmdWithdraw(Context &ctx, const QStringList &args)
{
    return publishOrWithdraw(ctx, args, false);
}

int cmdNotes(Context &ctx, const QStringList &args)
{
    if (args.size() != 1)
        return usageError(u"notes DATE"_s);
    const QDate d = parseShortDate(args.first());
    if (!d.isValid())
        return usageError(u"Дата должна быть в виде ДД.ММ.ГГГГ: %1"_s.arg(args.first()));
    ProgramState &st = ctx.st();
    DispatcherClient c(st);
    if (const int rc = checkSettings(ctx, c); rc != Ok)
        return rc;
    NotesClient http;
    QString status, said, body;
    bool gotBody = false;
    QEventLoop loop;
    QObject::connect(&c, &DispatcherClient::labZamet, [&status](const QString &t) { status = t; });
    QObject::connect(&c, &DispatcherClient::message, [&said](const QString &t, int) { said = t; });
    QObject::connect(&c, &DispatcherClient::notesWanted, [&] {
        http.ZaprosHTTP(notesFileUrl(st.settings.sEdit2, st.port_HTTP), st.login_HTTP, st.pas_HTTP);
    });
    QObject::connect(&c, &DispatcherClient::exchangeEnded, &loop, [&](DispatcherClient::Outcome o) {
        if (o != DispatcherClient::Outcome::Notes)
            loop.quit();
    });
    QObject::connect(&http, &NotesClient::finished, &loop, [&](const QString &r) {
        body = r;
        gotBody = true;
        loop.quit();
    });
    QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
    c.ServerConekt();
    if (c.lastOutcome() != DispatcherClient::Outcome::Unreachable)
        loop.exec();
    c.TCPDis();
    if (!gotBody) {
        if (!said.isEmpty()) // refused rights, or a refusal of the server in its own words
            return fail(forTerminal(said));
        return fail(forTerminal(status == kNetUpdating || status.isEmpty() ? kNetUnreachable : status));
    }
    if (body == kHttpError)
        return fail(forTerminal(kNetUnreachable));
    QJsonArray a;
    for (const Note &n : notesOfDate(body, shortDate(d))) {
        QJsonObject o;
        o[u"dat"_s] = n.dat;
        o[u"tim"_s] = n.tim;
        o[u"log"_s] = n.log;
        o[u"im"_s] = n.im;
        o[u"dolgn"_s] = n.dolgn;
        o[u"html"_s] = noteLabelHtml(n.message); // the safe HTML the window shows
        o[u"cvet"_s] = n.cvet;
        o[u"key"_s] = n.key();
        a.append(o);
    }
    printJson(a);
    return Ok;
}

int cmdNoteMarkup(const QStringList &args)
{
    if (args.size() != 1)
        return usageError(u"note-markup TEXT"_s);
    const QByteArray b = SoobSTegami(SoobBezTegov(args.first())).toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    return Ok;
}

} // namespace raspedit::cli

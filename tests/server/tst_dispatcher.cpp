// The dispatcher client and the notes request against peers on 127.0.0.1
// that the test starts itself, well-behaved and broken.
#include "peers.h"

#include "core/prompt.h"
#include "schedule/daytable.h"
#include "server/dispatcher.h"
#include "server/markup.h"
#include "server/notes.h"

#include <QSignalSpy>
#include <QTest>

using namespace raspedit;
using namespace Qt::StringLiterals;
using namespace raspedit::testpeers;
using Outcome = DispatcherClient::Outcome;
Q_DECLARE_METATYPE(QList<raspedit::testpeers::Dispatcher::Piece>)

namespace {

const QChar kVT(0x000B);
// Generous bound for an exchange that must end by its own time-outs.
constexpr int kEndsWithinMs = 15000;

void configure(ProgramState &st, quint16 port, bool use = true)
{
    SettingsState &s = st.settings;
    s.sEdit2 = QStringLiteral("127.0.0.1");
    s.clientHost = s.sEdit2;
    s.sEdit5 = QString::number(port);
    s.clientPort = port;
    s.sEdit3 = QStringLiteral("завуч");
    s.sEdit4 = QStringLiteral("секрет;1");
    s.sCheckBox1 = use;
}

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

QByteArray conecReply(quint16 httpPort)
{
    return "conec0$" + QByteArray::number(httpPort) + "$2$3$4$5$6$7$http-user$http-пароль$";
}

// Withdraws the publication of 09.12.2026 through the dispatcher d and checks
// how the exchange ended and the one message shown (its kind too, unless -1).
void withdrawAndCheck(Dispatcher &d, int outcome, const QString &shown, int kind = -1)
{
    ProgramState st;
    configure(st, d.port());
    DispatcherClient c(st);
    QSignalSpy said(&c, &DispatcherClient::message);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    QVERIFY(c.SoobsenPubl(pubdeDisp(st.settings.sEdit3, st.settings.sEdit4, QStringLiteral("09.12.2026"))));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
    QCOMPARE(int(c.lastOutcome()), outcome);
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.value(0).value(0).toString(), shown);
    if (kind >= 0)
        QCOMPARE(said.value(0).value(1).toInt(), kind);
    QVERIFY(!c.connected() && !c.polling());
}

} // namespace

class TstDispatcher : public QObject
{
    Q_OBJECT
private slots:
    void refreshExchange();
    void sendReplies_data();
    void sendReplies();
    void brokenPeers_data();
    void brokenPeers();
    void lateAndSplitReplies_data();
    void lateAndSplitReplies();
    void conecInPieces();
    void shortConecStillAsksForNotes();
    void secondExchangeWaitsItsTurn();
    void followUpNeverFailsThePublication_data();
    void followUpNeverFailsThePublication();
    void marksTravelWhole();
    void stoppedExchangeLeavesClientFree();
    void unreachableServer();
    void nothingSentWithoutSettings();
    void messages();
    void payload();
    void payloadSecondShiftIsClipped();
    void notesRequest_data();
    void notesRequest();
    void notesRequestBasicHeader();
    void notesBodyIsBounded();
    void notesUrlTakesOnlyAPort_data();
    void notesUrlTakesOnlyAPort();
};

// The marks sent after a publication: whatever the peer makes of them, the
// user hears only of the publication, which stays carried out.
void TstDispatcher::followUpNeverFailsThePublication_data()
{
    QTest::addColumn<QByteArray>("publAnswer");
    QTest::addColumn<QByteArray>("marksAnswer"); // empty: silent
    QTest::addColumn<bool>("closeAfterAnswer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("followUp");
    QTest::addColumn<int>("linesSent");
    const QByteArray published = QStringLiteral("soobsРасписание на 09.12.2026 опубликовано").toUtf8();
    QTest::newRow("stored") << published << QStringLiteral("soobsЗамены на 09.12.2026 отмечены").toUtf8() << false
                            << int(Outcome::Soobs) << int(Outcome::Soobs) << 2;
    QTest::newRow("a peer that does not know it") << published << QByteArray("error") << false << int(Outcome::Soobs)
                                                  << int(Outcome::Refused) << 2;
    QTest::newRow("refused in words") << published << QStringLiteral("soobsРасписание на 09.12.2026 не опубликовано").toUtf8()
                                      << false << int(Outcome::Soobs) << int(Outcome::Declined) << 2;
    QTest::newRow("peer closes after the publication") << published << QByteArray() << true << int(Outcome::Soobs)
                                                       << int(Outcome::Unreachable) << 1;
    QTest::newRow("peer silent") << published << QByteArray() << false << int(Outcome::Soobs) << int(Outcome::Unreachable) << 2;
    QTest::newRow("publication refused: no follow-up")
        << QStringLiteral("soobsСервер не принял расписание: неверные данные").toUtf8() << QByteArray("error") << false
        << int(Outcome::Declined) << int(Outcome::None) << 1;
}

void TstDispatcher::followUpNeverFailsThePublication()
{
    QFETCH(QByteArray, publAnswer);
    QFETCH(QByteArray, marksAnswer);
    QFETCH(bool, closeAfterAnswer);
    QFETCH(int, outcome);
    QFETCH(int, followUp);
    QFETCH(int, linesSent);
    Dispatcher d;
    d.closeAfterAnswer = closeAfterAnswer;
    d.script = [&](const QByteArray &line) { return line.startsWith("publlDisp") ? publAnswer : marksAnswer; };
    ProgramState st;
    configure(st, d.port());
    DispatcherClient c(st);
    QSignalSpy said(&c, &DispatcherClient::message);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    const QString login = st.settings.sEdit3, password = st.settings.sEdit4;
    const QString payload = u"5а$||Физика$12$Сидоров$|"_s;
    const QString marks = publZDisp(login, password, u"09.12.2026"_s, publDigest(payload),
                                    {{1, 1, u"5а"_s, u"замена"_s, u"Физика"_s, u"Петров"_s}});
    QVERIFY(c.SoobsenPubl(publlDisp(login, password, u"09.12.2026"_s, payload), marks));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
    QCOMPARE(int(c.lastOutcome()), outcome);
    QCOMPARE(int(c.lastFollowUpOutcome()), followUp);
    QCOMPARE(ended.value(0).value(0).value<Outcome>(), Outcome(outcome));
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.value(0).value(0).toString(), QString::fromUtf8(publAnswer.mid(5)));
    QCOMPARE(said.value(0).value(1).toInt(), outcome == int(Outcome::Soobs) ? int(Prompt::Info) : int(Prompt::Error));
    QCOMPARE(d.lines.size(), linesSent);
    if (linesSent == 2)
        QCOMPARE(d.lines[1], marks.toUtf8());
    QCOMPARE(d.connections, 1);
    QVERIFY(!c.connected() && !c.polling());
}

// Names with the separators of the other messages, quotes and line ends
// come back as they went.
void TstDispatcher::marksTravelWhole()
{
    const QList<PublMark> marks = {{3, 2, u"5\"$|;а"_s, u"замена предметом"_s, u"Физика\r\n"_s, u"Петров, <b>Иванов</b>"_s},
                                   {16, 200, u"11б"_s, u"снят"_s, QString(), QString()}};
    const QString msg = publZDisp(u"z"_s, u"p"_s, u"09.12.2026"_s, publDigest(u"x"_s), marks);
    QVERIFY(!msg.contains(u'\n') && !msg.contains(u'\r'));
    QCOMPARE(acceptedText(msg), markedText(u"09.12.2026"_s));
    const QString json = msg.section(u';', 2);
    QList<PublMark> back;
    QVERIFY(parsePublMarks(json, back, 2));
    QCOMPARE(back, marks);
    QVERIFY(!parsePublMarks(json, back, 1)); // more than allowed
    QVERIFY(!parsePublMarks(u"[{\"row\":0,\"col\":1,\"class\":\"a\",\"kind\":\"снят\",\"subject\":\"\",\"teachers\":\"\"}]"_s, back, 9));
    QVERIFY(!parsePublMarks(u"[{\"row\":1,\"col\":1,\"class\":\"a\",\"kind\":\"\",\"subject\":\"\",\"teachers\":\"\"}]"_s, back, 9));
    QVERIFY(!parsePublMarks(u"[{\"row\":\"1\",\"col\":1,\"class\":\"a\",\"kind\":\"x\",\"subject\":\"\",\"teachers\":\"\"}]"_s, back, 9));
    QVERIFY(!parsePublMarks(u"{}"_s, back, 9));
    QVERIFY(!parsePublMarks(u"[1]"_s, back, 9));
    QVERIFY(parsePublMarks(u"[]"_s, back, 9) && back.isEmpty());
}

void TstDispatcher::refreshExchange()
{
    Dispatcher d;
    d.script = [](const QByteArray &line) -> QByteArray {
        if (line.startsWith("conecDisp"))
            return conecReply(8081);
        if (line.startsWith("zameVDisp"))
            return "zameV";
        return {};
    };
    ProgramState st;
    configure(st, d.port());
    DispatcherClient c(st);
    QSignalSpy lab(&c, &DispatcherClient::labZamet);
    QSignalSpy wanted(&c, &DispatcherClient::notesWanted);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    c.ServerConekt();
    QCOMPARE(lab.value(0).value(0).toString(), kNetUpdating);
    QVERIFY(c.polling());
    QCOMPARE(c.timer3().interval(), 200);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
    QCOMPARE(c.lastOutcome(), Outcome::Notes);
    QCOMPARE(wanted.size(), 1);
    QVERIFY(!c.connected());
    QVERIFY(!c.polling());
    QCOMPARE(d.raw, QStringLiteral("conecDispзавуч;секрет;1\r\nzameVDispзавуч;секрет;1;\r\n").toUtf8());
    QCOMPARE(st.port_HTTP, QStringLiteral("8081"));
    QCOMPARE(st.login_HTTP, QStringLiteral("http-user"));
    QCOMPARE(st.pas_HTTP, QStringLiteral("http-пароль"));
}

void TstDispatcher::sendReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("kind");
    QTest::newRow("soobs: done") << QStringLiteral("soobsПубликация расписания на 09.12.2026 отменена").toUtf8()
                                 << int(Outcome::Soobs) << u"Публикация расписания на 09.12.2026 отменена"_s
                                 << int(Prompt::Info);
    QTest::newRow("soobs: refused") << QStringLiteral("soobsРасписание на 09.12.2026 не было опубликовано").toUtf8()
                                    << int(Outcome::Declined) << u"Расписание на 09.12.2026 не было опубликовано"_s
                                    << int(Prompt::Error);
    QTest::newRow("soobs: done, for another date") << QStringLiteral("soobsПубликация расписания на 10.12.2026 отменена").toUtf8()
                                                   << int(Outcome::Declined)
                                                   << u"Публикация расписания на 10.12.2026 отменена"_s << int(Prompt::Error);
    QTest::newRow("error") << QByteArray("error") << int(Outcome::Refused) << kNetNoRights << int(Prompt::Error);
    QTest::newRow("error with a line end is not error") << QByteArray("error\r\n") << int(Outcome::Unreachable)
                                                        << kNetTempUnavailable << int(Prompt::Error);
    QTest::newRow("unknown reply") << QByteArray("hello") << int(Outcome::Unreachable) << kNetTempUnavailable
                                   << int(Prompt::Error);
}

void TstDispatcher::sendReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    QFETCH(int, kind);
    Dispatcher d;
    d.script = [reply](const QByteArray &) { return reply; };
    withdrawAndCheck(d, outcome, shown, kind);
    QCOMPARE(d.raw, QStringLiteral("pubdeDispзавуч\vсекрет;1\v09.12.2026\r\n").toUtf8());
}

void TstDispatcher::brokenPeers_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("silent") << int(Dispatcher::Mode::Silent);
    QTest::newRow("closing early") << int(Dispatcher::Mode::CloseEarly);
    QTest::newRow("10 MB of noise") << int(Dispatcher::Mode::Noise);
    QTest::newRow("trickling past every limit") << int(Dispatcher::Mode::Slow);
}

void TstDispatcher::brokenPeers()
{
    QFETCH(int, mode);
    Dispatcher d{Dispatcher::Mode(mode)};
    // Three bytes every 200 ms: this one would need more than 13 s.
    d.script = [](const QByteArray &) { return (u"soobs"_s + QString(100, u'я')).toUtf8(); };
    ProgramState st;
    configure(st, d.port());
    // A refresh ends with the unreachable text in the panel...
    {
        DispatcherClient c(st);
        QSignalSpy lab(&c, &DispatcherClient::labZamet);
        QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
        c.ServerConekt();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
        QCOMPARE(c.lastOutcome(), Outcome::Unreachable);
        QCOMPARE(lab.last().value(0).toString(), kNetUnreachable);
        QVERIFY(!c.connected() && !c.polling());
    }
    // ...and a publication with the unavailable-server message, an error.
    {
        DispatcherClient c(st);
        QSignalSpy said(&c, &DispatcherClient::message);
        QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
        QVERIFY(c.SoobsenPubl(QStringLiteral("pubdeDispx")));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
        QCOMPARE(c.lastOutcome(), Outcome::Unreachable);
        QCOMPARE(said.value(0).value(0).toString(), kNetTempUnavailable);
        QCOMPARE(said.value(0).value(1).toInt(), int(Prompt::Error));
        QVERIFY(!c.connected());
    }
}

// A server that answers late, or whose answer the network hands over in
// pieces (cut anywhere, even inside a letter), is understood.
void TstDispatcher::lateAndSplitReplies_data()
{
    using Pieces = QList<Dispatcher::Piece>;
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown");
    const QByteArray done = QStringLiteral("soobsПубликация расписания на 09.12.2026 отменена").toUtf8();
    const QString doneText = QString::fromUtf8(done.mid(5));
    QTest::newRow("after 4 s") << Pieces{{4000, done}} << int(Outcome::Soobs) << doneText;
    // "П" is two bytes: the first piece ends inside it.
    QTest::newRow("in three pieces") << Pieces{{0, done.left(6)}, {150, done.mid(6, 20)}, {300, done.mid(26)}}
                                     << int(Outcome::Soobs) << doneText;
    QTest::newRow("late, then in pieces") << Pieces{{3000, "so"}, {3300, done.mid(2, 30)}, {3700, done.mid(32)}}
                                          << int(Outcome::Soobs) << doneText;
    QTest::newRow("error in two pieces") << Pieces{{0, "err"}, {450, "or"}} << int(Outcome::Refused) << kNetNoRights;
    QTest::newRow("a word of the reply, then nothing") << Pieces{{0, "soo"}} << int(Outcome::Unreachable)
                                                       << kNetTempUnavailable;
}

void TstDispatcher::lateAndSplitReplies()
{
    using Pieces = QList<Dispatcher::Piece>;
    QFETCH(Pieces, pieces);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    Dispatcher d{Dispatcher::Mode::Pieces};
    d.pieces = [pieces](const QByteArray &) { return pieces; };
    withdrawAndCheck(d, outcome, shown);
}

// A "conec" cut inside its port still names the whole port, and a late
// "zameV" still brings the notes.
void TstDispatcher::conecInPieces()
{
    using Pieces = QList<Dispatcher::Piece>;
    ProgramState st;
    Dispatcher r{Dispatcher::Mode::Pieces};
    r.pieces = [](const QByteArray &line) -> Pieces {
        if (line.startsWith("conecDisp"))
            return {{0, "conec0$80"}, {300, "81$2$3$4$5$6$7$u"}, {600, "ser$pass$"}};
        return {{2500, "zameV"}};
    };
    configure(st, r.port());
    DispatcherClient rc(st);
    QSignalSpy rended(&rc, &DispatcherClient::exchangeEnded);
    rc.ServerConekt();
    QTRY_COMPARE_WITH_TIMEOUT(rended.size(), 1, kEndsWithinMs);
    QCOMPARE(rc.lastOutcome(), Outcome::Notes);
    QCOMPARE(st.port_HTTP, u"8081"_s);
    QCOMPARE(st.login_HTTP, u"user"_s);
    QCOMPARE(st.pas_HTTP, u"pass"_s);
}

void TstDispatcher::shortConecStillAsksForNotes()
{
    Dispatcher d;
    d.script = [](const QByteArray &line) -> QByteArray {
        return line.startsWith("conecDisp") ? QByteArray("conecX$9000$a") : QByteArray("zameV");
    };
    ProgramState st;
    configure(st, d.port());
    st.login_HTTP = QStringLiteral("old");
    DispatcherClient c(st);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    c.ServerConekt();
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
    QCOMPARE(c.lastOutcome(), Outcome::Notes);
    QCOMPARE(d.lines.size(), 2);
    QVERIFY(d.lines[1].startsWith("zameVDisp"));
    QCOMPARE(st.port_HTTP, QStringLiteral("9000"));
    QCOMPARE(st.login_HTTP, QString());
    QCOMPARE(st.pas_HTTP, QString());
}

void TstDispatcher::secondExchangeWaitsItsTurn()
{
    Dispatcher d;
    d.script = [](const QByteArray &line) -> QByteArray {
        if (line.startsWith("conecDisp"))
            return conecReply(1);
        if (line.startsWith("zameVDisp"))
            return "zameV";
        return QStringLiteral("soobsРасписание на 09.12.2026 опубликовано").toUtf8();
    };
    ProgramState st;
    configure(st, d.port());
    DispatcherClient c(st);
    QSignalSpy said(&c, &DispatcherClient::message);
    QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
    c.ServerConekt();
    QVERIFY(c.SoobsenPubl(publlDisp(u"l"_s, u"p"_s, u"09.12.2026"_s, u"x"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, kEndsWithinMs);
    QCOMPARE(ended[0].value(0).value<Outcome>(), Outcome::Notes);
    QCOMPARE(ended[1].value(0).value<Outcome>(), Outcome::Soobs);
    QCOMPARE(said.value(0).value(0).toString(), u"Расписание на 09.12.2026 опубликовано"_s);
    QCOMPARE(said.value(0).value(1).toInt(), int(Prompt::Info));
    QCOMPARE(d.connections, 2);
    QCOMPARE(d.lines.size(), 3);
}

// Unticking "Использовать сервер" stops the exchange under way (a silent
// server's, or the marks after a publication); the next request is sent.
void TstDispatcher::stoppedExchangeLeavesClientFree()
{
    for (const bool followUp : {false, true}) {
        Dispatcher silent;
        silent.script = [followUp](const QByteArray &line) {
            return followUp && line.startsWith("publlDisp") ? QStringLiteral("soobsРасписание на 09.12.2026 опубликовано").toUtf8()
                                                            : QByteArray();
        };
        ProgramState st;
        configure(st, silent.port());
        DispatcherClient c(st);
        QVERIFY(c.SoobsenPubl(publlDisp(u"l"_s, u"p"_s, u"09.12.2026"_s, u"x"_s), followUp ? u"publZDispx"_s : QString()));
        QTRY_COMPARE_WITH_TIMEOUT(silent.lines.size(), followUp ? 2 : 1, kEndsWithinMs);
        QVERIFY(c.busy());
        c.TCPDis();
        QVERIFY(!c.busy() && !c.polling() && !c.connected());

        Dispatcher d;
        d.script = [](const QByteArray &) { return QStringLiteral("soobsПубликация расписания на 09.12.2026 отменена").toUtf8(); };
        configure(st, d.port());
        QSignalSpy ended(&c, &DispatcherClient::exchangeEnded);
        QVERIFY(c.SoobsenPubl(pubdeDisp(u"l"_s, u"p"_s, u"09.12.2026"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kEndsWithinMs);
        QCOMPARE(c.lastOutcome(), Outcome::Soobs);
        QCOMPARE(d.lines.size(), 1);
    }
}

void TstDispatcher::unreachableServer()
{
    ProgramState st;
    configure(st, closedPort());
    DispatcherClient c(st);
    QSignalSpy lab(&c, &DispatcherClient::labZamet);
    QSignalSpy said(&c, &DispatcherClient::message);
    c.ServerConekt();
    QCOMPARE(lab.value(0).value(0).toString(), kNetUnreachable);
    QCOMPARE(c.lastOutcome(), Outcome::Unreachable);
    QVERIFY(!c.SoobsenPubl(QStringLiteral("pubdeDispx")));
    QCOMPARE(said.value(0).value(0).toString(), kNetTempUnavailable);
    QVERIFY(!c.polling());
}

void TstDispatcher::nothingSentWithoutSettings()
{
    Dispatcher d;
    d.script = [](const QByteArray &) { return QByteArray("soobsok"); };
    ProgramState st;
    configure(st, d.port(), false);
    DispatcherClient c(st);
    QSignalSpy said(&c, &DispatcherClient::message);
    QSignalSpy lab(&c, &DispatcherClient::labZamet);
    c.ServerConekt();
    QVERIFY(!c.SoobsenPubl(QStringLiteral("pubdeDispx")));
    QVERIFY(said.isEmpty() && lab.isEmpty());
    QCOMPARE(c.lastOutcome(), Outcome::Off);

    for (QString SettingsState::*field : {&SettingsState::sEdit2, &SettingsState::sEdit5, &SettingsState::sEdit3,
                                          &SettingsState::sEdit4}) {
        configure(st, d.port(), true);
        st.settings.*field = QString();
        c.ServerConekt();
        QVERIFY(lab.isEmpty());
        QVERIFY(!c.SoobsenPubl(QStringLiteral("pubdeDispx")));
        QCOMPARE(said.last().value(0).toString(), kNetNoSettings);
    }
    QTest::qWait(300);
    QCOMPARE(d.connections, 0);
}

void TstDispatcher::messages()
{
    const QString vt(kVT);
    QCOMPARE(conecDisp(u"l"_s, u"p"_s), u"conecDispl;p"_s);
    QCOMPARE(zameVDisp(u"l"_s, u"p"_s), u"zameVDispl;p;"_s);
    QCOMPARE(publlDisp(u"l"_s, u"p"_s, u"09.12.2026"_s, u"X"_s), u"publlDispl"_s + vt + u"p"_s + vt + u";09.12.2026;X"_s);
    QCOMPARE(pubdeDisp(u"l"_s, u"p"_s, u"09.12.2026"_s), u"pubdeDispl"_s + vt + u"p"_s + vt + u"09.12.2026"_s);
    QCOMPARE(zameDDisp(u"l"_s, u"p"_s, u"K"_s), u"zameDDispl"_s + vt + u"p"_s + vt + u"K"_s);
}

namespace {
DayTable threeBySix()
{
    DayTable t;
    t.resize(6, 3);
    const char *names[3] = {"5а", "6а", "7а"};
    for (int j = 1; j <= 3; ++j) {
        t.header(j) = QString::fromUtf8(names[j - 1]);
        for (int i = 1; i <= 6; ++i) {
            t.cell(i, j).ur = QStringLiteral("У%1%2").arg(i).arg(j);
            t.cell(i, j).kab = QStringLiteral("%1").arg(100 * j + i);
            t.cell(i, j).uch = i == 2 && j == 1 ? QStringLiteral("Иванов, Петров") : QStringLiteral("Т%1").arg(j);
        }
    }
    t.cell(6, 3) = DayCell{}; // an empty cell still gives its three values
    return t;
}
} // namespace

void TstDispatcher::payload()
{
    ProgramState st;
    const DayTable t = threeBySix();
    QString want = QStringLiteral("5а$6а$7а$||");
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 3; ++j) {
            if (i == 6 && j == 3) {
                want += QStringLiteral("$$$");
                continue;
            }
            const QString uch = i == 2 && j == 1 ? QStringLiteral("Иванов, Петров") : QStringLiteral("Т%1").arg(j);
            want += QStringLiteral("У%1%2$%3$%4$").arg(i).arg(j).arg(100 * j + i).arg(uch);
        }
        want += u'|';
    }
    QCOMPARE(publPayload(st, t, 6, 0), want);
    QCOMPARE(publPayload(st, t, 0, 0), QStringLiteral("5а$6а$7а$||"));
    QCOMPARE(publPayload(st, t, 2, 0).count(u'|'), 4);
}

void TstDispatcher::payloadSecondShiftIsClipped()
{
    ProgramState st;
    st.settings.CheckBox3 = true;
    st.vt_sm_x = 1;
    st.vt_sm_y = 2;
    const DayTable t = threeBySix();
    // CBox22 + vt_sm_y rows: 3 + 2 = 5.
    QCOMPARE(publPayload(st, t, 1, 3).count(u'|'), 2 + 5);
    // 5 + 2 = 7 rows asked of a table of 6: the six rows that exist.
    QCOMPARE(publPayload(st, t, 1, 5).count(u'|'), 2 + 6);
    QCOMPARE(publPayload(st, t, 1, 5), publPayload(st, t, 1, 4));
    // Without the tick CBox12 alone counts, also when it is beyond the table.
    st.settings.CheckBox3 = false;
    QCOMPARE(publPayload(st, t, 16, 5).count(u'|'), 2 + 6);
}

void TstDispatcher::notesRequest_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::newRow("200") << int(HttpPeer::Mode::Answer) << 200 << QStringLiteral("строка\r\n").toUtf8()
                         << QStringLiteral("строка\r\n");
    QTest::newRow("200 with a lone line feed") << int(HttpPeer::Mode::Answer) << 200 << QByteArray("\n") << QString();
    QTest::newRow("404 is empty") << int(HttpPeer::Mode::Answer) << 404 << QByteArray("nope") << QString();
    QTest::newRow("401 is empty") << int(HttpPeer::Mode::Answer) << 401 << QByteArray() << QString();
    QTest::newRow("redirect is not followed") << int(HttpPeer::Mode::Answer) << 302 << QByteArray() << QString();
    QTest::newRow("silent") << int(HttpPeer::Mode::Silent) << 200 << QByteArray() << kHttpError;
    QTest::newRow("closing early") << int(HttpPeer::Mode::CloseEarly) << 200 << QByteArray() << kHttpError;
}

void TstDispatcher::notesRequest()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    HttpPeer h{HttpPeer::Mode(mode)};
    h.status = status;
    h.body = body;
    NotesClient n;
    QSignalSpy done(&n, &NotesClient::finished);
    n.ZaprosHTTP(QUrl(QStringLiteral("http://127.0.0.1:%1/zametki/data.ini").arg(h.port())), u"u"_s, u"p"_s);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kEndsWithinMs);
    QCOMPARE(done.value(0).value(0).toString(), result);
    QVERIFY(!n.busy());
}

void TstDispatcher::notesRequestBasicHeader()
{
    HttpPeer h;
    NotesClient n;
    QSignalSpy done(&n, &NotesClient::finished);
    n.ZaprosHTTP(QUrl(QStringLiteral("http://127.0.0.1:%1/zametki/data.ini").arg(h.port())), u"user"_s, u"pass:word"_s);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kEndsWithinMs);
    QCOMPARE(h.requests.size(), 1);
    const QByteArray req = h.requests.first();
    QVERIFY2(req.startsWith("GET /zametki/data.ini HTTP/1.1\r\n"), req.constData());
    QVERIFY2(req.contains("\r\nAuthorization: Basic dXNlcjpwYXNzOndvcmQ=\r\n"), req.constData());
    QVERIFY2(req.toLower().contains("\r\nconnection: close"), req.constData());

    // Nobody listening: a failure.
    n.ZaprosHTTP(QUrl(QStringLiteral("http://127.0.0.1:%1/zametki/data.ini").arg(closedPort())), u"u"_s, u"p"_s);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, kEndsWithinMs);
    QCOMPARE(done.value(1).value(0).toString(), kHttpError);
}

void TstDispatcher::notesBodyIsBounded()
{
    HttpPeer h;
    h.body = QByteArray(NotesClient::kMaxBody + 1, 'x');
    NotesClient n;
    QSignalSpy done(&n, &NotesClient::finished);
    n.ZaprosHTTP(QUrl(QStringLiteral("http://127.0.0.1:%1/zametki/data.ini").arg(h.port())), u"u"_s, u"p"_s);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kEndsWithinMs);
    QCOMPARE(done.value(0).value(0).toString(), kHttpError);
}

void TstDispatcher::notesUrlTakesOnlyAPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("url");
    const QString none;
    QTest::newRow("port") << u"8100"_s << u"http://10.0.0.7:8100/zametki/data.ini"_s;
    QTest::newRow("leading zeros") << u"080"_s << u"http://10.0.0.7:80/zametki/data.ini"_s;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("zero") << u"0"_s << none;
    QTest::newRow("too big") << u"65536"_s << none;
    QTest::newRow("sign") << u"+80"_s << none;
    QTest::newRow("blank") << u" 80"_s << none;
    QTest::newRow("another host") << u"80@evil.example"_s << none;
    QTest::newRow("a path") << u"80/x?"_s << none;
    QTest::newRow("digits of another script") << u"٨٠"_s << none;
}

// A "conec" reply names the port of the notes file; it must not be able to
// send the request, with its credentials, anywhere but the configured host.
void TstDispatcher::notesUrlTakesOnlyAPort()
{
    QFETCH(QString, port);
    QFETCH(QString, url);
    const QUrl u = notesFileUrl(u"10.0.0.7"_s, port);
    QCOMPARE(u.toString(), url);

    const DispatcherReply r = parseDispatcherReply(u"conec0$"_s + port + u"$2$3$4$5$6$7$u$p$"_s);
    QCOMPARE(r.kind, DispatcherReply::Kind::Conec);
    QCOMPARE(r.port, port);
    if (url.isEmpty()) { // the request fails as an unreachable server would
        NotesClient n;
        QSignalSpy done(&n, &NotesClient::finished);
        n.ZaprosHTTP(u, r.login, r.password);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, kEndsWithinMs);
        QCOMPARE(done.value(0).value(0).toString(), kHttpError);
    }
}

QTEST_GUILESS_MAIN(TstDispatcher)
#include "tst_dispatcher.moc"

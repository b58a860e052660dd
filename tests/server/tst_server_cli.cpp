// raspedit-cli publish, withdraw, notes and note-markup against peers on
// 127.0.0.1, with the server settings of a demonstration school.
#include "peers.h"
#include "processrun.h"

#include "core/helpers.h"
#include "server/dispatcher.h"
#include "server/markup.h"
#include "server/schoolstore.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit::testpeers;
using namespace Qt::StringLiterals;

namespace {

// Runs the CLI while this test's event loop keeps the peers answering.
Run cli(const QString &base, const QStringList &args)
{
    // When base is empty no --base option is passed at all, so cli(QString(), {"note-markup",
    // text}) runs the CLI with just those two arguments, while cli(dir, {"demo"}) runs it as
    // --base dir demo.
    QStringList all;
    if (!base.isEmpty())
        all << u"--base"_s << base;
    return run(QStringLiteral(RASPEDIT_CLI), all + args);
}

} // namespace

// QTest runs initTestCase once, then each slot; all slots share the settings and data stored in
// m_dir, so each test first points set_1 at its own peer through point() rather than relying on an
// earlier test's values.
class TstServerCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void publishAndWithdraw();
    void publishCarriesCoveringTeachers();
    void serverRefusalsEndWithOne_data();
    void serverRefusalsEndWithOne();
    void refusals();
    void credentialsTheMessagesCannotCarry_data();
    void credentialsTheMessagesCannotCarry();
    void notes();
    void noteMarkup();

private:
    // Writes rows 3 to 7 of set_1 (host, port, login, password and the use flag, per the values
    // and refusals below); use defaults to "1", and refusals() passes "0" to make the CLI decline
    // before connecting.
    void point(quint16 port, const QString &use = u"1"_s);
    QTemporaryDir m_dir;
    // Name of the demo's first day file without its extension; the publish, withdraw and notes
    // tests all ask for this day.
    QString m_date;
};

void TstServerCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The demo command fills m_dir with the demonstration school, including one .ini file per day
    // under r_data.
    const Run r = cli(m_dir.path(), {u"demo"_s});
    QCOMPARE(r.exitCode, 0);
    const QStringList days = QDir(m_dir.filePath(u"r_data"_s)).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    // chopped(4) strips ".ini", so a file "name.ini" yields "name"; sorting by name makes the
    // choice repeatable.
    m_date = days.first().chopped(4);
}

void TstServerCli::point(quint16 port, const QString &use)
{
    const QList<QPair<int, QString>> rows = {
        {3, u"127.0.0.1"_s}, {4, QString::number(port)}, {5, u"завуч"_s}, {6, u"пароль"_s}, {7, use}};
    // Each row is set by its own CLI run, and each run must exit with 0.
    for (const auto &[row, value] : rows)
        QCOMPARE(cli(m_dir.path(), {u"setting"_s, u"set_1"_s, QString::number(row), value}).exitCode, 0);
}

void TstServerCli::publishAndWithdraw()
{
    Dispatcher d;
    const QString date = m_date;
    // Lines starting with "publlDisp" get the published message and everything else gets the
    // withdrawal message; the CLI prints only the text after the "soobs" prefix, followed by a
    // newline.
    d.script = [date](const QByteArray &line) -> QByteArray {
        return line.startsWith("publlDisp") ? (u"soobsРасписание на "_s + date + u" опубликовано"_s).toUtf8()
                                            : (u"soobsПубликация расписания на "_s + date + u" отменена"_s).toUtf8();
    };
    point(d.port());
    Run r = cli(m_dir.path(), {u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Расписание на "_s + m_date + u" опубликовано\n"_s);
    QCOMPARE(d.lines.size(), 1);
    const QString msg = QString::fromUtf8(d.lines.first());
    // Publish message layout: command, login, VT, password, VT, then ";date;" and the payload.
    const QString head = u"publlDispзавуч\vпароль\v;"_s + m_date + u';';
    QVERIFY2(msg.startsWith(head), qPrintable(msg.left(60)));
    // The demonstration school: 11 classes and its lessons, every row closed by "|".
    const QString payload = msg.mid(head.size());
    QVERIFY(payload.startsWith(u"5а$"_s));
    // Exactly one "||" splits the class header from the lesson rows; 11 '$' in the header means 11
    // classes, each closed by '$'.
    const QStringList parts = payload.split(u"||"_s);
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].count(u'$'), 11);
    QVERIFY(parts[1].endsWith(u'|'));
    const QStringList rows = parts[1].chopped(1).split(u'|');
    // Only the trailing '|' is chopped before splitting, so an empty row would still count and
    // fail the 33 check.
    QVERIFY(rows.size() >= 1 && rows.size() <= 16);
    for (const QString &row : rows)
        QCOMPARE(row.count(u'$'), 33);

    r = cli(m_dir.path(), {u"withdraw"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Публикация расписания на "_s + m_date + u" отменена\n"_s);
    // The withdraw message has no ';' separators: the date follows the password's VT directly.
    QCOMPARE(d.lines.last(), (u"pubdeDispзавуч\vпароль\v"_s + m_date).toUtf8());
}

// A day with substitutions is published with the teachers who actually teach
// and followed by the marks of those lessons; a peer that does not know the
// marks answers "error", and the publication still counts as done.
void TstServerCli::publishCarriesCoveringTeachers()
{
    const QDate today = QDate::currentDate();
    // Thursday of the current week, since dayOfWeek() is 1 for Monday: on a Monday this adds 3
    // days, on a Saturday it adds -2.
    const QString thursday = raspedit::shortDate(today.addDays(4 - today.dayOfWeek()));
    // The test relies on the demo having substitutions on that Thursday; the JSON list also serves
    // as the expected marks.
    const QJsonArray subst = QJsonDocument::fromJson(cli(m_dir.path(), {u"subst"_s, u"list"_s, thursday}).out).array();
    QVERIFY(!subst.isEmpty());
    Dispatcher d;
    // The marks message gets "error", which the CLI must report on stderr while still exiting with
    // 0.
    d.script = [thursday](const QByteArray &line) -> QByteArray {
        return line.startsWith("publlDisp") ? (u"soobsРасписание на "_s + thursday + u" опубликовано"_s).toUtf8()
                                            : QByteArray("error");
    };
    point(d.port());
    const Run r = cli(m_dir.path(), {u"publish"_s, thursday});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(r.out), u"Расписание на "_s + thursday + u" опубликовано\n"_s);
    QVERIFY2(r.err.contains(u"Сервер не отметил замены на странице дня"_s), qPrintable(r.err));
    // Exactly two messages: the publication first, then the marks.
    QCOMPARE(d.lines.size(), 2);
    const QString head = u"publlDispзавуч\vпароль\v;"_s + thursday + u';';
    const QString payload = QString::fromUtf8(d.lines[0]).mid(head.size());
    raspedit::PublishedDay day;
    QVERIFY(raspedit::parsePayload(payload, day));
    // The marks header carries publDigest of the exact payload sent, tying the marks to that
    // publication.
    const QString marksHead = u"publZDispзавуч\vпароль\v"_s + thursday + u';' + raspedit::publDigest(payload) + u';';
    const QString marksMsg = QString::fromUtf8(d.lines[1]);
    QVERIFY2(marksMsg.startsWith(marksHead), qPrintable(marksMsg.left(120)));
    QList<raspedit::PublMark> marks;
    QVERIFY(raspedit::parsePublMarks(marksMsg.mid(marksHead.size()), marks, 100));
    // Marks are compared index by index with the substitution list, so both must come in the same
    // order.
    QCOMPARE(marks.size(), subst.size());
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const raspedit::PublMark &m = marks[i];
        const QJsonObject s = subst[i].toObject();
        QCOMPARE(m.row, s[u"row"_s].toInt());
        QCOMPARE(m.klass, s[u"klass"_s].toString());
        // row and col are 1-based: col 1 names day.classes[0].
        QCOMPARE(day.classes.value(m.col - 1), m.klass);
        QCOMPARE(m.kind, s[u"kind"_s].toString());
        QCOMPARE(m.subject, s[u"subjectBefore"_s].toString());
        QCOMPARE(m.teachers, s[u"teachersBefore"_s].toString());
        // The covered cell names the covering teacher, also where the subject stays.
        QCOMPARE(day.rows[m.row - 1][m.col - 1].uch, s[u"teacher"_s].toString());
    }
}

// The server answered, but did not do what was asked: the command fails
// with the server's words on the error output.
void TstServerCli::serverRefusalsEndWithOne_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reply"); // DATE stands for the date asked
    QTest::newRow("withdrawing what was not published") << u"withdraw"_s << u"Расписание на DATE не было опубликовано"_s;
    QTest::newRow("publication not stored") << u"publish"_s << u"Сервер не смог сохранить расписание на DATE"_s;
    QTest::newRow("publication refused") << u"publish"_s << u"Сервер не принял расписание: неверные данные"_s;
    // The text reads like success, but for the wrong date, so it must still end with exit code 1.
    QTest::newRow("done, but for another day") << u"withdraw"_s << u"Публикация расписания на 01.01.2000 отменена"_s;
}

void TstServerCli::serverRefusalsEndWithOne()
{
    QFETCH(QString, command);
    QFETCH(QString, reply);
    // The placeholder is replaced before the lambda copies reply, so the peer and the check use
    // the same text.
    reply.replace(u"DATE"_s, m_date);
    Dispatcher d;
    d.script = [reply](const QByteArray &) { return (u"soobs"_s + reply).toUtf8(); };
    point(d.port());
    const Run r = cli(m_dir.path(), {command, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(reply), qPrintable(r.err));
    // A refusal prints nothing on standard output; only stderr carries the server's words.
    QCOMPARE(r.out, QByteArray());
}

// "$", ";", CR, LF and VT separate the fields of the server's messages: a
// login or password holding one is refused where it is set, naming it, and
// the stored one stays.
void TstServerCli::credentialsTheMessagesCannotCarry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("said");
    QTest::newRow("dollar in the password") << 6 << u"сек$рет"_s << u"Пароль не может содержать знак «$»"_s;
    QTest::newRow("semicolon in the password") << 6 << u"a;b"_s << u"Пароль не может содержать знак «;»"_s;
    QTest::newRow("line feed in the password") << 6 << u"a\nb"_s << u"Пароль не может содержать знак перевода строки"_s;
    QTest::newRow("carriage return in the login") << 5 << u"a\rb"_s << u"Логин не может содержать знак возврата каретки"_s;
    QTest::newRow("VT in the login") << 5 << u"a\vb"_s << u"Логин не может содержать знак вертикальной табуляции"_s;
    QTest::newRow("dollar in the login") << 5 << u"$"_s << u"Логин не может содержать знак «$»"_s;
}

void TstServerCli::credentialsTheMessagesCannotCarry()
{
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, said);
    // Port 1 is never contacted here: only the setting and load commands run.
    point(1); // known login and password stored first
    const Run r = cli(m_dir.path(), {u"setting"_s, u"set_1"_s, QString::number(row), value});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    const QJsonObject load = QJsonDocument::fromJson(cli(m_dir.path(), {u"load"_s}).out).object();
    // Row 5 must still hold the login and row 6 the password that point() stored.
    QCOMPARE(load[u"settings"_s][u"set_1"_s][QString::number(row)].toString(), row == 5 ? u"завуч"_s : u"пароль"_s);
}

void TstServerCli::refusals()
{
    Dispatcher d;
    // A peer that answers every message with "error" makes publish report missing access rights.
    d.script = [](const QByteArray &) { return QByteArray("error"); };
    point(d.port());
    Run r = cli(m_dir.path(), {u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"У вас нет прав доступа к серверу расписания"_s), qPrintable(r.err));

    // Against the silent peer, withdraw and notes report unavailability in different wordings.
    Dispatcher silent(Dispatcher::Mode::Silent);
    point(silent.port());
    r = cli(m_dir.path(), {u"withdraw"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Сервер временно недоступен"_s), qPrintable(r.err));
    r = cli(m_dir.path(), {u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"Сервер недоступен\nПопробуйте позже."_s), qPrintable(r.err));

    // With the use flag set to "0", publish stops before any connection; the line count at the end
    // confirms nothing reached the peer.
    point(silent.port(), u"0"_s);
    r = cli(m_dir.path(), {u"publish"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"Для использования этой функции необходимо указать данные сервера в Настройках программы"_s));

    point(silent.port());
    // An empty login makes withdraw refuse before connecting, which is why the silent peer still
    // holds only two lines.
    QCOMPARE(cli(m_dir.path(), {u"setting"_s, u"set_1"_s, u"5"_s, QString()}).exitCode, 0);
    r = cli(m_dir.path(), {u"withdraw"_s, m_date});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"Вы не указали настройки сервера"_s));
    QCOMPARE(silent.lines.size(), 2); // the withdraw and the notes refresh above, nothing since
}

void TstServerCli::notes()
{
    HttpPeer h;
    const QChar vt(0x000B);
    // Builds one record of nine VT-separated fields ending in CRLF: date, time, "log", "par",
    // author, post, text, colour and an empty last field.
    const auto line = [&](const QString &date, const QString &who, const QString &text) {
        return QStringList{date, u"08:30"_s, u"log"_s, u"par"_s, who, u"Завуч"_s, text, u"$FF2E7D32"_s, QString()}.join(vt) +
               u"\r\n"_s;
    };
    // The record dated 01.01.2000 is filtered out, leaving two notes for m_date.
    h.body = (line(m_date, u"Иванова"_s, u"*Важно*<br>www.a.ru <img src=file:///etc/passwd>"_s) + line(u"01.01.2000"_s, u"Другой"_s, u"x"_s) +
              line(m_date, u"Петров"_s, u"_тихо_"_s))
                 .toUtf8();
    Dispatcher d;
    const quint16 httpPort = h.port();
    // The conecDisp answer tells the CLI the HTTP port and the credentials "hu" and "hp"; the
    // notes are then fetched from HttpPeer with those credentials.
    d.script = [httpPort](const QByteArray &got) -> QByteArray {
        if (got.startsWith("conecDisp"))
            return "conec$" + QByteArray::number(httpPort) + "$$$$$$$hu$hp$";
        // Every other dispatcher message, such as the notes refresh, gets "zameV".
        return "zameV";
    };
    point(d.port());
    const Run r = cli(m_dir.path(), {u"notes"_s, m_date});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray a = QJsonDocument::fromJson(r.out).array();
    QCOMPARE(a.size(), 2);
    const QJsonObject first = a[0].toObject();
    QCOMPARE(first[u"im"_s].toString(), u"Иванова"_s);
    QCOMPARE(first[u"dat"_s].toString(), m_date);
    QCOMPARE(first[u"tim"_s].toString(), u"08:30"_s);
    QCOMPARE(first[u"log"_s].toString(), u"log"_s);
    QCOMPARE(first[u"dolgn"_s].toString(), u"Завуч"_s);
    QCOMPARE(first[u"cvet"_s].toString(), u"$FF2E7D32"_s);
    // The rich text the notes panel shows: markup of the note's own is text.
    QCOMPARE(first[u"html"_s].toString(), u"<b>Важно</b><br><b><a href=\"https://www.a.ru\">www.a.ru</a></b> &lt;img src=file:///etc/passwd&gt;"_s);
    // The key is the first five fields plus an empty sixth, joined by VT; text, post and colour
    // are left out.
    QCOMPARE(first[u"key"_s].toString(), QStringList({m_date, u"08:30"_s, u"log"_s, u"par"_s, u"Иванова"_s, QString()}).join(vt));
    QCOMPARE(a[1].toObject()[u"html"_s].toString(), u"<i>тихо</i>"_s);
    QCOMPARE(h.requests.size(), 1);
    // One HTTP request, carrying Basic authorization built from the hu and hp fields.
    QVERIFY(h.requests.first().contains("Authorization: Basic " + QByteArray("hu:hp").toBase64()));
}

void TstServerCli::noteMarkup()
{
    const Run r = cli(QString(), {u"note-markup"_s, u"*a* _b_ http://x.ru"_s});
    QCOMPARE(r.exitCode, 0);
    // Unlike the notes html, this output writes links as "<a:url>" rather than with an href
    // attribute.
    QCOMPARE(r.out, QByteArray("<b>a</b> <i>b</i> <b><a:http://x.ru>http://x.ru</a></b>\n"));
}

QTEST_GUILESS_MAIN(TstServerCli)
#include "tst_server_cli.moc"

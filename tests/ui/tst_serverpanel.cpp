// The window with the schedule server: notes panel, publish and withdraw
// buttons, deleting a note, the tool-panel refresh and "Использовать сервер",
// driven offscreen against a dispatcher and a notes server on 127.0.0.1.
#include "uitestutil.h"

#include "../server/peers.h"

#include "ui/messagepanels.h"
#include "ui/schedulepage.h"
#include "ui/serverpanel.h"
#include "ui/widgets.h"
#include "core/helpers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;
using namespace raspedit::testpeers;
using namespace Qt::StringLiterals;

namespace {

const QChar kVT(0x000B);

QString noteLine(const QString &date, const QString &tim, const QString &who, const QString &text)
{
    return QStringList{date, tim, u"log"_s, u"par"_s, who, u"Учитель"_s, text, u"$FF1565C0"_s, QString()}.join(kVT) +
           u"\r\n"_s;
}

int runCli(const QString &base, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RASPEDIT_CLI), QStringList{u"--base"_s, base} + args);
    p.waitForFinished(120000);
    return p.exitCode();
}

// The demonstration school pointed at a dispatcher on `port` as the settings page would store it.
QString schoolWithServer(const QString &dir, quint16 port)
{
    if (const QString e = makeDemoSchool(dir, true); !e.isEmpty())
        return e;
    const QList<QPair<int, QString>> rows = {{3, u"127.0.0.1"_s}, {4, QString::number(port)},
                                             {5, u"завуч"_s},     {6, u"пароль"_s}, {7, u"1"_s}};
    for (const auto &[row, value] : rows)
        if (runCli(dir, {u"setting"_s, u"set_1"_s, QString::number(row), value}) != 0)
            return u"setting failed"_s;
    return {};
}

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool errorKindShown(MainWindow &w)
{
    return w.infoPanel()->button()->text() == u"Какая жаль"_s &&
           w.infoPanel()->findChild<QLabel *>(u"ImgError"_s)->isVisible();
}

} // namespace

class TstServerPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void notesPublishAndDelete();
    void longWordsStayInsideThePanel();
    void serverWordsArePlainAndFailuresAreErrors();
    void credentialFieldsRefuseSeparators();

private:
    QTemporaryDir m_runtime; // the single-instance lock of this test's windows
};

void TstServerPanel::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TstServerPanel::notesPublishAndDelete()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(makeDemoSchool(dir.path(), true), QString());
    const QString today = shortDate(QDate::currentDate());

    HttpPeer http;
    http.body = (noteLine(today, u"08:10"_s, u"Иванова"_s, u"*Собрание* в 14:00<br>_актовый зал_"_s) +
                 noteLine(u"01.01.2000"_s, u"09:00"_s, u"Старый"_s, u"давно"_s) +
                 noteLine(today, u"09:20"_s, u"Петров"_s, u"См. www.school.ru <img src=x>"_s) +
                 noteLine(today, u"10:30"_s, u"Сидорова"_s, u"~отменено~ #перенос#"_s))
                    .toUtf8();
    Dispatcher d;
    const quint16 httpPort = http.port();
    d.script = [&](const QByteArray &line) -> QByteArray {
        if (line.startsWith("conecDisp"))
            return "conec$" + QByteArray::number(httpPort) + "$$$$$$$hu$hp$";
        if (line.startsWith("zameVDisp"))
            return "zameV";
        if (line.startsWith("publlDisp"))
            return QStringLiteral("soobsРасписание опубликовано").toUtf8();
        if (line.startsWith("pubdeDisp"))
            return QStringLiteral("soobsПубликация отменена").toUtf8();
        if (line.startsWith("zameDDisp")) {
            // The key names the first note: the server drops its line.
            const QList<QByteArray> lines = http.body.split('\n');
            http.body = lines.mid(1).join('\n');
            return QStringLiteral("soobsЗапись удалена").toUtf8();
        }
        return {};
    };
    const QList<QPair<int, QString>> rows = {{3, u"127.0.0.1"_s}, {4, QString::number(d.port())},
                                             {5, u"завуч"_s},     {6, u"пароль"_s}, {7, u"1"_s}};
    for (const auto &[row, value] : rows)
        QCOMPARE(runCli(dir.path(), {u"setting"_s, u"set_1"_s, QString::number(row), value}), 0);

    MainWindow w(dir.path());
    QVERIFY(!w.secondCopy());
    w.show();
    ServerPanel *sp = w.serverPanel();
    QVERIFY(sp);
    std::vector<QUrl> opened;
    sp->setLinkOpener([&opened](const QUrl &u) { opened.push_back(u); });
    QVERIFY(w.schedulePage()->notesPanelVisible());

    // Start-up asked the server: three notes of today, in the file's order.
    QTRY_COMPARE_WITH_TIMEOUT(sp->bubbles().size(), 3, 15000);
    QCOMPARE(d.lines.value(0), QStringLiteral("conecDispзавуч;пароль").toUtf8());
    QCOMPARE(d.lines.value(1), QStringLiteral("zameVDispзавуч;пароль;").toUtf8());
    QVERIFY(http.requests.value(0).contains("Authorization: Basic " + QByteArray("hu:hp").toBase64()));
    QCOMPARE(sp->bubbles()[0]->findChild<QLabel *>(u"Label64"_s)->text(), u"Иванова"_s);
    QCOMPARE(sp->bubbles()[1]->findChild<QLabel *>(u"Label66"_s)->text(), u"09:20"_s);
    QCOMPARE(sp->bubbles()[2]->findChild<QLabel *>(u"Label68"_s)->text(), u"Учитель"_s);
    QVERIFY(!child<QLabel>(w, "Lab_zamet")->isVisible());
    QCOMPARE(sp->labels()[0]->text(), u"<b>Собрание</b> в 14:00<br><i>актовый зал</i>"_s);
    const QString second = sp->labels()[1]->text();
    QVERIFY2(second.contains(u"href=\"https://www.school.ru\">www.school.ru</a>"_s), qPrintable(second));
    QVERIFY2(second.contains(u"&lt;img src=x&gt;"_s), qPrintable(second)); // shown, never loaded
    QCOMPARE(sp->labels()[2]->text(), u"<s>отменено</s> <u>перенос</u>"_s);

    // Links open in the browser, and nothing but http and https.
    emit sp->labels()[1]->linkActivated(u"https://www.school.ru"_s);
    emit sp->labels()[1]->linkActivated(u"file:///etc/passwd"_s);
    QCOMPARE(opened.size(), size_t(1));
    QCOMPARE(opened[0], QUrl(u"https://www.school.ru"_s));

    // Publishing and withdrawing the day from the toolbar (tool panel opened first,
    // which refreshes the notes once more).
    click(child<QWidget>(w, "LabPanInstr"));
    QTRY_COMPARE_WITH_TIMEOUT(d.lines.size(), 4, 15000);
    // Pressed at once: the publication waits for the refresh to end.
    click(child<QWidget>(w, "img_SB13"));
    QTRY_VERIFY_WITH_TIMEOUT(infoText(w) == u"Расписание опубликовано"_s, 15000);
    const QString publ = QString::fromUtf8(d.lines.last());
    QVERIFY2(publ.startsWith(u"publlDispзавуч\vпароль\v;"_s + today + u";5а$"_s), qPrintable(publ.left(50)));
    QTRY_COMPARE_WITH_TIMEOUT(sp->bubbles().size(), 3, 15000);
    closeInfo(w);
    click(child<QWidget>(w, "img_SB14"));
    QTRY_VERIFY_WITH_TIMEOUT(infoText(w) == u"Публикация отменена"_s, 15000);
    QCOMPARE(d.lines.last(), (u"pubdeDispзавуч\vпароль\v"_s + today).toUtf8());
    closeInfo(w);

    // Deleting the first note: the question, the message with its key, the refresh.
    QString asked;
    answerNext(w, u"Да"_s, &asked);
    click(sp->circles()[0]);
    QCOMPARE(displayText(asked), displayText(u"Удалить запись?"_s));
    QVERIFY(sp->bubbles().isEmpty());
    QCOMPARE(child<QLabel>(w, "Lab_zamet")->text(), u"Обновление ..."_s);
    QVERIFY(!child<QWidget>(w, "Image22")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(infoText(w) == u"Запись удалена"_s, 15000);
    const QByteArray key = (QStringList{today, u"08:10"_s, u"log"_s, u"par"_s, u"Иванова"_s, QString()}.join(kVT)).toUtf8();
    QCOMPARE(d.lines.last(), "zameDDisp" + QStringLiteral("завуч\vпароль\v").toUtf8() + key);
    closeInfo(w);
    QTRY_COMPARE_WITH_TIMEOUT(sp->bubbles().size(), 2, 15000);
    QVERIFY(child<QWidget>(w, "Image22")->isEnabled());
    QCOMPARE(sp->bubbles()[0]->findChild<QLabel *>(u"Label64"_s)->text(), u"Петров"_s);

    // Choosing another date asks the server again and shows that date's notes.
    w.schedulePage()->datePicker(3)->setDate(QDate(2000, 1, 1));
    w.schedulePage()->pickerClPicker(3);
    QTRY_VERIFY_WITH_TIMEOUT(sp->bubbles().size() == 1 &&
                                 sp->bubbles()[0]->findChild<QLabel *>(u"Label64"_s)->text() == u"Старый"_s,
                             15000);

    // Unticking "Использовать сервер" hides the panel; the buttons then only explain.
    const qsizetype before = d.lines.size();
    answerNext(w, u"Да"_s);
    click(w.tabButton(MainWindow::Tab::Nastroiki));
    QTRY_VERIFY(w.activeTab() == MainWindow::Tab::Nastroiki);
    auto *box = child<QCheckBox>(w, "sCheckBox1");
    box->setChecked(false);
    QVERIFY(!child<QWidget>(w, "Rectangle87")->isEnabled());
    click(w.tabButton(MainWindow::Tab::Raspisanie));
    QTRY_VERIFY(w.activeTab() == MainWindow::Tab::Raspisanie);
    QVERIFY(!w.schedulePage()->notesPanelVisible());
    click(child<QWidget>(w, "img_SB13"));
    QCOMPARE(infoText(w), u"Для использования этой функции необходимо указать данные сервера в Настройках программы"_s);
    closeInfo(w);
    QTest::qWait(300);
    QCOMPARE(d.lines.size(), before);
}

// A note with one long word wraps inside the panel, so every note's time and
// delete circle stay in view.
void TstServerPanel::longWordsStayInsideThePanel()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString today = shortDate(QDate::currentDate());
    const QString longWord = QString(68, u'Ж');
    HttpPeer http;
    http.body = (noteLine(today, u"08:10"_s, u"Иванова"_s, u"Смотрите "_s + longWord + u" и далее"_s) +
                 noteLine(today, u"09:20"_s, u"Константинопольская-Задунайская Александра Вениаминовна"_s,
                          u"http://example.org/"_s + QString(60, u'a')) +
                 noteLine(today, u"10:30"_s, u"Петров"_s, u"коротко"_s))
                    .toUtf8();
    Dispatcher d;
    const quint16 httpPort = http.port();
    d.script = [&](const QByteArray &line) -> QByteArray {
        if (line.startsWith("conecDisp"))
            return "conec$" + QByteArray::number(httpPort) + "$$$$$$$hu$hp$";
        return "zameV";
    };
    QCOMPARE(schoolWithServer(dir.path(), d.port()), QString());

    MainWindow w(dir.path());
    QVERIFY(!w.secondCopy());
    w.show();
    ServerPanel *sp = w.serverPanel();
    QTRY_COMPARE_WITH_TIMEOUT(sp->bubbles().size(), 3, 15000);
    QScrollArea *scroll = sp->scroll();
    // The panel shows with the tool panel (opening it asks the server again).
    click(child<QWidget>(w, "LabPanInstr"));
    QTRY_VERIFY(scroll->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!sp->client().busy() && sp->bubbles().size() == 3, 15000);
    QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    const QRect view = scroll->viewport()->rect();
    for (qsizetype i = 0; i < sp->bubbles().size(); ++i) {
        QWidget *bubble = sp->bubbles()[i];
        for (QWidget *part : {static_cast<QWidget *>(sp->circles()[i]), bubble->findChild<QWidget *>(u"Label66"_s),
                              static_cast<QWidget *>(sp->labels()[i])}) {
            const QRect r(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            QVERIFY2(r.left() >= 0 && r.right() <= view.right(),
                     qPrintable(u"note %1, %2 at %3..%4 of %5"_s.arg(i).arg(part->objectName()).arg(r.left()).arg(r.right()).arg(view.right())));
        }
    }
    // The word is all there, wrapped: the label is as tall as several lines.
    QLabel *first = sp->labels()[0];
    QCOMPARE(QString(first->text()).remove(QChar(0x200B)), u"Смотрите "_s + longWord + u" и далее"_s);
    QTRY_VERIFY(first->height() > 2 * first->fontMetrics().height()); // laid out after the text came
    // The long name gives way to the time, and keeps its whole text as the hint.
    auto *name = sp->bubbles()[1]->findChild<QLabel *>(u"Label64"_s);
    QCOMPARE(name->text(), u"Константинопольская-Задунайская Александра Вениаминовна"_s);
    QCOMPARE(name->toolTip(), name->text());
    // The link still opens the whole address.
    QVERIFY2(sp->labels()[1]->text().contains(u"href=\"http://example.org/"_s + QString(60, u'a') + u'"'),
             qPrintable(sp->labels()[1]->text()));
}

// The server's words are shown as they are, as plain text; a text other than
// the one for a request carried out is a refusal and, like an unreachable
// server, an error.
void TstServerPanel::serverWordsArePlainAndFailuresAreErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString today = shortDate(QDate::currentDate());
    Dispatcher d;
    const QByteArray rich = QStringLiteral("soobs<b>Жирно</b> <font color=red>красно</font> "
                                           "<img src=\"file:///usr/share/pixmaps/debian-logo.png\"> "
                                           "<a href=\"http://x.ru\">ссылка</a>").toUtf8();
    d.script = [&](const QByteArray &line) -> QByteArray {
        if (line.startsWith("publlDisp"))
            return rich;
        if (line.startsWith("pubdeDisp"))
            return (u"soobsПубликация расписания на "_s + today + u" отменена"_s).toUtf8();
        return "error"; // the refresh at start-up: no rights
    };
    QCOMPARE(schoolWithServer(dir.path(), d.port()), QString());
    MainWindow w(dir.path());
    QVERIFY(!w.secondCopy());
    w.show();
    ServerPanel *sp = w.serverPanel();
    QTRY_VERIFY_WITH_TIMEOUT(w.infoPanel()->isVisible(), 15000);
    QCOMPARE(infoText(w), u"У вас нет прав доступа к серверу расписания"_s);
    QVERIFY(errorKindShown(w));
    closeInfo(w);

    QTRY_VERIFY_WITH_TIMEOUT(!sp->client().busy(), 15000);
    click(child<QWidget>(w, "img_SB13"));
    QTRY_VERIFY_WITH_TIMEOUT(w.infoPanel()->isVisible(), 15000);
    auto *label10 = w.infoPanel()->findChild<QLabel *>(u"Label10"_s);
    QCOMPARE(label10->textFormat(), Qt::PlainText);
    QCOMPARE(infoText(w), QString::fromUtf8(rich.mid(5)));
    QVERIFY(errorKindShown(w));
    closeInfo(w);
    click(child<QWidget>(w, "img_SB14"));
    QTRY_VERIFY_WITH_TIMEOUT(w.infoPanel()->isVisible(), 15000);
    QCOMPARE(infoText(w), u"Публикация расписания на "_s + today + u" отменена"_s);
    QVERIFY(InfoPanel::captions().contains(w.infoPanel()->button()->text()));
    QVERIFY(!w.infoPanel()->findChild<QLabel *>(u"ImgError"_s)->isVisible());
    closeInfo(w);

    // Nobody listening: an error, not praise.
    w.st().settings.clientPort = closedPort();
    click(child<QWidget>(w, "img_SB14"));
    QTRY_VERIFY_WITH_TIMEOUT(w.infoPanel()->isVisible(), 15000);
    QCOMPARE(infoText(w), u"Сервер временно недоступен"_s);
    QVERIFY(errorKindShown(w));
    closeInfo(w);
}

// "$", ";", CR, LF and VT cannot travel in the dispatcher's messages: typed
// into "Логин" or "Пароль" they are refused by name and taken out again, and
// the stored value stays.
void TstServerPanel::credentialFieldsRefuseSeparators()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(schoolWithServer(dir.path(), closedPort()), QString());
    MainWindow w(dir.path());
    QVERIFY(!w.secondCopy());
    w.show();
    answerNext(w, u"Да"_s);
    click(w.tabButton(MainWindow::Tab::Nastroiki));
    QTRY_VERIFY(w.activeTab() == MainWindow::Tab::Nastroiki);

    auto *password = child<QLineEdit>(w, "sEdit4");
    password->setFocus();
    password->end(false);
    typeText(password, u"1"_s);
    QCOMPARE(w.st().settings.sEdit4, u"пароль1"_s);
    typeText(password, u"$"_s);
    QVERIFY(w.infoPanel()->isVisible());
    QVERIFY2(infoText(w).startsWith(u"Пароль не может содержать знак «$»"_s), qPrintable(infoText(w)));
    QVERIFY(errorKindShown(w));
    QCOMPARE(password->text(), u"пароль1"_s);
    QCOMPARE(w.st().settings.sEdit4, u"пароль1"_s);
    closeInfo(w);

    auto *login = child<QLineEdit>(w, "sEdit3");
    login->setFocus();
    login->end(false);
    typeText(login, u";"_s);
    QVERIFY2(infoText(w).startsWith(u"Логин не может содержать знак «;»"_s), qPrintable(infoText(w)));
    QCOMPARE(login->text(), u"завуч"_s);
    closeInfo(w);
    // Pasted text with a line feed in it.
    login->setFocus();
    login->setText(u"зав\nуч"_s);
    QTest::keyRelease(login, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(infoText(w).startsWith(u"Логин не может содержать знак перевода строки"_s), qPrintable(infoText(w)));
    QCOMPARE(login->text(), u"завуч"_s);
    closeInfo(w);

    // What is stored is what the next start reads.
    QCOMPARE(w.st().settings.sEdit3, u"завуч"_s);
}

QTEST_MAIN(TstServerPanel)
#include "tst_serverpanel.moc"

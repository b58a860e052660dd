// The note markup steps, the safe label text made of them, the notes file
// and the Basic credentials.
#include "server/markup.h"
#include "server/notes.h"

#include <QTest>

using namespace raspedit;

// Each slot calls the markup and notes functions directly on strings; no server runs.
class TstMarkup : public QObject
{
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void labelKeepsUntrustedTextAsText_data();
    void labelKeepsUntrustedTextAsText();
    void labelLinks();
    void longNoteIsBounded();
    void basicHeader();
    void notesFile();
};

void TstMarkup::steps_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("bold word") << "*слово*" << "<b>слово</b>";
    QTest::newRow("asterisk after a letter") << "a*b" << "a*b";
    QTest::newRow("asterisks inside words") << "a*b*c" << "a*b*c";
    QTest::newRow("bold phrase with italic word") << "*очень _важно_ всем*" << "<b>очень <i>важно</i> всем</b>";
    QTest::newRow("strike and underline") << "~было~ #стало#" << "<s>было</s> <u>стало</u>";
    QTest::newRow("closing mark before punctuation") << "это *важно*!" << "это <b>важно</b>!";
    QTest::newRow("unpaired mark") << "5 * 3 = 15" << "5 * 3 = 15";
    QTest::newRow("line breaks") << "раз<br>два<br>" << "раз\nдва\n";
    QTest::newRow("mark after a line break") << "раз<br>*два*" << "раз\n<b>два</b>";
    QTest::newRow("www followed by a blank") << "см. www.school.ru сегодня"
                                             << "см. <b><a:https://www.school.ru>www.school.ru</a></b> сегодня";
    // The address is the last thing in the text, so its final character "x" must still fall inside
    // both the target and the link text.
    QTest::newRow("address at the end, last character kept") << "сайт http://a.ru/x"
                                                             << "сайт <b><a:http://a.ru/x>http://a.ru/x</a></b>";
    QTest::newRow("two addresses of one kind") << "https://a.ru и https://b.ru"
                                               << "<b><a:https://a.ru>https://a.ru</a></b> и "
                                                  "<b><a:https://b.ru>https://b.ru</a></b>";
    QTest::newRow("www inside a linked address is left alone") << "https://www.a.ru"
                                                               << "<b><a:https://www.a.ru>https://www.a.ru</a></b>";
    QTest::newRow("address ends at a line break") << "http://a.ru<br>дальше"
                                                  << "<b><a:http://a.ru>http://a.ru</a></b>\nдальше";
    // The address pass already bolds the link, and the asterisks add a second bold pair around it,
    // giving nested "<b><b>".
    QTest::newRow("address in bold") << "*http://a.ru*" << "<b><b><a:http://a.ru>http://a.ru</a></b></b>";
    QTest::newRow("leading blank is dropped by the passes") << " текст" << "текст";
    QTest::newRow("empty") << "" << "";
}

void TstMarkup::steps()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // The two-step chain and noteMarkup must each give the expected output, so they agree on every
    // row.
    QCOMPARE(SoobSTegami(SoobBezTegov(in)), out);
    QCOMPARE(noteMarkup(in), out);
}

// Each row is note text a user could type, paired with the escaped form that must show up in the
// label HTML. Tags, the internal "<a:...>" link form and entities all come out as visible text.
void TstMarkup::labelKeepsUntrustedTextAsText_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("image") << "<img src=\"file:///etc/passwd\">" << "&lt;img src=&quot;file:///etc/passwd&quot;&gt;";
    QTest::newRow("file link") << "<a href=\"file:///etc/passwd\">x</a>" << "&lt;a href=";
    QTest::newRow("bare file address") << "file:///etc/passwd" << "file:///etc/passwd";
    QTest::newRow("script") << "<script>alert(1)</script>" << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("tags typed by hand") << "<b>жирный</b>" << "&lt;b&gt;жирный&lt;/b&gt;";
    QTest::newRow("link syntax typed by hand") << "<a:file:///etc/passwd>x</a>" << "&lt;a:file:///etc/passwd&gt;";
    QTest::newRow("entity") << "&amp; &lt;" << "&amp;amp; &amp;lt;";
}

void TstMarkup::labelKeepsUntrustedTextAsText()
{
    QFETCH(QString, note);
    QFETCH(QString, mustContain);
    const QString html = noteLabelHtml(note);
    QVERIFY2(html.contains(mustContain), qPrintable(html));
    // Whatever else the label holds, no live image, script or file link may appear in it.
    QVERIFY2(!html.contains(QLatin1String("<img")) && !html.contains(QLatin1String("<script")) &&
                 !html.contains(QLatin1String("href=\"file")),
             qPrintable(html));
}

void TstMarkup::labelLinks()
{
    // In the label, the internal link form turns into a real href and "\n" turns back into "<br>".
    // In the href "&" becomes "&amp;" and "<" ">" are percent-encoded, while in the link text they
    // become entities.
    QCOMPARE(noteLabelHtml(QStringLiteral("*Важно*: _см._ www.a.ru<br>и http://b.ru/?q=1&x=<2>")),
             QStringLiteral("<b>Важно</b>: <i>см.</i> <b><a href=\"https://www.a.ru\">www.a.ru</a></b><br>"
                            "и <b><a href=\"http://b.ru/?q=1&amp;x=%3C2%3E\">http://b.ru/?q=1&amp;x=&lt;2&gt;</a></b>"));
    QVERIFY(noteLinkAllowed(QStringLiteral("https://a.ru/x")));
    QVERIFY(noteLinkAllowed(QStringLiteral("http://a.ru")));
    // Only http and https with something after the scheme pass; a bare scheme, file and javascript
    // are refused.
    QVERIFY(!noteLinkAllowed(QStringLiteral("https://")));
    QVERIFY(!noteLinkAllowed(QStringLiteral("file:///etc/passwd")));
    QVERIFY(!noteLinkAllowed(QStringLiteral("javascript:alert(1)")));
    // A quotation mark cannot leave the href.
    const QString html = noteLabelHtml(QStringLiteral("http://a.ru/\"onclick=\"x"));
    QVERIFY2(html.contains(QLatin1String("href=\"http://a.ru/%22onclick=%22x\"")), qPrintable(html));
}

void TstMarkup::longNoteIsBounded()
{
    // Marks that never close, and pairs enough to rewrite the text many times.
    const QString open = QStringLiteral("a *b").repeated(200000);
    // Each input is 800000 characters: 200000 repeats of a four-character piece.
    const QString pairs = QStringLiteral("*a* ").repeated(200000);
    // The marks never close, so no tags are added and the result is the input cut to exactly
    // kMaxNoteChars.
    QCOMPARE(noteMarkup(open).size(), kMaxNoteChars);
    QVERIFY(noteMarkup(pairs).startsWith(QLatin1String("<b>a</b> <b>a</b>")));
    // Even with every pair turned into tags, the label stays under four times the cap.
    QVERIFY(noteLabelHtml(pairs).size() < 4 * kMaxNoteChars);
}

void TstMarkup::basicHeader()
{
    // The header is "Basic " followed by the base64 of "login:password"; the first pair is checked
    // against a fixed expected value.
    QCOMPARE(basicAuthorization(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
             QByteArray("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    // Non-ASCII credentials are encoded as UTF-8 before base64.
    QCOMPARE(basicAuthorization(QStringLiteral("учитель"), QStringLiteral("пароль")),
             "Basic " + QStringLiteral("учитель:пароль").toUtf8().toBase64());
    // A 200-character login with the colon gives 201 bytes, so a 268-character base64 value, which
    // must stay on one header line.
    QVERIFY(!basicAuthorization(QString(200, u'x'), QString()).contains('\n'));
}

// A notes file holds one note per CRLF-ended line, its fields separated by vertical tab. The
// fields are date, time, login, a fourth field, name, post, message, colour and a trailing empty
// field.
void TstMarkup::notesFile()
{
    const QChar vt(0x000B);
    const QString line1 = QStringList{"09.12.2026", "08:15", "ivanova", "p1", "Иванова И. И.", "Завуч",
                                      "Первая<br>*жирная*", "$FF2E7D32", ""}.join(vt);
    const QString line2 = QStringList{"10.12.2026", "09:00", "petrov", "p2", "Петров", "Учитель", "Другая", "$FF0000FF", ""}
                              .join(vt);
    const QString line3 = QStringLiteral("09.12.2026") + vt + QStringLiteral("10:00"); // fields missing
    const QString file = line1 + QStringLiteral("\r\n") + line2 + QStringLiteral("\r\n") + line3 + QStringLiteral("\r\n");
    const QList<Note> all = parseNotes(file);
    // The short third line still counts as a note, so a line with missing fields is kept rather
    // than dropped.
    QCOMPARE(all.size(), 3);
    const QList<Note> day = notesOfDate(file, QStringLiteral("09.12.2026"));
    QCOMPARE(day.size(), 2);
    QCOMPARE(day[0].im, QStringLiteral("Иванова И. И."));
    // The key joins the first five fields with an empty sixth, leaving out post, message and
    // colour.
    QCOMPARE(day[0].key(), QStringList({"09.12.2026", "08:15", "ivanova", "p1", "Иванова И. И.", ""}).join(vt));
    // The colour field, "$" followed by eight hex digits, is read as an ARGB number.
    QCOMPARE(day[0].colour(), 0xFF2E7D32u);
    QCOMPARE(day[1].tim, QStringLiteral("10:00"));
    QCOMPARE(day[1].message, QString());
    QCOMPARE(day[1].colour(), kNoteDefaultColour); // no colour: the default
    QVERIFY(notesOfDate(file, QStringLiteral("11.12.2026")).isEmpty());
    // Writing a parsed note back with noteLine and parsing it again must give the same note.
    QCOMPARE(parseNotes(noteLine(day[0])).value(0), day[0]);
}

QTEST_GUILESS_MAIN(TstMarkup)
#include "tst_markup.moc"

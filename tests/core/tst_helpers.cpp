// Text and date helpers, the Windows-1251 codec and the colour counter.
#include "core/cp1251.h"
#include "core/helpers.h"
#include "core/state.h"

#include <QLocale>
#include <QTest>

using namespace raspedit;

class TstHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void weekdayNames_data();
    void weekdayNames();
    void daySetAndNumDnya();
    void dataSlov();
    void chislo_data();
    void chislo();
    void chisloInt_data();
    void chisloInt();
    void zapretSimv_data();
    void zapretSimv();
    void opredNumUroka();
    void randomColour();
    void cp1251RoundTrip();
    void shortDateIgnoresLocale();
    void colourCounterWraps();
};

// day() returns the capitalised nominative and day2() the lower-case accusative. Wednesday, Friday
// and Saturday change their ending in the accusative, so those rows check the form, not just the
// case.
void TstHelpers::weekdayNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("nominative");
    QTest::addColumn<QString>("accusative");
    QTest::newRow("sunday") << QDate(2026, 12, 13) << u"Воскресенье"_qs << u"воскресенье"_qs;
    QTest::newRow("monday") << QDate(2026, 12, 14) << u"Понедельник"_qs << u"понедельник"_qs;
    QTest::newRow("wednesday") << QDate(2026, 12, 16) << u"Среда"_qs << u"среду"_qs;
    QTest::newRow("friday") << QDate(2026, 12, 18) << u"Пятница"_qs << u"пятницу"_qs;
    QTest::newRow("saturday") << QDate(2026, 12, 12) << u"Суббота"_qs << u"субботу"_qs;
}

void TstHelpers::weekdayNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, nominative);
    QFETCH(QString, accusative);
    QCOMPARE(day(date), nominative);
    QCOMPARE(day2(date), accusative);
}

// daySet maps 1..7 to Monday..Sunday and anything else to an empty string. NumDnya is its inverse
// and returns 0 for a name that differs even in letter case. The final loop checks day() against
// QDate::dayOfWeek, where 1 is Monday.
void TstHelpers::daySetAndNumDnya()
{
    QCOMPARE(daySet(1), u"Понедельник"_qs);
    QCOMPARE(daySet(7), u"Воскресенье"_qs);
    QCOMPARE(daySet(0), QString());
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(NumDnya(daySet(n)), n);
    QCOMPARE(NumDnya(u"понедельник"_qs), 0); // exact, case-sensitive
    // day() and NumDnya agree over a whole week
    for (int i = 0; i < 7; ++i) {
        const QDate d = QDate(2026, 3, 2).addDays(i); // a Monday
        QCOMPARE(NumDnya(day(d)), d.dayOfWeek());
    }
}

// The day has no leading zero, the month is in the genitive, and the year is followed by "года".
// Day 28 exists in every month, so the loop covers all twelve names.
void TstHelpers::dataSlov()
{
    QCOMPARE(DataSlov(QDate(2026, 1, 1)), u"1 января 2026 года"_qs);
    QCOMPARE(DataSlov(QDate(2026, 3, 5)), u"5 марта 2026 года"_qs);
    const QStringList months = {u"января"_qs, u"февраля"_qs, u"марта"_qs,    u"апреля"_qs,
                                u"мая"_qs,    u"июня"_qs,    u"июля"_qs,     u"августа"_qs,
                                u"сентября"_qs, u"октября"_qs, u"ноября"_qs, u"декабря"_qs};
    for (int m = 1; m <= 12; ++m)
        QCOMPARE(DataSlov(QDate(2025, m, 28)), u"28 "_qs + months[m - 1] + u" 2025 года"_qs);
}

// The rows show chislo writing a comma as the decimal separator and dropping trailing fraction
// zeros (1,50 gives 1,5). Empty, non-numeric or doubly separated input yields "0".
void TstHelpers::chislo_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << QString() << u"0"_qs;
    QTest::newRow("dot") << u"1.5"_qs << u"1,5"_qs;
    QTest::newRow("trailing zero") << u"1,50"_qs << u"1,5"_qs;
    QTest::newRow("2.50") << u"2.50"_qs << u"2,5"_qs;
    QTest::newRow("integer") << u"7"_qs << u"7"_qs;
    QTest::newRow("text") << u"abc"_qs << u"0"_qs;
    QTest::newRow("two separators") << u"1,2.3"_qs << u"0"_qs;
    QTest::newRow("negative") << u"-3"_qs << u"-3"_qs;
    QTest::newRow("port") << u"8080"_qs << u"8080"_qs;
}

void TstHelpers::chislo()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(raspedit::chislo(in), out);
}

// ChisloInt accepts only a whole signed int. Inner blanks, fractions, a lone sign and values
// beyond int give 0. 70000 passes, so no port range is checked here.
void TstHelpers::chisloInt_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("8080") << u"8080"_qs << 8080;
    QTest::newRow("blank inside") << u"80 80"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("signed") << u"-12"_qs << -12;
    QTest::newRow("plus") << u"+5"_qs << 5;
    QTest::newRow("sign only") << u"-"_qs << 0;
    QTest::newRow("fraction") << u"1,5"_qs << 0;
    QTest::newRow("overflow") << u"99999999999"_qs << 0;
    QTest::newRow("70000") << u"70000"_qs << 70000;
}

void TstHelpers::chisloInt()
{
    QFETCH(QString, in);
    QFETCH(int, out);
    QCOMPARE(ChisloInt(in), out);
}

// ZapretSimv is true when the text has a forbidden character. zapretSimvNamed returns the refusal
// naming the first one, or an empty string when all are allowed.
void TstHelpers::zapretSimv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // what the refusal says, "" when allowed
    QTest::newRow("russian, latin, digits, blanks") << u"Иванов Ivan 12"_qs << QString();
    QTest::newRow("allowed signs") << u"a (b) - c. d/e\\f"_qs << QString();
    QTest::newRow("carriage return") << u"Алгебра\rГеометрия\r"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    // "Ё" and "ё" are Russian letters (A8 and B8 in Windows-1251).
    QTest::newRow("yo in names") << u"Королёва Алёна Петровна Пётр Артём Ёж"_qs << QString();
    // Printable forbidden characters are quoted in «», while control characters and the no-break
    // space are named by their U+ code.
    QTest::newRow("quotation mark") << u"\"Ёлка\""_qs << u"Недопустимый символ: «\"»"_qs;
    QTest::newRow("apostrophe") << u"O'Neil"_qs << u"Недопустимый символ: «'»"_qs;
    QTest::newRow("comma") << u"A,B"_qs << u"Недопустимый символ: «,»"_qs;
    QTest::newRow("line feed") << u"a\nb"_qs << u"Недопустимый символ: код U+000A"_qs;
    QTest::newRow("tab") << u"a\tb"_qs << u"Недопустимый символ: код U+0009"_qs;
    QTest::newRow("not in code page") << u"日本"_qs << u"Недопустимый символ: «日»"_qs;
    QTest::newRow("ukrainian i") << u"Українська"_qs << u"Недопустимый символ: «ї»"_qs;
    // A character beyond U+FFFF is named whole, not as half of its surrogate pair.
    QTest::newRow("beyond U+FFFF") << u"ab\U0001F600"_qs << u"Недопустимый символ: «\U0001F600»"_qs;
    QTest::newRow("no-break space") << u"a\u00A0b"_qs << u"Недопустимый символ: код U+00A0"_qs;
}

void TstHelpers::zapretSimv()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    QCOMPARE(ZapretSimv(text), !named.isEmpty());
    QCOMPARE(zapretSimvNamed(text), named);
}

void TstHelpers::opredNumUroka()
{
    // Labels follow OboznachUr: digits first, then A for 10 up to G for 16. An unknown label, such
    // as lower case or empty, gives 0, and so does a label whose number exceeds the second
    // argument ("A" with 9).
    QCOMPARE(OpredNumUroka(u"1"_qs, 6), 1);
    QCOMPARE(OpredNumUroka(u"A"_qs, 10), 10);
    QCOMPARE(OpredNumUroka(u"A"_qs, 9), 0);
    QCOMPARE(OpredNumUroka(u"G"_qs, 16), 16);
    QCOMPARE(OpredNumUroka(u"a"_qs, 16), 0);
    QCOMPARE(OpredNumUroka(QString(), 16), 0);
}

// The argument becomes the top byte, and the lower three bytes stay 0xFF0000: 250 is 0xFA, giving
// 0xFAFF0000.
void TstHelpers::randomColour()
{
    QCOMPARE(GenerateRandomColor(0), 0x00FF0000u);
    QCOMPARE(GenerateRandomColor(250), 0xFAFF0000u);
    QCOMPARE(GenerateRandomColor(255), 0xFFFF0000u);
}

// Each character of the set encodes to exactly one byte, so the byte count equals the string
// length and decoding returns the same text.
void TstHelpers::cp1251RoundTrip()
{
    const QString all = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя №«»—"_qs;
    bool ok = false;
    const QByteArray b = cp1251::encode(all, &ok);
    QVERIFY(ok);
    QCOMPARE(b.size(), all.size());
    QCOMPARE(cp1251::decode(b), all);
    QCOMPARE(cp1251::encode(u"Я"_qs), QByteArray("\xDF"));
    QCOMPARE(cp1251::encode(u"ё"_qs), QByteArray("\xB8"));
    // A string holding a character outside the code page clears ok.
    cp1251::encode(u"€日"_qs, &ok);
    QVERIFY(!ok);
    // every byte decodes to something, and binary noise never fails
    QByteArray noise;
    for (int i = 0; i < 256; ++i)
        noise.append(char(i));
    // Each of the 256 byte values decodes to exactly one character, so the length stays 256.
    QCOMPARE(cp1251::decode(noise).size(), 256);
}

// The default locale is set to US English to show that shortDate and parseShortDate keep the fixed
// dd.MM.yyyy form. parseShortDate rejects unpadded fields and a day that does not exist. The old
// default is put back at the end.
void TstHelpers::shortDateIgnoresLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(shortDate(QDate(2026, 3, 5)), u"05.03.2026"_qs);
    QCOMPARE(parseShortDate(u"05.03.2026"_qs), QDate(2026, 3, 5));
    QVERIFY(!parseShortDate(u"5.3.2026"_qs).isValid());
    QVERIFY(!parseShortDate(u"31.02.2026"_qs).isValid());
    QLocale::setDefault(before);
}

// A fresh state hands out colour 1. After 17 comes 18 and then a wrap to 1, so index 0 (white in
// colorr) is skipped after the wrap.
void TstHelpers::colourCounterWraps()
{
    ProgramState st;
    QCOMPARE(st.nextColour(), 1);
    st.collor = 17;
    QCOMPARE(st.nextColour(), 18);
    QCOMPARE(st.nextColour(), 1);
    QCOMPARE(colorr[0], 0xFFFFFFFFu);
    QCOMPARE(colorr[18], 0xFFE17979u);
    QCOMPARE(OboznachUr()[10], u"A"_qs);
}

QTEST_GUILESS_MAIN(TstHelpers)
#include "tst_helpers.moc"

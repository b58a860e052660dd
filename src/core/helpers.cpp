#include "helpers.h"

#include "cp1251.h"
#include "state.h"

#include <QLocale>
#include <cmath>

namespace raspedit {

namespace {

// Weekday tables, Sunday first (as the calendar's day-of-week index 0..6).
const char16_t *const kWeekAcc[7] = {u"воскресенье", u"понедельник", u"вторник", u"среду",
                                     u"четверг",     u"пятницу",     u"субботу"};
const char16_t *const kWeekNom[7] = {u"Воскресенье", u"Понедельник", u"Вторник", u"Среда",
                                     u"Четверг",     u"Пятница",     u"Суббота"};
// Monday first, for weekday numbers 1..7.
const char16_t *const kWeekSet[7] = {u"Понедельник", u"Вторник", u"Среда",      u"Четверг",
                                     u"Пятница",     u"Суббота", u"Воскресенье"};

// Genitive month names kept as Windows-1251 bytes, decoded on use.
const char kStMonth[12][9] = {
    "\xff\xed\xe2\xe0\xf0\xff",     // января
    "\xf4\xe5\xe2\xf0\xe0\xeb\xff", // февраля
    "\xec\xe0\xf0\xf2\xe0",         // марта
    "\xe0\xef\xf0\xe5\xeb\xff",     // апреля
    "\xec\xe0\xff",                 // мая
    "\xe8\xfe\xed\xff",             // июня
    "\xe8\xfe\xeb\xff",             // июля
    "\xe0\xe2\xe3\xf3\xf1\xf2\xe0", // августа
    "\xf1\xe5\xed\xf2\xff\xe1\xf0\xff", // сентября
    "\xee\xea\xf2\xff\xe1\xf0\xff", // октября
    "\xed\xee\xff\xe1\xf0\xff",     // ноября
    "\xe4\xe5\xea\xe0\xe1\xf0\xff", // декабря
};

int sundayFirstIndex(QDate d) { return d.dayOfWeek() % 7; } // Qt: Monday 1 .. Sunday 7

} // namespace

QString day(QDate d) { return d.isValid() ? QString::fromUtf16(kWeekNom[sundayFirstIndex(d)]) : QString(); }
QString day2(QDate d) { return d.isValid() ? QString::fromUtf16(kWeekAcc[sundayFirstIndex(d)]) : QString(); }

QString daySet(int n)
{
    if (n < 1 || n > 7)
        return {};
    return QString::fromUtf16(kWeekSet[n - 1]);
}

int NumDnya(const QString &name)
{
    for (int i = 0; i < 7; ++i)
        if (name == QString::fromUtf16(kWeekSet[i]))
            return i + 1;
    return 0;
}

QString DataSlov(QDate d)
{
    if (!d.isValid())
        return {};
    const QString month = cp1251::decode(QByteArray(kStMonth[d.month() - 1]));
    return QString::number(d.day()) + u' ' + month + u' ' + QString::number(d.year()).rightJustified(4, u'0') +
           QStringLiteral(" года");
}

QString chislo(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("0");
    QString t = s;
    t.replace(u'.', u',');
    // Parse with a comma as decimal separator; no group separators, no blanks.
    const QString trimmed = t.trimmed();
    bool ok = false;
    double v = 0;
    if (trimmed.count(u',') <= 1) {
        QString c = trimmed;
        c.replace(u',', u'.');
        v = QLocale::c().toDouble(c, &ok);
    }
    if (!ok || !std::isfinite(v))
        v = 0;
    QString out = QString::number(v, 'g', 15);
    if (out.contains(u'e')) {
        // Shortest general form keeps an exponent for very large/small values;
        // write it the way the program shows numbers (E+nn style, comma separator).
        out.replace(u'e', u'E');
    }
    out.replace(u'.', u',');
    return out;
}

int ChisloInt(const QString &s)
{
    if (s.isEmpty())
        return 0;
    int i = 0;
    if (s[0] == u'+' || s[0] == u'-')
        i = 1;
    if (i >= s.size())
        return 0;
    for (int k = i; k < s.size(); ++k)
        if (s[k] < u'0' || s[k] > u'9')
            return 0;
    bool ok = false;
    const int v = s.toInt(&ok, 10);
    return ok ? v : 0;
}

bool ZapretSimv(const QString &s)
{
    return !firstZapretSimv(s).isEmpty();
}

QString firstZapretSimv(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isSurrogate()) // beyond Windows-1251 whatever it is
            return c.isHighSurrogate() && i + 1 < s.size() ? s.mid(i, 2) : QString(c);
        bool ok = true;
        const QByteArray bytes = cp1251::encode(QString(c), &ok);
        if (!ok || bytes.size() != 1)
            return QString(c); // a day file could not hold it
        const auto b = static_cast<unsigned char>(bytes[0]);
        // "Ё" and "ё" (A8, B8) are Russian letters like the rest: names such as
        // "Королёва" and "Артём" are written in every school's lists.
        const bool allowed = b == 0x0D || b == ' ' || b == '(' || b == ')' || b == '-' || b == '.' || b == '/' ||
                             (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == '\\' ||
                             (b >= 'a' && b <= 'z') || b >= 0xC0 || b == 0xA8 || b == 0xB8;
        if (!allowed)
            return QString(c);
    }
    return {};
}

QString zapretSimvNamed(const QString &text)
{
    const QString c = firstZapretSimv(text);
    if (c.isEmpty())
        return {};
    const char32_t code = c.toUcs4().value(0);
    const bool visible = QChar::isPrint(code) && !QChar::isSpace(code);
    if (visible)
        return QStringLiteral("Недопустимый символ: «%1»").arg(c);
    return QStringLiteral("Недопустимый символ: код U+%1")
        .arg(QString::number(quint32(code), 16).toUpper().rightJustified(4, u'0'));
}

int OpredNumUroka(const QString &s, int max_ur)
{
    const auto &t = OboznachUr();
    for (int i = 1; i <= max_ur && i <= kMaxUrLimit; ++i)
        if (t[i] == s)
            return i;
    return 0;
}

std::uint32_t GenerateRandomColor(int alpha)
{
    return (static_cast<std::uint32_t>(alpha & 0xFF) << 24) | 0x00FF0000u;
}

QString shortDate(QDate d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

QDate parseShortDate(const QString &s)
{
    if (s.size() != 10)
        return {};
    return QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
}

} // namespace raspedit

namespace raspedit {
QString NamKlass(const QString &s, bool upper) { return upper ? s.toUpper() : s.toLower(); }
} // namespace raspedit

/*
 * Turns FET names into names the program accepts and keeps each kind distinct. cleanFetName sends
 * each character through a substitution table, keeps allowed ones, strips accents by decomposition
 * and blanks the rest, then collapses blanks and cuts to length. NameBook appends " N" or "-N"
 * suffixes, cutting the base so the whole fits; ClassNameBook reads a number 1..12 and a letter
 * from a group name and falls back to the first free letter. Both books remember every name they
 * hand out, so each later call avoids the earlier ones.
 */
#include "fetnames.h"

#include "core/helpers.h"

#include <QHash>
#include <QRegularExpression>

namespace raspedit {

namespace {

// Letters that have no place among the allowed ones, by their nearest Russian
// or Latin letter.
const QHash<QChar, QString> &substitutes()
{
    static const QHash<QChar, QString> map = [] {
        QHash<QChar, QString> m;
        // Only the first UTF-16 unit of `from` becomes the key, so every key is a single
        // character.
        const auto put = [&](const char16_t *from, const char *to) { m.insert(QChar(from[0]), QString::fromUtf8(to)); };
        put(u"І", "И"); put(u"і", "и"); put(u"Ї", "И"); put(u"ї", "и");
        put(u"Є", "Е"); put(u"є", "е"); put(u"Ґ", "Г"); put(u"ґ", "г");
        put(u"Ў", "У"); put(u"ў", "у"); put(u"Ј", "Й"); put(u"ј", "й");
        put(u"Ђ", "Д"); put(u"ђ", "д"); put(u"Љ", "Л"); put(u"љ", "л");
        put(u"Њ", "Н"); put(u"њ", "н"); put(u"Ћ", "Ч"); put(u"ћ", "ч");
        put(u"Џ", "Ц"); put(u"џ", "ц"); put(u"Ѓ", "Г"); put(u"ѓ", "г");
        put(u"Ќ", "К"); put(u"ќ", "к"); put(u"Ѕ", "З"); put(u"ѕ", "з");
        put(u"ß", "ss"); put(u"æ", "ae"); put(u"Æ", "AE"); put(u"œ", "oe"); put(u"Œ", "OE");
        put(u"ø", "o"); put(u"Ø", "O"); put(u"ł", "l"); put(u"Ł", "L"); put(u"đ", "d");
        put(u"Đ", "D"); put(u"þ", "th"); put(u"Þ", "Th"); put(u"ð", "d"); put(u"ı", "i");
        put(u"[", "("); put(u"]", ")"); put(u"{", "("); put(u"}", ")"); put(u"<", "("); put(u">", ")");
        // Quotes and apostrophes vanish: O'Neil -> ONeil.
        for (const char16_t *q : {u"'", u"\"", u"`", u"´", u"‘", u"’", u"“", u"”", u"«", u"»", u"„"})
            m.insert(QChar(q[0]), QString());
        return m;
    }();
    return map;
}

// A character is kept when ZapretSimv does not flag it on its own and it is not a carriage return.
bool allowed(QChar c) { return !ZapretSimv(QString(c)) && c != u'\r'; }

} // namespace

QString cleanFetName(const QString &name, int maxLength)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // The table is checked before `allowed`, so a listed character such as '[' always becomes
        // '(' even where it would pass as it is.
        const auto it = substitutes().constFind(c);
        if (it != substitutes().cend()) {
            out += *it;
            continue;
        }
        if (allowed(c)) {
            out += c;
            continue;
        }
        // An accented Latin letter without its accent (é -> e, ő -> o).
        const QString base = QString(c).normalized(QString::NormalizationForm_KD);
        QString kept;
        for (const QChar b : base)
            if (b.category() != QChar::Mark_NonSpacing && allowed(b))
                kept += b;
        out += kept.isEmpty() ? QStringLiteral(" ") : kept;
    }
    out = out.simplified();
    // Cutting after simplifying and trimming again can leave fewer than maxLength characters, or
    // none.
    if (out.size() > maxLength)
        out = out.left(maxLength).trimmed();
    return out;
}

QString NameBook::take(const QString &wanted, const QString &fallback)
{
    QString base = wanted;
    if (base.isEmpty())
        base = fallback + u' ' + QString::number(++m_fallbacks);
    if (base.size() > m_max)
        base = base.left(m_max).trimmed();
    QString name = base;
    // With m_max 10 and "Literature" taken, the tail " 2" leaves 8 base characters: "Literatu 2".
    for (int n = 2; m_used.contains(name); ++n) {
        const QString tail = u' ' + QString::number(n);
        name = base.left(std::max<qsizetype>(0, m_max - tail.size())).trimmed() + tail;
    }
    m_used.insert(name);
    return name;
}

QString NameBook::takeNumbered(const QString &base, int *number)
{
    QString name;
    do {
        // *number advances past taken candidates too, so the next call starts after them.
        const QString tail = u'-' + QString::number((*number)++);
        name = base.left(std::max<qsizetype>(0, m_max - tail.size())).trimmed() + tail;
    } while (m_used.contains(name));
    m_used.insert(name);
    return name;
}

QStringList classLetterOrder()
{
    static const QStringList order =
        QStringLiteral("а б в г д е ж з и к л м н о п р с т у ф х ц ч ш щ э ю я ё й").split(u' ');
    return order;
}

QString ClassNameBook::firstFree(int number) const
{
    for (const QString &l : classLetterOrder()) {
        const QString n = QString::number(number) + l;
        if (!m_used.contains(n))
            return n;
    }
    return {};
}

QString ClassNameBook::take(const QString &fetName, const QString &yearHint)
{
    // One or two digits not inside a longer number, an optional separator, then an optional
    // letter: "5-b" gives 5 and b.
    static const QRegularExpression numberLetter(QStringLiteral("(?<!\\d)(\\d{1,2})(?!\\d)\\s*[-_.]?\\s*(\\p{L})?"));
    int number = 0;
    QString letter;
    const auto scan = [&](const QString &text, bool wantLetter) {
        auto it = numberLetter.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const int n = m.captured(1).toInt();
            if (n < 1 || n > 12)
                continue;
            QString l = m.captured(2).toLower();
            if (!l.isEmpty()) {
                const QChar c = l.at(0);
                // A Latin letter takes the Russian letter at its alphabet index: c, index 2, gives
                // "в".
                if (c >= u'a' && c <= u'z')
                    l = classLetterOrder().value(c.unicode() - u'a');
                else if (!classLetterOrder().contains(l))
                    l.clear();
            }
            // The first valid number is kept without a letter; a later match with a letter
            // replaces it and ends the scan: "Group 5 7b" gives 7 and б.
            if (number == 0)
                number = n;
            if (wantLetter && !l.isEmpty()) {
                number = n;
                letter = l;
                return;
            }
        }
    };
    scan(fetName, true);
    // The year hint supplies only a number; its letters are ignored.
    if (number == 0)
        scan(yearHint, false);
    QString name;
    if (number > 0 && !letter.isEmpty() && !m_used.contains(QString::number(number) + letter))
        name = QString::number(number) + letter;
    else if (number > 0)
        name = firstFree(number);
    // No usable number, or all 30 letters of it taken, falls back to the first free name from
    // number 1 up.
    for (int n = 1; name.isEmpty() && n <= 12; ++n)
        name = firstFree(n);
    if (!name.isEmpty())
        m_used.insert(name);
    return name;
}

} // namespace raspedit

// Small pure helpers shared across the program: Russian weekday and month
// names, a date in words, number normalisation of stored values, the
// character rule for names, and the lesson designator lookup.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

namespace raspedit {

QString day(QDate d);        // "Среда"
QString day2(QDate d);       // "среду" (as after "на")
QString daySet(int n);       // 1..7, Monday = 1 -> "Понедельник"; empty outside 1..7
int NumDnya(const QString &name); // "Понедельник" -> 1; 0 for any other text
QString DataSlov(QDate d);   // "5 марта 2026 года"

// Normalised decimal text: "" -> "0", "1.50" -> "1,5", "abc" -> "0".
QString chislo(const QString &s);
// Optionally signed 32-bit decimal integer, or 0.
int ChisloInt(const QString &s);
// True when the text holds a character outside the name rule (Windows-1251 bytes:
// Latin and Russian letters, "Ё" and "ё" included, digits, blank / \ - . ( )).
bool ZapretSimv(const QString &s);
// The first character of the text outside that rule (two UTF-16 units for a
// character beyond U+FFFF), or an empty string.
QString firstZapretSimv(const QString &s);
// "Недопустимый символ: «,»" (an invisible one by its code, "код U+0009") for
// the first forbidden character of the text, or "" when there is none; it
// follows the list of allowed characters when a text is refused.
QString zapretSimvNamed(const QString &text);
// Lesson row 1..max_ur whose designator equals s, or 0.
int OpredNumUroka(const QString &s, int max_ur);
// Pure red with the given alpha: alpha * 2^24 + 0xFF0000.
std::uint32_t GenerateRandomColor(int alpha);

// Dates that name files and travel in messages: always dd.MM.yyyy.
QString shortDate(QDate d);
QDate parseShortDate(const QString &s); // invalid QDate when s is not dd.MM.yyyy

} // namespace raspedit

namespace raspedit {
// Class name as shown in headers: lower case, or upper case when `upper`
// ("Заглавная" is chosen). The whole string is mapped.
QString NamKlass(const QString &s, bool upper);
} // namespace raspedit

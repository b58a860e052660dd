/*
 * Measures printed text in points from built-in advance-width tables. table picks a font's array,
 * indexOf maps a character to its slot, width sums the slots' units and scales them by point size
 * over units per em. widestLine and widestWord build on width over split lines and words.
 */
#include "textmetrics.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace raspedit::textmetrics {

namespace {

#include "fontwidths.inc"

constexpr std::size_t kChars = sizeof(kFontChars) / sizeof(kFontChars[0]);

// Bold is checked first, so a bold italic font measures with the bold table.
const unsigned short *table(const Font &f)
{
    if (f.family == Family::Calibri)
        return f.bold ? kCalibriBold : f.italic ? kCalibriItalic : kCalibriRegular;
    return f.bold ? kSerifBold : f.italic ? kSerifItalic : kSerifRegular;
}

int indexOf(char16_t c)
{
    // kFontChars runs 0x20..0x7E, then 0x400..0x45F, then a few others.
    if (c >= 0x20 && c <= 0x7E)
        return c - 0x20;
    if (c >= 0x400 && c <= 0x45F)
        return 0x5F + (c - 0x400);
    // 0x5F and 0x60 are the sizes of the two ranges above, so the search starts at the first entry
    // after the Cyrillic block.
    for (std::size_t i = 0x5F + 0x60; i < kChars; ++i)
        if (kFontChars[i] == c)
            return int(i);
    return -1;
}

int widest(const unsigned short *w)
{
    static const int sha = indexOf(u'Ш');
    return w[sha];
}

} // namespace

double width(const QString &line, const Font &f)
{
    const unsigned short *w = table(f);
    long units = 0;
    for (const QChar ch : line) {
        const int i = indexOf(ch.unicode());
        units += i >= 0 ? w[i] : widest(w);
    }
    // Units are per em, so units times pt over kFontUnitsPerEm gives points.
    return double(units) * f.pt / kFontUnitsPerEm;
}

QStringList lines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

double widestLine(const QString &text, const Font &f)
{
    double most = 0;
    for (const QString &l : lines(text))
        most = std::max(most, width(l, f));
    return most;
}

double widestWord(const QString &text, const Font &f)
{
    double most = 0;
    // Empty lines and runs of spaces yield no words, so an empty text gives 0.
    for (const QString &l : lines(text))
        for (const QString &word : l.split(u' ', Qt::SkipEmptyParts))
            most = std::max(most, width(word, f));
    return most;
}

double lineHeight(const Font &f)
{
    // Ascent + descent of the fonts' Windows metrics, which LibreOffice uses
    // for single line spacing: Liberation Serif 0.891 + 0.216 em, Carlito
    // 0.952 + 0.269 em.
    return f.pt * (f.family == Family::Calibri ? 1.221 : 1.107);
}

} // namespace raspedit::textmetrics

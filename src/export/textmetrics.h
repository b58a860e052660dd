// How wide a text prints, without a window system: the advance widths of the
// fonts LibreOffice prints the documents with (Liberation Serif for "Times
// New Roman", Carlito for "Calibri", metric-compatible with them) are built
// in (fontwidths.inc, made by scripts/gen-fontwidths). Widths are in points.
//
// Kerning is left out, so a measured text is never narrower than it prints
// by more than a hair; a character outside the built-in set counts as wide
// as "Ш" (the widest letter) so that it never lets a word break.
#pragma once

#include <QString>
#include <QStringList>

namespace raspedit::textmetrics {

enum class Family { TimesNewRoman, Calibri };

struct Font
{
    Family family = Family::TimesNewRoman;
    double pt = 11;
    bool bold = false;
    bool italic = false;
};

// The width of one line of text.
double width(const QString &line, const Font &f);
// The widest line of a text ("\r\n", "\n" or "\r" separated).
double widestLine(const QString &text, const Font &f);
// The widest word (split at spaces and line ends): the least width a column
// can have without breaking a word of this text.
double widestWord(const QString &text, const Font &f);
// The height of one line as LibreOffice sets it (ascent + descent + gap).
double lineHeight(const Font &f);
// The lines of a text ("\r\n", "\n" or "\r" separated).
QStringList lines(const QString &text);

} // namespace raspedit::textmetrics

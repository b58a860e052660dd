// Notes from the schedule server carry a light markup: "<br>" for a line
// break, *bold*, ~strike~, _italic_, #underline# and bare web addresses.
// SoobBezTegov and SoobSTegami turn it into the markup of the notes label
// ("<b>", "<s>", "<i>", "<u>", line feeds, "<b><a:TARGET>TEXT</a></b>").
// noteLabelHtml makes Qt rich text of a note for the window: the note comes
// from the network, so everything in it is text except what the two steps
// produce, and only http and https addresses become links.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace raspedit {

// Texts that may stand before an opening mark and after a closing mark.
const QStringList &mas_do();
const QStringList &mas_posle();

// Every "<br>" becomes a line feed.
QString SoobBezTegov(const QString &s);

// Four mark passes ("*" b, "~" s, "_" i, "#" u), then three address passes
// ("https://", "http://", "www." with the target "https://" + address).
// An address ends before the first blank, line feed or "<" (a tag of the mark
// passes or a "<br>"); an occurrence inside a link already made is left alone.
QString SoobSTegami(const QString &s);

// Longest message converted; the rest of a longer one is dropped (notes are
// short; the passes take time in proportion to the text).
inline constexpr qsizetype kMaxNoteChars = 8000;

// SoobSTegami(SoobBezTegov(message)) of the first kMaxNoteChars characters.
QString noteMarkup(const QString &message);

// Qt rich text of a note's message for the notes label (see the header).
QString noteLabelHtml(const QString &message);

// Whether a link of a note may be opened: http and https addresses only.
bool noteLinkAllowed(const QString &url);

// "Basic " + Base64 of login ":" password (UTF-8, no line breaks).
QByteArray basicAuthorization(const QString &login, const QString &password);

} // namespace raspedit

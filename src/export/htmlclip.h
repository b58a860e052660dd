// What a copied table puts on the clipboard, built without widgets:
//
// - text/html: the HTML as it is;
// - "HTML Format": the UTF-8 bytes behind the header below, for word
//   processors and spreadsheets that read that clipboard format;
// - text/plain: the table as tab-separated lines, for editors that take only
//   text (tabs and line breaks inside a cell become spaces).
//
// The "HTML Format" header is five lines, each ended by CR LF:
//   Version:0.9 / StartHTML:-1 / EndHTML:-1 / StartFragment:000081 /
//   EndFragment:NNNNNN
// 81 bytes in all, so the fragment starts at byte 81; NNNNNN is the length of
// the whole data (header + HTML + a final CR LF) in six digits. The payload
// ends with one zero byte after the data.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace raspedit {

// The mime type under which Qt hands "HTML Format" to the platform clipboard.
QString htmlFormatMime();

// FormatHTMLClipboardHeader: the header in front of the HTML bytes and the
// final CR LF (without the terminating zero byte).
QByteArray FormatHTMLClipboardHeader(const QByteArray &html);

// The three flavours of one copied table.
struct ClipboardTable
{
    QString html;        // text/html
    QByteArray payload;  // "HTML Format": FormatHTMLClipboardHeader(UTF-8) + '\0'
    QString text;        // text/plain, tab-separated
};

// rows[0] is the header row.
QString tabSeparated(const QList<QStringList> &rows);
ClipboardTable clipboardTable(const QString &html, const QList<QStringList> &rows);

} // namespace raspedit

/*
 * Builds the three clipboard flavours of a copied table: the HTML as given, its UTF-8 bytes behind
 * the fixed 81-byte header plus a zero byte, and tab-separated text with each cell flattened to
 * one line.
 */
#include "export/htmlclip.h"

using namespace Qt::StringLiterals;

namespace raspedit {

QString htmlFormatMime() { return u"application/x-qt-windows-mime;value=\"HTML Format\""_s; }

QByteArray FormatHTMLClipboardHeader(const QByteArray &html)
{
    // The placeholder keeps the header at its final length until the total is known.
    QByteArray data = QByteArrayLiteral("Version:0.9\r\n"
                                        "StartHTML:-1\r\n"
                                        "EndHTML:-1\r\n"
                                        "StartFragment:000081\r\n"
                                        "EndFragment:######\r\n");
    data += html;
    data += "\r\n";
    // The total counts header, HTML and the final CR LF: 19 HTML bytes give 81 + 19 + 2 = 102,
    // written 000102.
    const QByteArray total = QByteArray::number(data.size()).rightJustified(6, '0');
    data.replace(data.indexOf("######"), 6, total);
    return data;
}

namespace {

QString plainCell(QString s)
{
    // Tabs and line breaks become spaces so simplified() collapses them with other whitespace and
    // trims the ends, keeping each cell on its own tab-separated line.
    for (QChar &c : s)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return s.simplified();
}

} // namespace

QString tabSeparated(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += u'\t';
            out += plainCell(row[c]);
        }
        out += u'\n';
    }
    return out;
}

ClipboardTable clipboardTable(const QString &html, const QList<QStringList> &rows)
{
    ClipboardTable t;
    t.html = html;
    t.payload = FormatHTMLClipboardHeader(html.toUtf8());
    t.payload += '\0';
    t.text = tabSeparated(rows);
    return t;
}

} // namespace raspedit

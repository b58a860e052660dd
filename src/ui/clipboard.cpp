/*
 * Packs a copied table's HTML, plain text and headed payload into one mime object, which
 * setClipboardTable hands to the system clipboard.
 */
#include "clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace raspedit::ui {

QMimeData *tableMimeData(const ClipboardTable &t)
{
    auto *mime = new QMimeData;
    mime->setHtml(t.html);
    mime->setText(t.text);
    mime->setData(htmlFormatMime(), t.payload);
    return mime;
}

void setClipboardTable(const ClipboardTable &t) { QApplication::clipboard()->setMimeData(tableMimeData(t)); }

} // namespace raspedit::ui

// Puts a copied table on the system clipboard in its three flavours
// (text/html, "HTML Format" with its header, tab-separated plain text).
#pragma once

#include "export/htmlclip.h"

class QMimeData;

namespace raspedit::ui {

// The mime data of the table (owned by the caller until handed over).
QMimeData *tableMimeData(const ClipboardTable &t);
void setClipboardTable(const ClipboardTable &t);

} // namespace raspedit::ui

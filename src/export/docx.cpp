// The .docx package: [Content_Types].xml, the package relationships, the main
// document part with its styles part, zipped in memory.
#include "docx.h"
#include "textmetrics.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace raspedit::docx {

namespace {

constexpr auto kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"_L1;
constexpr auto kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1;
constexpr auto kPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships"_L1;
constexpr auto kCt = "http://schemas.openxmlformats.org/package/2006/content-types"_L1;

// A4 in twentieths of a point; top and bottom margins of 2 cm.
constexpr int kA4Short = 11906;
constexpr int kA4Long = 16838;
constexpr int kTopBottom = 1134;

// Points to twips and to half-points, rounded to the nearest whole: 10.5 pt gives 210 twips and 21
// half-points.
int twips(double points) { return int(std::lround(points * 20)); }
int halfPoints(double points) { return int(std::lround(points * 2)); }

// Collects one XML part in its own byte array. The declaration is written at construction, and
// start/end calls must pair up. finish closes any element still open, and it must be the last call
// before the bytes are used.
class Xml
{
public:
    Xml() : w(&bytes) { w.writeStartDocument(u"1.0"_s, true); }
    QByteArray finish()
    {
        w.writeEndDocument();
        return bytes;
    }
    void start(const QString &name) { w.writeStartElement(name); }
    void end() { w.writeEndElement(); }
    void attr(const QString &name, const QString &value) { w.writeAttribute(name, value); }
    void attr(const QString &name, int value) { w.writeAttribute(name, QString::number(value)); }
    // <name w:val="value"/>
    void val(const QString &name, const QString &value)
    {
        w.writeEmptyElement(name);
        w.writeAttribute(u"w:val"_s, value);
    }
    // An empty element stays open for attributes, so attr calls after empty or start add to that
    // element until the next element or text is written.
    void empty(const QString &name) { w.writeEmptyElement(name); }
    void text(const QString &t) { w.writeCharacters(t); }

    // Declared before w so the array exists when the constructor points the writer at it; swapping
    // the two members would hand the writer an array not yet built.
    QByteArray bytes;
    QXmlStreamWriter w;
};

struct RunLook
{
    QString font;
    double size;
    bool bold;
    bool italic = false;
};

// The font goes into all four script slots so Latin, complex-script and East Asian text all use
// it, and the size is written for ordinary and complex-script runs alike, in half-points.
void writeRunProps(Xml &x, const RunLook &look)
{
    x.start(u"w:rPr"_s);
    x.empty(u"w:rFonts"_s);
    for (const char *a : {"w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"})
        x.attr(QLatin1String(a), look.font);
    if (look.bold) {
        x.empty(u"w:b"_s);
        x.empty(u"w:bCs"_s);
    }
    if (look.italic) {
        x.empty(u"w:i"_s);
        x.empty(u"w:iCs"_s);
    }
    x.val(u"w:sz"_s, QString::number(halfPoints(look.size)));
    x.val(u"w:szCs"_s, QString::number(halfPoints(look.size)));
    x.end();
}

// Single line spacing and no space after a paragraph.
void writeSingleSpacing(Xml &x)
{
    // With the auto rule w:line counts 240ths of a line, so 240 gives single spacing.
    x.empty(u"w:spacing"_s);
    x.attr(u"w:after"_s, 0);
    x.attr(u"w:line"_s, 240);
    x.attr(u"w:lineRule"_s, u"auto"_s);
}

// One paragraph per line of the text. Spacing comes from the document's
// defaults; the paragraph mark carries the look only where it sets the height
// of an empty line (a non-empty line takes it from its run).
enum class Align { Start, Centre, End };

void writeParagraphs(Xml &x, const QString &text, const RunLook &look, Align align, const RunLook &base,
                     bool keepNext = false)
{
    // The mark is worth dressing only when this look differs from the document defaults in base,
    // which stylesXml writes; otherwise the defaults already size an empty line.
    const bool markDiffers =
        look.font != base.font || look.size != base.size || look.bold != base.bold || look.italic != base.italic;
    // Empty text still yields one empty line, so every call writes at least one paragraph, which a
    // table cell needs.
    const QStringList lines = textLines(text);
    for (const QString &line : lines) {
        x.start(u"w:p"_s);
        const bool markLook = line.isEmpty() && markDiffers;
        // pPr is written only when it carries something: keep-with-next, an alignment other than
        // start, or the look of an empty line's mark.
        if (align != Align::Start || markLook || keepNext) {
            x.start(u"w:pPr"_s);
            if (keepNext)
                x.empty(u"w:keepNext"_s);
            if (align != Align::Start)
                x.val(u"w:jc"_s, align == Align::Centre ? u"center"_s : u"right"_s);
            if (markLook)
                writeRunProps(x, look);
            x.end(); // pPr
        }
        if (!line.isEmpty()) {
            x.start(u"w:r"_s);
            writeRunProps(x, look);
            x.start(u"w:t"_s);
            x.attr(u"xml:space"_s, u"preserve"_s);
            x.text(xmlSafe(line));
            x.end();
            x.end(); // r
        }
        x.end(); // p
    }
}

// Writes the table properties, the column grid and then the rows. A horizontal merge is written
// once with a grid span, and each row of a vertical merge gets its own cell marked restart or
// continue.
void writeTable(Xml &x, const Table &t, int textWidth, const RunLook &base)
{
    // Column widths in twips: as given, or the text width shared equally.
    std::vector<int> colW(size_t(t.cols()), std::max(1, textWidth / std::max(1, t.cols())));
    // Given widths count only when there is one per column; otherwise, for example, 9000 twips of
    // text over 4 columns give 2250 each, and never less than 1.
    if (t.colWidths.size() == size_t(t.cols()))
        for (size_t c = 0; c < colW.size(); ++c)
            colW[c] = std::max(1, twips(t.colWidths[c]));
    int tableW = 0;
    for (int w : colW)
        tableW += w;
    x.start(u"w:tbl"_s);
    x.start(u"w:tblPr"_s);
    x.empty(u"w:tblW"_s);
    x.attr(u"w:w"_s, tableW);
    x.attr(u"w:type"_s, u"dxa"_s);
    if (t.borders) {
        x.start(u"w:tblBorders"_s);
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            x.empty(QLatin1String(side));
            x.attr(u"w:val"_s, u"single"_s);
            x.attr(u"w:sz"_s, 4);
            x.attr(u"w:space"_s, 0);
            x.attr(u"w:color"_s, u"auto"_s);
        }
        x.end();
    }
    x.empty(u"w:tblLayout"_s);
    x.attr(u"w:type"_s, t.autofit ? u"autofit"_s : u"fixed"_s);
    x.start(u"w:tblCellMar"_s);
    for (const char *side : {"w:left", "w:right"}) {
        x.empty(QLatin1String(side));
        x.attr(u"w:w"_s, twips(kCellMargin));
        x.attr(u"w:type"_s, u"dxa"_s);
    }
    x.end();
    x.end(); // tblPr
    x.start(u"w:tblGrid"_s);
    for (int w : colW) {
        x.empty(u"w:gridCol"_s);
        x.attr(u"w:w"_s, w);
    }
    x.end();

    for (int r = 1; r <= t.rows(); ++r) {
        x.start(u"w:tr"_s);
        // minRowHeights is indexed from 0 for row 1; rows past its end, or with 0, get no minimum
        // height.
        const double minHeight = size_t(r - 1) < t.minRowHeights.size() ? t.minRowHeights[size_t(r - 1)] : 0;
        if (t.keepRows || r <= t.headerRows || minHeight > 0) {
            x.start(u"w:trPr"_s);
            if (t.keepRows)
                x.empty(u"w:cantSplit"_s);
            if (minHeight > 0) {
                x.empty(u"w:trHeight"_s);
                x.attr(u"w:val"_s, twips(minHeight));
                x.attr(u"w:hRule"_s, u"atLeast"_s);
            }
            if (r <= t.headerRows)
                x.empty(u"w:tblHeader"_s);
            x.end(); // trPr
        }
        // Keep-with-next is set on every paragraph of every cell in the row, so the row stays with
        // what follows it.
        const bool keepNext = size_t(r - 1) < t.keepWithNext.size() && t.keepWithNext[size_t(r - 1)];
        for (int c = 1; c <= t.cols();) {
            // Columns are visited left to right and skipped by a merge's span, so when m is a
            // merge index, c is that merge's first column; Table::merge refuses overlaps, which
            // keeps this true.
            const int m = t.mergeAt(r, c);
            int span = 1;
            QString vMerge;
            bool continued = false;
            if (m >= 0) {
                const Table::Merge &g = t.merges()[size_t(m)];
                span = g.c2 - g.c1 + 1;
                // Only merges over several rows get vMerge: the top row restarts it and every row
                // below continues it with an empty paragraph, since the text is written once.
                if (g.r2 > g.r1) {
                    continued = r > g.r1;
                    vMerge = continued ? u"continue"_s : u"restart"_s;
                }
            }
            // The text of a merged cell comes from its top-left cell, whichever row of the merge
            // is being written.
            const Cell &cell = t.cell(m >= 0 ? t.merges()[size_t(m)].r1 : r, c);
            x.start(u"w:tc"_s);
            x.start(u"w:tcPr"_s);
            int cellW = 0;
            for (int k = c; k < c + span; ++k)
                cellW += colW[size_t(k - 1)];
            x.empty(u"w:tcW"_s);
            x.attr(u"w:w"_s, cellW);
            x.attr(u"w:type"_s, u"dxa"_s);
            if (span > 1)
                x.val(u"w:gridSpan"_s, QString::number(span));
            if (!vMerge.isEmpty())
                x.val(u"w:vMerge"_s, vMerge);
            if (cell.upward)
                x.val(u"w:textDirection"_s, u"btLr"_s);
            x.val(u"w:vAlign"_s, u"center"_s);
            x.end(); // tcPr
            const RunLook look{t.fontName, cell.size > 0 ? cell.size : t.fontSize, cell.bold};
            const Align align = cell.atEnd ? Align::End : t.centred ? Align::Centre : Align::Start;
            if (continued || cell.note.isEmpty()) {
                writeParagraphs(x, continued ? QString() : cell.text, look, align, base, keepNext);
            } else {
                // The note goes under the first line; the other lines follow it.
                QStringList lines = textLines(cell.text);
                writeParagraphs(x, lines.takeFirst(), look, align, base, keepNext);
                // Without its own size the note is 0.8 of the cell's, so 10 pt text gets an 8 pt
                // note, not bold and in italic.
                RunLook small{look.font, cell.noteSize > 0 ? cell.noteSize : look.size * 0.8, false, true};
                writeParagraphs(x, cell.note, small, align, base, keepNext);
                if (!lines.isEmpty())
                    writeParagraphs(x, lines.join(u'\n'), look, align, base, keepNext);
            }
            x.end(); // tc
            c += span;
        }
        x.end(); // tr
    }
    x.end(); // tbl
}

// A4 width of the page's orientation, twips.
int pageWidth(const Document &doc) { return doc.landscape ? kA4Long : kA4Short; }

// Any font whose name contains Calibri, in any case, is measured as Calibri; every other name is
// measured as Times New Roman.
textmetrics::Font metricsFont(const QString &name, double size, bool bold, bool italic)
{
    const bool calibri = name.contains(u"Calibri"_s, Qt::CaseInsensitive);
    return {calibri ? textmetrics::Family::Calibri : textmetrics::Family::TimesNewRoman, size, bold, italic};
}

// Room for the cell borders and rounding beside the margins, points.
constexpr double kSlack = 1.5;

// Tables get the width between the side margins: on a portrait page 11906 twips wide with
// 1134-twip side margins, that is 9638 twips.
QByteArray documentXml(const Document &doc)
{
    const int pageW = pageWidth(doc);
    const int pageH = doc.landscape ? kA4Short : kA4Long;
    const int left = twips(doc.leftMargin);
    const int right = twips(doc.rightMargin);
    Xml x;
    // The prefixes are bound on the root element, so qualified names such as w:body, which start
    // writes as plain strings, resolve to these namespaces.
    x.w.writeNamespace(kW, u"w"_s);
    x.w.writeNamespace(kR, u"r"_s);
    x.w.writeStartElement(kW, u"document"_s);
    x.start(u"w:body"_s);
    const RunLook base{doc.fontName, doc.fontSize, false};
    for (const auto &block : doc.body) {
        if (const auto *p = std::get_if<Paragraph>(&block)) {
            const RunLook look{doc.fontName, p->size > 0 ? p->size : doc.fontSize, p->bold};
            writeParagraphs(x, p->text, look, p->centred ? Align::Centre : Align::Start, base);
        } else {
            writeTable(x, std::get<Table>(block), pageW - left - right, base);
        }
    }
    // The body ends with a paragraph, as a word processor expects after a table.
    writeParagraphs(x, QString(), base, Align::Start, base);
    // sectPr closes the body and carries the page size and margins; for landscape the width and
    // height are already swapped, and orient only labels it.
    x.start(u"w:sectPr"_s);
    x.empty(u"w:pgSz"_s);
    x.attr(u"w:w"_s, pageW);
    x.attr(u"w:h"_s, pageH);
    if (doc.landscape)
        x.attr(u"w:orient"_s, u"landscape"_s);
    x.empty(u"w:pgMar"_s);
    x.attr(u"w:top"_s, kTopBottom);
    x.attr(u"w:right"_s, right);
    x.attr(u"w:bottom"_s, kTopBottom);
    x.attr(u"w:left"_s, left);
    x.attr(u"w:header"_s, 708);
    x.attr(u"w:footer"_s, 708);
    x.attr(u"w:gutter"_s, 0);
    x.end(); // sectPr
    x.end(); // body
    x.end(); // document
    return x.finish();
}

// Writes the document defaults, the document font and size for runs and single spacing for
// paragraphs, plus a default Normal paragraph style; writeParagraphs leaves out whatever matches
// these defaults.
QByteArray stylesXml(const Document &doc)
{
    Xml x;
    x.w.writeNamespace(kW, u"w"_s);
    x.w.writeStartElement(kW, u"styles"_s);
    x.start(u"w:docDefaults"_s);
    x.start(u"w:rPrDefault"_s);
    writeRunProps(x, RunLook{doc.fontName, doc.fontSize, false});
    x.end();
    x.start(u"w:pPrDefault"_s);
    x.start(u"w:pPr"_s);
    writeSingleSpacing(x);
    x.end();
    x.end();
    x.end(); // docDefaults
    x.start(u"w:style"_s);
    x.attr(u"w:type"_s, u"paragraph"_s);
    x.attr(u"w:default"_s, u"1"_s);
    x.attr(u"w:styleId"_s, u"Normal"_s);
    x.val(u"w:name"_s, u"Normal"_s);
    x.end();
    x.end(); // styles
    return x.finish();
}

QByteArray contentTypesXml()
{
    Xml x;
    x.w.writeDefaultNamespace(kCt);
    x.w.writeStartElement(kCt, u"Types"_s);
    x.empty(u"Default"_s);
    x.attr(u"Extension"_s, u"rels"_s);
    x.attr(u"ContentType"_s, u"application/vnd.openxmlformats-package.relationships+xml"_s);
    x.empty(u"Default"_s);
    x.attr(u"Extension"_s, u"xml"_s);
    x.attr(u"ContentType"_s, u"application/xml"_s);
    x.empty(u"Override"_s);
    x.attr(u"PartName"_s, u"/word/document.xml"_s);
    x.attr(u"ContentType"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"_s);
    x.empty(u"Override"_s);
    x.attr(u"PartName"_s, u"/word/styles.xml"_s);
    x.attr(u"ContentType"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"_s);
    x.end();
    return x.finish();
}

// One relationship, rId1, of the given type and target; it serves both the package's link to the
// document and the document's link to its styles.
QByteArray relsXml(const QString &type, const QString &target)
{
    Xml x;
    x.w.writeDefaultNamespace(kPkgRels);
    x.w.writeStartElement(kPkgRels, u"Relationships"_s);
    x.empty(u"Relationship"_s);
    x.attr(u"Id"_s, u"rId1"_s);
    x.attr(u"Type"_s, type);
    x.attr(u"Target"_s, target);
    x.end();
    return x.finish();
}

// Zips the named parts in memory, in the given order.
QByteArray zipParts(const std::vector<std::pair<const char *, QByteArray>> &parts, QString *error)
{
    // When error is given, sets *error to the step's name and libzip's message, and returns the
    // empty array that every failure path returns.
    auto failed = [error](const char *what, zip_error_t *ze) {
        if (error)
            *error = u"Не удалось собрать документ (%1): %2"_s.arg(QLatin1String(what),
                                                                 QString::fromLocal8Bit(zip_error_strerror(ze)));
        return QByteArray();
    };
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable memory source; the archive is written into it and read back once closed.
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer)
        return failed("buffer", &ze);
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!za) {
        zip_source_free(buffer);
        return failed("open", &ze);
    }
    // Closing or discarding the archive releases its source; this extra reference keeps the buffer
    // alive past zip_close, so each path from here frees it once more itself.
    zip_source_keep(buffer);
    for (const auto &[name, data] : parts) {
        // With freep 0 the entry reads the QByteArray without copying or owning it, so the data
        // must live until zip_close, which the caller's parts do.
        zip_source_t *s = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = s ? zip_file_add(za, name, s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes the source only on success, so a failed add frees it here.
            if (s)
                zip_source_free(s);
            QByteArray r = failed(name, zip_get_error(za));
            zip_discard(za);
            zip_source_free(buffer);
            return r;
        }
        // The parts are repetitive markup: the fastest deflate level packs them nearly as well.
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(za) < 0) {
        QByteArray r = failed("close", zip_get_error(za));
        zip_discard(za);
        zip_source_free(buffer);
        return r;
    }
    QByteArray out;
    if (zip_source_open(buffer) < 0) {
        QByteArray r = failed("read", zip_source_error(buffer));
        zip_source_free(buffer);
        return r;
    }
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    out.resize(qsizetype(std::max<zip_int64_t>(size, 0)));
    const zip_int64_t got = zip_source_read(buffer, out.data(), zip_uint64_t(out.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (got != size) {
        if (error)
            *error = u"Не удалось собрать документ"_s;
        return QByteArray();
    }
    return out;
}

} // namespace

// In points: a portrait page is 11906 / 20 = 595.3 pt wide, less both side margins.
double textWidth(const Document &doc) { return pageWidth(doc) / 20.0 - doc.leftMargin - doc.rightMargin; }

// In points, less the fixed top and bottom margins: portrait gives 841.9 − 2 × 56.7 = 728.5 pt.
double textHeight(const Document &doc)
{
    return (doc.landscape ? kA4Short : kA4Long) / 20.0 - 2 * (kTopBottom / 20.0);
}

// Estimates a row's height in points. Each cell's lines wrap at its width less the margins and
// slack, the tallest cell sets the height, and the row's minimum is a floor. For example, 250 pt
// of text in 100 pt of room takes ceil(2.5) = 3 lines.
double rowHeight(const Table &t, int r)
{
    double most = size_t(r - 1) < t.minRowHeights.size() ? t.minRowHeights[size_t(r - 1)] : 0;
    const double equal = textWidth(Document{}) / std::max(1, t.cols());
    for (int c = 1; c <= t.cols(); ++c) {
        int span = 1;
        if (const int m = t.mergeAt(r, c); m >= 0) {
            const Table::Merge &g = t.merges()[size_t(m)];
            // Only the first column of a merge that spans this row alone is measured, across its
            // whole span; covered columns and vertical merges are skipped.
            if (g.c1 != c || g.r2 > g.r1) // a vertical merge grows its rows as a whole
                continue;
            span = g.c2 - g.c1 + 1;
        }
        const Cell &cell = t.cell(r, c);
        const textmetrics::Font f =
            metricsFont(t.fontName, cell.size > 0 ? cell.size : t.fontSize, cell.bold, false);
        double width = 0;
        for (int k = c; k < c + span; ++k)
            width += t.colWidths.size() == size_t(t.cols()) ? t.colWidths[size_t(k - 1)] : equal;
        const double room = std::max(1.0, width - 2 * kCellMargin - kSlack);
        double lines = 0;
        for (const QString &line : textLines(cell.text))
            lines += cell.upward ? 1 : std::max(1.0, std::ceil(textmetrics::width(line, f) / room));
        double h = lines * textmetrics::lineHeight(f);
        if (!cell.note.isEmpty())
            h += textmetrics::lineHeight(metricsFont(t.fontName, cell.noteSize > 0 ? cell.noteSize : f.pt * 0.8,
                                                     false, true));
        most = std::max(most, h);
    }
    return most;
}

// For each column, least is the widest word and natural the widest line, each plus the cell
// margins and slack. Both start at that blank, so empty columns keep room for their margins;
// merges over several columns are settled last.
ColumnNeeds columnNeeds(const Table &t)
{
    const double blank = 2 * kCellMargin + kSlack;
    ColumnNeeds n;
    n.least.assign(size_t(t.cols()), blank);
    n.natural.assign(size_t(t.cols()), blank);
    struct Wide
    {
        int c1, c2;
        double least;
    };
    std::vector<Wide> wide;
    for (int r = 1; r <= t.rows(); ++r)
        for (int c = 1; c <= t.cols(); ++c) {
            int span = 1;
            if (const int m = t.mergeAt(r, c); m >= 0) {
                const Table::Merge &g = t.merges()[size_t(m)];
                // A merge is measured once, at its top-left cell; a merge over one column but
                // several rows counts as a single-column cell.
                if (g.r1 != r || g.c1 != c)
                    continue;
                span = g.c2 - g.c1 + 1;
            }
            const Cell &cell = t.cell(r, c);
            if (cell.text.isEmpty() && cell.note.isEmpty())
                continue;
            const double size = cell.size > 0 ? cell.size : t.fontSize;
            const textmetrics::Font f = metricsFont(t.fontName, size, cell.bold, false);
            double least = 0, natural = 0;
            if (cell.upward) {
                // A turned text lies across the column: its lines' height.
                least = natural = double(textLines(cell.text).size()) * textmetrics::lineHeight(f);
            } else {
                least = textmetrics::widestWord(cell.text, f);
                natural = textmetrics::widestLine(cell.text, f);
                if (!cell.note.isEmpty()) {
                    const auto nf = metricsFont(t.fontName, cell.noteSize > 0 ? cell.noteSize : size * 0.8, false,
                                                true);
                    least = std::max(least, textmetrics::widestWord(cell.note, nf));
                    natural = std::max(natural, textmetrics::widestLine(cell.note, nf));
                }
            }
            if (span == 1) {
                n.least[size_t(c - 1)] = std::max(n.least[size_t(c - 1)], least + blank);
                n.natural[size_t(c - 1)] = std::max(n.natural[size_t(c - 1)], natural + blank);
            } else {
                wide.push_back({c, c + span - 1, least + blank});
            }
        }
    // A merged text's widest word spreads what the columns lack over them.
    for (const Wide &w : wide) {
        double have = 0;
        for (int c = w.c1; c <= w.c2; ++c)
            have += n.least[size_t(c - 1)];
        if (have >= w.least)
            continue;
        // The shortfall is shared equally: a merge needing 120 pt over three columns of 30 each
        // adds 10 to each, and natural widths grow to stay at least the least widths.
        const double add = (w.least - have) / (w.c2 - w.c1 + 1);
        for (int c = w.c1; c <= w.c2; ++c) {
            n.least[size_t(c - 1)] += add;
            n.natural[size_t(c - 1)] = std::max(n.natural[size_t(c - 1)], n.least[size_t(c - 1)]);
        }
    }
    return n;
}

// If the natural widths fit, they are used and the leftover goes equally to the valid spread
// columns. If only the least widths fit, each column gets least plus the same share of its
// difference: least 300, natural 500 and 400 available give 0.5. Otherwise the least widths are
// kept and false is returned.
bool fitColumns(Table &t, double available, const std::vector<int> &spread)
{
    const ColumnNeeds n = columnNeeds(t);
    double least = 0, natural = 0;
    for (size_t c = 0; c < n.least.size(); ++c) {
        least += n.least[c];
        natural += n.natural[c];
    }
    bool fits = true;
    if (natural <= available) {
        t.colWidths = n.natural;
        std::vector<int> to;
        for (int c : spread)
            if (c >= 1 && c <= t.cols())
                to.push_back(c);
        if (!to.empty()) {
            const double add = (available - natural) / double(to.size());
            for (int c : to)
                t.colWidths[size_t(c - 1)] += add;
        }
    } else if (least <= available) {
        const double share = natural > least ? (available - least) / (natural - least) : 0;
        t.colWidths.resize(n.least.size());
        for (size_t c = 0; c < n.least.size(); ++c)
            t.colWidths[c] = n.least[c] + (n.natural[c] - n.least[c]) * share;
    } else {
        t.colWidths = n.least;
        fits = false;
    }
    // Twips are whole numbers: never let rounding widen the table past the page.
    for (double &w : t.colWidths)
        w = std::floor(w * 20) / 20;

    // A turned text runs along its rows: they are at least as high together
    // as the text is long.
    for (const Table::Merge &g : t.merges()) {
        // The need is the turned text's widest line plus a quarter, plus margins and slack, split
        // equally over the merge's rows: an 80 pt line over 2 rows asks each for (100 + 2 ×
        // kCellMargin + 1.5) / 2.
        const Cell &cell = t.cell(g.r1, g.c1);
        if (!cell.upward || cell.text.isEmpty())
            continue;
        const double size = cell.size > 0 ? cell.size : t.fontSize;
        // A quarter to spare: a word processor may lay a turned text out in
        // its rows' least heights before they grow to their content.
        const double need =
            textmetrics::widestLine(cell.text, metricsFont(t.fontName, size, cell.bold, false)) * 1.25 +
            2 * kCellMargin + kSlack;
        const int rows = g.r2 - g.r1 + 1;
        if (t.minRowHeights.size() < size_t(g.r2))
            t.minRowHeights.resize(size_t(g.r2), 0);
        for (int r = g.r1; r <= g.r2; ++r)
            t.minRowHeights[size_t(r - 1)] = std::max(t.minRowHeights[size_t(r - 1)], need / rows);
    }
    return fits;
}

// Each part becomes a table of the first keep columns and then the part's columns above keep,
// taken while they rise: keep 1 and part {3, 5, 4} give columns 1, 3, 5. Rows and styling are
// copied whole, and merges are clipped to the columns kept.
std::vector<Table> splitColumns(const Table &t, int keep, const std::vector<std::vector<int>> &parts)
{
    std::vector<Table> out;
    for (const std::vector<int> &part : parts) {
        std::vector<int> cols;
        for (int c = 1; c <= std::min(keep, t.cols()); ++c)
            cols.push_back(c);
        for (int c : part)
            if (c > keep && c <= t.cols() && c > cols.back())
                cols.push_back(c);
        std::vector<int> to(size_t(t.cols()) + 1, 0); // old column -> new, 0: not in the part
        for (size_t k = 0; k < cols.size(); ++k)
            to[size_t(cols[k])] = int(k) + 1;
        Table p(t.rows(), int(cols.size()));
        p.fontName = t.fontName;
        p.fontSize = t.fontSize;
        p.centred = t.centred;
        p.borders = t.borders;
        p.autofit = t.autofit;
        p.headerRows = t.headerRows;
        p.keepRows = t.keepRows;
        p.minRowHeights = t.minRowHeights;
        p.keepWithNext = t.keepWithNext;
        if (t.colWidths.size() == size_t(t.cols()))
            for (int c : cols)
                p.colWidths.push_back(t.colWidths[size_t(c - 1)]);
        for (int r = 1; r <= t.rows(); ++r)
            for (size_t k = 0; k < cols.size(); ++k)
                p.cell(r, int(k) + 1) = t.cell(r, cols[k]);
        for (const Table::Merge &g : t.merges()) {
            int first = 0, last = 0;
            for (int c = g.c1; c <= g.c2; ++c)
                if (to[size_t(c)] > 0) {
                    first = first ? first : to[size_t(c)];
                    last = to[size_t(c)];
                }
            if (!first)
                continue;
            // When a merge's first column is left out, its text moves to the merge's first kept
            // column so it is not lost.
            if (to[size_t(g.c1)] == 0)
                p.cell(g.r1, first) = t.cell(g.r1, g.c1);
            p.merge(g.r1, first, g.r2, last);
        }
        out.push_back(std::move(p));
    }
    return out;
}

// At least one row and column; m_owner holds -1 for each cell that belongs to no merge.
Table::Table(int rows, int cols)
    : m_rows(std::max(rows, 1)), m_cols(std::max(cols, 1)),
      m_cells(static_cast<size_t>(m_rows) * m_cols), m_owner(m_cells.size(), -1)
{
}

// Corners are put in order. A range outside the table or touching an existing merge is refused,
// and a single cell returns true without a record. Otherwise the merge is appended and its index
// is written into m_owner for every cell it covers.
bool Table::merge(int r1, int c1, int r2, int c2)
{
    if (r1 > r2)
        std::swap(r1, r2);
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 < 1 || c1 < 1 || r2 > m_rows || c2 > m_cols)
        return false;
    if (r1 == r2 && c1 == c2)
        return true;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (m_owner[index(r, c)] >= 0)
                return false;
    const int id = int(m_merges.size());
    m_merges.push_back({r1, c1, r2, c2});
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            m_owner[index(r, c)] = id;
    return true;
}

// Keeps a high surrogate only together with the low one after it, and drops lone surrogates,
// U+FFFE, U+FFFF and controls other than tab, LF and CR, which XML 1.0 cannot hold.
QString xmlSafe(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        const char16_t u = ch.unicode();
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += ch;
            out += s[++i];
            continue;
        }
        if (ch.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        out += ch;
    }
    return out;
}

// CR, LF and CRLF each end a line, and the text after the last break is always added: "a", CRLF,
// "b", LF gives "a", "b" and an empty line, and empty text gives one empty line.
QStringList textLines(const QString &s)
{
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'\r' || ch == u'\n') {
            lines << cur;
            cur.clear();
            if (ch == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            cur += ch;
        }
    }
    lines << cur;
    return lines;
}

// Builds the five parts and zips them in this order, content types first; the document's
// relationships target styles.xml relative to word/. On failure the result is empty, and *error
// says why when given.
QByteArray toDocx(const Document &doc, QString *error)
{
    const std::vector<std::pair<const char *, QByteArray>> parts = {
        {"[Content_Types].xml", contentTypesXml()},
        {"_rels/.rels",
         relsXml(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"_s,
                 u"word/document.xml"_s)},
        {"word/_rels/document.xml.rels",
         relsXml(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"_s, u"styles.xml"_s)},
        {"word/document.xml", documentXml(doc)},
        {"word/styles.xml", stylesXml(doc)},
    };
    return zipParts(parts, error);
}

} // namespace raspedit::docx

// The notes file the server sends and the markup of its notes. The input is
// the file; the first note's date picks the notes shown, and every note's
// message is made into the label's rich text, which may hold only the tags
// the markup writes and links to http and https addresses.
#include "fuzzutil.h"
#include "server/markup.h"
#include "server/notes.h"

using namespace raspedit;
using namespace raspedit::fuzz;

namespace {

// The label text is plain text and these tags only: b, i, u, s, br, and
// anchors whose href is an http or https address, every anchor closed.
void checkLabel(const QString &html)
{
    static const QStringList kTags = {QStringLiteral("<b>"), QStringLiteral("</b>"), QStringLiteral("<i>"),
                                      QStringLiteral("</i>"), QStringLiteral("<u>"), QStringLiteral("</u>"),
                                      QStringLiteral("<s>"), QStringLiteral("</s>"), QStringLiteral("<br>")};
    int open = 0;
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        const QStringView rest = QStringView(html).mid(i);
        qsizetype len = 0;
        for (const QString &t : kTags)
            if (rest.startsWith(t))
                len = t.size();
        if (len == 0 && rest.startsWith(QLatin1String("</a>"))) {
            check(open > 0, "a closing anchor without an opening one");
            --open;
            len = 4;
        }
        if (len == 0 && rest.startsWith(QLatin1String("<a href=\""))) {
            const qsizetype end = html.indexOf(QLatin1String("\">"), i + 9);
            check(end > 0, "an anchor without its end");
            const QString href = html.mid(i + 9, end - i - 9);
            check(href.startsWith(QLatin1String("http://")) || href.startsWith(QLatin1String("https://")),
                  "a link that is not http or https");
            check(!href.contains(u'"') && !href.contains(u'<') && !href.contains(u'>'), "an href that leaves its quotes");
            ++open;
            len = end + 2 - i;
        }
        check(len > 0, "a tag the markup does not write");
        i += len;
    }
    check(open == 0, "an anchor left open");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const QList<Note> notes = parseNotes(text);
    if (!notes.isEmpty()) {
        const QList<Note> ofDate = notesOfDate(text, notes.first().dat);
        check(!ofDate.isEmpty() && ofDate.size() <= notes.size(), "the notes of a date that has one");
    }
    for (const Note &n : notes) {
        check(!n.key().isEmpty(), "a note without a key");
        noteColourCss(n.colour());
        checkLabel(noteLabelHtml(n.message));
        noteMarkup(n.message);
        // A note read back from its own line is the same note, unless its
        // fields hold the separators themselves.
        const QString line = noteLine(n);
        if (line.count(QChar(0x000B)) == 8 && !line.contains(u'\n') && line.indexOf(u'\r') == line.size() - 2) {
            const QList<Note> back = parseNotes(line);
            check(back.size() == 1 && back.first() == n, "a note changed by writing and reading it");
        }
    }
    return 0;
}

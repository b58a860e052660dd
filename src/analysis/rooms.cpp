// Room coincidences. A row is checked through a map from room to the cells
// that name it instead of comparing every pair of cells.
#include "rooms.h"

#include <QHash>
#include <QStringView>

#include <vector>

namespace raspedit {

Rooms splitRooms(const QString &text, QString &buf)
{
    buf = text;
    // Only the first backslash becomes a slash, so "1\2\3" splits at that first separator into "1"
    // and "2\3".
    const qsizetype bs = buf.indexOf(u'\\');
    if (bs >= 0)
        buf[bs] = u'/';
    Rooms out;
    const qsizetype sl = buf.indexOf(u'/');
    // Text without a slash is one room, the whole text with any blanks it holds. The returned
    // views point into buf, so buf must outlive the Rooms.
    if (sl < 0) {
        out.r[out.n++] = QStringView(buf);
        return out;
    }
    const QStringView before = QStringView(buf).left(sl);
    const QStringView after = QStringView(buf).mid(sl + 1);
    // Empty sides are dropped: "31/" gives only "31", and "/" gives n = 0.
    if (!before.isEmpty())
        out.r[out.n++] = before;
    if (!after.isEmpty())
        out.r[out.n++] = after;
    return out;
}

namespace {

// Paints every cell of a row black, then paints red both the cell that first names a room and each
// later cell naming it. A third cell naming the room repaints the first cell as well as itself.
void markCoincidences(DayTable &t)
{
    const int cols = t.cols();
    // These buffers and splits are indexed by column. The views used as keys in firstCol point
    // into bufs, and firstCol is cleared before any buffer of the next row is overwritten.
    std::vector<QString> bufs(static_cast<size_t>(cols) + 1);
    std::vector<Rooms> rooms(static_cast<size_t>(cols) + 1);
    QHash<QStringView, int> firstCol; // room -> first column naming it in this row
    for (int i = 1; i <= t.rows(); ++i) {
        for (int j = 1; j <= cols; ++j)
            t.cell(i, j).kabColor = kFontBlack;
        firstCol.clear();
        int filled = 0;
        bool anyTwice = false;
        for (int j = 1; j <= cols; ++j) {
            DayCell &c = t.cell(i, j);
            if (c.kab.isEmpty())
                continue;
            ++filled;
            Rooms &r = rooms[size_t(j)];
            r = splitRooms(c.kab, bufs[size_t(j)]);
            anyTwice = anyTwice || r.twiceInside();
            for (int k = 0; k < r.n; ++k) {
                // A cell holding one room twice enters the map only once, so it does not mark
                // itself. Its coincidence with the rest of the row is painted after the loop.
                if (k == 1 && r.twiceInside())
                    break;
                auto it = firstCol.constFind(r.r[k]);
                if (it == firstCol.constEnd()) {
                    firstCol.insert(r.r[k], j);
                } else {
                    t.cell(i, it.value()).kabColor = kFontRed;
                    c.kabColor = kFontRed;
                }
            }
        }
        // A cell holding one room twice coincides with every other filled cell.
        if (anyTwice && filled >= 2)
            for (int j = 1; j <= cols; ++j)
                if (!t.cell(i, j).kab.isEmpty())
                    t.cell(i, j).kabColor = kFontRed;
    }
}

} // namespace

bool kabZanyat(const DayTable &t, int strok, const QString &kabinet)
{
    if (strok < 1 || strok > t.rows())
        return false;
    // Padding with blanks makes matches whole rooms. For kabinet "3", the text "31/20" becomes "
    // 31/20 ", which holds neither " 3/" nor "/3 ", so the room is free. The text "3" becomes " 3
    // " and is in use.
    const QString whole = u' ' + kabinet + u' ';
    const QString left = u' ' + kabinet + u'/';
    const QString right = u'/' + kabinet + u' ';
    for (int j = 1; j <= t.cols(); ++j) {
        QString x = t.cell(strok, j).kab;
        if (x.isEmpty())
            continue;
        const qsizetype bs = x.indexOf(u'\\');
        if (bs >= 0)
            x[bs] = u'/';
        x = u' ' + x + u' ';
        if (x.contains(u'/')) {
            if (x.contains(left) || x.contains(right))
                return true;
        } else if (x.contains(whole)) {
            return true;
        }
    }
    return false;
}

int KabPoisk(DayTable &t, int ind, int strok, const QString &kabinet)
{
    if (ind == 1) {
        markCoincidences(t);
        return 0;
    }
    if (ind == 2)
        return kabZanyat(t, strok, kabinet) ? 1 : 0;
    return 0;
}

} // namespace raspedit

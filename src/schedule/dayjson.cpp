/*
 * Builds the JSON object for one day table. dayTableJson walks lesson rows 1..max_ur and class
 * columns 1..klassvis, both clamped to the table's real size, and turns each cell into an object
 * through cellJson. cellJson writes its colours through argbHex. Class names are the second field
 * of each mas_Klass record, or empty when the record is missing or shorter.
 */
#include "schedule/dayjson.h"

#include "core/helpers.h"

#include <QJsonArray>

#include <algorithm>

namespace raspedit {

QString argbHex(std::uint32_t argb)
{
    // Pads to eight hex digits and upper-cases them, so 0x1234 gives "00001234" and 0xff00ff00
    // gives "FF00FF00".
    return QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

QJsonObject cellJson(const DayCell &c)
{
    // "locked" is true only when the style equals kStylLocked. "okna" is written empty while the
    // marker is hidden, whatever text it holds.
    return QJsonObject{{QStringLiteral("ur"), c.ur},
                       {QStringLiteral("kab"), c.kab},
                       {QStringLiteral("uch"), c.uch},
                       {QStringLiteral("locked"), c.styl == kStylLocked},
                       {QStringLiteral("fill"), argbHex(c.fill)},
                       {QStringLiteral("urColor"), argbHex(c.urColor)},
                       {QStringLiteral("kabColor"), argbHex(c.kabColor)},
                       {QStringLiteral("okna"), c.oknaVisible ? c.okna : QString()}};
}

QJsonObject dayTableJson(const ProgramState &st, const DayTable &t, QDate date, const QStringList &netUch)
{
    // Clamping keeps a max_ur or klassvis larger than the built table, or a negative one, from
    // indexing past the cells.
    const int rows = std::clamp(st.max_ur, 0, t.rows());
    const int cols = std::clamp(st.klassvis, 0, t.cols());
    QJsonArray classes;
    for (int j = 1; j <= cols; ++j) {
        const QStringList rec = j <= st.mas_Klass.size() ? st.mas_Klass[j - 1] : QStringList();
        classes.append(rec.size() > 1 ? rec[1] : QString());
    }
    QJsonArray cells, frozen;
    for (int r = 1; r <= rows; ++r) {
        QJsonArray row;
        for (int j = 1; j <= cols; ++j)
            row.append(cellJson(t.cell(r, j)));
        cells.append(row);
        frozen.append(t.frozen(r));
    }
    // The list's text as its memo holds it: every entry ends a line.
    QString net;
    for (const QString &l : netUch)
        net += l + QStringLiteral("\r\n");
    return QJsonObject{{QStringLiteral("date"), shortDate(date)},
                       {QStringLiteral("rows"), rows},
                       {QStringLiteral("classes"), classes},
                       {QStringLiteral("cells"), cells},
                       {QStringLiteral("frozen"), frozen},
                       {QStringLiteral("note"), QJsonArray::fromStringList(t.sMemo1)},
                       {QStringLiteral("netUch"), net}};
}

} // namespace raspedit

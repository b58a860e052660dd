// Reading an exported document back with an independent reader: Debian's
// python3 with python-docx / openpyxl (readback.py prints JSON), and small
// lookups into that JSON.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTest>

namespace raspedit::testing {

inline QJsonObject readBack(const QString &path, QString *error = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READBACK_PY), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The parts of a .docx or .xlsx package with the hashes of their bytes.
inline QJsonObject readParts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READBACK_PY), QStringLiteral("--parts"), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The cell of a .docx table that covers grid position (r, c), from 1: the
// written cell whose span holds column c.
inline QJsonObject docCell(const QJsonObject &table, int r, int c)
{
    const QJsonArray row = table[QStringLiteral("cells")].toArray().at(r - 1).toArray();
    int col = 1;
    for (const QJsonValue &v : row) {
        const QJsonObject cell = v.toObject();
        const int span = cell[QStringLiteral("span")].toInt(1);
        if (c >= col && c < col + span)
            return cell;
        col += span;
    }
    return {};
}

inline QString docText(const QJsonObject &table, int r, int c)
{
    return docCell(table, r, c)[QStringLiteral("text")].toString();
}

// Written cells of row r of a .docx table.
inline int docCellsInRow(const QJsonObject &table, int r)
{
    return int(table[QStringLiteral("cells")].toArray().at(r - 1).toArray().size());
}

// A worksheet cell by its reference ("B3"); empty when nothing is there.
inline QJsonObject xlCell(const QJsonObject &sheet, const char *ref)
{
    return sheet[QStringLiteral("cells")].toObject()[QLatin1String(ref)].toObject();
}

inline QJsonValue xlValue(const QJsonObject &sheet, const char *ref)
{
    return xlCell(sheet, ref)[QStringLiteral("value")];
}

inline QStringList xlMerges(const QJsonObject &sheet)
{
    QStringList l;
    for (const QJsonValue &v : sheet[QStringLiteral("merges")].toArray())
        l << v.toString();
    return l;
}

// "A1".."D8": every cell of the rectangle has thin lines on all sides.
inline bool xlBordered(const QJsonObject &sheet, int r1, int c1, int r2, int c2)
{
    const QJsonObject cells = sheet[QStringLiteral("cells")].toObject();
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            const QString ref = QString(QChar(u'A' + c - 1)) + QString::number(r);
            if (!cells[ref].toObject()[QStringLiteral("border")].toBool())
                return false;
        }
    return true;
}

} // namespace raspedit::testing

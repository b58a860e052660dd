// Internals shared by the Word and Excel layouts of the exports (not part of
// the library's interface): what the day tables read and the texts they print.
#pragma once

#include "schedexport.h"

#include <QHash>

namespace raspedit::exportdetail {

using namespace Qt::StringLiterals;

// What the day tables read: the table's texts inside the rows and classes in use.
struct DayData
{
    const ProgramState &st;
    const DayTable &t;
    int klassvis = 0; // classes printed
    int max_ur = 0;   // lesson rows in use
    int vt_x = 0;     // first-shift classes
    int vt_y = 0;     // lesson rows before the second shift
    QHash<quint64, QString> notes; // (row << 32 | col) -> the mark of a covered cell

    DayData(const ProgramState &s, const DayTable &table, const QList<CoveredCell> *covered = nullptr)
        : st(s), t(table)
    {
        if (covered)
            for (const CoveredCell &c : *covered)
                if (!c.note.isEmpty() && table.contains(c.row, c.col))
                    notes.insert(key(c.row, c.col), c.note);
        klassvis = std::clamp(s.klassvis, 0, table.cols());
        max_ur = std::clamp(s.max_ur, 0, table.rows());
        vt_x = std::clamp(s.vt_sm_x, 0, klassvis);
        vt_y = std::clamp(s.vt_sm_y, 0, s.max_ur);
    }
    QString name(int j) const { return j >= 1 && j <= t.cols() ? t.header(j) : QString(); }
    // Lesson and room of row i, class j, as one two-line text.
    QString lesson(int i, int j) const
    {
        if (i < 1 || i > max_ur || j < 1 || j > klassvis)
            return u"\r\n"_s;
        const DayCell &c = t.cell(i, j);
        return c.ur + u"\r\n"_s + c.kab;
    }
    // The mark under the subject of row i, class j; empty for most cells.
    QString note(int i, int j) const
    {
        if (notes.isEmpty() || i < 1 || i > max_ur || j < 1 || j > klassvis)
            return {};
        return notes.value(key(i, j));
    }
    QString memo() const { return t.sMemo1.join(u"\r\n"_s); }
    static quint64 key(int i, int j) { return quint64(quint32(i)) << 32 | quint32(j); }
};

QString title(QDate date);

// The grid's lesson of weekday k, lesson row i, class j, with the room when
// the settings ask for it.
QString gridLesson(const ProgramState &st, int k, int i, int j);

} // namespace raspedit::exportdetail

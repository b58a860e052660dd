// The "Замены за период" report: for each teacher, the lessons they missed
// (by reason of absence) and the lessons they covered for others (by kind of
// substitution) over a period of dates, with totals. This is the count the
// accountant pays substitutions from.
//
// Only dates with a saved day file count (a date without a schedule was no
// school day, e.g. a holiday). A missed lesson is a lesson of the saved day
// whose teachers, as derived from the load, include the absent teacher in a
// row their absence covers; a cancelled or uncovered lesson is missed all the
// same. A covered lesson is a substitution with a covering teacher that still
// holds on its day (a cell edited since no longer counts, and is noted).
//
// Teachers are told apart by their load id, so a teacher renamed within the
// period is one row, shown under today's name; a teacher deleted from the
// load since keeps the name recorded with their absence or substitution.
#pragma once

#include "core/state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

struct SubstReport
{
    QStringList missedReasons; // columns of missed lessons: the four usual reasons first, then others in order
    QStringList coveredKinds;  // columns of covered lessons: "замена", "замена предметом", "объединение"
    struct Row
    {
        int teacherId = 0;         // 0 for a teacher no longer in the load
        QString name;              // today's name
        QList<int> missed;         // per missedReasons
        QList<int> covered;        // per coveredKinds
        int missedTotal = 0;
        int coveredTotal = 0;
    };
    QList<Row> rows;               // teachers with anything to count, by name
    Row total;                     // column sums, name "Итого"
    int days = 0;                  // school days (saved day files) with absences or substitutions
    QStringList notes;             // files that could not be read, substitutions not counted

    // The table as texts: the header row first, then one row per teacher and
    // the totals; an empty cell means 0. For the report window, the JSON of
    // the CLI and the tab-separated clipboard text.
    QStringList header() const;
    QList<QStringList> texts() const;
};

// Counts the period from..to inclusive (the caller checks from <= to). The
// day files are read into a table of their own; st keeps its classes and
// load, but st.masNewRasp is the last file read (as in the fulfilment
// report). False with *error only when the database cannot be read.
bool countSubstitutions(ProgramState &st, Database &db, QDate from, QDate to, SubstReport &out, QString *error);

QString substReportCaption();                   // "Замены за период"
QString substReportTitle(QDate from, QDate to); // "Замены за период с dd.MM.yyyy по dd.MM.yyyy"

// The copied HTML: "<b>" title "</b><br><br>", then the table (header row
// bold, the totals row bold); texts HTML-escaped.
QString substReportHtml(const SubstReport &r, const QString &title);

} // namespace raspedit

// The hours reports of the report window, without any widget:
//
// - fulfilment: how many lessons of each text every class had over a period,
//   counted from the saved day files of that period (older-layout files are
//   converted in place first; a file's classes are matched to the report's
//   columns by their display name, so another class order or a deleted class
//   does not matter);
// - grid: how many lessons of each text every class has in a week of the
//   weekly grid (columns by position);
// - plan against delivery: beside each fulfilment count, what the weekly grid
//   plans for the same period: the grid's weekday is counted once for every
//   date of the period that has a saved day file (a date without a schedule
//   was no school day).
//
// Rows are sorted by the ordinal order of their texts (upper-case Latin before
// lower-case, Latin before Cyrillic). Cell texts are decimal counts, empty for
// 0; with the plan shown "given/planned", empty when both are 0.
//
// The copy of a report is HTML (title, two line breaks, the table; texts
// HTML-escaped), see htmlclip.h for the clipboard's payloads.
#pragma once

#include "core/state.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace raspedit {

class Database;

class ReportTable
{
public:
    // NachZapolSG: the header "Предмет" and the display names of the classes
    // 1..klassvis, no rows.
    static ReportTable NachZapolSG(const ProgramState &st);

    const QStringList &header() const { return m_header; }
    int classColumns() const { return int(m_header.size()) - 1; }
    // Rows in their current order (rows created as texts are met, sorted by sortRows).
    int rowCount() const { return int(m_text.size()); }
    const QString &text(int row) const { return m_text[row]; }
    int given(int row, int col) const { return m_given[row][col - 1]; }     // col 1..classColumns
    int planned(int row, int col) const { return m_planned[row][col - 1]; } // col 1..classColumns

    // Adds one lesson of text t in column col (1..classColumns), creating the
    // row when t is new; planned counts go to the plan side.
    void add(const QString &t, int col, bool plan = false);
    // The bubble sort of both reports: ascending ordinal order of the texts.
    void sortRows();

    // Whether the table shows the plan beside the counts.
    bool showPlan = false;
    // Rows shown: without the plan only texts given at least once.
    QList<int> shownRows() const;
    QString cellText(int row, int col) const; // col 1..classColumns
    // Fewer lessons given than the grid planned (only with the plan shown).
    bool shortfall(int row, int col) const;
    // The shown table as texts: column 0 the lesson text, then the counts.
    QList<QStringList> rows() const;

private:
    int rowOf(const QString &t);

    QStringList m_header;
    QStringList m_text;
    QList<QList<int>> m_given, m_planned;
    QHash<QString, int> m_index;
};

// One day file's lessons (a masNewRasp-shaped table: row 0 class names, rows
// 1..max_ur lessons) counted into the report: report column c takes the
// first file column whose class name, passed through NamKlass, equals the
// column's header. File columns matching no header are ignored.
void countDay(ReportTable &r, const TMasRecord2 &masNewRasp, int max_ur, bool upperNames);

// RaspVipLoad: the day file s (relative to adr) read into st.masNewRasp
// (converted in place first when it is in the older layout) and counted.
// False with *error when the file cannot be read or converted; nothing of it
// is counted then. A file cut short is counted as far as it goes and *damage
// (when given) says so.
bool RaspVipLoad(ProgramState &st, Database &db, ReportTable &r, const QString &s, QString *error,
                 QString *damage = nullptr);

// The grid's lessons of weekday den (1..7) counted into the plan side.
void countGridDay(const ProgramState &st, ReportTable &r, int den, bool plan);

// Called while the fulfilment count runs: before a file is read (its date),
// and after each date (dates done so far, the progress bar's value; false
// stops the count there, e.g. when the window was closed meanwhile).
struct ReportProgress
{
    std::function<void(QDate)> fileStarts;
    std::function<bool(int)> dateDone;
};

struct FulfilmentRun
{
    int files = 0;            // day files counted
    QStringList skipped;      // messages of files that could not be read
    QStringList damaged;      // files cut short: counted as far as they go, and why
};

// RaschetVipProg (0): every date from `from` to `to` inclusive whose day file
// exists is counted, and the grid's weekday of that date goes to the plan
// side. The rows are sorted at the end. The caller checks from <= to.
FulfilmentRun countFulfilment(ProgramState &st, Database &db, ReportTable &r, QDate from, QDate to,
                              const ReportProgress &progress = {});

// RaschetVipProg (1): the seven weekdays of Setka, then sorted.
void countGrid(const ProgramState &st, ReportTable &r);

// Titles of the two reports (the window's caption and the copied title).
QString fulfilmentCaption();                 // "Выполнение программы"
QString gridCaption();                       // "Соответствие часов учебному плану"
QString fulfilmentTitle(QDate from, QDate to); // "Выполнение программы в период с ... по ..."

// The copied HTML: "<b>" title "</b><br><br>", then the table with the header
// row first and every shown row; texts HTML-escaped. With the plan shown the
// title says "(выдано / по сетке)" and a cell with a shortfall gets a
// coloured background.
QString reportHtml(const ReportTable &r, const QString &title);

// "Предмет" + the class headers, then the shown rows as texts.
QList<QStringList> reportTexts(const ReportTable &r);

} // namespace raspedit

// The day schedule and the weekly grid as Word and Excel documents.
//
// The day export prints the table as the window shows it (lessons, rooms,
// class names, the day's note) for the lesson counts chosen in the
// arrangement panel ("максимум уроков" of each shift); the grid export prints
// all seven weekdays of Setka, each weekday with as many rows as its last
// used lesson. Both follow the printing options of the settings: page
// orientation (Word), classes in a row or in a column, and with two shifts
// both shifts in one table or one table per shift.
//
// Building a document is a pure function of the state; writing it puts the
// file in place atomically under adr/raspisanie (day) or adr/setka (grid):
// on any failure the previous file stays as it was and a Russian message
// says why.
#pragma once

#include "core/state.h"
#include "export/docx.h"
#include "export/xlsx.h"
#include "schedule/daytable.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

namespace raspedit {

enum class ExportFormat { Docx, Xlsx };

// Two shifts apply: "Вторая смена" ticked and both split values at least 1.
bool twoShiftsApply(const ProgramState &st);

// Lesson rows of the printed tables: max_strok for the first (or only)
// table, max_strok2 for the second shift's own table, and dop = 1 when both
// shifts share one table (the second shift's own "№" column or title row).
struct TStrokRasp
{
    int max_strok = 0;
    int max_strok2 = 0;
    int dop = 0;
};
TStrokRasp MaxStrokRasp(const ProgramState &st, int CBox12, int CBox22);

// Rows of the weekdays in one grid table: mas_stolb[1][d] the rows weekday d
// takes (its last used lesson of the table's classes, counted from the
// shift's first lesson), mas_stolb[2][d] 1 when it has any; [1][8] the sum of
// the rows, [2][8] the table's class count summed over the weekdays that have
// lessons.
struct TMas_St
{
    std::array<std::array<std::int32_t, 9>, 3> mas_stolb{};
};

struct GridCounts
{
    bool twoTables = false;
    TMas_St mas_stolb, mas_stolb2;
    int max_obs = 0, max_obs2 = 0; // largest weekday of each table
};
GridCounts gridCounts(const ProgramState &st, const DayTable &t);

// A lesson of the day that a substitution changed: its cell (row, class
// column of the day table), the kind of substitution, the covering teacher
// (empty when cancelled) and the mark the day's documents print under the
// subject (the covering teacher's surname, "снят", or "объединение" and the
// surname). The substitution module builds these (coveredCells).
struct CoveredCell
{
    int row = 0;
    int col = 0;
    QString kind;
    QString teacher;
    QString note;
};

// The documents. t supplies the class names (its header) and, for the day,
// the lessons, rooms and note; date names the day in the title. `covered`
// (optional) marks covered cells: their note stands under the subject, in
// italics and smaller; cells outside the printed table are ignored. Without
// covered cells the documents are exactly those of a day without
// substitutions.
docx::Document wordDayDocument(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                               const QList<CoveredCell> *covered = nullptr);
docx::Document wordGridDocument(const ProgramState &st, const DayTable &t);
xlsx::Sheet excelDaySheet(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                          const QList<CoveredCell> *covered = nullptr);
xlsx::Sheet excelGridSheet(const ProgramState &st, const DayTable &t);

// Where the exports go: adr/raspisanie/dd.MM.yyyy.docx|.xlsx and adr/setka/Сетка.docx|.xlsx.
QString dayExportPath(const ProgramState &st, QDate date, ExportFormat f);
QString gridExportPath(const ProgramState &st, ExportFormat f);

// The question asked before a day is exported; it warns that the file saved
// before will be deleted only when there is one (`fileExists`).
QString exportQuestion(QDate date, ExportFormat f, bool fileExists = true);

struct ExportResult
{
    bool ok = false;
    QString path;  // the file written (or that could not be written)
    QString error; // Russian message when !ok
};
ExportResult exportDay(const ProgramState &st, const DayTable &t, QDate date, int CBox12, int CBox22,
                       ExportFormat f, const QList<CoveredCell> *covered = nullptr);
ExportResult exportGrid(const ProgramState &st, const DayTable &t, ExportFormat f);

// Writes bytes to path through a temporary file renamed into place; the
// folder is created when missing. False with a Russian message in *error,
// the previous file untouched.
bool saveExportFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace raspedit

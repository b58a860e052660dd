// "Замены на <date>": the day's substitutions as a sheet for the staff room,
// one line per covered lesson: lesson, class, what was planned (subject and
// teacher), what is taught instead (subject and teacher), room and kind.
// Written as .docx and .xlsx beside the day's own documents
// (adr/raspisanie/dd.MM.yyyy-zameny.docx|.xlsx), atomically: on a failure the
// previous file stays as it was and a Russian message says why.
#pragma once

#include "core/state.h"
#include "export/docx.h"
#include "export/schedexport.h"
#include "export/xlsx.h"
#include "schedule/daytable.h"
#include "store.h"

#include <QDate>
#include <QList>
#include <QString>

namespace raspedit {

struct SheetLine
{
    int row = 0;
    QString klass;       // display name of the class
    QString wasSubject, wasTeacher;
    QString nowSubject, nowTeacher; // both empty for a cancelled lesson
    QString room;
    QString kind;        // with the note on a second line when there is one
};

// The lines of the sheet, row by row and class by class, for the substitutions
// of `day` that hold on the table `t` (a day table with teachers derived, not
// yet covered: applySubstitutions is run on a copy). A substitution of a cell
// edited since, or of a class no longer in the table, is left out and its
// reason added to *skipped.
QList<SheetLine> sheetLines(const ProgramState &st, const DayTable &t, const DaySubstitutions &day,
                            QStringList *skipped = nullptr);

QString substSheetTitle(QDate date); // "Замены на dd.MM.yyyy"
docx::Document wordSubstDocument(QDate date, const QList<SheetLine> &lines);
xlsx::Sheet excelSubstSheet(QDate date, const QList<SheetLine> &lines);

// adr/raspisanie/dd.MM.yyyy-zameny.docx|.xlsx
QString substSheetPath(const ProgramState &st, QDate date, ExportFormat f);

// Builds and writes the sheet. A day without any line is refused
// ("На dd.MM.yyyy замен нет"), nothing written.
ExportResult exportSubstSheet(const ProgramState &st, QDate date, const QList<SheetLine> &lines, ExportFormat f);

} // namespace raspedit

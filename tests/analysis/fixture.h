// Day tables for the analysis tests and the benchmark: a realistic school
// (about 1.5 teachers per class, each teaching one to three subjects in
// several classes) and a hostile one (names inside other names, odd hints,
// combined rooms, damaged load cells) to shake out differences.
#pragma once

#include "core/state.h"
#include "schedule/daytable.h"

#include <QString>
#include <QStringList>

namespace fixture {

// Appends a teacher row to the load: name, colour number, and for each class
// the subjects (each followed by "\r").
void addTeacher(raspedit::ProgramState &st, const QString &name, int colour, const QList<QStringList> &perClass);
// RaspUrPredm from the load rows, in order of first appearance.
void buildSubjectIndex(raspedit::ProgramState &st);
// An empty table of rows x classes with headers "1А", "2А", ...
void makeTable(raspedit::ProgramState &st, raspedit::DayTable &t, int rows, int classes);

void realisticDay(raspedit::ProgramState &st, raspedit::DayTable &t, int classes, int rows, quint32 seed);
void hostileDay(raspedit::ProgramState &st, raspedit::DayTable &t, int classes, int rows, quint32 seed);

} // namespace fixture

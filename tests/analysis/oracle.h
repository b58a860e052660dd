// Straight transcriptions of the analysis loops, cell by cell and pair by
// pair, with no indexes. The engine must give exactly the same cells.
#pragma once

#include "core/state.h"
#include "schedule/daytable.h"

#include <QString>

namespace oracle {

void PoiskUchit(const raspedit::ProgramState &st, raspedit::DayTable &t, const QString &uchitel, int reg);
int KabPoisk(raspedit::DayTable &t, int ind, int strok, const QString &kabinet);
int poiskur(const raspedit::DayTable &t, int n, const QString &uch);
void Okna(raspedit::ProgramState &st, raspedit::DayTable &t, int rezim, int par);

} // namespace oracle

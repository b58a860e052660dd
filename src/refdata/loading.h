// Filling the in-memory reference tables from the database: teachers,
// classes, the load with the subject list and subject index derived from it,
// rooms, auto-locked subjects and the weekly grid.
//
// Every loader returns false when a statement fails (the reason is in
// db.lastError()); tables read before the failure keep their new contents.
#pragma once

#include "core/state.h"

namespace raspedit {

class Database;

// Rooms (SGKab, mas_kab), auto-locked subjects (SGBlockPredm, lock-list ticks),
// then every setting into state.settings and the globals; var_rasp resized.
bool LoadSetDB(ProgramState &st, Database &db);

bool loadMasPed(ProgramState &st, Database &db);   // mas_Ped := SpisZapis("fio", Nagruzka)
bool loadMasKlass(ProgramState &st, Database &db); // mas_Klass := SpisZapis("klass", Klass)

// mas_Nagruzka alone, in the shape of the current mas_Klass (line feeds dropped).
bool readNagruzka(ProgramState &st, Database &db);

// mas_Nagruzka (line feeds dropped), SpisPredm rebuilt in order of first
// appearance, RaspUrPredm, the lock list, and stale auto-locked subjects removed.
bool LoadNagruzkaBD(ProgramState &st, Database &db);

// Setka[1..7] from the fourteen grid tables.
bool LoadSetkaDB(ProgramState &st, Database &db);

// Row height of a teacher's load row: 19 x the most subjects in one cell (at least 1).
int MaxStrokTablNagruz(const ProgramState &st, Database &db, const QString &teacherId);

// Re-queries of the sorted reference grids.
bool requeryKab(ProgramState &st, Database &db);        // SGKab, then mas_kab (ZapolnKab)
bool requeryBlockPredm(ProgramState &st, Database &db); // SGBlockPredm
bool requerySpisPredm(ProgramState &st, Database &db);  // SGSpisPredm

// Ticks in the lock list exactly the subjects of SGBlockPredm.
void tickBlockedSubjects(ProgramState &st);

// The order of the sorted grids: case-insensitive, then exact.
bool refLess(const QString &a, const QString &b);

// Start-up's reference loading in its order: LoadSetDB (with zapret = 1),
// mas_Ped, mas_Klass, LoadNagruzkaBD, LoadSetkaDB.
bool loadAll(ProgramState &st, Database &db);

} // namespace raspedit

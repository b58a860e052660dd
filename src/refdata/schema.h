// The database layout and the template database (data.000), and the start-up
// data steps of a working folder: its three folders and its database file.
#pragma once

#include <QString>

namespace raspedit {

class Database;

// Creates every table of an empty school in db, with the settings rows 1..9
// holding the initial settings and `lessons` rows in each weekly-grid table.
// One transaction: on failure nothing is left behind.
bool createSchema(Database &db, int lessons = 6);

// Version of the database layout this program writes, kept in the file as
// PRAGMA user_version. Files made before the number existed read 0; their
// layout is version 1's. Version 2 adds the absences of teachers and the
// substitutions of a date (tables Otsutstvie and Zamena); every table of
// version 1 stays as it was.
constexpr int kSchemaVersion = 2;

// Creates the two tables of version 2 when they are missing (the step of the
// upgrade from 1 to 2, and part of a new database).
bool createSubstitutionTables(Database &db);

// Reads the file's layout version; -1 when it cannot be read.
int schemaVersion(Database &db);

// Start-up check of an opened database: a file of a newer layout is refused
// untouched (error holds the message to show); an older one is brought up to
// kSchemaVersion in one transaction, so a failure leaves it as it was.
bool checkSchemaVersion(Database &db, QString *error);

// Writes a fresh template database file at path (replacing nothing: fails
// when the file exists).
bool writeTemplate(const QString &path, QString *error);

// Result of preparing a working folder.
struct FolderSetup
{
    bool ok = false;
    bool copiedTemplate = false;   // data.bcs was copied from data.000
    bool builtFromSchema = false;  // both were missing: data.bcs was created empty
    QString error;
};

// Creates r_data, setka and raspisanie in adr (failures ignored), then makes
// sure adr/data.bcs exists: copied from adr/data.000 when missing (never
// overwriting), or created from the built-in schema when both are missing.
FolderSetup prepareWorkingFolder(const QString &adr);

QString databasePath(const QString &adr);  // adr/data.bcs
QString templatePath(const QString &adr);  // adr/data.000

} // namespace raspedit

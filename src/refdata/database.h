// The working database: one SQLite file (data.bcs) holding teachers, classes,
// rooms, subjects, the load, the weekly grid and the settings, and the small
// set of statement helpers every other module reads and writes it through.
//
// Contract of the helpers: values always travel as bound parameters; table and
// column names are built by the program and checked against a plain identifier
// alphabet, so no typed text ever becomes SQL. A helper that changes data returns
// false on failure and leaves the reason in lastError(); the two scalar reads
// (ShitId, SchitDan) absorb failures as their callers expect. Operations of
// several statements run inside a Transaction so they happen whole or not at all.
#pragma once

#include "core/state.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <QVariant>

namespace raspedit {

class Database
{
public:
    // Names the file; the connection opens on first use (or by open()).
    explicit Database(const QString &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool open();
    QString path() const { return m_path; }
    QString lastError() const { return m_lastError; }

    // "SELECT *" in ascending id order, in one of three shapes:
    //   pol = a column name: rows of [id, that column];
    //   "*Nagruzka": [id, fio, color, {id}_kl for every class of masKlass];
    //   "*Setka": [id, {id}_kl ...] with an empty row 0 in front.
    // ok is cleared on a failing statement (the result is then empty).
    TMasRecord2 SpisZapis(const QString &pol, const QString &tbl, const TMasRecord2 &masKlass,
                          bool *ok = nullptr);
    // id of the first row whose column stlb equals nam; empty when none or on failure.
    QString ShitId(const QString &tbl, const QString &stlb, const QString &nam);
    // One cell by row id. chis = 1 normalises with chislo (failure and NULL give "0");
    // chis = 0 gives the text (failure and NULL give the empty text).
    QString SchitDan(const QString &pole, const QString &tbl, const QString &id, int chis);
    bool ZapisDan(const QString &tbl, const QString &stlb, const QString &dan, const QString &id);
    // Inserts a row with one column set; the new row gets the next (largest) id.
    bool Dob_v_Tabl_Stroku(const QString &tbl, const QString &dan, const QString &pol);
    // Adds a text column holding the empty text in every row (its default).
    bool Dob_v_Tabl_Stolbec(const QString &tbl, const QString &pol);
    // par: "id=<number>" deletes that row, empty deletes every row.
    bool DelStrokTable(const QString &tbl, const QString &par);
    bool DelStolbec(const QString &tbl, const QString &zagol);
    // A new load row gets the next teacher colour (table Nagruzka) and every
    // class cell of the row becomes the empty text (any table).
    bool Zapolnit_Predmeti_Pust(ProgramState &st, const QString &tbl, const QString &id);

    // Class column {id}_kl in Nagruzka and the fourteen grid tables.
    bool addClassColumnEverywhere(const QString &classId);
    // Drops {id}_kl from the fifteen tables and deletes the class row.
    bool dropClassColumnEverywhere(const QString &classId);
    // Many classes at once (a school brought in whole): Nagruzka and the
    // fourteen grid tables are each rebuilt once, without the columns of
    // dropIds and with empty ones for addIds, where a column at a time would
    // make SQLite re-read the growing schema for every class. Rows, their ids
    // and the id sequence are kept; the class rows of Klass are not touched.
    bool setClassColumnsEverywhere(const QStringList &dropIds, const QStringList &addIds);

    // Runs one statement with bound values; for callers that need a query of
    // their own shape (the grid save, sorted reference grids). Identifiers in
    // sql must come from the program.
    bool exec(const QString &sql, const QVariantList &values = {});
    // Reads rows of a query as texts (NULL as empty text).
    TMasRecord2 select(const QString &sql, const QVariantList &values = {}, bool *ok = nullptr);
    QString lastInsertId() const { return m_lastInsertId; }
    // The open connection, for a caller that runs one prepared statement many
    // times inside a Transaction (the grid save); invalid when it cannot open.
    QSqlDatabase connection();

    // Whole-or-nothing scope. Nested scopes become savepoints. Rolls back on
    // destruction unless commit() succeeded.
    class Transaction
    {
    public:
        explicit Transaction(Database &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        bool ok() const { return m_active; }
        bool commit();

    private:
        Database &m_db;
        bool m_active = false;
        int m_level = 0;
    };

    // Called with true when statements start (a transaction, or a statement
    // outside one) and with false when they are over; the window shows its
    // wait cursor meanwhile. Nested uses call it once.
    void setBusyHandler(std::function<void(bool)> fn) { m_busy = std::move(fn); }

    // Table and column names the program builds: letters, digits, '_'.
    static bool isIdentifier(const QString &name);
    // Square brackets, not double quotes: SQLite reads an unknown "name" as a
    // text literal, which would hide a missing class column.
    static QString quoted(const QString &name) { return u'[' + name + u']'; }
    static QString classColumn(const QString &classId) { return classId + QStringLiteral("_kl"); }
    static QStringList gridTables(); // SetkaUr_1..7, SetkaKab_1..7

private:
    bool fail(const QString &message);
    bool ensureOpen();
    void busyEnter();
    void busyLeave();

    QString m_path;
    QString m_connectionName;
    QString m_lastError;
    QString m_lastInsertId;
    int m_txDepth = 0;
    int m_busyDepth = 0;
    std::function<void(bool)> m_busy;
};

} // namespace raspedit

/*
 * Wraps one named Qt SQLite connection per Database object and builds table and column operations
 * on exec and select. Each statement opens the connection lazily through ensureOpen, counts in the
 * busy depth so the m_busy callback fires only on entering and leaving the outermost call, and
 * records any error in m_lastError through fail. Table and column names must pass isIdentifier and
 * are quoted, while values are bound as parameters. Transaction nests: the outermost one issues
 * BEGIN IMMEDIATE and inner ones numbered savepoints, and one left uncommitted rolls back in its
 * destructor. The class-column methods use it so that Nagruzka and every grid table change
 * together or not at all.
 */
#include "database.h"

#include "core/helpers.h"
#include "core/pausepoint.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace raspedit {

namespace {

// Qt keys connections by name across the process; the atomic counter gives each Database its own
// name, even when objects are built on several threads.
QAtomicInt g_connectionCounter;

// NULL reads as empty text, so callers cannot tell NULL from ''.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return {};
    return v.toString();
}

} // namespace

Database::Database(const QString &path)
    : m_path(path)
    , m_connectionName(QStringLiteral("raspedit-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1)))
{
}

// The handle lives in its own scope because it must be gone before removeDatabase, or Qt reports
// the connection as still in use.
Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

// Always returns false, so callers can return its result directly.
bool Database::fail(const QString &message)
{
    m_lastError = message;
    return false;
}

bool Database::open() { return ensureOpen(); }

QSqlDatabase Database::connection()
{
    // Returns an invalid handle when opening fails; the reason is in lastError().
    return ensureOpen() ? QSqlDatabase::database(m_connectionName, false) : QSqlDatabase();
}

bool Database::ensureOpen()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            return true;
    }
    // A connection already registered but closed, for example after a failed probe, is reused
    // instead of being added a second time.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (!db.isValid())
        return fail(QStringLiteral("Драйвер базы данных SQLite недоступен"));
    db.setDatabaseName(m_path);
    // Waits up to 5000 ms on a locked database before a statement fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(m_path, db.lastError().text()));
    // A file that is not a database only shows when it is read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString why = probe.lastError().text();
        // The probe is finished before the close so that no active query holds the connection.
        probe.finish();
        db.close();
        return fail(QStringLiteral("Не удалось открыть базу данных %1: %2").arg(m_path, why));
    }
    return true;
}

// Allows 1..64 ASCII letters, digits and underscores: "k_12" passes, while "a-b" and Cyrillic
// names fail. Names are quoted too, so a leading digit is accepted.
bool Database::isIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    for (QChar c : name)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'))
            return false;
    return true;
}

// Two tables per weekday, lessons then rooms, for days 1..kWeekdays.
QStringList Database::gridTables()
{
    QStringList t;
    for (int d = 1; d <= kWeekdays; ++d) {
        t << QStringLiteral("SetkaUr_%1").arg(d);
        t << QStringLiteral("SetkaKab_%1").arg(d);
    }
    return t;
}

void Database::busyEnter()
{
    // Only the 0-to-1 and 1-to-0 steps call the callback, so statements nested in a transaction do
    // not toggle it.
    if (m_busyDepth++ == 0 && m_busy)
        m_busy(true);
}

void Database::busyLeave()
{
    if (--m_busyDepth == 0 && m_busy)
        m_busy(false);
}

bool Database::exec(const QString &sql, const QVariantList &values)
{
    busyEnter();
    // The guard balances busyEnter on every return path, early failures included.
    const auto leave = qScopeGuard([this] { busyLeave(); });
    if (!ensureOpen())
        return false;
    // pausePoint is reached only while a transaction is open.
    if (m_txDepth > 0)
        pausePoint("db-exec");
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    if (!q.prepare(sql))
        return fail(q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        return fail(q.lastError().text());
    // Overwritten after every successful statement, so callers must take lastInsertId() before the
    // next exec.
    m_lastInsertId = cellText(q.lastInsertId());
    return true;
}

TMasRecord2 Database::select(const QString &sql, const QVariantList &values, bool *ok)
{
    TMasRecord2 out;
    // *ok stays false on every early return and becomes true only after all rows are read.
    if (ok)
        *ok = false;
    busyEnter();
    const auto leave = qScopeGuard([this] { busyLeave(); });
    if (!ensureOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connectionName, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        fail(q.lastError().text());
        return out;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        fail(q.lastError().text());
        return out;
    }
    // Each row comes back as text cells in column order.
    const int n = q.record().count();
    while (q.next()) {
        QStringList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << cellText(q.value(i));
        out << row;
    }
    if (ok)
        *ok = true;
    return out;
}

// For an ordinary pol, returns (id, pol) rows. "*Nagruzka" gives id, fio, color and then one
// column per class in masKlass order; "*Setka" gives id and the class columns. Any name failing
// isIdentifier stops the call with an error.
TMasRecord2 Database::SpisZapis(const QString &pol, const QString &tbl, const TMasRecord2 &masKlass, bool *ok)
{
    if (ok)
        *ok = false;
    if (!isIdentifier(tbl)) {
        fail(QStringLiteral("Недопустимое имя таблицы"));
        return {};
    }
    QStringList cols;
    bool setka = false;
    if (pol == QStringLiteral("*Nagruzka") || pol == QStringLiteral("*Setka")) {
        setka = pol == QStringLiteral("*Setka");
        cols << QStringLiteral("id");
        if (!setka)
            cols << QStringLiteral("fio") << QStringLiteral("color");
        for (const QStringList &k : masKlass)
            cols << classColumn(k.value(0));
    } else {
        cols << QStringLiteral("id") << pol;
    }
    QStringList q;
    for (const QString &c : cols) {
        if (!isIdentifier(c)) {
            fail(QStringLiteral("Недопустимое имя столбца"));
            return {};
        }
        q << quoted(c);
    }
    bool good = false;
    TMasRecord2 rows =
        select(QStringLiteral("SELECT %1 FROM %2 ORDER BY [id]").arg(q.join(u','), quoted(tbl)), {}, &good);
    if (!good)
        return {};
    // A blank first row makes *Setka data rows start at index 1.
    if (setka)
        rows.prepend(QStringList(cols.size(), QString()));
    if (ok)
        *ok = true;
    return rows;
}

// Returns the smallest id whose column equals nam, or empty when there is none or the query fails.
QString Database::ShitId(const QString &tbl, const QString &stlb, const QString &nam)
{
    if (!isIdentifier(tbl) || !isIdentifier(stlb))
        return {};
    bool good = false;
    const TMasRecord2 r = select(
        QStringLiteral("SELECT [id] FROM %1 WHERE %2 = ? ORDER BY [id] LIMIT 1").arg(quoted(tbl), quoted(stlb)),
        {nam}, &good);
    if (!good || r.isEmpty())
        return {};
    return r.first().value(0);
}

QString Database::SchitDan(const QString &pole, const QString &tbl, const QString &id, int chis)
{
    // With chis 1 a failure yields "0" and a found value passes through chislo; otherwise a
    // failure or missing row yields empty text.
    const QString failed = chis == 1 ? QStringLiteral("0") : QString();
    bool isNum = false;
    // The id must parse as an integer after trimming, e.g. " 12 ".
    const qlonglong rowId = id.trimmed().toLongLong(&isNum);
    if (!isNum || !isIdentifier(tbl) || !isIdentifier(pole))
        return failed;
    bool good = false;
    const TMasRecord2 r =
        select(QStringLiteral("SELECT %1 FROM %2 WHERE [id] = ?").arg(quoted(pole), quoted(tbl)), {rowId}, &good);
    if (!good)
        return failed;
    const QString v = r.isEmpty() ? QString() : r.first().value(0);
    return chis == 1 ? chislo(v) : v;
}

bool Database::ZapisDan(const QString &tbl, const QString &stlb, const QString &dan, const QString &id)
{
    if (!isIdentifier(tbl) || !isIdentifier(stlb))
        return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
    bool isNum = false;
    const qlonglong rowId = id.trimmed().toLongLong(&isNum);
    if (!isNum)
        return fail(QStringLiteral("Неверный номер записи: %1").arg(id));
    // A null value stores '' through COALESCE. An id with no row succeeds without changing
    // anything.
    return exec(QStringLiteral("UPDATE %1 SET %2 = COALESCE(?, '') WHERE [id] = ?").arg(quoted(tbl), quoted(stlb)), {dan, rowId});
}

bool Database::Dob_v_Tabl_Stroku(const QString &tbl, const QString &dan, const QString &pol)
{
    if (!isIdentifier(tbl) || !isIdentifier(pol))
        return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
    return exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (COALESCE(?, ''))").arg(quoted(tbl), quoted(pol)), {dan});
}

bool Database::Dob_v_Tabl_Stolbec(const QString &tbl, const QString &pol)
{
    if (!isIdentifier(tbl) || !isIdentifier(pol))
        return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
    // The default gives every existing row the empty text without rewriting
    // the table, and new rows get it too.
    return exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT DEFAULT ''").arg(quoted(tbl), quoted(pol)));
}

bool Database::DelStrokTable(const QString &tbl, const QString &par)
{
    if (!isIdentifier(tbl))
        return fail(QStringLiteral("Недопустимое имя таблицы"));
    // An empty condition deletes every row of the table.
    if (par.isEmpty())
        return exec(QStringLiteral("DELETE FROM %1").arg(quoted(tbl)));
    // Only "id = N" is accepted, e.g. "id=12" or " id = -3 "; any other condition is refused.
    static const QRegularExpression re(QStringLiteral("^\\s*id\\s*=\\s*(-?\\d+)\\s*$"));
    const auto m = re.match(par);
    if (!m.hasMatch())
        return fail(QStringLiteral("Недопустимое условие удаления: %1").arg(par));
    return exec(QStringLiteral("DELETE FROM %1 WHERE [id] = ?").arg(quoted(tbl)), {m.captured(1).toLongLong()});
}

bool Database::DelStolbec(const QString &tbl, const QString &zagol)
{
    if (!isIdentifier(tbl) || !isIdentifier(zagol))
        return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
    return exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoted(tbl), quoted(zagol)));
}

// Writes empty text into every class column of row id and, for Nagruzka, a new colour. On any
// failure st.collor is put back and the destructor rolls the writes back.
bool Database::Zapolnit_Predmeti_Pust(ProgramState &st, const QString &tbl, const QString &id)
{
    Transaction tx(*this);
    if (!tx.ok())
        return false;
    const int before = st.collor;
    if (tbl == QStringLiteral("Nagruzka")) {
        const int c = st.nextColour();
        if (!ZapisDan(tbl, QStringLiteral("color"), QString::number(c), id)) {
            st.collor = before;
            return false;
        }
    }
    for (const QStringList &k : st.mas_Klass) {
        if (!ZapisDan(tbl, classColumn(k.value(0)), QString(), id)) {
            st.collor = before;
            return false;
        }
    }
    if (!tx.commit()) {
        st.collor = before;
        return false;
    }
    return true;
}

// Any failure returns before commit, so the Transaction destructor removes the columns already
// added.
bool Database::addClassColumnEverywhere(const QString &classId)
{
    Transaction tx(*this);
    if (!tx.ok())
        return false;
    const QString col = classColumn(classId);
    if (!Dob_v_Tabl_Stolbec(QStringLiteral("Nagruzka"), col))
        return false;
    for (const QString &t : gridTables())
        if (!Dob_v_Tabl_Stolbec(t, col))
            return false;
    return tx.commit();
}

// Drops the class column everywhere and deletes the Klass row as one unit.
bool Database::dropClassColumnEverywhere(const QString &classId)
{
    Transaction tx(*this);
    if (!tx.ok())
        return false;
    const QString col = classColumn(classId);
    if (!DelStolbec(QStringLiteral("Nagruzka"), col))
        return false;
    if (!DelStrokTable(QStringLiteral("Klass"), QStringLiteral("id=") + classId))
        return false;
    for (const QString &t : gridTables())
        if (!DelStolbec(t, col))
            return false;
    return tx.commit();
}

// Rebuilds Nagruzka and each grid table: a new table is created from the kept column definitions
// plus the added ones, the kept data copied, the old table dropped and the new one renamed. Added
// ids are checked before the transaction starts.
bool Database::setClassColumnsEverywhere(const QStringList &dropIds, const QStringList &addIds)
{
    QSet<QString> drop;
    for (const QString &id : dropIds)
        drop.insert(classColumn(id));
    QStringList added;
    for (const QString &id : addIds) {
        if (!isIdentifier(classColumn(id)))
            return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
        added << quoted(classColumn(id)) + QStringLiteral(" TEXT DEFAULT ''");
    }
    Transaction tx(*this);
    if (!tx.ok())
        return false;
    for (const QString &tbl : QStringList{QStringLiteral("Nagruzka")} + gridTables()) {
        bool ok = false;
        const TMasRecord2 info = select(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(tbl)), {}, &ok);
        if (!ok)
            return false;
        if (info.isEmpty())
            return fail(QStringLiteral("Нет таблицы %1").arg(tbl));
        const TMasRecord2 master =
            select(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {tbl}, &ok);
        if (!ok)
            return false;
        // AUTOINCREMENT is found by searching the stored CREATE statement.
        const bool autoincrement = !master.isEmpty() && master.first().value(0).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
        const TMasRecord2 seq = select(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {tbl}, &ok);
        // sqlite_sequence may not exist, so its failure matters only for an AUTOINCREMENT table.
        if (!ok && autoincrement)
            return false;
        QStringList defs, kept;
        for (const QStringList &col : info) { // cid, name, type, notnull, dflt_value, pk
            const QString name = col.value(1);
            if (drop.contains(name))
                continue;
            if (!isIdentifier(name))
                return fail(QStringLiteral("Недопустимое имя таблицы или столбца"));
            QString def = quoted(name);
            if (!col.value(2).isEmpty())
                def += u' ' + col.value(2);
            // Column 5 holds "1" for the primary key, which keeps AUTOINCREMENT when the old table
            // had it.
            if (col.value(5) == QLatin1String("1"))
                def += autoincrement ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT") : QStringLiteral(" PRIMARY KEY");
            if (col.value(3) == QLatin1String("1"))
                def += QStringLiteral(" NOT NULL");
            if (!col.value(4).isEmpty())
                def += QStringLiteral(" DEFAULT ") + col.value(4);
            defs << def;
            kept << quoted(name);
        }
        // The copy is built under tbl + "_rebuilt" and then renamed over the old name.
        const QString fresh = quoted(tbl + QStringLiteral("_rebuilt"));
        if (!exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(fresh, (defs + added).join(QStringLiteral(", ")))) ||
            !exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(fresh, kept.join(QStringLiteral(", ")), quoted(tbl))) ||
            !exec(QStringLiteral("DROP TABLE %1").arg(quoted(tbl))) ||
            !exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(fresh, quoted(tbl))))
            return false;
        // The sequence of ids goes on where it was: a deleted row's id is not handed out again.
        if (autoincrement && !seq.isEmpty() &&
            (!exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {tbl}) ||
             !exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {tbl, seq.first().value(0).toLongLong()})))
            return false;
    }
    return tx.commit();
}

// busyEnter here is balanced by busyLeave in the destructor, even when BEGIN fails.
Database::Transaction::Transaction(Database &db) : m_db(db)
{
    db.busyEnter();
    // The level is taken before the depth rises: 0 for the outermost transaction, n for savepoint
    // spn.
    m_level = db.m_txDepth;
    const QString sql = m_level == 0 ? QStringLiteral("BEGIN IMMEDIATE")
                                     : QStringLiteral("SAVEPOINT sp%1").arg(m_level);
    // Only a started transaction becomes active and raises the depth.
    if (db.exec(sql)) {
        m_active = true;
        ++db.m_txDepth;
    }
}

bool Database::Transaction::commit()
{
    if (!m_active)
        return false;
    const QString sql = m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level);
    if (m_level == 0)
        pausePoint("db-commit");
    if (!m_db.exec(sql))
        return false; // the destructor rolls back
    // Once committed, the destructor does nothing but leave the busy state.
    m_active = false;
    --m_db.m_txDepth;
    if (m_level == 0)
        pausePoint("db-committed");
    return true;
}

Database::Transaction::~Transaction()
{
    const auto leave = qScopeGuard([this] { m_db.busyLeave(); });
    if (!m_active)
        return;
    const QString keep = m_db.m_lastError; // the reason of the failure, not of the rollback
    if (m_level == 0) {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO keeps the savepoint open, so RELEASE is needed to remove it.
        m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_level));
        m_db.exec(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
    }
    m_db.m_lastError = keep;
    // The depth falls even when a rollback statement fails, keeping later savepoint numbers in
    // step.
    --m_db.m_txDepth;
}

} // namespace raspedit

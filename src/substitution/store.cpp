/*
 * Reads and writes one date's absences (table Otsutstvie) and substitutions (table Zamena), with
 * the date stored as ISO text. loadDaySubstitutions fills a DaySubstitutions in the order its
 * queries sort by. Each save deletes the rows with the same key and inserts the new one inside one
 * transaction, then reports whether an old row was there. Every failure returns false with a
 * Russian message naming the action, followed by the database's last error.
 */
#include "store.h"

#include "core/helpers.h"
#include "refdata/database.h"

#include <QVariant>

namespace raspedit {

namespace {

QString isoDate(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// error may be null. The result is always false, so callers can return it directly.
bool failWith(QString *error, const QString &what, const Database &db)
{
    if (error)
        *error = QStringLiteral("%1: %2").arg(what, db.lastError());
    return false;
}

// Rows of 0 and below are written as a typed integer NULL, meaning no range.
QVariant rowOrNull(int row) { return row > 0 ? QVariant(row) : QVariant(QMetaType(QMetaType::Int)); }

// A null QString would be bound as NULL; the text columns hold the empty text.
QVariant text(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// An id of 0 or less is stored as NULL.
QVariant idOrNull(int id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::Int)); }

} // namespace

bool isSubstitutionKind(const QString &vid)
{
    return vid == kVidZamena || vid == kVidZamenaPredmetom || vid == kVidSnyat || vid == kVidObedinenie;
}

bool loadDaySubstitutions(Database &db, QDate date, DaySubstitutions &out, QString *error)
{
    // out is reset first, so a failed read never leaves data from an earlier day in it.
    out = DaySubstitutions{};
    out.date = date;
    const QString what = QStringLiteral("Не удалось прочитать замены на %1").arg(shortDate(date));
    bool ok = false;
    const TMasRecord2 a = db.select(QStringLiteral("SELECT [uch_id], [fio], [prichina], [ur_s], [ur_po] FROM [Otsutstvie] "
                                                   "WHERE [data] = ? ORDER BY [fio], [id]"),
                                    {isoDate(date)}, &ok);
    if (!ok)
        return failWith(error, what, db);
    for (const QStringList &r : a) {
        Absence x;
        x.date = date;
        x.teacherId = r.value(0).toInt();
        x.teacherName = r.value(1);
        x.reason = r.value(2);
        x.firstRow = r.value(3).toInt();
        x.lastRow = r.value(4).toInt();
        if (x.firstRow <= 0 || x.lastRow < x.firstRow)
            x.firstRow = x.lastRow = 0; // anything but a proper range is the whole day
        out.absences.append(x);
    }
    const TMasRecord2 z = db.select(QStringLiteral("SELECT [ur], [klass], [predm_do], [uch_do], [predm_posle], [uch_id], "
                                                   "[uch_posle], [vid], [primech] FROM [Zamena] WHERE [data] = ? "
                                                   "ORDER BY [ur], [klass], [id]"),
                                    {isoDate(date)}, &ok);
    // A failed second query also drops the absences already read, so out ends up either complete
    // or empty.
    if (!ok) {
        out = DaySubstitutions{};
        out.date = date;
        return failWith(error, what, db);
    }
    for (const QStringList &r : z) {
        Substitution s;
        s.date = date;
        s.row = r.value(0).toInt();
        s.klass = r.value(1);
        s.subjectBefore = r.value(2);
        s.teachersBefore = r.value(3);
        s.subjectAfter = r.value(4);
        s.teacherId = r.value(5).toInt();
        s.teacherAfter = r.value(6);
        s.kind = r.value(7);
        s.note = r.value(8);
        out.substitutions.append(s);
    }
    return true;
}

bool saveAbsence(Database &db, const Absence &a, QString *error, bool *replaced)
{
    const QString what = QStringLiteral("Не удалось записать отсутствие учителя %1").arg(a.teacherName);
    Database::Transaction tx(db);
    bool ok = false;
    const TMasRecord2 old = db.select(QStringLiteral("SELECT [id] FROM [Otsutstvie] WHERE [data] = ? AND [uch_id] = ?"),
                                      {isoDate(a.date), a.teacherId}, &ok);
    if (!tx.ok() || !ok)
        return failWith(error, what, db);
    // Only a proper range is written; anything else is stored as two NULLs, meaning the whole day.
    // Example: rows 3..2 are saved as NULL, NULL.
    const bool ranged = a.firstRow > 0 && a.lastRow >= a.firstRow;
    // Delete and then insert, keyed by date and teacher id, so saving again for the same teacher
    // and date replaces the earlier absence. The commit comes only after both statements succeed.
    if (!db.exec(QStringLiteral("DELETE FROM [Otsutstvie] WHERE [data] = ? AND [uch_id] = ?"), {isoDate(a.date), a.teacherId}) ||
        !db.exec(QStringLiteral("INSERT INTO [Otsutstvie] ([data], [uch_id], [fio], [prichina], [ur_s], [ur_po]) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {isoDate(a.date), a.teacherId, text(a.teacherName), text(a.reason), rowOrNull(ranged ? a.firstRow : 0),
                  rowOrNull(ranged ? a.lastRow : 0)}) ||
        !tx.commit())
        return failWith(error, what, db);
    // replaced is set only on success, from whether the select found a row before the delete.
    if (replaced)
        *replaced = !old.isEmpty();
    return true;
}

bool removeAbsence(Database &db, QDate date, int teacherId, const QString &name, bool *found, QString *error)
{
    const QString what = QStringLiteral("Не удалось удалить отсутствие учителя %1").arg(name);
    // A positive teacher id selects by id; otherwise the absence is matched by the stored name.
    const QString where = teacherId > 0 ? QStringLiteral("[data] = ? AND [uch_id] = ?") : QStringLiteral("[data] = ? AND [fio] = ?");
    const QVariantList values{isoDate(date), teacherId > 0 ? QVariant(teacherId) : QVariant(name)};
    Database::Transaction tx(db);
    bool ok = false;
    const TMasRecord2 old = db.select(QStringLiteral("SELECT [id] FROM [Otsutstvie] WHERE ") + where, values, &ok);
    if (!tx.ok() || !ok || !db.exec(QStringLiteral("DELETE FROM [Otsutstvie] WHERE ") + where, values) || !tx.commit())
        return failWith(error, what, db);
    if (found)
        *found = !old.isEmpty();
    return true;
}

bool saveSubstitution(Database &db, const Substitution &s, QString *error, bool *replaced)
{
    const QString what = QStringLiteral("Не удалось записать замену (%1 урок, класс %2)").arg(s.row).arg(s.klass);
    // A substitution is keyed by date, lesson row and raw class name.
    const QVariantList key{isoDate(s.date), s.row, s.klass};
    Database::Transaction tx(db);
    bool ok = false;
    const TMasRecord2 old =
        db.select(QStringLiteral("SELECT [id] FROM [Zamena] WHERE [data] = ? AND [ur] = ? AND [klass] = ?"), key, &ok);
    if (!tx.ok() || !ok)
        return failWith(error, what, db);
    // This is the same delete-then-insert replacement as saveAbsence, with the teacher id stored
    // as NULL when it is not positive.
    if (!db.exec(QStringLiteral("DELETE FROM [Zamena] WHERE [data] = ? AND [ur] = ? AND [klass] = ?"), key) ||
        !db.exec(QStringLiteral("INSERT INTO [Zamena] ([data], [ur], [klass], [predm_do], [uch_do], [predm_posle], "
                                "[uch_id], [uch_posle], [vid], [primech]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {isoDate(s.date), s.row, text(s.klass), text(s.subjectBefore), text(s.teachersBefore),
                  text(s.subjectAfter), idOrNull(s.teacherId), text(s.teacherAfter), text(s.kind), text(s.note)}) ||
        !tx.commit())
        return failWith(error, what, db);
    if (replaced)
        *replaced = !old.isEmpty();
    return true;
}

bool removeSubstitution(Database &db, QDate date, int row, const QString &klass, bool *found, QString *error)
{
    const QString what = QStringLiteral("Не удалось удалить замену (%1 урок, класс %2)").arg(row).arg(klass);
    const QVariantList key{isoDate(date), row, klass};
    Database::Transaction tx(db);
    bool ok = false;
    const TMasRecord2 old =
        db.select(QStringLiteral("SELECT [id] FROM [Zamena] WHERE [data] = ? AND [ur] = ? AND [klass] = ?"), key, &ok);
    // found tells whether a row existed; removing a substitution that is not there still succeeds.
    if (!tx.ok() || !ok ||
        !db.exec(QStringLiteral("DELETE FROM [Zamena] WHERE [data] = ? AND [ur] = ? AND [klass] = ?"), key) || !tx.commit())
        return failWith(error, what, db);
    if (found)
        *found = !old.isEmpty();
    return true;
}

} // namespace raspedit

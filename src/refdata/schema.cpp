#include "schema.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace raspedit {

namespace {

// Initial settings: the designed states of the settings controls.
struct InitialSetting
{
    int id;
    const char *set_1;
    const char *set_2;
    const char *set_3;
};

constexpr InitialSetting kInitialSettings[9] = {
    {1, "0", "0", "0"},  // first-run import pending | rooms from grid | rooms to grid export
    {2, "", "0", "0"},   // (unused) | animate dragging | keep window size
    {3, "", "6", ""},    // server IP | lesson count | (unused)
    {4, "0", "0", "55"}, // server port | second shift rows | column width
    {5, "", "0", "0"},   // login | second shift classes | class letter lower case
    {6, "", "0", ""},    // password | second shift | (unused)
    {7, "0", "1", ""},   // use server | Excel: one table | (unused)
    {8, "1", "", ""},    // Word portrait | (unused) | (unused)
    {9, "1", "1", ""},   // class names in a row | passes | (unused)
};

} // namespace

QString databasePath(const QString &adr) { return QDir(adr).filePath(QStringLiteral("data.bcs")); }
QString templatePath(const QString &adr) { return QDir(adr).filePath(QStringLiteral("data.000")); }

bool createSchema(Database &db, int lessons)
{
    Database::Transaction tx(db);
    if (!tx.ok())
        return false;
    const auto table = [&](const QString &name, const QString &columns) {
        return db.exec(QStringLiteral("CREATE TABLE %1 ([id] INTEGER PRIMARY KEY AUTOINCREMENT, %2)")
                           .arg(Database::quoted(name), columns));
    };
    if (!table(QStringLiteral("Nagruzka"), QStringLiteral("[fio] TEXT, [color] TEXT")) ||
        !table(QStringLiteral("Klass"), QStringLiteral("[klass] TEXT")) ||
        !table(QStringLiteral("Kab"), QStringLiteral("[kab] TEXT")) ||
        !table(QStringLiteral("BlockPredm"), QStringLiteral("[nam] TEXT")) ||
        !table(QStringLiteral("SpisPredm"), QStringLiteral("[nam] TEXT")) ||
        !table(QStringLiteral("Setting"), QStringLiteral("[set_1] TEXT, [set_2] TEXT, [set_3] TEXT")))
        return false;
    for (const QString &t : Database::gridTables())
        if (!table(t, QStringLiteral("[nam] TEXT")))
            return false;
    for (const InitialSetting &s : kInitialSettings) {
        if (!db.exec(QStringLiteral("INSERT INTO [Setting] ([id], [set_1], [set_2], [set_3]) VALUES (?, ?, ?, ?)"),
                     {s.id, QString::fromUtf8(s.set_1), QString::fromUtf8(s.set_2), QString::fromUtf8(s.set_3)}))
            return false;
    }
    if (!db.exec(QStringLiteral("UPDATE [Setting] SET [set_2] = ? WHERE [id] = 3"), {QString::number(lessons)}))
        return false;
    if (!createSubstitutionTables(db))
        return false;
    if (!db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)))
        return false;
    for (const QString &t : Database::gridTables())
        for (int r = 0; r < lessons; ++r)
            if (!db.Dob_v_Tabl_Stroku(t, QStringLiteral("."), QStringLiteral("nam")))
                return false;
    return tx.commit();
}

bool createSubstitutionTables(Database &db)
{
    // Dates are stored as yyyy-MM-dd so that a period is a plain text range.
    // Otsutstvie: one row per absent teacher and date; ur_s..ur_po are the
    // lesson rows of a part-day absence, NULL for the whole day. uch_id is the
    // teacher's Nagruzka id, fio the name at that time (a report of a past
    // month still names a teacher renamed or deleted since).
    // Zamena: one row per covered cell (date, lesson row, class name, as day
    // files tie columns to classes); *_do is the lesson as planned (subject,
    // teachers as derived from the load), *_posle what is taught instead.
    return db.exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS [Otsutstvie] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, "
               "[data] TEXT NOT NULL, [uch_id] INTEGER NOT NULL, [fio] TEXT NOT NULL, [prichina] TEXT NOT NULL DEFAULT '', "
               "[ur_s] INTEGER, [ur_po] INTEGER, UNIQUE ([data], [uch_id]))")) &&
           db.exec(QStringLiteral(
               "CREATE TABLE IF NOT EXISTS [Zamena] ([id] INTEGER PRIMARY KEY AUTOINCREMENT, "
               "[data] TEXT NOT NULL, [ur] INTEGER NOT NULL, [klass] TEXT NOT NULL, "
               "[predm_do] TEXT NOT NULL DEFAULT '', [uch_do] TEXT NOT NULL DEFAULT '', "
               "[predm_posle] TEXT NOT NULL DEFAULT '', [uch_id] INTEGER, [uch_posle] TEXT NOT NULL DEFAULT '', "
               "[vid] TEXT NOT NULL, [primech] TEXT NOT NULL DEFAULT '', UNIQUE ([data], [ur], [klass]))"));
}

int schemaVersion(Database &db)
{
    bool ok = false;
    const TMasRecord2 r = db.select(QStringLiteral("PRAGMA user_version"), {}, &ok);
    if (!ok || r.isEmpty())
        return -1;
    bool isNum = false;
    const int v = r.first().value(0).toInt(&isNum);
    return isNum ? v : -1;
}

namespace {

// One step brings a file from version `to - 1` to `to`; it runs inside the
// upgrade's transaction. Version 1 is the layout the files had before the
// number was kept, so reaching it only stamps the file.
struct UpgradeStep
{
    int to;
    bool (*run)(Database &db);
};

constexpr UpgradeStep kUpgradeSteps[] = {
    {1, [](Database &) { return true; }},
    {2, createSubstitutionTables},
};

} // namespace

bool checkSchemaVersion(Database &db, QString *error)
{
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const int found = schemaVersion(db);
    if (found < 0)
        return failWith(QStringLiteral("Не удалось прочитать версию базы данных %1: %2").arg(db.path(), db.lastError()));
    if (found > kSchemaVersion)
        return failWith(QStringLiteral("База данных %1 записана более новой версией программы "
                                       "(версия данных %2, эта программа знает версии до %3). "
                                       "Файл не изменён: обновите программу.")
                            .arg(db.path())
                            .arg(found)
                            .arg(kSchemaVersion));
    if (found == kSchemaVersion)
        return true;
    Database::Transaction tx(db);
    bool ok = tx.ok();
    for (const UpgradeStep &step : kUpgradeSteps)
        if (ok && step.to > found)
            ok = step.run(db);
    ok = ok && db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion)) && tx.commit();
    if (!ok)
        return failWith(QStringLiteral("Не удалось обновить базу данных %1 до версии %2: %3")
                            .arg(db.path())
                            .arg(kSchemaVersion)
                            .arg(db.lastError()));
    return true;
}

bool writeTemplate(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Файл %1 уже существует").arg(path);
        return false;
    }
    bool ok = false;
    {
        Database db(path);
        ok = db.open() && createSchema(db);
        if (!ok && error)
            *error = db.lastError();
    }
    if (!ok)
        QFile::remove(path);
    return ok;
}

FolderSetup prepareWorkingFolder(const QString &adr)
{
    FolderSetup r;
    QDir base(adr);
    for (const char *sub : {"r_data", "setka", "raspisanie"})
        base.mkpath(QString::fromLatin1(sub)); // an existing or failing folder is left alone

    const QString dbPath = databasePath(adr);
    if (QFileInfo::exists(dbPath)) {
        r.ok = true;
        return r;
    }
    const QString tmpl = templatePath(adr);
    if (QFileInfo::exists(tmpl)) {
        // QFile::copy never overwrites an existing target.
        if (QFile::copy(tmpl, dbPath)) {
            QFile(dbPath).setPermissions(QFile(dbPath).permissions() | QFileDevice::WriteOwner);
            r.ok = true;
            r.copiedTemplate = true;
            return r;
        }
        r.error = QStringLiteral("Не удалось скопировать %1 в %2").arg(tmpl, dbPath);
        return r;
    }
    // Neither file: build the working database from the built-in layout
    // rather than leaving the program without one. Build it under a temporary
    // name so a failure never leaves a half-made data.bcs behind.
    const QString tmp = dbPath + QStringLiteral(".new");
    QFile::remove(tmp);
    QString err;
    if (writeTemplate(tmp, &err) && QFile::rename(tmp, dbPath)) {
        r.ok = true;
        r.builtFromSchema = true;
        return r;
    }
    QFile::remove(tmp);
    r.error = err.isEmpty() ? QStringLiteral("Не удалось создать базу данных %1").arg(dbPath) : err;
    return r;
}

} // namespace raspedit

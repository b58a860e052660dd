/*
 * Imports the older version's text files into the database: the bytes are decoded, split into
 * sound lines and cut into closed fields, then three importers write setting.ini, nagruz.ini and
 * the weekday grid files, each inside one Database::Transaction. Each importer reads its whole
 * file first and refuses unreadable, oversized or unrecognised input with a message through tell.
 * When the database fails, an importer puts back the ProgramState fields it touched before
 * reporting through dbFailed. The first-start functions run settings and load before the reference
 * data is loaded and the grid files after it. They then write "1" into set_1 row 1 of Setting, so
 * the import runs once; StaroeLoadSetka reads st.max_ur, which the settings import may have
 * changed through ComboBox1Change.
 */
#include "oldformat.h"

#include "core/cp1251.h"
#include "core/helpers.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace raspedit {

namespace {

// The old files are a few kilobytes; anything far larger is not one of them.
constexpr qint64 kMaxOldFile = 4 * 1024 * 1024;
// Bounds of a sound load file. Every class costs a column in fifteen tables
// and every teacher one write per class, so a damaged file far beyond any
// school (the day snapshots hold 200 classes) would freeze the start for
// minutes or hours; such a file is not imported.
constexpr qsizetype kMaxOldClasses = kPodborClasses;
// Only lines holding a '|' before "~end~" count as teachers; a file with more than this is refused
// whole, before any write.
constexpr qsizetype kMaxOldTeachers = 1000;

// Compared after trimming, so a closing line with trailing spaces or tabs still ends its list.
const QString kEnd = QStringLiteral("~end~");
// When the first line, trimmed, equals this marker, the class line is the second line. Any other
// non-empty first line without a '|' is taken for the encoded variant and refused.
const QString kMarker = QStringLiteral("Закодированно");
const QString kSetting = QStringLiteral("Setting");
const QString kNagruzka = QStringLiteral("Nagruzka");

bool isEnd(const QString &line) { return line.trimmed() == kEnd; }

// Shows the text as an error and also keeps it in the report, so the caller's summary lists it;
// report may be null.
void tell(Prompt &prompt, LegacyReport *report, const QString &text)
{
    prompt.Rct_SoobPokaz(text, Prompt::Error); // every message here tells of a file not taken in
    if (report)
        report->messages << text;
}

// Marks the report so firstStartImportEnd returns false, and always returns false so an importer
// can return its result. db.lastError() still names the failing statement, because the Transaction
// destructor puts that text back after rolling back.
bool dbFailed(Database &db, Prompt &prompt, LegacyReport *report, const QString &file)
{
    if (report)
        report->dbFailed = true;
    tell(prompt, report,
         QStringLiteral("Не удалось перенести данные из файла %1: %2").arg(file, db.lastError()));
    return false;
}

// Reads a file that exists; false (with a message) when it cannot be read.
bool readFile(const QString &path, Prompt &prompt, LegacyReport *report, QStringList *lines)
{
    QString error;
    // readOldLines clears *lines first, so a failed read leaves an empty list.
    if (readOldLines(path, lines, &error))
        return true;
    tell(prompt, report, error);
    return false;
}

// Column names of a table, from the database itself.
QSet<QString> tableColumns(Database &db, const QString &tbl, bool *ok)
{
    QSet<QString> cols;
    const TMasRecord2 info = db.select(QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoted(tbl)), {}, ok);
    for (const QStringList &r : info)
        cols.insert(r.value(1));
    return cols;
}

// Accepts only a base-10 integer after trimming that lies in [lo, hi]; otherwise *value is left
// unchanged, e.g. "20" with hi 16 gives false.
bool isDecimalIn(const QString &s, int lo, int hi, int *value)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

} // namespace

// ---- Reading ---------------------------------------------------------------------

QStringList oldLinesFromBytes(const QByteArray &bytes)
{
    QString text;
    // A byte-order mark is dropped and the rest is decoded as UTF-8 without any check.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        // Pure ASCII skips the UTF-8 attempt; Windows-1251 decodes those bytes to the same
        // characters.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        bool utf8 = false;
        if (!ascii) {
            // The stateless decoder flags any invalid sequence, so text that is not valid UTF-8
            // falls back to Windows-1251.
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = dec(bytes);
            utf8 = !dec.hasError();
        }
        if (!utf8)
            text = cp1251::decode(bytes);
    }
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The loop runs up to i == n so that a last line without a line break is still taken.
    for (qsizetype i = 0; i <= n; ++i) {
        const bool atEnd = i == n;
        const QChar c = atEnd ? QChar() : text.at(i);
        if (!atEnd && c != u'\r' && c != u'\n')
            continue;
        // Trace: "a\n" closes "a" at i = 1 and sets start to 2 = n, so nothing more is added;
        // empty input gives an empty list.
        if (atEnd && start == n)
            break; // a final line break closes the last line, it does not open one
        QString line = text.mid(start, i - start);
        // A text file holds no control characters: from here on it is noise.
        const bool noise = std::any_of(line.cbegin(), line.cend(), [](QChar ch) {
            return (ch.unicode() < 0x20 && ch != u'\t') || ch == QChar::ReplacementCharacter;
        });
        // Stops rather than skips, so every line from the first noisy one on is dropped, sound or
        // not.
        if (noise)
            break;
        lines << line;
        // CR LF counts as one break, while a lone CR or LF each ends a line. Trace: "a\r\n\r\nb"
        // gives "a", "" and "b".
        if (!atEnd && c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

bool readOldLines(const QString &path, QStringList *lines, QString *error)
{
    lines->clear();
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Не удалось прочитать файл %1: %2").arg(name, f.errorString());
        return false;
    }
    // The size is checked before reading. The read is also capped one byte past the limit, so a
    // file that grows meanwhile is still bounded.
    if (f.size() > kMaxOldFile) {
        *error = QStringLiteral("Файл %1 слишком большой для файла старой версии программы и не перенесен").arg(name);
        return false;
    }
    const QByteArray bytes = f.read(kMaxOldFile + 1);
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Не удалось прочитать файл %1: %2").arg(name, f.errorString());
        return false;
    }
    *lines = oldLinesFromBytes(bytes);
    return true;
}

QStringList closedFields(const QString &line, QChar sep)
{
    QStringList fields = line.split(sep);
    // Example: "a|b|c" gives "a" and "b". A line with no separator, or an empty one, gives no
    // fields.
    fields.removeLast(); // what follows the last separator is not closed
    return fields;
}

QString oldCellText(const QString &cell)
{
    QString text;
    // Example: "a;;b;" gives the closed fields "a", "" and "b", and so "a\rb\r".
    for (const QString &s : closedFields(cell, u';'))
        if (!s.isEmpty())
            text += s + u'\r';
    return text;
}

// Only the first space goes: "5 a" becomes "5a", but "10 a b" becomes "10a b". StaroeLoadNagruz
// matches the result against Klass names as stored.
QString oldClassName(const QString &name)
{
    QString n = name;
    const qsizetype sp = n.indexOf(u' ');
    if (sp >= 0)
        n.remove(sp, 1);
    return n.toLower();
}

// ---- setting.ini -------------------------------------------------------------------

bool StaroeLoadSet(ProgramState &st, Database &db, Prompt &prompt, LegacyReport *report)
{
    const QString path = QDir(st.adr).filePath(QStringLiteral("setting.ini"));
    QStringList lines;
    // An unreadable file is not a database failure: the message is already shown and the import
    // reports success.
    if (!readFile(path, prompt, report, &lines))
        return true;

    qsizetype pos = 0;
    // Takes lines up to and including "~end~" or to the end of the file; pos is shared, so the
    // second call and the setting values start where the previous read stopped.
    const auto list = [&]() {
        QStringList items;
        while (pos < lines.size()) {
            const QString &line = lines[pos++];
            if (isEnd(line))
                break;
            items << line;
        }
        return items;
    };
    const QStringList rooms = list();
    const QStringList blocked = list();

    // Kept to put the state back after a failure; zapret is also kept because the lesson-count row
    // clears it for one call.
    const int colour = st.collor;
    const int maxUr = st.max_ur;
    const int zapret = st.zapret;
    int roomsAdded = 0, blockedAdded = 0;
    bool ok = true;
    {
        Database::Transaction tx(db);
        ok = tx.ok();
        // SpisZapis returns (id, col) rows, so value(1) is the existing entry. Empty items and
        // items already present, in the table or earlier in the file, are skipped, and *added
        // counts only inserted rows.
        const auto addUnique = [&](const QString &tbl, const QString &col, const QStringList &items, int *added) {
            bool good = false;
            const TMasRecord2 have = db.SpisZapis(col, tbl, st.mas_Klass, &good);
            if (!good)
                return false;
            QSet<QString> seen;
            for (const QStringList &r : have)
                seen.insert(r.value(1));
            for (const QString &item : items) {
                if (item.isEmpty() || seen.contains(item))
                    continue;
                seen.insert(item);
                if (!db.Dob_v_Tabl_Stroku(tbl, item, col))
                    return false;
                ++*added;
            }
            return true;
        };
        ok = ok && addUnique(QStringLiteral("Kab"), QStringLiteral("kab"), rooms, &roomsAdded);
        ok = ok && addUnique(QStringLiteral("BlockPredm"), QStringLiteral("nam"), blocked, &blockedAdded);

        // The values, in the order the old version wrote them; a file that
        // ends early keeps the settings it did not reach.
        const auto next = [&](QString *v) {
            if (pos >= lines.size())
                return false;
            *v = lines[pos++];
            return true;
        };
        // ZapisDan updates, so the Setting row with that id must already exist; a missing row
        // changes nothing.
        const auto put = [&](const char *column, int row, const QString &v) {
            return db.ZapisDan(kSetting, QLatin1String(column), v, QString::number(row));
        };
        QString v;
        bool more = true;
        // The next seven lines go to set_1 rows 3..9; empty row 7 becomes "0" and empty rows 8 and
        // 9 become "1". Once next fails, more is false and every later step is skipped, so a short
        // file leaves the rest as it was.
        for (int row = 3; ok && row <= 9 && (more = next(&v)); ++row) {
            if (v.isEmpty() && row == 7)
                v = QStringLiteral("0");
            else if (v.isEmpty() && (row == 8 || row == 9))
                v = QStringLiteral("1");
            ok = put("set_1", row, v);
        }
        for (int row = 1; ok && more && row <= 6 && (more = next(&v)); ++row) {
            if (row == 3) {
                // The lesson count decides the rows of the grid tables: set both.
                int lessons = kMinUr;
                // Example: "20" or "x" is outside the range, so the lesson count becomes kMinUr.
                if (!isDecimalIn(v, kMinUr, kMaxUrLimit, &lessons))
                    lessons = kMinUr;
                // ComboBox1Change runs with zapret at 0, and the value saved above is put back
                // right after.
                st.zapret = 0;
                const SettingResult r = ComboBox1Change(st, db, lessons);
                st.zapret = zapret;
                // The lesson count must be both accepted and stored, or the whole file is rolled
                // back.
                ok = r.ok && r.stored;
                continue;
            }
            // Empty rows 4..6 become "0"; rows 1 and 2 are stored as read.
            if (v.isEmpty() && row >= 4)
                v = QStringLiteral("0");
            ok = put("set_2", row, v);
        }
        // Only the exact text "1" stores "1"; anything else, the empty line included, stores "0".
        if (ok && more && (more = next(&v)))
            ok = put("set_2", 7, v == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        if (ok && more)
            more = next(&v); // a line the old version no longer used
        // Empty becomes "1", and set_2 row 8 is not written.
        if (ok && more && (more = next(&v)))
            ok = put("set_2", 9, v.isEmpty() ? QStringLiteral("1") : v);
        // The last two lines go to set_3 rows 1 and 2 unchanged.
        for (int row = 1; ok && more && row <= 2 && (more = next(&v)); ++row)
            ok = put("set_3", row, v);
        ok = ok && tx.commit();
    }
    // The rollback has undone the tables, so the saved state is restored and the grid reloaded to
    // match them.
    if (!ok) {
        st.collor = colour;
        st.max_ur = maxUr;
        LoadSetkaDB(st, db); // the grid as it is again
        return dbFailed(db, prompt, report, QStringLiteral("setting.ini"));
    }
    // Counts reach the report only after a commit.
    if (report) {
        report->settingsImported = true;
        report->rooms += roomsAdded;
        report->blocked += blockedAdded;
    }
    return true;
}

// ---- nagruz.ini ----------------------------------------------------------------------

bool StaroeLoadNagruz(ProgramState &st, Database &db, Prompt &prompt, int prm, LegacyReport *report)
{
    // Any prm other than 1 imports nothing and reports success.
    if (prm != 1)
        return true;
    const QString path = QDir(st.adr).filePath(QStringLiteral("nagruz.ini"));
    QStringList lines;
    if (!readFile(path, prompt, report, &lines))
        return true;
    if (lines.isEmpty())
        return true;

    qsizetype pos = 0;
    // An empty first line, or one holding '|', is itself the class line; an empty class line adds
    // no classes.
    if (lines[0].trimmed() == kMarker) {
        pos = 1; // the marker in plain text: the lines that follow are plain
    } else if (!lines[0].isEmpty() && !lines[0].contains(u'|')) {
        // Not a class line: the encoded variant (or a damaged file). Its
        // encoding is unknown, so nothing is guessed and nothing is stored.
        tell(prompt, report,
             QStringLiteral("Файл nagruz.ini не распознан: первая строка не содержит списка классов "
                            "(возможно, файл закодирован). Классы и нагрузка из него не перенесены."));
        return true;
    }
    const QString classLine = pos < lines.size() ? lines[pos++] : QString();
    // Both limits are checked before the transaction begins, so a refused file writes nothing.
    if (closedFields(classLine, u'|').size() > kMaxOldClasses) {
        tell(prompt, report,
             QStringLiteral("Файл nagruz.ini не распознан: в списке классов больше %1 названий. "
                            "Классы и нагрузка из него не перенесены.").arg(kMaxOldClasses));
        return true;
    }
    qsizetype loadLines = 0;
    // Counts the same lines the load loop below stores: lines without '|' have no closed name and
    // are skipped there.
    for (qsizetype i = pos; i < lines.size() && !isEnd(lines[i]); ++i)
        if (lines[i].contains(u'|'))
            ++loadLines;
    if (loadLines > kMaxOldTeachers) {
        tell(prompt, report,
             QStringLiteral("Файл nagruz.ini не распознан: в нагрузке больше %1 учителей. "
                            "Классы и нагрузка из него не перенесены.").arg(kMaxOldTeachers));
        return true;
    }

    const int colour = st.collor;
    int classesAdded = 0, teachersAdded = 0;
    bool ok = true;
    {
        Database::Transaction tx(db);
        // Existing classes are loaded first so that a name already in Klass reuses its id instead
        // of being added again.
        ok = tx.ok() && loadMasKlass(st, db);
        // Position in the class line -> class id (empty: a name that is no name).
        QStringList positionId;
        QHash<QString, QString> idByName;
        for (const QStringList &k : st.mas_Klass)
            idByName.insert(k.value(1), k.value(0));
        for (const QString &raw : closedFields(classLine, u'|')) {
            if (!ok)
                break;
            if (raw.isEmpty())
                continue;
            const QString name = oldClassName(raw);
            // Example: a field of two spaces loses one and trims to empty, so its position gets an
            // empty id and its cells are ignored.
            if (name.trimmed().isEmpty()) {
                positionId << QString();
                continue;
            }
            const auto it = idByName.constFind(name);
            if (it != idByName.cend()) { // the same class twice: its cells are joined
                positionId << *it;
                continue;
            }
            ok = db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), name, QStringLiteral("klass"));
            if (!ok)
                break;
            // Read at once: every later exec, including the savepoint inside
            // addClassColumnEverywhere, overwrites the last insert id.
            const QString id = db.lastInsertId();
            // All fifteen tables get the column now, so the grid tables fit the
            // class list even when no grid file follows.
            ok = db.addClassColumnEverywhere(id);
            idByName.insert(name, id);
            positionId << id;
            ++classesAdded;
        }
        // Reloaded so that mas_Klass holds the new classes for the per-class writes below.
        ok = ok && loadMasKlass(st, db);

        // masClear("SpisPredm"): the subject structures are rebuilt by the next load.
        st.RaspUrPredm.clear();
        st.sCheckListBox1.clear();
        // An empty condition deletes every SpisPredm row.
        ok = ok && db.DelStrokTable(QStringLiteral("SpisPredm"), QString());

        while (ok && pos < lines.size()) {
            const QString &line = lines[pos++];
            if (isEnd(line))
                break;
            // fields[0] is the teacher name; fields from 1 on are load cells in class-line order.
            const QStringList fields = closedFields(line, u'|');
            if (fields.isEmpty())
                continue; // no closed teacher name: not a load line
            ok = db.Dob_v_Tabl_Stroku(kNagruzka, fields[0], QStringLiteral("fio"));
            if (!ok)
                break;
            const QString id = db.lastInsertId();
            ++teachersAdded;
            QHash<QString, QString> cells;
            // Cells past the class line are dropped, and cells of one class id are joined.
            // Example: class line "5a|5 A|" and "T|a;|b;|" store "a\rb\r" for class 5a.
            for (qsizetype i = 1; i < fields.size() && i - 1 < positionId.size(); ++i)
                if (!positionId[i - 1].isEmpty())
                    cells[positionId[i - 1]] += oldCellText(fields[i]);
            // nextColour advances st.collor, which was saved above so a rollback can restore it.
            ok = db.ZapisDan(kNagruzka, QStringLiteral("color"), QString::number(st.nextColour()), id);
            // Every class column of the new row is written, empty where the file gave no cell.
            for (qsizetype k = 0; ok && k < st.mas_Klass.size(); ++k) {
                const QString classId = st.mas_Klass[k].value(0);
                ok = db.ZapisDan(kNagruzka, Database::classColumn(classId), cells.value(classId), id);
            }
        }
        ok = ok && tx.commit();
    }
    // The rollback removed the new classes and teachers, so the in-memory lists are reloaded from
    // the tables again.
    if (!ok) {
        st.collor = colour;
        loadMasKlass(st, db);
        loadMasPed(st, db);
        return dbFailed(db, prompt, report, QStringLiteral("nagruz.ini"));
    }
    if (!loadMasKlass(st, db) || !loadMasPed(st, db))
        return dbFailed(db, prompt, report, QStringLiteral("nagruz.ini"));
    if (!st.mas_Klass.isEmpty())
        st.tab1vis = 1;
    if (report) {
        report->loadImported = true;
        report->classes += classesAdded;
        report->teachers += teachersAdded;
    }
    return true;
}

// ---- setka/<weekday>.ini -------------------------------------------------------------

bool StaroeLoadSetka(ProgramState &st, Database &db, Prompt &prompt, LegacyReport *report)
{
    // Clamped so that a negative or oversized max_ur cannot drive the row loop.
    const int maxUr = std::clamp(st.max_ur, 0, kMaxUrLimit);
    struct Day
    {
        int d;
        QStringList lines;
    };
    QList<Day> days;
    // A missing weekday file is skipped silently; an unreadable one is skipped with a message
    // while the other days are still imported.
    for (int d = 1; d <= kWeekdays; ++d) {
        const QString path = QDir(st.adr).filePath(QStringLiteral("setka/") + daySet(d) + QStringLiteral(".ini"));
        if (!QFileInfo::exists(path))
            continue;
        QStringList lines;
        if (readFile(path, prompt, report, &lines))
            days.append({d, lines});
    }
    if (days.isEmpty())
        return true;

    bool ok = true;
    {
        Database::Transaction tx(db);
        // Field k of a grid line belongs to mas_Klass[k], so the classes come from the database in
        // its stored order.
        ok = tx.ok() && loadMasKlass(st, db);
        const qsizetype classes = st.mas_Klass.size();
        for (const Day &day : days) {
            for (int part = 0; ok && part < 2; ++part) {
                const QString tbl = (part == 0 ? QStringLiteral("SetkaUr_%1") : QStringLiteral("SetkaKab_%1")).arg(day.d);
                // Classes added after a grid table was created get their column here before any
                // cell is written.
                const QSet<QString> have = tableColumns(db, tbl, &ok);
                for (qsizetype k = 0; ok && k < classes; ++k) {
                    const QString col = Database::classColumn(st.mas_Klass[k].value(0));
                    if (!have.contains(col))
                        ok = db.Dob_v_Tabl_Stolbec(tbl, col);
                }
                // Ids in ascending order, so lesson j of the file maps to the j-th row of the
                // table.
                TMasRecord2 ids;
                if (ok)
                    ids = db.select(QStringLiteral("SELECT \"id\" FROM %1 ORDER BY \"id\"").arg(Database::quoted(tbl)), {}, &ok);
                // Lesson lines carry one unused leading field; room lines do not.
                const qsizetype lead = part == 0 ? 1 : 0;
                for (int j = 1; ok && j <= maxUr; ++j) {
                    // When the table has fewer rows than lessons, rows named "." are added and
                    // filled empty; Zapolnit_Predmeti_Pust nests as a savepoint in this
                    // transaction.
                    while (ok && ids.size() < j) {
                        ok = db.Dob_v_Tabl_Stroku(tbl, QStringLiteral("."), QStringLiteral("nam"));
                        const QString newId = db.lastInsertId();
                        ok = ok && db.Zapolnit_Predmeti_Pust(st, tbl, newId);
                        ids.append(QStringList{newId});
                    }
                    const qsizetype lineNo = (part == 0 ? 0 : maxUr) + j - 1;
                    // A short file still gets all rows created; rows past its end keep their
                    // cells.
                    if (!ok || lineNo >= day.lines.size())
                        continue;
                    const QStringList fields = closedFields(day.lines[lineNo], u'|');
                    const QString rowId = ids[j - 1].value(0);
                    // lead skips the unused first field of lesson lines. Missing fields leave
                    // cells as they were, and fields past the class count are ignored.
                    for (qsizetype k = 0; ok && k < classes && lead + k < fields.size(); ++k)
                        ok = db.ZapisDan(tbl, Database::classColumn(st.mas_Klass[k].value(0)), fields[lead + k], rowId);
                }
            }
        }
        ok = ok && tx.commit();
    }
    if (!ok)
        return dbFailed(db, prompt, report, QStringLiteral("setka"));
    // Weekdays reach the report only after the commit.
    if (report)
        for (const Day &day : days)
            report->gridDays << day.d;
    return true;
}

// ---- The first start -------------------------------------------------------------------

FirstStartImport firstStartImportBegin(ProgramState &st, Database &db, Prompt &prompt)
{
    FirstStartImport f;
    // SchitDan with chis 0 returns the raw text, so only a stored "0" starts the import; a failed
    // read returns empty and skips it.
    f.pending = db.SchitDan(QStringLiteral("set_1"), kSetting, QStringLiteral("1"), 0) == QLatin1String("0");
    if (!f.pending)
        return f;
    const QDir base(st.adr);
    // A missing file is skipped without a message; an import failure is kept in f.report, not
    // returned.
    if (QFileInfo::exists(base.filePath(QStringLiteral("setting.ini"))))
        StaroeLoadSet(st, db, prompt, &f.report);
    if (QFileInfo::exists(base.filePath(QStringLiteral("nagruz.ini"))))
        StaroeLoadNagruz(st, db, prompt, 1, &f.report);
    return f;
}

bool firstStartImportEnd(ProgramState &st, Database &db, Prompt &prompt, FirstStartImport &f)
{
    // Only the grid import depends on pending; loading the grid and the marking below run in every
    // case.
    if (f.pending)
        StaroeLoadSetka(st, db, prompt, &f.report);
    const bool loaded = LoadSetkaDB(st, db);
    // The mark is written even after a failed import, so an interrupted import is not attempted
    // again.
    const bool marked = db.ZapisDan(kSetting, QStringLiteral("set_1"), QStringLiteral("1"), QStringLiteral("1"));
    // dbFailed collects failures from any of the three imports, including those of
    // firstStartImportBegin.
    return loaded && marked && !f.report.dbFailed;
}

FirstStartImport firstStartImport(ProgramState &st, Database &db, Prompt &prompt, bool *ok)
{
    FirstStartImport f = firstStartImportBegin(st, db, prompt);
    // LoadSetDB runs with zapret at 1, then it is set back to 0.
    st.zapret = 1;
    bool good = LoadSetDB(st, db);
    st.zapret = 0;
    good = good && loadMasPed(st, db) && loadMasKlass(st, db) && LoadNagruzkaBD(st, db);
    // firstStartImportEnd is placed before "&& good" so it runs even when loading failed.
    good = firstStartImportEnd(st, db, prompt, f) && good;
    if (ok)
        *ok = good;
    return f;
}

} // namespace raspedit

/*
 * Fills the program state's reference tables from the database: rooms and auto-locked subjects go
 * into sorted grids, teachers and classes come through SpisZapis, the subject list and subject
 * index are built from the load cells, and the weekly grid is read per weekday. loadAll runs the
 * steps in order, and the load and the grid are read in the shape of the mas_Klass read just
 * before them. LoadNagruzkaBD refills SpisPredm inside one transaction, then drops BlockPredm rows
 * whose subject nobody teaches. Each loader returns false at its first failed statement.
 */
#include "loading.h"

#include "database.h"
#include "settings.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace raspedit {

namespace {

const QString kNagruzka = QStringLiteral("Nagruzka");

// Reads the id and one text column, then sorts by refLess; the stable sort keeps rows with equal
// keys in read order. out is replaced only on success, so a failed query leaves the previous rows.
bool requerySorted(Database &db, const QString &tbl, const QString &col, QList<RefRow> &out)
{
    bool ok = false;
    const TMasRecord2 rows = db.select(
        QStringLiteral("SELECT [id], %1 FROM %2").arg(Database::quoted(col), Database::quoted(tbl)), {}, &ok);
    if (!ok)
        return false;
    QList<RefRow> r;
    r.reserve(rows.size());
    for (const QStringList &row : rows)
        r.append({row.value(0), row.value(1)});
    std::stable_sort(r.begin(), r.end(), [](const RefRow &a, const RefRow &b) { return refLess(a.text, b.text); });
    out = r;
    return true;
}

} // namespace

bool refLess(const QString &a, const QString &b)
{
    // Russian order whatever the system's locale: "Ё" beside "Е", case aside.
    static const QCollator ru = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // The collator ignores case, so a tie is broken by exact comparison. For example, "Абв" sorts
    // before "абв" because U+0410 is less than U+0430, which keeps the order fixed.
    const int c = ru.compare(a, b);
    if (c != 0)
        return c < 0;
    return a < b;
}

bool requeryKab(ProgramState &st, Database &db)
{
    if (!requerySorted(db, QStringLiteral("Kab"), QStringLiteral("kab"), st.SGKab))
        return false;
    // ZapolnKab: the room list follows the grid, one entry per row.
    st.mas_kab.clear();
    for (const RefRow &r : st.SGKab)
        st.mas_kab << r.text;
    return true;
}

bool requeryBlockPredm(ProgramState &st, Database &db)
{
    return requerySorted(db, QStringLiteral("BlockPredm"), QStringLiteral("nam"), st.SGBlockPredm);
}

bool requerySpisPredm(ProgramState &st, Database &db)
{
    return requerySorted(db, QStringLiteral("SpisPredm"), QStringLiteral("nam"), st.SGSpisPredm);
}

void tickBlockedSubjects(ProgramState &st)
{
    // An entry is ticked exactly when a SGBlockPredm row has the same text; every other entry is
    // unticked.
    for (LockListEntry &e : st.sCheckListBox1) {
        e.checked = std::any_of(st.SGBlockPredm.cbegin(), st.SGBlockPredm.cend(),
                                [&](const RefRow &r) { return r.text == e.name; });
    }
}

bool LoadSetDB(ProgramState &st, Database &db)
{
    if (!requeryKab(st, db) || !requeryBlockPredm(st, db))
        return false;
    tickBlockedSubjects(st);
    return readSettings(st, db);
}

bool loadMasPed(ProgramState &st, Database &db)
{
    bool ok = false;
    // On failure mas_Ped keeps its old contents.
    TMasRecord2 t = db.SpisZapis(QStringLiteral("fio"), kNagruzka, st.mas_Klass, &ok);
    if (ok)
        st.mas_Ped = t;
    return ok;
}

bool loadMasKlass(ProgramState &st, Database &db)
{
    bool ok = false;
    TMasRecord2 t = db.SpisZapis(QStringLiteral("klass"), QStringLiteral("Klass"), st.mas_Klass, &ok);
    if (ok)
        st.mas_Klass = t;
    return ok;
}

bool readNagruzka(ProgramState &st, Database &db)
{
    bool ok = false;
    TMasRecord2 nag = db.SpisZapis(QStringLiteral("*Nagruzka"), kNagruzka, st.mas_Klass, &ok);
    if (!ok)
        return false;
    // Line feeds never belong to a load cell (CR LF pairs count as CR).
    for (QStringList &row : nag)
        for (qsizetype c = 3; c < row.size(); ++c)
            if (row[c].contains(u'\n'))
                row[c].remove(u'\n');
    st.mas_Nagruzka = nag;
    return true;
}

bool LoadNagruzkaBD(ProgramState &st, Database &db)
{
    if (!readNagruzka(st, db))
        return false;

    // masClear("SpisPredm")
    st.RaspUrPredm.clear();
    // Both are cleared before the transaction starts, so a failure below leaves them partly
    // filled.
    st.sCheckListBox1.clear();

    Database::Transaction tx(db);
    if (!tx.ok() || !db.DelStrokTable(QStringLiteral("SpisPredm"), QString()))
        return false;

    QHash<QString, int> index; // subject -> position in RaspUrPredm
    for (const QStringList &row : st.mas_Nagruzka) {
        // The trailing comma lets uchitel hold a list such as "Иванов,Петров,".
        const QString teacher = row.value(1) + u',';
        for (qsizetype c = 3; c < row.size(); ++c) {
            const QString &cell = row[c];
            qsizetype start = 0;
            for (;;) {
                // A subject ends at a carriage return. For "Алгебра\r\rФизика" this yields only
                // "Алгебра": the empty piece is skipped, and "Физика" has no closing CR.
                const qsizetype cr = cell.indexOf(u'\r', start);
                if (cr < 0)
                    break; // text after the last carriage return is not a subject
                const QString subject = cell.mid(start, cr - start);
                start = cr + 1;
                if (subject.isEmpty())
                    continue;
                const auto it = index.constFind(subject);
                if (it == index.cend()) {
                    // index keeps the first-appearance order of subjects in RaspUrPredm and
                    // SpisPredm.
                    index.insert(subject, st.RaspUrPredm.Count);
                    st.RaspUrPredm.predmet << subject;
                    st.RaspUrPredm.uchitel << teacher;
                    ++st.RaspUrPredm.Count;
                    if (!db.Dob_v_Tabl_Stroku(QStringLiteral("SpisPredm"), subject, QStringLiteral("nam")))
                        return false;
                    st.sCheckListBox1.append({subject, false});
                } else {
                    // Whole names are compared: "Иван," must not hide "ван,".
                    QString &u = st.RaspUrPredm.uchitel[*it];
                    // With u = "Иванов,Петров," the teacher "Петров," is found through ",Петров,".
                    // The teacher "ров," matches neither test, so it is appended.
                    if (!(u.startsWith(teacher) || u.contains(u',' + teacher)))
                        u += teacher;
                }
            }
        }
    }
    if (!tx.commit())
        return false;
    // Only the lock list is sorted; RaspUrPredm keeps the first-appearance order.
    std::stable_sort(st.sCheckListBox1.begin(), st.sCheckListBox1.end(),
                     [](const LockListEntry &a, const LockListEntry &b) { return refLess(a.name, b.name); });

    if (!requerySpisPredm(st, db) || !requeryBlockPredm(st, db))
        return false;
    // Auto-locked subjects that nobody teaches any more are dropped.
    QSet<QString> taught;
    for (const RefRow &r : st.SGSpisPredm)
        taught.insert(r.text);
    // Subject names are compared exactly; a stale row is deleted by its id.
    for (const RefRow &r : st.SGBlockPredm)
        if (!taught.contains(r.text) && !db.DelStrokTable(QStringLiteral("BlockPredm"), QStringLiteral("id=") + r.id))
            return false;
    // The re-query makes SGBlockPredm match the rows left after the deletions.
    return requeryBlockPredm(st, db);
}

bool LoadSetkaDB(ProgramState &st, Database &db)
{
    // Setka is indexed from 1. A failure on day d leaves the days before d already replaced.
    for (int d = 1; d <= kWeekdays; ++d) {
        bool ok1 = false, ok2 = false;
        TMasRecord2 ur = db.SpisZapis(QStringLiteral("*Setka"), QStringLiteral("SetkaUr_%1").arg(d), st.mas_Klass, &ok1);
        if (!ok1)
            return false;
        TMasRecord2 kab = db.SpisZapis(QStringLiteral("*Setka"), QStringLiteral("SetkaKab_%1").arg(d), st.mas_Klass, &ok2);
        if (!ok2)
            return false;
        st.Setka[d].SetkaMasUr = ur;
        st.Setka[d].SetkaMasKab = kab;
    }
    return true;
}

int MaxStrokTablNagruz(const ProgramState &st, Database &db, const QString &teacherId)
{
    // most starts at 1, so the height is at least 19. Each class column is read with its own
    // SchitDan call; cells holding 3 and 1 carriage returns give 19 × 3 = 57.
    qsizetype most = 1;
    for (const QStringList &k : st.mas_Klass) {
        const QString cell = db.SchitDan(Database::classColumn(k.value(0)), kNagruzka, teacherId, 0);
        most = std::max(most, cell.count(u'\r'));
    }
    return static_cast<int>(19 * most);
}

bool loadAll(ProgramState &st, Database &db)
{
    // zapret is raised only around LoadSetDB and is reset even when it fails. The && chain then
    // stops at the first loader that fails.
    st.zapret = 1;
    const bool settingsOk = LoadSetDB(st, db);
    st.zapret = 0;
    return settingsOk && loadMasPed(st, db) && loadMasKlass(st, db) && LoadNagruzkaBD(st, db) && LoadSetkaDB(st, db);
}

} // namespace raspedit

// ref, import-legacy: editing of the reference data as the load and settings
// pages do it, and the first-start import of the old version's files.
#include "cli.h"

#include "core/helpers.h"
#include "legacy/oldformat.h"
#include "refdata/editing.h"

#include <QJsonArray>

namespace raspedit::cli {

namespace {

// The text shown when the subcommand is unknown or has the wrong number of arguments.
const char *const kRefUsage =
    "ref add-teacher NAME | rename-teacher OLD NEW | delete-teacher NAME | clear-load NAME|--all |\n"
    "    add-class NUMBER LETTER | rename-class CLASS NUMBER LETTER | move-class CLASS left|right |\n"
    "    delete-class CLASS | set-load TEACHER CLASS [SUBJECT...] | delete-all |\n"
    "    add-room ROOM | delete-room ROOM | block SUBJECT | unblock SUBJECT";

// Returns column 0 of the first teacher row whose column 1 equals the name exactly, or an empty
// string. Callers treat an empty string as "no such teacher".
QString teacherIdByName(const ProgramState &st, const QString &name)
{
    for (const QStringList &p : st.mas_Ped)
        if (p.value(1) == name)
            return p.value(0);
    return {};
}

// Position 1.. of a class by its name (either letter case), 0 when none.
int classColumnByName(const ProgramState &st, const QString &name)
{
    // An exact pass runs before the case-insensitive one, so with classes "5А" and "5а" both
    // present, "5а" picks its own column and not the first one that matches without case.
    for (qsizetype i = 0; i < st.mas_Klass.size(); ++i)
        if (st.mas_Klass[i].value(1) == name)
            return static_cast<int>(i + 1);
    for (qsizetype i = 0; i < st.mas_Klass.size(); ++i)
        if (st.mas_Klass[i].value(1).toLower() == name.toLower())
            return static_cast<int>(i + 1);
    return 0;
}

// Clicks the class's column of the load grid as the user would.
bool clickClass(ProgramState &st, const QString &name)
{
    const int column = classColumnByName(st, name);
    if (column == 0)
        return false;
    // Selecting the column sets the state that renameClass, deleteClass and moveEnabling (through
    // st.X_SGPredmet) act on, so this must run before them.
    SGPredmetClick(st, column, NamKlass(st.mas_Klass[column - 1].value(1), st.settings.RadioButton10));
    return true;
}

int report(const EditResult &r)
{
    // Refused and Failed both end the command, with "Отменено" when there is no message. Any other
    // status prints "done" or "unchanged", and each optional field is added only when it is set
    // (non-empty or above 0).
    if (r.status == EditResult::Refused || r.status == EditResult::Failed)
        return fail(r.message.isEmpty() ? QStringLiteral("Отменено") : r.message);
    QJsonObject o{{QStringLiteral("status"), r.done() ? QStringLiteral("done") : QStringLiteral("unchanged")}};
    if (!r.message.isEmpty())
        o.insert(QStringLiteral("message"), r.message);
    if (!r.teacherId.isEmpty())
        o.insert(QStringLiteral("teacherId"), r.teacherId);
    if (r.column > 0)
        o.insert(QStringLiteral("column"), r.column);
    if (r.rowHeight > 0)
        o.insert(QStringLiteral("rowHeight"), r.rowHeight);
    printJson(o);
    return Ok;
}

int noTeacher(const QString &name) { return fail(QStringLiteral("Учитель не найден: %1").arg(name)); }
int noClass(const QString &name) { return fail(QStringLiteral("Класс не найден: %1").arg(name)); }

} // namespace

int cmdRef(Context &c, const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QString::fromUtf8(kRefUsage));
    ProgramState &st = c.st();
    Database &db = c.db();
    Prompt &p = c.prompt;
    const QString sub = args.first();
    const QStringList a = args.mid(1);
    // Counts the arguments after the subcommand. A known subcommand with the wrong count falls
    // through to the usage text at the end.
    const auto argc = [&](qsizetype n) { return a.size() == n; };

    if (sub == QLatin1String("add-teacher") && argc(1))
        return report(addTeacher(st, db, p, a[0]));
    if (sub == QLatin1String("rename-teacher") && argc(2)) {
        const QString id = teacherIdByName(st, a[0]);
        return id.isEmpty() ? noTeacher(a[0]) : report(renameTeacher(st, db, p, id, a[1]));
    }
    if (sub == QLatin1String("delete-teacher") && argc(1)) {
        const QString id = teacherIdByName(st, a[0]);
        return id.isEmpty() ? noTeacher(a[0]) : report(deleteTeacher(st, db, p, id));
    }
    if (sub == QLatin1String("clear-load") && argc(1)) {
        if (a[0] == QLatin1String("--all"))
            return report(ClearNagruz(st, db, p));
        const QString id = teacherIdByName(st, a[0]);
        return id.isEmpty() ? noTeacher(a[0]) : report(clearTeacherLoad(st, db, p, id));
    }
    if (sub == QLatin1String("add-class") && argc(2)) {
        // Only Refused stops here; any other status of the check goes on to addClass.
        const EditResult check = canAddClass(st, p);
        if (check.status == EditResult::Refused)
            return report(check);
        return report(addClass(st, db, p, a[0], a[1]));
    }
    if (sub == QLatin1String("rename-class") && argc(3))
        return clickClass(st, a[0]) ? report(renameClass(st, db, p, a[1], a[2])) : noClass(a[0]);
    if (sub == QLatin1String("move-class") && argc(2)) {
        // "left" gives -1, "right" gives +1, and anything else gives 0, which is a usage error.
        const int step = a[1] == QLatin1String("left") ? -1 : a[1] == QLatin1String("right") ? 1 : 0;
        if (step == 0)
            return usageError(QStringLiteral("move-class CLASS left|right"));
        if (!clickClass(st, a[0]))
            return noClass(a[0]);
        // The move is refused before any change when the direction is not enabled for the selected
        // column.
        const MoveEnabling m = moveEnabling(st.X_SGPredmet, st.classCount());
        if ((step < 0 && !m.left) || (step > 0 && !m.right))
            return fail(QStringLiteral("Класс %1 нельзя сдвинуть %2").arg(a[0], step < 0 ? QStringLiteral("влево")
                                                                                      : QStringLiteral("вправо")));
        return report(Mov_KLass_SGPredmet(st, db, p, step));
    }
    if (sub == QLatin1String("delete-class") && argc(1))
        return clickClass(st, a[0]) ? report(deleteClass(st, db, p)) : noClass(a[0]);
    // Any arguments after TEACHER and CLASS are the subjects, which may be none. The class is
    // passed by its id (column 0), not by its name.
    if (sub == QLatin1String("set-load") && a.size() >= 2) {
        const QString id = teacherIdByName(st, a[0]);
        if (id.isEmpty())
            return noTeacher(a[0]);
        const int column = classColumnByName(st, a[1]);
        if (column == 0)
            return noClass(a[1]);
        return report(saveLoadCell(st, db, p, id, st.mas_Klass[column - 1].value(0), a.mid(2)));
    }
    if (sub == QLatin1String("delete-all") && argc(0))
        return report(deleteAll(st, db, p));
    if (sub == QLatin1String("add-room") && argc(1))
        return report(addRoom(st, db, p, a[0]));
    if (sub == QLatin1String("delete-room") && argc(1)) {
        // The first room whose text matches exactly is deleted.
        for (const RefRow &r : st.SGKab)
            if (r.text == a[0])
                return report(deleteRoom(st, db, p, r.id));
        return fail(QStringLiteral("Кабинет не найден: %1").arg(a[0]));
    }
    if (sub == QLatin1String("block") && argc(1))
        return report(blockSubject(st, db, p, a[0]));
    if (sub == QLatin1String("unblock") && argc(1)) {
        QString id;
        // The last matching row wins. When none matches, an empty id is passed on.
        for (const RefRow &r : st.SGBlockPredm)
            if (r.text == a[0])
                id = r.id;
        return report(unblockSubject(st, db, p, id));
    }
    return usageError(QString::fromUtf8(kRefUsage));
}

int cmdImportLegacy(Context &c, const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("import-legacy не принимает аргументов"));
    // The session has read the database already; the import runs its own
    // start-up order and reloads what it needs.
    bool ok = false;
    // ok is set by the import itself. The report is printed before ok is looked at, so a failed
    // import still shows what it got through.
    const FirstStartImport f = firstStartImport(c.st(), c.db(), c.prompt, &ok);
    const LegacyReport &r = f.report;
    QJsonArray days;
    for (int d : r.gridDays)
        days.append(d);
    printJson(QJsonObject{
        {QStringLiteral("pending"), f.pending},
        {QStringLiteral("settings"), r.settingsImported},
        {QStringLiteral("load"), r.loadImported},
        {QStringLiteral("rooms"), r.rooms},
        {QStringLiteral("blocked"), r.blocked},
        {QStringLiteral("classes"), r.classes},
        {QStringLiteral("teachers"), r.teachers},
        {QStringLiteral("gridDays"), days},
        {QStringLiteral("messages"), toJson(r.messages)},
    });
    if (!ok)
        return fail(r.messages.isEmpty() ? c.db().lastError() : r.messages.last());
    return Ok;
}

} // namespace raspedit::cli

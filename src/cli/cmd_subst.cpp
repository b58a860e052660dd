// raspedit-cli absence ... and subst ...: teachers absent on a date, the
// lessons that need cover, and the substitutions that cover them (or the
// swap of an open lesson with another lesson of its class).
//
// Absences live in the database only, so they may be recorded for a date
// whose day is not prepared yet; the commands that read the lessons of a
// date (subst open, subst set) need its saved day file. Refusals change
// nothing: the database is written in one transaction, and a substitution
// that changes the cell's subject rewrites the day file inside that
// transaction (the file is put back when the database cannot commit).
#include "cli.h"

#include "analysis/dayengine.h"
#include "core/helpers.h"
#include "refdata/database.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"
#include "schedule/editing.h"
#include "substitution/cover.h"
#include "substitution/store.h"
#include "substitution/suggest.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {


// Upper bound on the --subject text of subst set. A longer subject is refused before the day is
// loaded, so nothing is read or written.
constexpr int kMaxSubject = 20; // as a lesson box takes it
// Upper bound on the --note text of subst set, checked before the day is loaded.
constexpr int kMaxNote = 200;

// Parses a short date into d and returns whether it is valid. d is overwritten even when parsing
// fails, so callers test the result before using d.
bool parseDateArg(const QString &s, QDate &d)
{
    d = parseShortDate(s);
    return d.isValid();
}

// The "teacher" field is looked up from the stored id with the stored name passed along, while
// "nameThen" is the name saved with the absence, so a teacher renamed since shows both names.
QJsonObject absenceJson(const ProgramState &st, const Absence &a)
{
    QJsonObject o{{u"date"_s, shortDate(a.date)},
                  {u"teacher"_s, currentTeacherName(st, a.teacherId, a.teacherName)},
                  {u"teacherId"_s, a.teacherId},
                  {u"nameThen"_s, a.teacherName},
                  {u"reason"_s, a.reason},
                  {u"wholeDay"_s, a.wholeDay()}};
    // The row bounds are written only for an absence that does not cover the whole day; a
    // whole-day absence carries no rows in the output.
    if (!a.wholeDay()) {
        o.insert(u"firstRow"_s, a.firstRow);
        o.insert(u"lastRow"_s, a.lastRow);
    }
    return o;
}

// Maps the stored record onto its JSON fields one to one. The "teacher" field holds teacherAfter,
// the teacher who gives the lesson, while teachersBefore keeps the planned ones.
QJsonObject substitutionJson(const Substitution &s)
{
    return QJsonObject{{u"date"_s, shortDate(s.date)},
                       {u"row"_s, s.row},
                       {u"klass"_s, s.klass},
                       {u"kind"_s, s.kind},
                       {u"subjectBefore"_s, s.subjectBefore},
                       {u"teachersBefore"_s, s.teachersBefore},
                       {u"subjectAfter"_s, s.subjectAfter},
                       {u"teacher"_s, s.teacherAfter},
                       {u"teacherId"_s, s.teacherId},
                       {u"note"_s, s.note}};
}

// Reads the date's absences and substitutions from the database only. Returns Ok, or whatever fail
// returns for the loader's error text, so callers pass a non-Ok code straight back.
int loadSubstitutions(Context &ctx, QDate d, DaySubstitutions &day)
{
    QString error;
    return loadDaySubstitutions(ctx.db(), d, day, &error) ? int(Ok) : fail(error);
}

// A date's day as the program shows it, with its substitutions in place.
// A day file that cannot be read whole is refused: a later save would
// replace it with what could be read.
struct LoadedDay
{
    // The date's grid, which loadSubstitutedDay fills through RaspLoad once the engine and
    // analysis exist.
    DayTable t;
    // Created only after the day file has been found and passed the damage check, so a refused
    // date builds no engine.
    std::unique_ptr<DayEngine> engine;
    // Takes ownership of the date's substitutions, moved into it. Later steps read them back
    // through day() and applied() rather than reloading them from the database.
    std::unique_ptr<SubstitutedAnalysis> analysis;
};

// Steps run in a fixed order: database records first, then the grid is prepared, the file is
// checked for presence and damage, the engine and analysis are built over the grid, and RaspLoad
// finally fills it. Any step that refuses returns before the later ones run, and out may be left
// partly built.
int loadSubstitutedDay(Context &ctx, QDate d, LoadedDay &out)
{
    ProgramState &st = ctx.st();
    DaySubstitutions day;
    if (const int rc = loadSubstitutions(ctx, d, day); rc != Ok)
        return rc;
    KlassCreate(st, out.t);
    const QString s = dayFileName(d);
    // A missing file gets its own message about the date having no schedule, so it is not reported
    // as damage.
    if (!QFileInfo::exists(dayFilePath(st, s)))
        return fail(noScheduleMessage(d));
    if (const QString damage = dayFileDamage(dayFilePath(st, s)); !damage.isEmpty())
        return fail(damage);
    out.engine = std::make_unique<DayEngine>(st, out.t, ctx.prompt);
    out.analysis = std::make_unique<SubstitutedAnalysis>(st, out.t, *out.engine, std::move(day));
    // The message count taken before the load lets a failure report the newest message the load
    // added. If the load added none, a generic load error is reported instead.
    const qsizetype before = ctx.prompt.messages.size();
    if (!RaspLoad(st, ctx.db(), out.t, *out.analysis, ctx.prompt, s, 1))
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка загрузки"_s);
    return Ok;
}

// Shared refusal for a teacher name that teacherIdOf cannot resolve to a positive id.
int teacherNotFound(const QString &name) { return fail(u"Учитель «%1» не найден в нагрузке"_s.arg(name)); }

// absence add DATE TEACHER [--reason R] [--rows A-B]
int absenceAdd(Context &ctx, const QStringList &args)
{
    const QString usage = u"absence add DATE TEACHER [--reason R] [--rows A-B]"_s;
    QStringList pos;
    // The reason starts at the default, so omitting --reason still stores one.
    QString reason = kPrichinaDrugoe;
    QString rows;
    // An option that needs a value but is the last argument fails the i + 1 test. It then starts
    // with "--" and ends in a usage error; for example, "absence add 01.09 Ivanova --rows" is
    // refused.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--reason"_s && i + 1 < args.size())
            reason = args[++i].trimmed();
        else if (args[i] == u"--rows"_s && i + 1 < args.size())
            rows = args[++i];
        else if (!args[i].startsWith(u"--"_s))
            pos << args[i];
        else
            return usageError(usage);
    }
    QDate d;
    if (pos.size() != 2 || !parseDateArg(pos[0], d))
        return usageError(usage);
    ProgramState &st = ctx.st();
    Absence a;
    a.date = d;
    a.teacherName = pos[1];
    // A non-positive id means the name is not in the load, and the absence is refused before
    // anything is written.
    a.teacherId = teacherIdOf(st, a.teacherName);
    if (a.teacherId <= 0)
        return teacherNotFound(a.teacherName);
    // A --reason that is blank after trimming falls back to the default reason rather than being
    // stored empty.
    a.reason = reason.isEmpty() ? kPrichinaDrugoe : reason;
    if (a.reason.size() > kMaxAbsenceReason)
        return fail(u"Причина отсутствия длиннее %1 символов"_s.arg(kMaxAbsenceReason));
    // Without --rows the row fields keep the values an Absence starts with, and wholeDay() decides
    // from those.
    if (!rows.isEmpty()) {
        const QStringList ab = rows.split(u'-');
        bool ok1 = false, ok2 = true;
        a.firstRow = ab.value(0).toInt(&ok1);
        // ok2 starts true, so a single number passes as a one-row range. "3-5" gives rows 3 to 5
        // and "4" gives 4 to 4. "5-3", "0-2", "2-3-4", "x" and a last row past max_ur are refused.
        a.lastRow = ab.size() == 2 ? ab.value(1).toInt(&ok2) : a.firstRow;
        if (ab.size() > 2 || !ok1 || !ok2 || a.firstRow < 1 || a.lastRow < a.firstRow || a.lastRow > st.max_ur)
            return fail(u"Уроки отсутствия указываются как A-B, номера от 1 до %1: %2"_s.arg(st.max_ur).arg(rows));
    }
    QString error;
    bool replaced = false;
    // The replaced flag set by saveAbsence is copied into the output unchanged.
    if (!saveAbsence(ctx.db(), a, &error, &replaced))
        return fail(error);
    QJsonObject o = absenceJson(st, a);
    o.insert(u"replaced"_s, replaced);
    printJson(o);
    return Ok;
}

// Reads only the database, so it answers for dates whose day file does not exist yet. A date with
// no absences prints an empty array.
int absenceList(Context &ctx, const QStringList &args)
{
    QDate d;
    if (args.size() != 1 || !parseDateArg(args[0], d))
        return usageError(u"absence list DATE"_s);
    DaySubstitutions day;
    if (const int rc = loadSubstitutions(ctx, d, day); rc != Ok)
        return rc;
    QJsonArray out;
    for (const Absence &a : day.absences)
        out.append(absenceJson(ctx.st(), a));
    printJson(out);
    return Ok;
}

int absenceRemove(Context &ctx, const QStringList &args)
{
    QDate d;
    if (args.size() != 2 || !parseDateArg(args[0], d))
        return usageError(u"absence remove DATE TEACHER"_s);
    const QString name = args[1];
    // A teacher deleted from the load since is found by the name recorded.
    const int id = teacherIdOf(ctx.st(), name);
    QString error;
    bool found = false;
    if (!removeAbsence(ctx.db(), d, id, name, &found, &error))
        return fail(error);
    // When nothing matched, removal is reported as a failure rather than silent success, so a
    // mistyped name or date shows up.
    if (!found)
        return fail(u"Учитель «%1» не отмечен отсутствующим на %2"_s.arg(name, shortDate(d)));
    printJson(QJsonObject{{u"date"_s, shortDate(d)}, {u"teacher"_s, name}, {u"removed"_s, true}});
    return Ok;
}

// Needs the saved day file. It prints the lessons openLessons finds uncovered, plus a "stale" list
// of stored substitutions that the analysis could not apply, each with its problem.
int substOpen(Context &ctx, const QStringList &args)
{
    QDate d;
    if (args.size() != 1 || !parseDateArg(args[0], d))
        return usageError(u"subst open DATE"_s);
    LoadedDay ld;
    if (const int rc = loadSubstitutedDay(ctx, d, ld); rc != Ok)
        return rc;
    const SubstitutedAnalysis &an = *ld.analysis;
    QJsonArray open;
    for (const OpenLesson &l : openLessons(ctx.st(), ld.t, an.day(), an.applied()))
        open.append(QJsonObject{{u"row"_s, l.row},
                                {u"klass"_s, l.klass},
                                {u"subject"_s, l.subject},
                                {u"teachers"_s, l.teachers},
                                {u"absent"_s, l.absent},
                                {u"reason"_s, l.reason}});
    QJsonArray stale;
    // Each entry of applied() points by index into day().substitutions. Only entries whose applied
    // flag is false are reported as stale.
    for (const AppliedSubstitution &a : an.applied())
        if (!a.applied) {
            QJsonObject o = substitutionJson(an.day().substitutions.at(a.index));
            o.insert(u"problem"_s, a.reason);
            stale.append(o);
        }
    // "count" repeats the size of the open list. "stale" is added only when at least one
    // substitution failed to apply.
    QJsonObject o{{u"date"_s, shortDate(d)}, {u"open"_s, open}, {u"count"_s, open.size()}};
    if (!stale.isEmpty())
        o.insert(u"stale"_s, stale);
    printJson(o);
    return Ok;
}

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed open, a short
// write or a failed commit leaves the existing file in place and returns false.
bool writeBack(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// subst set DATE ROW CLASS --swap ROW2: the open lesson changes places with
// the class's lesson in ROW2, as dragging it there would; only the day file
// changes (a swap is no substitution).
int substSwap(Context &ctx, QDate d, int row, const QString &klass, int row2)
{
    // Nothing is written to the database: the swap is recorded only by saving the rearranged day
    // file.
    ProgramState &st = ctx.st();
    LoadedDay ld;
    if (const int rc = loadSubstitutedDay(ctx, d, ld); rc != Ok)
        return rc;
    DayTable &t = ld.t;
    const int col = classColumnOf(st, klass);
    // The column and row are checked against the grid before any cell is read, and a blank subject
    // means the class has no lesson in that row.
    if (col > t.cols() || row > t.rows() || t.cell(row, col).ur.trimmed().isEmpty())
        return fail(u"У класса %1 нет %2-го урока"_s.arg(klass).arg(row));
    bool open = false;
    // The lesson must be one of the open lessons at exactly this row and column. A lesson that is
    // already covered, or needs no cover, cannot be swapped here.
    for (const OpenLesson &l : openLessons(st, t, ld.analysis->day(), ld.analysis->applied()))
        open = open || (l.row == row && l.col == col);
    if (!open)
        return fail(u"%1-й урок класса %2 не требует замены: переставлять нечего"_s.arg(row).arg(klass));
    bool covers = false;
    const CoverPlanner planner(st, t, ld.analysis->day(), {});
    // An empty refusal string means the swap is allowed. covers is set by swapRefusal and later
    // reported as "covered".
    if (const QString why = planner.swapRefusal(row, col, row2, &covers); !why.isEmpty())
        return fail(why);
    // Both subjects are captured before exchangeCells moves them, so the output names what stood
    // in each row before the swap.
    const QString moved = t.cell(row, col).ur, comes = t.cell(row2, col).ur;
    EditContext ec{st, t, *ld.engine};
    exchangeCells(ec, row, row2, col);
    const qsizetype before = ctx.prompt.messages.size();
    // The message count before the save picks out the save's own error message. A generic write
    // error is used if the save added none.
    if (!RaspSave(st, t, ctx.prompt, dayFileName(d), u"Расписание на "_s + day2(d) + u" успешно сохранено"_s))
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка записи"_s);
    printJson(QJsonObject{{u"date"_s, shortDate(d)},
                          {u"kind"_s, kVidPerestanovka},
                          {u"row"_s, row},
                          {u"swapRow"_s, row2},
                          {u"klass"_s, klass},
                          {u"subject"_s, moved},
                          {u"subjectInRow"_s, comes},
                          {u"covered"_s, covers},
                          {u"cellChanged"_s, true}});
    return Ok;
}

// subst set DATE ROW CLASS --teacher T [--subject S] | --cancel | --join CLASS2 | --swap ROW2  [--note N]
int substSet(Context &ctx, const QStringList &args)
{
    const QString usage =
        u"subst set DATE ROW CLASS --teacher T [--subject S] | --cancel | --join CLASS2 | --swap ROW2 [--note N]"_s;
    QStringList pos;
    QString teacher, subject, note, join, swap;
    bool cancel = false, hasSubject = false, hasNote = false;
    // Options may come in any order among the positional arguments. An option with no value left,
    // or any unknown "--" word, ends in a usage error.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--swap"_s && i + 1 < args.size())
            swap = args[++i];
        else if (args[i] == u"--teacher"_s && i + 1 < args.size())
            teacher = args[++i];
        else if (args[i] == u"--subject"_s && i + 1 < args.size()) {
            subject = args[++i].trimmed();
            hasSubject = true;
        } else if (args[i] == u"--note"_s && i + 1 < args.size()) {
            note = args[++i];
            hasNote = true;
        } else if (args[i] == u"--join"_s && i + 1 < args.size())
            join = args[++i];
        else if (args[i] == u"--cancel"_s)
            cancel = true;
        else if (!args[i].startsWith(u"--"_s))
            pos << args[i];
        else
            return usageError(usage);
    }
    QDate d;
    bool rowOk = false;
    // pos.value(1) is empty when fewer than two positional arguments were given, so rowOk is false
    // rather than the index going out of range.
    const int row = pos.value(1).toInt(&rowOk);
    // Exactly one action must be chosen. For example, "--teacher X --cancel" makes ways 2 and
    // "--subject S" alone makes it 0, and both end in a usage error. --subject needs --teacher,
    // and --note cannot go with --swap.
    const int ways = int(cancel) + int(!teacher.isEmpty()) + int(!join.isEmpty()) + int(!swap.isEmpty());
    if (pos.size() != 3 || !parseDateArg(pos[0], d) || !rowOk || ways != 1 || (hasSubject && teacher.isEmpty()) ||
        (hasNote && !swap.isEmpty()))
        return usageError(usage);
    const QString klass = pos[2];
    ProgramState &st = ctx.st();

    // The class and the row range are checked against the reference data before any file is
    // touched.
    if (classColumnOf(st, klass) == 0)
        return fail(u"Класс «%1» не найден"_s.arg(klass));
    if (row < 1 || row > st.max_ur)
        return fail(u"Номер урока должен быть от 1 до %1: %2"_s.arg(st.max_ur).arg(row));
    // The swap branch leaves before the teacher, subject and note checks, since a swap takes none
    // of them.
    if (!swap.isEmpty()) {
        bool ok = false;
        const int row2 = swap.toInt(&ok);
        if (!ok || row2 < 1 || row2 > st.max_ur)
            return fail(u"Номер урока должен быть от 1 до %1: %2"_s.arg(st.max_ur).arg(swap));
        return substSwap(ctx, d, row, klass, row2);
    }
    if (!join.isEmpty() && classColumnOf(st, join) == 0)
        return fail(u"Класс «%1» не найден"_s.arg(join));
    if (join == klass)
        return fail(u"Класс нельзя объединить с самим собой: %1"_s.arg(klass));
    // teacherId stays 0 for --cancel; for --join it is taken from the parallel class below.
    int teacherId = 0;
    if (!teacher.isEmpty()) {
        teacherId = teacherIdOf(st, teacher);
        if (teacherId <= 0)
            return teacherNotFound(teacher);
    }
    // Only a subject given through --subject is checked, and only when it is present: it must be
    // non-empty, within kMaxSubject characters and free of forbidden symbols.
    if (hasSubject) {
        if (subject.isEmpty())
            return fail(u"Не указан предмет замены"_s);
        if (subject.size() > kMaxSubject)
            return fail(u"Название предмета длиннее %1 символов: %2"_s.arg(kMaxSubject).arg(subject));
        if (ZapretSimv(subject))
            return fail(forbiddenMessage(st, subject));
    }
    if (note.size() > kMaxNote)
        return fail(u"Примечание длиннее %1 символов"_s.arg(kMaxNote));

    LoadedDay ld;
    if (const int rc = loadSubstitutedDay(ctx, d, ld); rc != Ok)
        return rc;
    DayTable &t = ld.t;
    const DaySubstitutions &day = ld.analysis->day();
    const int col = classColumnOf(st, klass);
    // The grid read from the file may be smaller than the reference data, so the indices are
    // checked before the cell is taken.
    if (col > t.cols() || row > t.rows())
        return fail(u"Класс «%1» не найден"_s.arg(klass));
    DayCell &cell = t.cell(row, col);

    // The lesson as planned: kept from a substitution of this cell that still
    // holds, else the cell as derived from the load.
    Substitution s;
    bool hadApplied = false;
    // When several applied substitutions match the cell, the last one wins. Keeping its "before"
    // values means that replacing a substitution still records the planned lesson. For example,
    // Math by A covered as Physics leaves Physics in the cell, yet a new set keeps Math as
    // subjectBefore.
    for (const AppliedSubstitution &a : ld.analysis->applied()) {
        const Substitution &old = day.substitutions.at(a.index);
        if (a.applied && old.row == row && old.klass == klass) {
            s.subjectBefore = old.subjectBefore;
            s.teachersBefore = old.teachersBefore;
            hadApplied = true;
        }
    }
    // With no applied substitution the cell itself is the plan, so a blank cell means there is
    // nothing to substitute.
    if (!hadApplied) {
        if (cell.ur.trimmed().isEmpty())
            return fail(u"У класса %1 нет %2-го урока"_s.arg(klass).arg(row));
        s.subjectBefore = cell.ur;
        s.teachersBefore = cell.uch;
    }
    if (!join.isEmpty()) {
        // The parallel class's teacher takes both classes.
        const int col2 = classColumnOf(st, join);
        // Joining needs the parallel class to have the same planned subject in the same row.
        if (col2 > t.cols() || t.cell(row, col2).ur != s.subjectBefore)
            return fail(u"У класса %1 на %2-м уроке нет предмета «%3»: объединить нельзя"_s.arg(join).arg(row).arg(s.subjectBefore));
        const QStringList names = hintTeachers(t.cell(row, col2).uch);
        // Joining is refused unless the parallel class's teacher text yields exactly one name.
        if (names.size() != 1)
            return fail(u"У класса %1 на %2-м уроке не один учитель: объединить нельзя"_s.arg(join).arg(row));
        teacher = names.first();
        teacherId = teacherIdOf(st, teacher);
        // A nonzero busy is a 1-based column, so row busy - 1 of mas_Klass, field 1, gives the
        // name of the class where the teacher already teaches.
        if (const int busy = busyColumn(t, teacher, row, col2))
            return fail(u"Учитель «%1» уже занят на %2-м уроке: класс %3, %4"_s.arg(teacher)
                            .arg(row)
                            .arg(st.mas_Klass.value(busy - 1).value(1), t.cell(row, busy).ur));
    }
    // A cancellation names no teacher, so the absence and busy checks apply only to the other
    // actions.
    if (!cancel) {
        if (const Absence *a = absenceAt(st, day, teacher, row))
            return fail(u"Учитель «%1» отсутствует на %2-м уроке (%3)"_s.arg(teacher).arg(row).arg(a->reason));
        // With --join the teacher is naturally busy in the joined class's column, so only a busy
        // column other than that one refuses.
        if (const int busy = busyColumn(t, teacher, row, col); busy && (join.isEmpty() || busy != classColumnOf(st, join)))
            return fail(u"Учитель «%1» уже занят на %2-м уроке: класс %3, %4"_s.arg(teacher)
                            .arg(row)
                            .arg(st.mas_Klass.value(busy - 1).value(1), t.cell(row, busy).ur));
    }

    s.date = d;
    s.row = row;
    s.klass = klass;
    s.note = note;
    // The kind follows the action. --cancel gives kVidSnyat with an empty subject and no teacher;
    // --join keeps the subject as kVidObedinenie. Otherwise it is kVidZamena when the subject
    // stays, or kVidZamenaPredmetom when --subject changes it, for example Math taught as Physics.
    if (cancel) {
        s.kind = kVidSnyat;
    } else if (!join.isEmpty()) {
        s.kind = kVidObedinenie;
        s.subjectAfter = s.subjectBefore;
        s.teacherId = teacherId;
        s.teacherAfter = teacher;
        // The default note naming the joined class is used only when no --note was given.
        if (s.note.isEmpty())
            s.note = u"вместе с классом %1"_s.arg(join);
    } else {
        s.subjectAfter = hasSubject ? subject : s.subjectBefore;
        s.kind = s.subjectAfter == s.subjectBefore ? kVidZamena : kVidZamenaPredmetom;
        s.teacherId = teacherId;
        s.teacherAfter = teacher;
    }

    // The cell holds the subject actually taught; a cancelled lesson frees
    // its room too.
    const bool cellChanges = cell.ur != s.subjectAfter || (cancel && !cell.kab.isEmpty());
    const QString path = dayFilePath(st, dayFileName(d));
    QByteArray oldBytes;
    // The current file bytes are read before the transaction opens, so the file can be restored if
    // the database does not commit.
    if (cellChanges) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(u"Не удалось прочитать файл %1"_s.arg(path));
        oldBytes = f.readAll();
    }
    QString error;
    bool replaced = false;
    // Every return between here and the commit leaves the transaction uncommitted, so a failed
    // save writes no substitution.
    Database::Transaction tx(ctx.db());
    if (!tx.ok())
        return fail(ctx.db().lastError());
    if (!saveSubstitution(ctx.db(), s, &error, &replaced))
        return fail(error);
    // The cell is changed only in memory until RaspSave writes it. A failed save returns before
    // the commit.
    if (cellChanges) {
        cell.ur = s.subjectAfter;
        if (cancel)
            cell.kab.clear();
        const qsizetype before = ctx.prompt.messages.size();
        if (!RaspSave(st, t, ctx.prompt, dayFileName(d), u"Расписание на "_s + day2(d) + u" успешно сохранено"_s))
            return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка записи"_s);
    }
    // When the commit fails, the saved file is replaced with the old bytes. If that write-back
    // also fails, the message says that the file changed while the substitution was not recorded.
    if (!tx.commit()) {
        if (cellChanges && !writeBack(path, oldBytes))
            return fail(u"Не удалось записать замену: %1. Файл %2 изменён, а замена не записана"_s.arg(ctx.db().lastError(), path));
        return fail(u"Не удалось записать замену: %1"_s.arg(ctx.db().lastError()));
    }
    QJsonObject o = substitutionJson(s);
    o.insert(u"replaced"_s, replaced);
    o.insert(u"cellChanged"_s, cellChanges);
    printJson(o);
    return Ok;
}

// joinClass is written only when set, and swapRow and covers only for a swap option. cost is
// converted to double for JSON.
QJsonObject optionJson(const CoverOption &o)
{
    QJsonObject j{{u"kind"_s, o.kind}, {u"teacher"_s, o.teacher}, {u"subject"_s, o.subject},
                  {u"reason"_s, o.reason}, {u"cost"_s, double(o.cost)}};
    if (!o.joinClass.isEmpty())
        j.insert(u"joinClass"_s, o.joinClass);
    if (o.kind == kVidPerestanovka) {
        j.insert(u"swapRow"_s, o.swapRow);
        j.insert(u"covers"_s, o.swapCovers);
    }
    return j;
}

// Fills out through monthlyCoverCounts for the month of d. suggestCover and autoCover take the
// result as their month argument.
int monthCounts(Context &ctx, QDate d, QHash<QString, int> &out)
{
    QString error;
    return monthlyCoverCounts(ctx.db(), ctx.st(), d, out, &error) ? int(Ok) : fail(error);
}

// subst suggest DATE ROW CLASS
int substSuggest(Context &ctx, const QStringList &args)
{
    QDate d;
    bool rowOk = false;
    const int row = args.value(1).toInt(&rowOk);
    // args.value(1) is empty with fewer arguments, so rowOk fails instead of indexing past the
    // list.
    if (args.size() != 3 || !parseDateArg(args[0], d) || !rowOk)
        return usageError(u"subst suggest DATE ROW CLASS"_s);
    const QString klass = args[2];
    ProgramState &st = ctx.st();
    if (classColumnOf(st, klass) == 0)
        return fail(u"Класс «%1» не найден"_s.arg(klass));
    if (row < 1 || row > st.max_ur)
        return fail(u"Номер урока должен быть от 1 до %1: %2"_s.arg(st.max_ur).arg(row));
    LoadedDay ld;
    if (const int rc = loadSubstitutedDay(ctx, d, ld); rc != Ok)
        return rc;
    const int col = classColumnOf(st, klass);
    // Suggestions are refused for a blank cell, even though the row is within max_ur.
    if (col > ld.t.cols() || row > ld.t.rows() || ld.t.cell(row, col).ur.trimmed().isEmpty())
        return fail(u"У класса %1 нет %2-го урока"_s.arg(klass).arg(row));
    QHash<QString, int> month;
    if (const int rc = monthCounts(ctx, d, month); rc != Ok)
        return rc;
    // The open flag is only reported: suggestions are computed whether or not the lesson needs
    // cover.
    bool open = false;
    for (const OpenLesson &l : openLessons(st, ld.t, ld.analysis->day(), ld.analysis->applied()))
        open = open || (l.row == row && l.col == col);
    QJsonArray options;
    for (const CoverOption &o : suggestCover(st, ld.t, ld.analysis->day(), month, row, col))
        options.append(optionJson(o));
    const DayCell &c = ld.t.cell(row, col);
    printJson(QJsonObject{{u"date"_s, shortDate(d)},
                          {u"row"_s, row},
                          {u"klass"_s, klass},
                          {u"subject"_s, c.ur},
                          {u"teachers"_s, c.uch},
                          {u"open"_s, open},
                          {u"options"_s, options}});
    return Ok;
}

// subst auto DATE [--apply]: the cover of every open lesson; with --apply it
// is recorded in one transaction, and the day file is rewritten once for the
// cells whose subject changes.
int substAuto(Context &ctx, const QStringList &args)
{
    const QString usage = u"subst auto DATE [--apply]"_s;
    QDate d;
    // Accepts exactly "DATE" or "DATE --apply". args.value(0) is empty when no arguments are
    // given, so the date parse fails into the usage error.
    const bool apply = args.size() == 2 && args[1] == u"--apply"_s;
    if ((args.size() != 1 && !apply) || !parseDateArg(args.value(0), d))
        return usageError(usage);
    ProgramState &st = ctx.st();
    LoadedDay ld;
    if (const int rc = loadSubstitutedDay(ctx, d, ld); rc != Ok)
        return rc;
    QHash<QString, int> month;
    if (const int rc = monthCounts(ctx, d, month); rc != Ok)
        return rc;
    // autoCover splits the open lessons into items that have a chosen cover and left lessons that
    // it could not cover.
    const AutoCover ac = autoCover(st, ld.t, ld.analysis->day(), ld.analysis->applied(), month);

    QJsonArray items, left;
    QList<Substitution> subs;
    for (const AutoCoverItem &it : ac.items) {
        // subs is filled in the same order as ac.items, and every item is reported whether or not
        // --apply was given.
        const Substitution s = substitutionFor(d, it.lesson.row, it.lesson.klass, it.lesson.subject, it.lesson.teachers, it.choice);
        subs.append(s);
        QJsonObject o = optionJson(it.choice);
        o.insert(u"row"_s, it.lesson.row);
        o.insert(u"klass"_s, it.lesson.klass);
        o.insert(u"subjectBefore"_s, it.lesson.subject);
        o.insert(u"teachersBefore"_s, it.lesson.teachers);
        o.insert(u"absent"_s, it.lesson.absent);
        items.append(o);
    }
    for (const OpenLesson &l : ac.left)
        left.append(QJsonObject{{u"row"_s, l.row}, {u"klass"_s, l.klass}, {u"subject"_s, l.subject}, {u"absent"_s, l.absent}});

    // Without --apply nothing is written, and the output keeps the same shape with "applied"
    // false.
    bool fileChanged = false;
    if (apply && !subs.isEmpty()) {
        DayTable &t = ld.t;
        // Cells are changed in memory first so that fileChanged is known before any bytes are
        // read. The file on disk still holds the old day when it is read below.
        for (const AutoCoverItem &it : ac.items) {
            DayCell &cell = t.cell(it.lesson.row, it.lesson.col);
            // A cancellation empties the cell's subject and frees its room. Other choices put the
            // chosen subject in the cell.
            const QString after = it.choice.kind == kVidSnyat ? QString() : it.choice.subject;
            if (cell.ur != after || (it.choice.kind == kVidSnyat && !cell.kab.isEmpty())) {
                cell.ur = after;
                if (it.choice.kind == kVidSnyat)
                    cell.kab.clear();
                fileChanged = true;
            }
        }
        const QString path = dayFilePath(st, dayFileName(d));
        QByteArray oldBytes;
        if (fileChanged) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return fail(u"Не удалось прочитать файл %1"_s.arg(path));
            oldBytes = f.readAll();
        }
        Database::Transaction tx(ctx.db());
        if (!tx.ok())
            return fail(ctx.db().lastError());
        QString error;
        // All substitutions go into one transaction, and the first one that fails returns before
        // the commit.
        for (const Substitution &s : subs)
            if (!saveSubstitution(ctx.db(), s, &error))
                return fail(error);
        if (fileChanged) {
            const qsizetype before = ctx.prompt.messages.size();
            if (!RaspSave(st, t, ctx.prompt, dayFileName(d), u"Расписание на "_s + day2(d) + u" успешно сохранено"_s))
                return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка записи"_s);
        }
        // As in substSet, a failed commit restores the old file bytes, and the message says so if
        // the restore fails too.
        if (!tx.commit()) {
            if (fileChanged && !writeBack(path, oldBytes))
                return fail(u"Не удалось записать замены: %1. Файл %2 изменён, а замены не записаны"_s.arg(ctx.db().lastError(), path));
            return fail(u"Не удалось записать замены: %1"_s.arg(ctx.db().lastError()));
        }
    }
    printJson(QJsonObject{{u"date"_s, shortDate(d)},
                          {u"items"_s, items},
                          {u"left"_s, left},
                          {u"applied"_s, apply},
                          {u"cellsChanged"_s, fileChanged}});
    return Ok;
}

// Reads only the database, without the day file, so it lists every stored substitution of the date
// whether or not it still applies to the file.
int substList(Context &ctx, const QStringList &args)
{
    QDate d;
    if (args.size() != 1 || !parseDateArg(args[0], d))
        return usageError(u"subst list DATE"_s);
    DaySubstitutions day;
    if (const int rc = loadSubstitutions(ctx, d, day); rc != Ok)
        return rc;
    QJsonArray out;
    for (const Substitution &s : day.substitutions)
        out.append(substitutionJson(s));
    printJson(out);
    return Ok;
}

// Pairs a subcommand word with its handler for dispatch.
struct Sub
{
    const char *name;
    CommandFn fn;
};

// Matches the first argument exactly against the table and passes the remaining arguments to the
// handler. An empty argument list or an unknown word gives the usage error.
int dispatch(Context &ctx, const QStringList &args, std::initializer_list<Sub> subs, const QString &usage)
{
    if (!args.isEmpty())
        for (const Sub &s : subs)
            if (args.first() == QLatin1String(s.name))
                return s.fn(ctx, args.mid(1));
    return usageError(usage);
}

} // namespace

// Handlers for the absence subcommands; each checks its own arguments after the subcommand word.
int cmdAbsence(Context &ctx, const QStringList &args)
{
    return dispatch(ctx, args, {{"add", absenceAdd}, {"list", absenceList}, {"remove", absenceRemove}},
                    u"absence add|list|remove ..."_s);
}

// Handlers for the subst subcommands. open, suggest, set and auto need the date's day file, while
// list reads only the database.
int cmdSubst(Context &ctx, const QStringList &args)
{
    return dispatch(ctx, args, {{"open", substOpen},
                     {"suggest", substSuggest},
                     {"set", substSet},
                     {"auto", substAuto},
                     {"list", substList}},
                    u"subst open|suggest|set|auto|list ..."_s);
}

} // namespace raspedit::cli

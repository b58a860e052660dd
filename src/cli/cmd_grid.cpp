// raspedit-cli grid ... and teacher-week: the weekly grid as grid mode shows
// it, filling a dated day from it, the lesson counters, a teacher's week.
#include "cli.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "analysis/teacherweek.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"
#include "schedule/dayjson.h"
#include "schedule/daytable.h"

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

// Accepts only an integer from 1 to kWeekdays. den is written even when the text is not a number,
// so callers must look at the return value and not at den.
bool parseDay(const QString &s, int &den)
{
    bool ok = false;
    den = s.toInt(&ok);
    return ok && den >= 1 && den <= kWeekdays;
}

// A lesson row 1..max_ur.
bool parseRow(const ProgramState &st, const QString &s, int &row)
{
    // The upper bound comes from the state, so the allowed rows follow st.max_ur.
    bool ok = false;
    row = s.toInt(&ok);
    return ok && row >= 1 && row <= st.max_ur;
}

// A class by its name as stored ("5а") or by its column number.
bool parseClass(const ProgramState &st, const QString &s, int &col)
{
    // The stored name is tried first, so a class whose name is "3" wins over column 3. "5а"
    // matches by name; "2" with no class of that name means column 2 if there are at least two
    // classes.
    for (int j = 1; j <= st.classCount(); ++j)
        if (st.mas_Klass[j - 1].value(1) == s) {
            col = j;
            return true;
        }
    bool ok = false;
    col = s.toInt(&ok);
    return ok && col >= 1 && col <= st.classCount();
}

// One message shared by every subcommand that needs at least one class.
int noClasses() { return fail(u"Нет ни одного класса"_s); }

// Grid mode entered on day `den`, as the grid tab shows it.
int enterGrid(Context &ctx, DayTable &t, DayEngine &engine, int den)
{
    ProgramState &st = ctx.st();
    // The day is set in the shared state before dejstv runs and is still set after this returns.
    st.vibr_den_set = den;
    GridBar bar;
    QString error;
    // dejstv fills t and engine for that day; the bar it fills is not used here.
    if (!dejstv(st, ctx.db(), t, engine, bar, &error))
        return fail(error);
    return Ok;
}

int gridShow(Context &ctx, const QStringList &args)
{
    int den = 0;
    if (args.size() != 1 || !parseDay(args[0], den))
        return usageError(u"grid show DAY (1..7, понедельник = 1)"_s);
    if (ctx.st().classCount() == 0)
        return noClasses();
    DayTable t;
    DayEngine engine(ctx.st(), t, ctx.prompt);
    if (const int rc = enterGrid(ctx, t, engine, den); rc != Ok)
        return rc;
    // The grid belongs to a weekday, not a date, so the empty "date" that a null QDate produces is
    // replaced by "day".
    QJsonObject o = dayTableJson(ctx.st(), t, QDate(), engine.Memo1);
    o.remove(u"date"_s);
    o.insert(u"day"_s, den);
    printJson(o);
    return Ok;
}

int gridFill(Context &ctx, const QStringList &args)
{
    QString date;
    bool save = false;
    // One date and an optional --save, in either order; a second date or any other option is a
    // usage error.
    for (const QString &a : args) {
        if (a == u"--save"_s)
            save = true;
        else if (!a.startsWith(u"--"_s) && date.isEmpty())
            date = a;
        else
            return usageError(u"grid fill DATE [--save] (дата в виде ДД.ММ.ГГГГ)"_s);
    }
    const QDate d = parseShortDate(date);
    if (!d.isValid())
        return usageError(u"Дата должна быть в виде ДД.ММ.ГГГГ: %1"_s.arg(date));
    ProgramState &st = ctx.st();
    if (st.classCount() == 0)
        return noClasses();
    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    // The table columns are built and the grid normalised before img_SB9Click fills the dated day
    // from it; a false result is reported as cancelled.
    KlassCreate(st, t);
    normalizeSetka(st);
    if (!img_SB9Click(st, t, engine, ctx.prompt, d))
        return fail(u"Отменено"_s);
    if (save) {
        const QString soob = u"Расписание на "_s + day2(d) + u" успешно сохранено"_s;
        // The file is saved only after a successful fill, and the JSON is printed only if the save
        // also worked.
        if (!RaspSave(st, t, ctx.prompt, dayFileName(d), soob))
            return fail(ctx.prompt.messages.last());
    }
    printJson(dayTableJson(st, t, d, engine.Memo1));
    return Ok;
}

int gridCount(Context &ctx, const QStringList &args)
{
    ProgramState &st = ctx.st();
    int den = 0, row = 0, col = 0;
    // The day is checked first, then the row, then the class. An unknown class is a failure, not a
    // usage error.
    if (args.size() != 3 || !parseDay(args[0], den))
        return usageError(u"grid count DAY ROW CLASS"_s);
    if (!parseRow(st, args[1], row))
        return usageError(u"Номер урока должен быть от 1 до %1: %2"_s.arg(st.max_ur).arg(args[1]));
    if (!parseClass(st, args[2], col))
        return fail(u"Нет такого класса: %1"_s.arg(args[2]));
    normalizeSetka(st);
    // The lesson text of the grid cell drives the count. perDay is read from index 1 to kWeekdays,
    // so its slot 0 is left out of the JSON.
    const QString s = setkaUr(st, den, row, col);
    GridBar bar;
    const KolUr k = PodshetKolUr(st, bar, s, row, col);
    QJsonArray perDay;
    for (int d = 1; d <= kWeekdays; ++d)
        perDay.append(k.perDay[d]);
    printJson(QJsonObject{{u"lesson"_s, s},
                          {u"perDay"_s, perDay},
                          {u"total"_s, k.total},
                          {u"callout"_s, bar.OblKolUr ? bar.Label11 : QString()}});
    return Ok;
}

QJsonObject weekJson(const TeacherWeek &w)
{
    QJsonArray cells;
    // One array of day texts per row of the week.
    for (int r = 0; r < w.rows(); ++r)
        cells.append(toJson(w.dayTexts(r)));
    return QJsonObject{{u"teacher"_s, w.teacher},
                       {u"title"_s, w.Label32},
                       {u"rows"_s, w.rows()},
                       {u"cells"_s, cells},
                       {u"rowHeight"_s, w.rowHeight}};
}

} // namespace

int cmdGrid(Context &ctx, const QStringList &args)
{
    // value(0) gives an empty string for an empty list, which falls through to the usage error.
    const QString sub = args.value(0);
    if (sub == u"show"_s)
        return gridShow(ctx, args.mid(1));
    if (sub == u"fill"_s)
        return gridFill(ctx, args.mid(1));
    if (sub == u"count"_s)
        return gridCount(ctx, args.mid(1));
    return usageError(u"grid show DAY | grid fill DATE [--save] | grid count DAY ROW CLASS"_s);
}

int cmdTeacherWeek(Context &ctx, const QStringList &args)
{
    const QString usage = u"teacher-week NAME [--move DAY ROW CLASS]"_s;
    ProgramState &st = ctx.st();
    // Exactly two forms are allowed: the name alone, or the name followed by "--move" and three
    // values.
    if (args.size() != 1 && !(args.size() == 5 && args[1] == u"--move"_s))
        return usageError(usage);
    const QString name = args[0];
    bool known = false;
    // The name must match column 1 of some load row exactly. The scan goes on past the first hit,
    // which does not change the result.
    for (const QStringList &r : st.mas_Nagruzka)
        known = known || r.value(1) == name;
    if (!known)
        return fail(u"Нет учителя %1 в нагрузке"_s.arg(name));

    DayTable t;
    TeacherWeek w;
    if (args.size() == 1) {
        KlassCreate(st, t);
        normalizeSetka(st);
        // Without --move the week is built straight from the grid, with 0 as the fourth argument.
        RaspUchSetki(st, t, name, 0, w);
        printJson(weekJson(w));
        return Ok;
    }

    int den = 0, row = 0, col = 0;
    if (!parseDay(args[2], den))
        return usageError(usage);
    if (!parseRow(st, args[3], row))
        return usageError(u"Номер урока должен быть от 1 до %1: %2"_s.arg(st.max_ur).arg(args[3]));
    if (!parseClass(st, args[4], col))
        return fail(u"Нет такого класса: %1"_s.arg(args[4]));
    DayEngine engine(st, t, ctx.prompt);
    // With --move the grid is entered on the given day first, so the cell text read below is that
    // day's.
    if (const int rc = enterGrid(ctx, t, engine, den); rc != Ok)
        return rc;
    // Two teachers: the choice is answered with the teacher asked for.
    ctx.prompt.answers = QStringList{name};
    // The message count before the call shows whether openTeacherWeek added a message of its own.
    const qsizetype before = ctx.prompt.messages.size();
    // The cell is named as "row;col", for example "3;2" for row 3 of class column 2.
    const WeekOpen r = openTeacherWeek(st, t, ctx.prompt, QString::number(row) + u';' + QString::number(col), 1, w);
    if (r != WeekOpen::Shown) {
        if (ctx.prompt.messages.size() > before)
            return fail(ctx.prompt.messages.last());
        // When no new message was added, the lesson's text is shown with a generic refusal.
        return fail(u"Урок %1 ведёт не %2"_s.arg(t.cell(row, col).ur, name));
    }
    // The prompt may not settle which teacher is shown, so the shown week is checked against the
    // name asked for.
    if (w.teacher != name)
        return fail(u"Урок %1 ведёт %2, а не %3"_s.arg(t.cell(row, col).ur, w.teacher, name));
    printJson(weekJson(w));
    return Ok;
}

} // namespace raspedit::cli

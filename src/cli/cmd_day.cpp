// raspedit-cli day ...: the day schedule of a date as the program loads it,
// copying a day's schedule to another date, removing old day files.
#include "cli.h"

#include "analysis/dayengine.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"
#include "schedule/dayjson.h"
#include "schedule/daytable.h"
#include "substitution/cover.h"
#include "substitution/store.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

// Options of "day show" that change how the loaded day is analysed.
struct DayShowOptions
{
    DayTable::Regim regim = DayTable::Regim::sRadioButton2;
    QString teacher;   // highlighted in the "выбранного учителя" mode
    bool okna = false; // gap markers shown
};

bool parseDate(const QString &s, QDate &d)
{
    d = parseShortDate(s);
    return d.isValid();
}

// The error messages said since message `from` (a day file loaded although it
// was cut short), one a line on stderr.
QStringList warnErrors(const Context &ctx, qsizetype from)
{
    QStringList said;
    for (qsizetype i = from; i < ctx.prompt.messages.size(); ++i)
        if (ctx.prompt.kinds.value(i) == Prompt::Error) {
            said << ctx.prompt.messages[i];
            const QByteArray b = QString(ctx.prompt.messages[i]).replace(u'\r', u'\n').toUtf8() + '\n';
            std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        }
    return said;
}

} // namespace

namespace {

// Loads the day of date `d` into `t`, analysed by `an`.
int loadDayWith(Context &ctx, DayTable &t, DayAnalysis &an, QDate d)
{
    ProgramState &st = ctx.st();
    KlassCreate(st, t);
    const QString s = dayFileName(d);
    if (!QFileInfo::exists(dayFilePath(st, s)))
        return fail(noScheduleMessage(d));
    const qsizetype before = ctx.prompt.messages.size();
    if (!RaspLoad(st, ctx.db(), t, an, ctx.prompt, s, 1))
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Ошибка загрузки"_s);
    // A file cut short is loaded as far as it goes; what is missing is said.
    warnErrors(ctx, before);
    return Ok;
}

} // namespace

int loadDay(Context &ctx, DayTable &t, DayEngine &engine, QDate d)
{
    return loadDayWith(ctx, t, engine, d);
}

int loadDay(Context &ctx, DayTable &t, DayAnalysis &an, QDate d)
{
    return loadDayWith(ctx, t, an, d);
}

namespace {

int dayShow(Context &ctx, const QStringList &args)
{
    QString date;
    DayShowOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--mode"_s && i + 1 < args.size()) {
            const QString m = args[++i];
            if (m == u"sovpadeniya"_s)
                o.regim = DayTable::Regim::sRadioButton2;
            else if (m == u"ne-vydelyat"_s)
                o.regim = DayTable::Regim::sRadioButton3;
            else if (m == u"vybrannogo"_s)
                o.regim = DayTable::Regim::sRadioButton4;
            else
                return usageError(u"Неизвестный режим: %1"_s.arg(m));
        } else if (a == u"--teacher"_s && i + 1 < args.size()) {
            o.teacher = args[++i];
        } else if (a == u"--okna"_s) {
            o.okna = true;
        } else if (!a.startsWith(u"--"_s) && date.isEmpty()) {
            date = a;
        } else {
            return usageError(u"day show DATE [--mode sovpadeniya|vybrannogo|ne-vydelyat] [--teacher NAME] [--okna]"_s);
        }
    }
    QDate d;
    if (!parseDate(date, d))
        return usageError(u"Дата должна быть в виде ДД.ММ.ГГГГ: %1"_s.arg(date));

    DayTable t;
    t.regim = o.regim;
    t.CheckBox4 = o.okna;
    DayEngine engine(ctx.st(), t, ctx.prompt);
    // The teachers of covered cells are those who actually teach there; a
    // date without absences and substitutions is analysed as it always was.
    DaySubstitutions subs;
    QString error;
    if (!loadDaySubstitutions(ctx.db(), d, subs, &error))
        return fail(error);
    SubstitutedAnalysis substituted(ctx.st(), t, engine, subs);
    DayAnalysis &an = subs.isEmpty() ? static_cast<DayAnalysis &>(engine) : substituted;
    const qsizetype before = ctx.prompt.messages.size();
    if (const int rc = loadDayWith(ctx, t, an, d); rc != Ok)
        return rc;
    // A chosen teacher repaints as the "выбранного учителя" mode does for that teacher.
    if (!o.teacher.isEmpty() && o.regim == DayTable::Regim::sRadioButton4)
        an.PoiskUchit(o.teacher, 0);
    QJsonObject json = dayTableJson(ctx.st(), t, d, engine.Memo1);
    if (!subs.isEmpty()) {
        // Covered cells say how; lessons of an absent teacher nobody covers
        // say who is away.
        QJsonArray cells = json.value(u"cells"_s).toArray();
        const auto mark = [&cells](int row, int col, const QString &key, const QString &value) {
            if (row < 1 || row > cells.size())
                return;
            QJsonArray r = cells[row - 1].toArray();
            if (col < 1 || col > r.size())
                return;
            QJsonObject c = r[col - 1].toObject();
            c.insert(key, value);
            r[col - 1] = c;
            cells[row - 1] = r;
        };
        for (const AppliedSubstitution &a : substituted.applied())
            if (a.applied)
                mark(subs.substitutions.at(a.index).row, a.col, u"substitution"_s, subs.substitutions.at(a.index).kind);
        for (const OpenLesson &l : openLessons(ctx.st(), t, subs, substituted.applied()))
            mark(l.row, l.col, u"absent"_s, l.absent);
        json.insert(u"cells"_s, cells);
    }
    QJsonArray damaged;
    for (qsizetype i = before; i < ctx.prompt.messages.size(); ++i)
        if (ctx.prompt.kinds.value(i) == Prompt::Error)
            damaged.append(ctx.prompt.messages[i]);
    if (!damaged.isEmpty())
        json.insert(u"damaged"_s, damaged);
    printJson(json);
    return Ok;
}

int dayCopy(Context &ctx, const QStringList &args)
{
    QDate from, to;
    if (args.size() != 2 || !parseDate(args[0], from) || !parseDate(args[1], to))
        return usageError(u"day copy FROM TO (даты в виде ДД.ММ.ГГГГ)"_s);
    DayTable t;
    DayEngine engine(ctx.st(), t, ctx.prompt);
    if (const int rc = loadDay(ctx, t, engine, from); rc != Ok)
        return rc;
    const QString soob = u"Расписание на "_s + day2(to) + u" успешно сохранено"_s;
    QString badCopy;
    if (!RaspSave(ctx.st(), t, ctx.prompt, dayFileName(to), soob, &badCopy))
        return fail(ctx.prompt.messages.last());
    QJsonObject o{{u"from"_s, shortDate(from)}, {u"to"_s, shortDate(to)}, {u"message"_s, soob}};
    // The file replaced could not be read: where its copy is kept.
    if (!badCopy.isEmpty())
        o.insert(u"damagedCopy"_s, QDir(ctx.st().adr).relativeFilePath(badCopy));
    printJson(o);
    return Ok;
}

int dayPrune(Context &ctx, const QStringList &args)
{
    QDate before;
    if (args.size() != 1 || !parseDate(args[0], before))
        return usageError(u"day prune BEFORE (дата в виде ДД.ММ.ГГГГ)"_s);
    const QDir base(ctx.st().adr);
    QJsonArray removed;
    for (const QString &p : pruneOldFiles(ctx.st().adr, before))
        removed.append(base.relativeFilePath(p));
    printJson(QJsonObject{{u"removed"_s, removed}, {u"message"_s, u"Готово"_s}});
    return Ok;
}

struct DaySub
{
    const char *name;
    CommandFn fn;
};

// Sub-commands of "day".
const DaySub kDaySubs[] = {
    {"show", dayShow},
    {"copy", dayCopy},
    {"prune", dayPrune},
    {"arrange", cmdDayArrange},
    {"hours", cmdDayHours},
};

} // namespace

int cmdDay(Context &ctx, const QStringList &args)
{
    if (args.isEmpty())
        return usageError(u"day show|hours|copy|prune|arrange ..."_s);
    for (const DaySub &s : kDaySubs)
        if (args.first() == QLatin1String(s.name))
            return s.fn(ctx, args.mid(1));
    return usageError(u"Неизвестная команда day %1"_s.arg(args.first()));
}

} // namespace raspedit::cli

// raspedit-cli day hours DATE: the number of lessons of every teacher in the
// day schedule of DATE, loaded and analysed as the program does.
#include "cli.h"

#include "analysis/dayengine.h"
#include "analysis/teachers.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"

#include <QFileInfo>
#include <cstdio>

namespace raspedit::cli {

int cmdDayHours(Context &ctx, const QStringList &args)
{
    const QDate d = args.size() == 1 ? parseShortDate(args.first()) : QDate();
    if (!d.isValid())
        return usageError(QStringLiteral("day hours DATE (дата в виде ДД.ММ.ГГГГ)"));
    ProgramState &st = ctx.st();
    DayTable t;
    KlassCreate(st, t);
    const QString s = dayFileName(d);
    if (!QFileInfo::exists(dayFilePath(st, s)))
        return fail(noScheduleMessage(d));
    DayEngine engine(st, t, ctx.prompt);
    const qsizetype before = ctx.prompt.messages.size();
    if (!RaspLoad(st, ctx.db(), t, engine, ctx.prompt, s, 1))
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last()
                                                        : QStringLiteral("Ошибка загрузки"));
    const qsizetype shown = ctx.prompt.messages.size();
    QJsonArray out;
    for (const UchHours &h : img_SB3Click(t, ctx.prompt))
        out.append(QJsonObject{{QStringLiteral("uchitel"), h.uchitel}, {QStringLiteral("hours"), h.hours}});
    // "Ничего не найдено" goes to stderr; the list (empty) is still printed.
    for (qsizetype k = shown; k < ctx.prompt.messages.size(); ++k) {
        const QByteArray line = ctx.prompt.messages.at(k).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    printJson(out);
    return Ok;
}

} // namespace raspedit::cli

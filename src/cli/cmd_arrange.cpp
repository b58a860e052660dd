// raspedit-cli day arrange: the auto-arrangement of a saved day. The day is
// loaded as "day show" loads it, arranged with a fixed or clock seed, printed
// as the day table JSON with the passes' scores, and optionally saved back.
// --max-seconds limits each pass: a pass that has run that long is ended and
// scored like a stopped one, and the following passes still run, so a day
// that cannot be arranged still ends (after passes x T seconds at most).
// --optimize S improves the chosen day with the gap optimizer for S seconds
// (its own budget, not limited by --max-seconds); --passes 0 --optimize S
// improves the loaded day alone. --optimize-evaluations N bounds the
// optimizer by evaluations instead, which repeats exactly with a fixed seed.
#include "cli.h"

#include "analysis/arrange.h"
#include "analysis/dayengine.h"
#include "core/helpers.h"
#include "schedule/dayfiles.h"
#include "schedule/dayjson.h"
#include "schedule/daytable.h"

#include <QDir>
#include <QElapsedTimer>

#include <cmath>

using namespace Qt::StringLiterals;

namespace raspedit::cli {

namespace {

const QString kUsage = u"day arrange DATE [--passes N] [--seed S] [--max-seconds T] "
                       "[--cbox11 N --cbox12 N --cbox21 N --cbox22 N] [--optimize S] [--optimize-evaluations N] "
                       "[--save]\n"
                       "  --max-seconds T  каждый проход длится не больше T секунд (по умолчанию 10); "
                       "проход, не успевший убрать совпадения, заканчивается, следующие проходы выполняются\n"
                       "  --optimize S     после проходов S секунд уменьшать окна учителей (до %1 с; свой срок, "
                       "--max-seconds его не ограничивает); --passes 0 --optimize S: только улучшение дня как он есть\n"
                       "  --optimize-evaluations N  улучшение ограничено N проверенными перестановками "
                       "(с --seed повторяется в точности)"_s.arg(kMaxOptimizeSeconds);

// Ends a pass once it has run for its time.
class PassLimit : public ArrangeObserver
{
public:
    explicit PassLimit(qint64 ms) : m_ms(ms) {}
    bool iteration(const ArrangeStep &s) override
    {
        if (s.iterations == 1)
            m_timer.start();
        return m_timer.elapsed() >= m_ms;
    }

private:
    qint64 m_ms;
    QElapsedTimer m_timer;
};

bool intArg(const QString &s, int lo, int hi, int &v)
{
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok || n < lo || n > hi)
        return false;
    v = n;
    return true;
}

} // namespace

int cmdDayArrange(Context &ctx, const QStringList &args)
{
    ProgramState &st = ctx.st();
    QString date;
    int passes = st.max_prohod;
    std::optional<quint32> seed;
    double maxSeconds = 10;
    bool save = false;
    double optimize = 0;
    qint64 optimizeEvaluations = 0;
    std::array<int, 4> cbox = {-1, -1, -1, -1};
    static const QStringList cboxNames = {u"--cbox11"_s, u"--cbox12"_s, u"--cbox21"_s, u"--cbox22"_s};
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--passes"_s && hasValue) {
            if (!intArg(args[++i], 0, kMaxProhod, passes))
                return usageError(u"Количество проходов: от 1 до %1 (0 — только вместе с --optimize)"_s.arg(kMaxProhod));
        } else if (a == u"--seed"_s && hasValue) {
            bool ok = false;
            seed = args[++i].toUInt(&ok);
            if (!ok)
                return usageError(kUsage);
        } else if (a == u"--max-seconds"_s && hasValue) {
            bool ok = false;
            maxSeconds = args[++i].toDouble(&ok);
            if (!ok || !(maxSeconds > 0) || maxSeconds > 86400)
                return usageError(kUsage);
        } else if (a == u"--optimize"_s && hasValue) {
            bool ok = false;
            optimize = args[++i].toDouble(&ok);
            if (!ok || !(optimize >= 0) || optimize > kMaxOptimizeSeconds)
                return usageError(kUsage);
        } else if (a == u"--optimize-evaluations"_s && hasValue) {
            bool ok = false;
            optimizeEvaluations = args[++i].toLongLong(&ok);
            if (!ok || optimizeEvaluations < 0)
                return usageError(kUsage);
        } else if (cboxNames.contains(a) && hasValue) {
            if (!intArg(args[++i], 0, kMaxUrLimit, cbox[size_t(cboxNames.indexOf(a))]))
                return usageError(kUsage);
        } else if (a == u"--save"_s) {
            save = true;
        } else if (!a.startsWith(u"--"_s) && date.isEmpty()) {
            date = a;
        } else {
            return usageError(kUsage);
        }
    }
    if (passes == 0 && optimize <= 0 && optimizeEvaluations <= 0)
        return usageError(u"Количество проходов: от 1 до %1 (0 — только вместе с --optimize)"_s.arg(kMaxProhod));
    const QDate d = parseShortDate(date);
    if (!d.isValid())
        return usageError(u"Дата должна быть в виде ДД.ММ.ГГГГ: %1"_s.arg(date));

    DayTable t;
    DayEngine engine(st, t, ctx.prompt);
    const QString s = dayFileName(d);
    if (const int rc = loadDay(ctx, t, engine, d); rc != Ok)
        return rc;

    ArrangeOptions opt;
    opt.limits = defaultLimits(st, t);
    const int maxUr = std::min(st.max_ur, t.rows());
    for (int k = 0; k < 4; ++k)
        if (cbox[size_t(k)] >= 0) {
            const int v = std::min(cbox[size_t(k)], maxUr);
            (k == 0 ? opt.limits.CBox11 : k == 1 ? opt.limits.CBox12 : k == 2 ? opt.limits.CBox21 : opt.limits.CBox22) = v;
        }
    opt.seed = seed;
    opt.noPasses = passes == 0;
    opt.optimizeSeconds = optimize;
    opt.optimizeEvaluations = optimizeEvaluations;
    st.max_prohod = std::max(passes, 1);
    st.var_rasp.resize(st.max_prohod + 1);

    AutoArrange arrange(st, t, engine, ctx.prompt);
    PassLimit limit(qint64(maxSeconds * 1000));
    const qsizetype before = ctx.prompt.messages.size();
    const ArrangeResult r = arrange.Circle1Click(opt, &limit);
    if (!r.ran)
        return fail(ctx.prompt.messages.size() > before ? ctx.prompt.messages.last() : u"Автоподбор не выполнен"_s);
    engine.NetUchit();

    QJsonObject o = dayTableJson(st, t, d, engine.Memo1);
    QJsonArray ps;
    for (const PassReport &p : r.passes)
        ps.append(QJsonObject{{u"pass"_s, p.pass}, {u"sum"_s, p.sum}, {u"solved"_s, p.solved}});
    o.insert(u"passes"_s, ps);
    o.insert(u"chosen"_s, r.chosen);
    o.insert(u"stopped"_s, r.stopped);
    o.insert(u"solved"_s, r.solved);
    if (r.improved.ran)
        o.insert(u"optimized"_s, QJsonObject{{u"before"_s, r.improved.before},
                                             {u"after"_s, r.improved.after},
                                             {u"seconds"_s, std::round(r.improved.seconds * 1000) / 1000},
                                             {u"evaluations"_s, double(r.improved.evaluations)}});
    o.insert(u"message"_s, ctx.prompt.messages.last());
    if (save) {
        const QString soob = u"Расписание на "_s + day2(d) + u" успешно сохранено"_s;
        QString badCopy;
        if (!RaspSave(st, t, ctx.prompt, s, soob, &badCopy))
            return fail(ctx.prompt.messages.last());
        o.insert(u"saved"_s, true);
        if (!badCopy.isEmpty())
            o.insert(u"damagedCopy"_s, QDir(st.adr).relativeFilePath(badCopy));
    }
    printJson(o);
    return Ok;
}

} // namespace raspedit::cli

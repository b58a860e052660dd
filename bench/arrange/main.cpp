// Auto-arrangement measured on real schools' timetables.
//
// bench_arrange [--data DIR] [--pass-ms MS] [--seed S] [--days LIST] [INSTANCE...]
//
// DIR defaults to ../shared/datasets beside the source tree of this build.
// Each weekday of an instance (a folder of DIR holding <ID>.json and
// <ID>.solutions.json) becomes one day of the editor: classes as columns
// (first-shift classes first, the second shift through vt_sm_x / vt_sm_y),
// one subject per course, the load as the load tables, the lessons of each
// class in the school's own order. The school's day is scored with Okna
// mode 2; then each class's block is shuffled with a fixed seed and arranged
// with 1, 5 and 20 passes, each pass given at most MS milliseconds.
//
// With --optimize S (default 10; 0 skips it) every day is then arranged once
// more with --opt-passes passes (default 1) followed by S seconds of the gap
// optimizer, and the result is checked independently: coincidences with
// Sootv, class blocks with SootvKlassa, gaps recounted with Okna mode 2.
// --opt-evals N gives the optimizer N evaluations instead of a time (the
// same result on any machine), --restarts R its number of restarts.
// --only-optimize skips the table of 1, 5 and 20 passes.
//
// A cell holds one lesson: where a class has several lessons in one period
// (groups meeting at the same time) the first is kept and the rest are
// counted as dropped.
#include "analysis/arrange.h"
#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/optimize.h"
#include "analysis/teachers.h"
#include "core/helpers.h"
#include "core/prompt.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <random>

using namespace raspedit;

namespace {

void out(const QString &s)
{
    const QByteArray b = s.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

QJsonObject readJson(const QString &path, QString *err)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *err = QStringLiteral("cannot open %1").arg(path);
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!d.isObject()) {
        *err = QStringLiteral("%1: %2").arg(path, pe.errorString());
        return {};
    }
    return d.object();
}

// A subject name the editor accepts: allowed characters only, at most 20.
QString allowedName(const QString &raw)
{
    QString s;
    for (QChar c : raw)
        s += ZapretSimv(QString(c)) ? QChar(u'-') : c;
    return s.left(20);
}

struct Lesson
{
    int period = 0;
    QString subject; // course key
    QString teacher;
};

// One instance, read once.
struct Instance
{
    QString id;
    QStringList classes;
    QStringList teachers;
    QStringList days;
    QList<int> periodsByDay;
    QHash<QString, QList<int>> firstPeriod; // class -> first available period per day
    // Courses: key "subject\x1fteacher" -> editor subject name.
    QMap<QString, QString> courseName;
    // Load: teacher -> class -> course keys.
    QHash<QString, QHash<QString, QStringList>> load;
    QJsonArray primary; // the instance's own solution rows
    int primaryIdle = 0;
    QJsonArray best;    // the solution with the fewest idle times
    QString bestName;
    int bestIdle = 0;
};

QString courseKey(const QString &subject, const QString &teacher) { return subject + QChar(0x1f) + teacher; }

bool readInstance(const QString &dir, const QString &id, Instance &in, QString *err)
{
    QString folder = dir + u'/' + id;
    QString base = id.startsWith(QLatin1String("xhstt-")) ? id.mid(6) : id;
    const QJsonObject j = readJson(folder + u'/' + base + QStringLiteral(".json"), err);
    if (j.isEmpty())
        return false;
    const QJsonObject sj = readJson(folder + u'/' + base + QStringLiteral(".solutions.json"), err);
    if (sj.isEmpty())
        return false;
    in.id = id;
    for (const auto &v : j.value(u"classes").toArray())
        in.classes << v.toString();
    for (const auto &v : j.value(u"teachers").toArray())
        in.teachers << v.toString();
    for (const auto &v : j.value(u"days").toArray())
        in.days << v.toString();
    const QJsonArray pbd = j.value(u"periods_by_day").toArray();
    for (int d = 0; d < in.days.size(); ++d)
        in.periodsByDay << (d < pbd.size() ? pbd.at(d).toInt() : j.value(u"periods_per_day").toInt());
    const QJsonObject cf = j.value(u"class_first_available_period").toObject();
    for (auto it = cf.begin(); it != cf.end(); ++it) {
        QList<int> l;
        for (const auto &v : it.value().toArray())
            l << v.toInt();
        in.firstPeriod.insert(it.key(), l);
    }

    // One subject per course; a subject name that several teachers teach gets
    // the teacher's number so that each course stays its own subject.
    QHash<QString, QSet<QString>> teachersOf;
    const QJsonArray load = j.value(u"load").toArray();
    for (const auto &v : load) {
        const QJsonObject r = v.toObject();
        teachersOf[r.value(u"subject").toString()].insert(r.value(u"teacher").toString());
    }
    QSet<QString> used;
    auto nameFor = [&](const QString &subject, const QString &teacher) {
        const QString key = courseKey(subject, teacher);
        auto it = in.courseName.constFind(key);
        if (it != in.courseName.cend())
            return it.value();
        QString suffix;
        if (teachersOf.value(subject).size() > 1)
            suffix = u' ' + QString::number(in.teachers.indexOf(teacher) + 1);
        QString name = allowedName(subject).left(20 - int(suffix.size())) + suffix;
        for (int n = 2; used.contains(name) && n < 100000; ++n) {
            const QString sfx = suffix + u'.' + QString::number(n);
            name = allowedName(subject).left(20 - int(sfx.size())) + sfx;
        }
        used.insert(name);
        in.courseName.insert(key, name);
        return name;
    };
    for (const auto &v : load) {
        const QJsonObject r = v.toObject();
        if (r.value(u"class").isNull())
            continue;
        const QString subject = r.value(u"subject").toString();
        const QString klass = r.value(u"class").toString();
        QStringList ts;
        for (const auto &t : r.value(u"teachers").toArray())
            ts << t.toString();
        if (ts.isEmpty())
            ts << r.value(u"teacher").toString();
        const QString teacher = r.value(u"teacher").toString();
        nameFor(subject, teacher);
        for (const QString &t : ts) {
            QStringList &cell = in.load[t][klass];
            const QString key = courseKey(subject, teacher);
            if (!cell.contains(key))
                cell << key;
        }
    }
    in.primary = j.value(u"solution").toArray();
    in.primaryIdle = j.value(u"solution_idle_times").toInt();
    int bestIdle = INT_MAX;
    for (const auto &v : sj.value(u"solutions").toArray()) {
        const QJsonObject s = v.toObject();
        const int idle = s.value(u"solution_idle_times").toInt(INT_MAX);
        if (idle < bestIdle) {
            bestIdle = idle;
            in.best = s.value(u"solution").toArray();
            in.bestName = s.value(u"solution_group").toString();
        }
    }
    in.bestIdle = bestIdle;
    // Courses that appear only in solutions still need a name.
    for (const QJsonArray *rows : {&in.primary, &in.best})
        for (const auto &v : *rows) {
            const QJsonObject r = v.toObject();
            nameFor(r.value(u"subject").toString(), r.value(u"teacher").toString());
        }
    return true;
}

// Idle times of one day by the data set's own definition (all rows).
int rawIdle(const QJsonArray &rows, int day)
{
    QHash<QString, QSet<int>> busy;
    for (const auto &v : rows) {
        const QJsonObject r = v.toObject();
        if (r.value(u"day").toInt() == day)
            busy[r.value(u"teacher").toString()].insert(r.value(u"period").toInt());
    }
    int idle = 0;
    for (const QSet<int> &s : std::as_const(busy)) {
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        idle += *hi - *lo + 1 - int(s.size());
    }
    return idle;
}

// One weekday as a day of the editor.
struct Day
{
    ProgramState st;
    DayTable t;
    int dropped = 0;
    int lessons = 0;
};

void buildDay(const Instance &in, int day, const QJsonArray &rows, Day &d)
{
    ProgramState &st = d.st;
    // Columns: first-shift classes, then the second shift.
    QStringList first, second;
    int secondStart = 0;
    for (const QString &k : in.classes) {
        const int fp = in.firstPeriod.value(k).value(day - 1, 1);
        if (fp > 1) {
            second << k;
            secondStart = secondStart == 0 ? fp : std::min(secondStart, fp);
        } else {
            first << k;
        }
    }
    const QStringList cols = first + second;
    st.mas_Klass.clear();
    for (int i = 0; i < cols.size(); ++i)
        st.mas_Klass << QStringList{QString::number(i + 1), cols[i]};
    st.mas_Ped.clear();
    st.mas_Nagruzka.clear();
    for (int i = 0; i < in.teachers.size(); ++i) {
        const QString &tname = in.teachers[i];
        st.mas_Ped << QStringList{QString::number(i + 1), tname};
        QStringList row{QString::number(i + 1), tname, QString::number(i % kTeacherColours + 1)};
        for (const QString &k : cols) {
            QString cell;
            for (const QString &key : in.load.value(tname).value(k))
                cell += in.courseName.value(key) + u'\r';
            row << cell;
        }
        st.mas_Nagruzka << row;
    }
    // The subject index as loading builds it: order of first appearance.
    st.RaspUrPredm.clear();
    QHash<QString, int> index;
    for (const QStringList &row : std::as_const(st.mas_Nagruzka)) {
        const QString teacher = row.value(1) + u',';
        for (qsizetype c = 3; c < row.size(); ++c)
            for (const QString &subject : row[c].split(u'\r', Qt::SkipEmptyParts)) {
                const auto it = index.constFind(subject);
                if (it == index.cend()) {
                    index.insert(subject, st.RaspUrPredm.Count++);
                    st.RaspUrPredm.predmet << subject;
                    st.RaspUrPredm.uchitel << teacher;
                } else if (!st.RaspUrPredm.uchitel[*it].split(u',').contains(row.value(1))) {
                    st.RaspUrPredm.uchitel[*it] += teacher;
                }
            }
    }
    st.max_ur = std::clamp(in.periodsByDay.value(day - 1), kMinUr, kMaxUrLimit);
    st.max_ur_staroe = st.max_ur;
    st.settings.ComboBox1 = st.max_ur;
    if (!second.isEmpty() && !first.isEmpty() && secondStart > 1) {
        st.settings.CheckBox3 = true;
        st.vt_sm_x = int(first.size());
        st.vt_sm_y = secondStart - 1;
        st.settings.TrackBar1 = st.vt_sm_x;
        st.settings.TrackBar2 = st.vt_sm_y;
    }
    KlassCreate(st, d.t);

    QHash<QString, int> col;
    for (int i = 0; i < cols.size(); ++i)
        col.insert(cols[i], i + 1);
    for (const auto &v : rows) {
        const QJsonObject r = v.toObject();
        if (r.value(u"day").toInt() != day)
            continue;
        const int c = col.value(r.value(u"class").toString());
        const int p = r.value(u"period").toInt();
        if (c == 0 || p < 1 || p > st.max_ur)
            continue;
        DayCell &cell = d.t.cell(p, c);
        if (!cell.ur.isEmpty()) {
            ++d.dropped;
            continue;
        }
        cell.ur = in.courseName.value(courseKey(r.value(u"subject").toString(), r.value(u"teacher").toString()));
        ++d.lessons;
    }
}

// Shuffles each class's lessons inside its block (rows from its first to its
// last lesson); the block keeps its start.
void shuffleBlocks(DayTable &t, quint32 seed)
{
    std::mt19937 g(seed);
    for (int c = 1; c <= t.cols(); ++c) {
        QList<int> rows;
        for (int r = 1; r <= t.rows(); ++r)
            if (!t.cell(r, c).ur.isEmpty())
                rows << r;
        if (rows.size() < 2)
            continue;
        QList<DayCell> cells;
        for (int r : rows)
            cells << t.cell(r, c);
        std::shuffle(cells.begin(), cells.end(), g);
        for (int i = 0; i < rows.size(); ++i)
            t.cell(rows[i], c) = cells[i];
    }
}

// The school's day with its teachers and second-shift locks, each class's
// block shuffled: where every run starts.
void shuffledStart(Day &d, DayEngine &e, quint32 shuffleSeed)
{
    e.PoiskUchit(QString(), 1);
    e.VtorayaSmenaBlok(1);
    shuffleBlocks(d.t, shuffleSeed);
    e.PoiskUchit(QString(), 0);
}

// Ends a pass once it has run for its time budget.
class PassBudget : public ArrangeObserver
{
public:
    explicit PassBudget(qint64 ms) : m_ms(ms) { m_timer.start(); }
    bool iteration(const ArrangeStep &s) override
    {
        if (s.iterations == 1)
            m_timer.restart();
        return m_timer.elapsed() >= m_ms;
    }

private:
    qint64 m_ms;
    QElapsedTimer m_timer;
};

int scoreDay(Day &d)
{
    return Okna(d.st, d.t, 2, -1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Beside the checkout this program was built from: <source>/../shared/datasets.
    QString dataDir = QDir::cleanPath(QStringLiteral(RASPEDIT_SOURCE_DIR "/../shared/datasets"));
    qint64 passMs = 1000;
    quint32 seed = 20240901;
    QList<int> onlyDays;
    QStringList ids;
    double optimizeS = 10;
    int optPasses = 1;
    bool onlyOptimize = false;
    qint64 optEvals = 0;
    int restarts = 4;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--data") && !args.isEmpty())
            dataDir = args.takeFirst();
        else if (a == QLatin1String("--pass-ms") && !args.isEmpty())
            passMs = args.takeFirst().toLongLong();
        else if (a == QLatin1String("--seed") && !args.isEmpty())
            seed = args.takeFirst().toUInt();
        else if (a == QLatin1String("--optimize") && !args.isEmpty())
            optimizeS = args.takeFirst().toDouble();
        else if (a == QLatin1String("--opt-passes") && !args.isEmpty())
            optPasses = std::clamp(args.takeFirst().toInt(), 0, kMaxProhod);
        else if (a == QLatin1String("--opt-evals") && !args.isEmpty())
            optEvals = args.takeFirst().toLongLong();
        else if (a == QLatin1String("--restarts") && !args.isEmpty())
            restarts = args.takeFirst().toInt();
        else if (a == QLatin1String("--only-optimize"))
            onlyOptimize = true;
        else if (a == QLatin1String("--days") && !args.isEmpty())
            for (const QString &s : args.takeFirst().split(u','))
                onlyDays << s.toInt();
        else
            ids << a;
    }
    if (!QFileInfo(dataDir).isDir()) {
        out(QStringLiteral("no data sets in %1: name their folder with --data DIR").arg(dataDir));
        return 2;
    }
    if (ids.isEmpty())
        ids = QStringList{QStringLiteral("xhstt-KS-PR-11"), QStringLiteral("xhstt-BR-SN-00"),
                          QStringLiteral("xhstt-GR-PA-08")};

    out(QStringLiteral("pass budget %1 ms, seed %2").arg(passMs).arg(seed));
    if (!onlyOptimize) {
        out(QStringLiteral("| instance | day | classes | lessons | dropped | own gaps | best known (raw) | passes | "
                           "all passes solved | iterations/pass (min..max) | ms/pass (mean) | us/iteration | chosen | chosen gaps |"));
        out(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"));
    }
    QStringList optRows;
    for (const QString &id : std::as_const(ids)) {
        Instance in;
        QString err;
        if (!readInstance(dataDir, id, in, &err)) {
            out(QStringLiteral("%1: %2").arg(id, err));
            continue;
        }
        for (int day = 1; day <= in.days.size(); ++day) {
            if (!onlyDays.isEmpty() && !onlyDays.contains(day))
                continue;
            Day own;
            buildDay(in, day, in.primary, own);
            ScriptedPrompt prompt;
            {
                DayEngine e(own.st, own.t, prompt);
                e.PoiskUchit(QString(), 1);
                e.VtorayaSmenaBlok(1);
            }
            const int ownGaps = scoreDay(own);

            Day best;
            buildDay(in, day, in.best, best);
            {
                DayEngine e(best.st, best.t, prompt);
                e.PoiskUchit(QString(), 1);
            }
            const int bestGaps = scoreDay(best);
            const int bestRaw = rawIdle(in.best, day);

            for (int passes : onlyOptimize ? QList<int>{} : QList<int>{1, 5, 20}) {
                Day d;
                buildDay(in, day, in.primary, d);
                DayEngine e(d.st, d.t, prompt);
                shuffledStart(d, e, seed + quint32(day));
                d.st.max_prohod = passes;
                d.st.var_rasp.resize(passes + 1);
                AutoArrange arr(d.st, d.t, e, prompt);
                ArrangeOptions opt;
                opt.limits = defaultLimits(d.st, d.t);
                opt.seed = seed;
                PassBudget budget(passMs);
                const ArrangeResult r = arr.Circle1Click(opt, &budget);
                bool allSolved = !r.passes.isEmpty();
                qint64 itMin = LLONG_MAX, itMax = 0, itSum = 0, ns = 0;
                for (const PassReport &p : r.passes) {
                    allSolved = allSolved && p.solved;
                    itMin = std::min(itMin, p.iterations);
                    itMax = std::max(itMax, p.iterations);
                    itSum += p.iterations;
                    ns += p.nsecs;
                }
                const double usPerIt = itSum > 0 ? double(ns) / 1000.0 / double(itSum) : 0.0;
                const int chosenSum = r.chosen > 0 ? d.st.var_rasp[r.chosen].sum : -1;
                out(QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 | %8 (%9) | %10 | %11 | %12..%13 | %14 | %15 | %16 | %17 |")
                        .arg(id.mid(6), QString::number(day), in.days.value(day - 1))
                        .arg(d.t.cols())
                        .arg(own.lessons)
                        .arg(own.dropped)
                        .arg(ownGaps)
                        .arg(bestGaps)
                        .arg(bestRaw)
                        .arg(passes)
                        .arg(allSolved ? QStringLiteral("yes") : QStringLiteral("no"))
                        .arg(itMin == LLONG_MAX ? 0 : itMin)
                        .arg(itMax)
                        .arg(r.passes.isEmpty() ? 0.0 : double(ns) / 1e6 / double(r.passes.size()), 0, 'f', 1)
                        .arg(usPerIt, 0, 'f', 1)
                        .arg(r.chosen)
                        .arg(chosenSum));
            }
            if (optimizeS > 0) {
                Day d;
                buildDay(in, day, in.primary, d);
                DayEngine e(d.st, d.t, prompt);
                shuffledStart(d, e, seed + quint32(day));
                d.st.max_prohod = std::max(1, optPasses);
                d.st.var_rasp.resize(d.st.max_prohod + 1);
                AutoArrange arr(d.st, d.t, e, prompt);
                ArrangeOptions opt;
                opt.limits = defaultLimits(d.st, d.t);
                opt.seed = seed;
                opt.noPasses = optPasses == 0;
                opt.optimizeSeconds = optEvals > 0 ? 0 : optimizeS;
                opt.optimizeEvaluations = optEvals;
                opt.optimizeRestarts = restarts;
                PassBudget budget(passMs);
                const ArrangeResult r = arr.Circle1Click(opt, &budget);
                // Checked apart from the optimizer's own counting.
                const ArrangeFrame f(d.st, opt.limits, std::min(d.st.max_ur, d.t.rows()), d.t.cols());
                TPodbor now;
                toItog(d.t, now);
                const bool clash = Sootv(f, now.itog_uch) == 0;
                int invalid = 0;
                for (int c = 1; c <= f.cols(); ++c)
                    invalid += SootvKlassa(f, c, now.itog_ur, now.itog_styl) ? 0 : 1;
                const int gaps = scoreDay(d);
                const ImproveReport &ir = r.improved;
                const double evs = ir.seconds > 0 ? double(ir.evaluations) / ir.seconds : 0;
                optRows << QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 |")
                               .arg(id.mid(6), QString::number(day), in.days.value(day - 1))
                               .arg(ownGaps)
                               .arg(r.chosen > 0 ? d.st.var_rasp[r.chosen].sum : ir.before)
                               .arg(gaps)
                               .arg(clash ? QStringLiteral("yes") : QStringLiteral("no"))
                               .arg(invalid)
                               .arg(gaps <= ownGaps && !clash && invalid == 0 ? QStringLiteral("yes") : QStringLiteral("NO"))
                               .arg(ir.seconds, 0, 'f', 1)
                               .arg(ir.evaluations)
                               .arg(evs / 1e6, 0, 'f', 2)
                               .arg(ir.after == gaps ? QStringLiteral("=") : QStringLiteral("%1").arg(ir.after));
                out(optRows.last());
            }
        }
        out(QStringLiteral("%1: best known solution \"%2\" (%3 idle times in the week); primary %4")
                .arg(id, in.bestName)
                .arg(in.bestIdle)
                .arg(in.primaryIdle));
    }
    if (!optRows.isEmpty()) {
        out(QString());
        out(QStringLiteral("optimizer: %1 pass(es) of at most %2 ms, then %3, %4 restarts; gaps recounted with Okna mode 2")
                .arg(optPasses)
                .arg(passMs)
                .arg(optEvals > 0 ? QStringLiteral("%1 evaluations").arg(optEvals) : QStringLiteral("%1 s").arg(optimizeS))
                .arg(restarts));
        out(QStringLiteral("| instance | day | own gaps | passes' gaps | optimized gaps | coincidence | invalid classes | "
                           "target met | seconds | evaluations | million evaluations/s | optimizer's count |"));
        out(QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|"));
        for (const QString &row : std::as_const(optRows))
            out(row);
    }
    return 0;
}

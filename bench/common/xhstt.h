// A school of the XHSTT data sets (../shared/datasets/xhstt-*) as days of
// the editor, for the benchmarks that measure on real schools.
//
// Each weekday of an instance (a folder holding <ID>.json and
// <ID>.solutions.json) becomes one day: classes as columns (first-shift
// classes first, the second shift through vt_sm_x / vt_sm_y), one subject per
// course, the load as the load tables, the lessons of each class in the
// school's own order. A cell holds one lesson: where a class has several
// lessons in one period (groups meeting at the same time) the first is kept
// and the rest are counted as dropped.
#pragma once

#include "core/helpers.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>

namespace raspedit::bench {

inline QJsonObject readJson(const QString &path, QString *err)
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
inline QString allowedName(const QString &raw)
{
    QString s;
    for (QChar c : raw)
        s += ZapretSimv(QString(c)) ? QChar(u'-') : c;
    return s.left(20);
}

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

inline QString courseKey(const QString &subject, const QString &teacher) { return subject + QChar(0x1f) + teacher; }

inline bool readInstance(const QString &dir, const QString &id, Instance &in, QString *err)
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

// One weekday as a day of the editor.
struct Day
{
    ProgramState st;
    DayTable t;
    int dropped = 0;
    int lessons = 0;
};

inline void buildDay(const Instance &in, int day, const QJsonArray &rows, Day &d)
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

} // namespace raspedit::bench

// raspedit-cli demo: fills an empty working folder with a small school of our
// own making: eleven classes, twenty-five teachers with their load, rooms,
// an automatically locked subject, a weekly grid of seven lessons a day and
// the day files of the current week and of the three weeks before it (with a
// holiday and a few lessons that were not given as planned, so the hours
// report has something to show). Two teachers are away this week: on Tuesday
// one is ill for the day and the automatic cover closes what it can; on
// Thursday another is on courses for three lessons, two of which are covered
// (the same subject by a colleague, then a cancelled lesson or a lesson of
// another subject) and one is left open, so the substitution views show
// something at once. A folder that already holds teachers or classes is
// refused, so nothing of a real school is ever overwritten.
#include "cli.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "refdata/database.h"
#include "refdata/editing.h"
#include "refdata/loading.h"
#include "refdata/settings.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"
#include "substitution/store.h"
#include "substitution/suggest.h"

#include <QDate>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>

namespace raspedit::cli {

namespace {

const QStringList kClasses = {QStringLiteral("5а"), QStringLiteral("5б"), QStringLiteral("6а"),
                              QStringLiteral("6б"), QStringLiteral("7а"), QStringLiteral("7б"),
                              QStringLiteral("8а"), QStringLiteral("8б"), QStringLiteral("9а"),
                              QStringLiteral("10а"), QStringLiteral("11а")};

struct Teaching
{
    const char *teacher;
    const char *subjects; // separated by ';'
    const char *classes;  // separated by ' '
};

// Who teaches what where. Two teachers of one subject in one class teach it
// in groups (English and technology).
const Teaching kTeaching[] = {
    {"Смирнова Елена Викторовна", "Русский;Литература", "5а 5б 6а"},
    {"Кузнецова Ольга Петровна", "Русский;Литература", "6б 7а 7б"},
    {"Попова Наталья Андреевна", "Русский;Литература", "8а 8б 9а"},
    {"Васильева Галина Ивановна", "Русский;Литература", "10а 11а"},
    {"Петров Сергей Михайлович", "Математика", "5а 5б 6а 6б"},
    {"Соколова Ирина Юрьевна", "Алгебра;Геометрия", "7а 7б 8а 8б"},
    {"Михайлов Андрей Дмитриевич", "Алгебра;Геометрия", "9а 10а 11а"},
    {"Новикова Марина Сергеевна", "Английский", "5а 5б 6а 6б 7а 7б"},
    {"Зайцева Нина Ильинична", "Английский", "5а 5б 6а 6б 7а 7б"},
    {"Федорова Лариса Константиновна", "Английский", "8а 8б 9а 10а 11а"},
    {"Морозов Виктор Геннадьевич", "История;Общество", "5а 5б 6а 6б 7а 7б 8а 8б"},
    {"Волкова Татьяна Романовна", "История;Общество", "9а 10а 11а"},
    {"Алексеев Павел Николаевич", "Физика", "7а 7б 8а 8б 9а 10а 11а"},
    {"Лебедева Юлия Александровна", "Химия", "8а 8б 9а 10а 11а"},
    {"Семенова Нина Васильевна", "Биология", "5а 5б 6а 6б 7а 7б 8а 8б 9а 10а 11а"},
    {"Егоров Игорь Семенович", "География", "5а 5б 6а 6б 7а 7б 8а 8б 9а 10а"},
    {"Павлова Анна Михайловна", "Информатика", "7а 7б 8а 8б 9а 10а 11а"},
    {"Козлов Дмитрий Евгеньевич", "Физкультура", "5а 5б 6а 6б 7а 7б 8а 8б"},
    {"Степанова Ольга Викторовна", "Физкультура", "9а 10а 11а"},
    {"Николаев Роман Алексеевич", "Технология", "5а 5б 6а 6б 7а 7б 8а 8б"},
    {"Орлова Екатерина Николаевна", "Технология", "5а 5б 6а 6б 7а 7б 8а 8б"},
    {"Андреева Светлана Петровна", "Музыка", "5а 5б 6а 6б 7а 7б 8а 8б"},
    {"Макарова Людмила Дмитриевна", "ИЗО", "5а 5б 6а 6б 7а 7б"},
    {"Захаров Константин Васильевич", "ОБЖ", "8а 8б 9а 10а 11а"},
    {"Борисова Вера Алексеевна", "Родной язык;Астрономия", "5а 5б 9а 11а"},
};

// Weekly hours by grade (5 .. 11); a subject without a teacher in a class is skipped.
struct Hours
{
    const char *subject;
    int h[7]; // grades 5, 6, 7, 8, 9, 10, 11
};
const Hours kHours[] = {
    {"Русский", {5, 6, 4, 3, 3, 2, 2}},     {"Литература", {3, 3, 2, 2, 3, 3, 3}},
    {"Математика", {5, 5, 0, 0, 0, 0, 0}},  {"Алгебра", {0, 0, 3, 3, 3, 4, 4}},
    {"Геометрия", {0, 0, 2, 2, 2, 2, 2}},   {"Английский", {3, 3, 3, 3, 3, 3, 3}},
    {"История", {2, 2, 2, 2, 2, 2, 2}},     {"Общество", {0, 1, 1, 1, 1, 2, 2}},
    {"Физика", {0, 0, 2, 2, 3, 2, 2}},      {"Химия", {0, 0, 0, 2, 2, 1, 1}},
    {"Биология", {1, 1, 1, 2, 2, 1, 1}},    {"География", {1, 1, 2, 2, 2, 1, 0}},
    {"Информатика", {0, 0, 1, 1, 1, 1, 1}}, {"Физкультура", {2, 2, 2, 2, 2, 3, 3}},
    {"Технология", {2, 2, 2, 1, 0, 0, 0}},  {"Музыка", {1, 1, 1, 1, 0, 0, 0}},
    {"ИЗО", {1, 1, 1, 0, 0, 0, 0}},         {"ОБЖ", {0, 0, 0, 1, 1, 1, 1}},
    {"Родной язык", {1, 0, 0, 0, 1, 0, 0}}, {"Астрономия", {0, 0, 0, 0, 0, 0, 1}},
};

const QStringList kRooms = {
    QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("104"),
    QStringLiteral("105"), QStringLiteral("106"), QStringLiteral("107"), QStringLiteral("108"),
    QStringLiteral("110"), QStringLiteral("201"), QStringLiteral("202"), QStringLiteral("203"),
    QStringLiteral("204"), QStringLiteral("205"), QStringLiteral("206"), QStringLiteral("207"),
    QStringLiteral("208"), QStringLiteral("209"), QStringLiteral("210"), QStringLiteral("301"),
    QStringLiteral("302"), QStringLiteral("Спортзал"), QStringLiteral("Мастерская")};

constexpr int kLessons = 7;
constexpr int kSchoolDays = 5;

QString homeRoom(int classIndex)
{
    return classIndex < 10 ? QString::number(201 + classIndex) : QStringLiteral("301");
}

QString roomFor(const QString &subject, int classIndex)
{
    static const QHash<QString, QString> special = {
        {QStringLiteral("Физкультура"), QStringLiteral("Спортзал")},
        {QStringLiteral("Технология"), QStringLiteral("Мастерская")},
        {QStringLiteral("Информатика"), QStringLiteral("110")},
        {QStringLiteral("Химия"), QStringLiteral("108")},
        {QStringLiteral("Физика"), QStringLiteral("107")},
        {QStringLiteral("Биология"), QStringLiteral("106")},
        {QStringLiteral("Музыка"), QStringLiteral("105")},
        {QStringLiteral("ИЗО"), QStringLiteral("104")},
    };
    const auto it = special.find(subject);
    return it != special.end() ? it.value() : homeRoom(classIndex);
}

int gradeOf(const QString &klass)
{
    return klass.left(klass.size() - 1).toInt();
}

// Teachers of a subject in a class.
QStringList teachersOf(const QString &subject, const QString &klass)
{
    QStringList out;
    for (const Teaching &t : kTeaching) {
        const QStringList subjects = QString::fromUtf8(t.subjects).split(u';');
        const QStringList classes = QString::fromUtf8(t.classes).split(u' ');
        if (subjects.contains(subject) && classes.contains(klass))
            out << QString::fromUtf8(t.teacher);
    }
    return out;
}

// A weekly grid without teacher clashes: lessons are laid out day by day and
// row by row, each class taking the first of its remaining lessons whose
// teachers are free in that row and that it has not had twice that day.
struct Grid
{
    QString ur[kSchoolDays + 1][kLessons + 1][11];
    QString kab[kSchoolDays + 1][kLessons + 1][11];
};

Grid buildGrid()
{
    Grid g;
    QRandomGenerator rng(20240901); // fixed: the demo school is the same every time
    QList<QStringList> todo(kClasses.size());
    for (int c = 0; c < kClasses.size(); ++c) {
        const int grade = gradeOf(kClasses[c]);
        for (const Hours &h : kHours) {
            const QString subject = QString::fromUtf8(h.subject);
            if (teachersOf(subject, kClasses[c]).isEmpty())
                continue;
            for (int i = 0; i < h.h[grade - 5]; ++i)
                todo[c] << subject;
        }
        std::shuffle(todo[c].begin(), todo[c].end(), rng);
    }
    for (int d = 1; d <= kSchoolDays; ++d) {
        QList<int> perDay(kClasses.size());
        for (int c = 0; c < kClasses.size(); ++c) {
            const int left = int(todo[c].size());
            const int daysLeft = kSchoolDays - d + 1;
            perDay[c] = (left + daysLeft - 1) / daysLeft;
        }
        for (int r = 1; r <= kLessons; ++r) {
            QStringList busy;
            for (int c = 0; c < kClasses.size(); ++c) {
                int placed = 0;
                for (int rr = 1; rr < r; ++rr)
                    placed += g.ur[d][rr][c].isEmpty() ? 0 : 1;
                if (placed >= perDay[c])
                    continue;
                for (int i = 0; i < todo[c].size(); ++i) {
                    const QString subject = todo[c][i];
                    int today = 0;
                    for (int rr = 1; rr < r; ++rr)
                        today += g.ur[d][rr][c] == subject ? 1 : 0;
                    const QStringList teachers = teachersOf(subject, kClasses[c]);
                    bool free = today < (subject == QStringLiteral("Русский") ? 2 : 1);
                    for (const QString &t : teachers)
                        free = free && !busy.contains(t);
                    if (!free)
                        continue;
                    busy << teachers;
                    g.ur[d][r][c] = subject;
                    g.kab[d][r][c] = roomFor(subject, c);
                    todo[c].removeAt(i);
                    break;
                }
            }
        }
    }
    return g;
}

bool ok(const EditResult &r, const QString &what, QString *error)
{
    if (r.status == EditResult::Failed || r.status == EditResult::Refused) {
        *error = what + QStringLiteral(": ") + r.message;
        return false;
    }
    return true;
}

// The lessons of this week's day files that lose their teacher.
struct DemoAbsence
{
    int weekday;          // 1 = Monday
    const char *teacher;
    const char *reason;
    int lessons;          // 0: the whole day; else their first N lessons
};
const DemoAbsence kAbsences[] = {
    {2, "Петров Сергей Михайлович", "болезнь", 0},
    {4, "Кузнецова Ольга Петровна", "курсы", 3},
};

// Records the absence of `a` on `date` and covers its lessons as the
// substitution commands would: the whole day by the automatic cover, or,
// for a part of the day, the first lesson by a colleague of the subject, the
// second by the best option of another kind, and the last one left open.
// The day file is rewritten with the lessons as taught.
bool coverDemoDay(Context &ctx, QDate date, const DemoAbsence &a, QString *error)
{
    ProgramState &st = ctx.st();
    Database &db = ctx.db();
    Absence ab;
    ab.date = date;
    ab.teacherName = QString::fromUtf8(a.teacher);
    ab.teacherId = teacherIdOf(st, ab.teacherName);
    ab.reason = QString::fromUtf8(a.reason);
    const QString file = dayFileName(date);

    DayTable t;
    KlassCreate(st, t);
    DayEngine engine(st, t, ctx.prompt);
    if (a.lessons > 0) {
        // The rows of the teacher's first lessons that day.
        if (!RaspLoad(st, db, t, engine, ctx.prompt, file, 1)) {
            *error = ctx.prompt.messages.value(ctx.prompt.messages.size() - 1);
            return false;
        }
        QList<int> rows;
        for (int r = 1; r <= t.rows(); ++r)
            for (int c = 1; c <= t.cols(); ++c)
                if (hintTeachers(t.cell(r, c).uch).contains(ab.teacherName) && !rows.contains(r))
                    rows << r;
        if (rows.size() < a.lessons) {
            *error = ab.teacherName + QStringLiteral(": мало уроков");
            return false;
        }
        ab.firstRow = rows.first();
        ab.lastRow = rows.at(a.lessons - 1);
    }
    if (ab.teacherId <= 0 || !saveAbsence(db, ab, error))
        return false;

    DaySubstitutions day;
    if (!loadDaySubstitutions(db, date, day, error))
        return false;
    SubstitutedAnalysis an(st, t, engine, day);
    KlassCreate(st, t);
    if (!RaspLoad(st, db, t, an, ctx.prompt, file, 1)) {
        *error = ctx.prompt.messages.value(ctx.prompt.messages.size() - 1);
        return false;
    }
    QHash<QString, int> month;
    if (!monthlyCoverCounts(db, st, date, month, error))
        return false;

    QList<std::pair<OpenLesson, CoverOption>> chosen;
    if (a.lessons == 0) {
        for (const AutoCoverItem &it : autoCover(st, t, an.day(), an.applied(), month).items)
            chosen.append({it.lesson, it.choice});
    } else {
        const QList<OpenLesson> open = openLessons(st, t, an.day(), an.applied());
        const CoverPlanner planner(st, t, an.day(), month);
        for (int i = 0; i + 1 < open.size() && i < 2; ++i) {
            const OpenLesson &l = open.at(i);
            for (const CoverOption &o : planner.suggest(l.row, l.col, false))
                if ((i == 0) == (o.kind == kVidZamena) && o.kind != kVidObedinenie) {
                    chosen.append({l, o});
                    break;
                }
        }
    }
    for (const auto &[l, o] : chosen) {
        if (!saveSubstitution(db, substitutionFor(date, l.row, l.klass, l.subject, l.teachers, o), error))
            return false;
        DayCell &cell = t.cell(l.row, l.col);
        cell.ur = o.kind == kVidSnyat ? QString() : o.subject;
        if (o.kind == kVidSnyat)
            cell.kab.clear();
    }
    if (!RaspSave(st, t, ctx.prompt, file, QString())) {
        *error = ctx.prompt.messages.value(ctx.prompt.messages.size() - 1);
        return false;
    }
    return true;
}

} // namespace

int cmdDemo(Context &ctx, const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("demo"));
    ProgramState &st = ctx.st();
    Database &db = ctx.db();
    if (!st.mas_Klass.isEmpty() || !st.mas_Ped.isEmpty())
        return fail(QStringLiteral("В папке %1 уже есть школа: учителей %2, классов %3. Демонстрационная школа "
                                   "создается только в пустой папке.")
                        .arg(st.adr)
                        .arg(st.mas_Ped.size())
                        .arg(st.mas_Klass.size()));
    ScriptedPrompt &prompt = ctx.prompt;
    QString error;

    // Settings: seven lessons, wide columns, grid rooms loaded with the grid,
    // three seconds of gap improvement after the auto-arrangement.
    SettingResult s = ComboBox1Change(st, db, kLessons);
    if (!s.ok)
        return fail(s.message);
    for (const auto &[column, row, value] : {std::tuple{"set_3", 4, "80"}, std::tuple{"set_2", 1, "1"},
                                             std::tuple{"set_3", 1, "1"}, std::tuple{"set_2", 10, "3"}}) {
        s = writeSetting(st, db, QLatin1String(column), row, QLatin1String(value));
        if (!s.ok)
            return fail(s.message);
    }

    // Teachers, then classes, then the load cells.
    QHash<QString, QString> teacherIds;
    for (const Teaching &t : kTeaching) {
        const QString name = QString::fromUtf8(t.teacher);
        const EditResult r = addTeacher(st, db, prompt, name);
        if (!ok(r, name, &error))
            return fail(error);
        teacherIds.insert(name, r.teacherId.isEmpty() ? db.ShitId(QStringLiteral("Nagruzka"), QStringLiteral("fio"), name)
                                                      : r.teacherId);
    }
    for (const QString &k : kClasses) {
        const EditResult r = addClass(st, db, prompt, k.left(k.size() - 1), k.right(1));
        if (!ok(r, k, &error))
            return fail(error);
    }
    QHash<QString, QString> classIds;
    for (const QStringList &k : st.mas_Klass)
        classIds.insert(k.value(1), k.value(0));
    for (const QString &k : kClasses) {
        QHash<QString, QStringList> cells; // teacher -> subjects in this class
        for (const Hours &h : kHours) {
            const QString subject = QString::fromUtf8(h.subject);
            if (h.h[gradeOf(k) - 5] == 0)
                continue;
            for (const QString &t : teachersOf(subject, k))
                cells[t] << subject;
        }
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const EditResult r = saveLoadCell(st, db, prompt, teacherIds.value(it.key()), classIds.value(k), it.value());
            if (!ok(r, it.key(), &error))
                return fail(error);
        }
    }
    if (!LoadNagruzkaBD(st, db))
        return fail(db.lastError());

    for (const QString &room : kRooms)
        if (!ok(addRoom(st, db, prompt, room), room, &error))
            return fail(error);
    if (!ok(blockSubject(st, db, prompt, QStringLiteral("Физкультура")), QStringLiteral("Физкультура"), &error))
        return fail(error);

    // The weekly grid, Monday to Friday.
    if (!LoadSetkaDB(st, db))
        return fail(db.lastError());
    DayTable t;
    KlassCreate(st, t); // the grid is written for the classes the table has
    normalizeSetka(st);
    const Grid g = buildGrid();
    for (int d = 1; d <= kSchoolDays; ++d)
        for (int r = 1; r <= kLessons; ++r)
            for (int c = 0; c < kClasses.size(); ++c) {
                st.Setka[d].SetkaMasUr[r][c + 1] = g.ur[d][r][c];
                st.Setka[d].SetkaMasKab[r][c + 1] = g.kab[d][r][c];
            }
    if (!writeSetka(st, db, true, &error))
        return fail(error);
    if (!LoadSetkaDB(st, db))
        return fail(db.lastError());

    // Day files of this week's school days and of the three weeks before,
    // taken from the grid.
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QStringList duty = {QStringLiteral("Дежурный класс: 8а"), QStringLiteral("Дежурный класс: 8б"),
                              QStringLiteral("Дежурный класс: 9а"), QStringLiteral("Дежурный класс: 10а"),
                              QStringLiteral("Дежурный класс: 11а")};
    constexpr int kPastWeeks = 3;
    // School days only: a day file on a weekend would be counted as a day of
    // school by the hours reports (more lessons given than planned).
    QList<QDate> dates;
    for (int w = -kPastWeeks; w <= 0; ++w)
        for (int d = 1; d <= kSchoolDays; ++d)
            if (!(w == -2 && d == 3)) // a holiday: no school, no schedule
                dates << monday.addDays(7 * w + d - 1);
    int past = 0;
    for (const QDate &date : dates) {
        const int d = date.dayOfWeek();
        for (int r = 1; r <= t.rows(); ++r)
            for (int c = 1; c <= t.cols(); ++c) {
                t.cell(r, c).ur = setkaUr(st, d, r, c);
                t.cell(r, c).kab = setkaKab(st, d, r, c);
            }
        // Past weeks did not always go as planned: now and then a teacher was
        // away and the class had its first lesson twice, or went home early.
        if (date < monday) {
            const int c = 1 + (past * 4) % int(kClasses.size());
            const int r = 2 + past % (kLessons - 2);
            if (past % 3 == 0)
                t.cell(r, c).ur = t.cell(1, c).ur;
            else if (past % 3 == 1)
                t.cell(kLessons, c).ur.clear();
            ++past;
        }
        t.sMemo1 = {duty[d - 1]};
        if (!RaspSave(st, t, prompt, dayFileName(date), QString()))
            return fail(prompt.messages.value(prompt.messages.size() - 1));
    }

    for (const DemoAbsence &a : kAbsences)
        if (!coverDemoDay(ctx, monday.addDays(a.weekday - 1), a, &error))
            return fail(error);

    QJsonObject o;
    o[QStringLiteral("teachers")] = int(st.mas_Ped.size());
    o[QStringLiteral("classes")] = int(st.mas_Klass.size());
    o[QStringLiteral("rooms")] = int(st.mas_kab.size());
    o[QStringLiteral("lessons")] = st.max_ur;
    o[QStringLiteral("dayFiles")] = int(dates.size());
    printJson(o);
    return Ok;
}

} // namespace raspedit::cli

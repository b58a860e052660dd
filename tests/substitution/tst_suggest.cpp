// Ranked cover of a lesson and the automatic cover of a day: each preference
// deciding once, the options beside the teachers, the automatic cover against
// a brute-force optimum, and the subst suggest / auto / set --join commands.
#include "../cli/clirunner.h"
#include "fixture.h"

#include "refdata/database.h"
#include "refdata/schema.h"
#include "substitution/cover.h"
#include "substitution/store.h"
#include "substitution/suggest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace raspedit;
using namespace Qt::StringLiterals;

namespace {

const QDate kDate(2026, 12, 1);
const QString kAbsent = u"Отсутствующая А.А."_s;
const QString kX = u"Иксов И.И."_s;
const QString kY = u"Игреков И.И."_s;

// "2:Физика,3:Химия" -> per class subjects for `classes` classes.
QList<QStringList> loadOf(const QString &pairs, int classes)
{
    QList<QStringList> out(classes);
    for (const QString &p : pairs.split(u',', Qt::SkipEmptyParts))
        out[p.section(u':', 0, 0).toInt() - 1] << p.section(u':', 1);
    return out;
}

void renameClasses(ProgramState &st, const QStringList &names)
{
    for (int k = 0; k < names.size(); ++k)
        st.mas_Klass[k][1] = names[k];
}

void put(DayTable &t, int row, int col, const QString &subject, const QString &teacher)
{
    t.cell(row, col).ur = subject;
    t.cell(row, col).uch = teacher;
}

qsizetype indexOfTeacher(const QList<CoverOption> &opts, const QString &name)
{
    for (qsizetype k = 0; k < opts.size(); ++k)
        if (opts[k].teacher == name && opts[k].kind != kVidObedinenie)
            return k;
    return -1;
}

DaySubstitutions absentAllDay(const ProgramState &st, const QStringList &names)
{
    DaySubstitutions day;
    day.date = kDate;
    for (const QString &n : names)
        day.absences.append(Absence{kDate, teacherIdOf(st, n), n, u"болезнь"_s, 0, 0});
    return day;
}

} // namespace

class TstSuggest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void eachPreferenceDecides_data();
    void eachPreferenceDecides();
    void optionsBesideTeachers();
    void swapRules_data();
    void swapRules();
    void swapRanking();
    void autoCoverIsOptimal();
    void monthlyCounts();
    void cli();
    void cliJoin();
    void cliSwap();
};

// Classes 5А 6А 7А 8А, six rows; the absent teacher's "Математика" in row 3
// of 5А is open. X teaches in 6А, Y in 7А on the rows given; X must come
// first, and only the named criterion separates them.
void TstSuggest::eachPreferenceDecides_data()
{
    QTest::addColumn<QString>("xLoad");
    QTest::addColumn<QString>("xRows");
    QTest::addColumn<int>("xMonth");
    QTest::addColumn<QString>("yLoad");
    QTest::addColumn<QString>("yRows");
    QTest::addColumn<int>("yMonth");
    QTest::addColumn<QString>("xReason"); // a word the reason of X gives

    QTest::newRow("same subject beats teaching the class")
        << u"2:Математика"_s << u""_s << 5 << u"1:Физика"_s << u"2,4"_s << 0 << u"ведёт «Математика»"_s;
    QTest::newRow("teaching the class beats a gap")
        << u"1:Физика"_s << u""_s << 5 << u"3:Физика"_s << u"2,4"_s << 0 << u"работает в классе 5А"_s;
    QTest::newRow("a gap beats merely being at school")
        << u"2:Физика"_s << u"2,4"_s << 5 << u"3:Физика"_s << u"1,2"_s << 0 << u"окно"_s;
    QTest::newRow("being at school beats the month's count")
        << u"2:Физика"_s << u"5"_s << 5 << u"3:Физика"_s << u""_s << 0 << u"в этот день в школе"_s;
    QTest::newRow("fewer substitutions this month beat a lighter day")
        << u"2:Физика"_s << u"5,6"_s << 1 << u"3:Физика"_s << u"6"_s << 2 << u"замен за месяц: 1"_s;
    QTest::newRow("a lighter day decides last")
        << u"2:Физика"_s << u"6"_s << 0 << u"3:Физика"_s << u"5,6"_s << 0 << u"уроков в этот день: 1"_s;
}

void TstSuggest::eachPreferenceDecides()
{
    QFETCH(QString, xLoad);
    QFETCH(QString, xRows);
    QFETCH(int, xMonth);
    QFETCH(QString, yLoad);
    QFETCH(QString, yRows);
    QFETCH(int, yMonth);
    QFETCH(QString, xReason);

    ProgramState st;
    DayTable t;
    fixture::makeTable(st, t, 6, 4);
    renameClasses(st, {u"5А"_s, u"6А"_s, u"7А"_s, u"8А"_s});
    fixture::addTeacher(st, kAbsent, 1, loadOf(u"1:Математика"_s, 4));
    // Y is added first, so that the order of the load does not decide.
    fixture::addTeacher(st, kY, 2, loadOf(yLoad, 4));
    fixture::addTeacher(st, kX, 3, loadOf(xLoad, 4));
    put(t, 3, 1, u"Математика"_s, kAbsent);
    put(t, 1, 1, u"Математика"_s, kAbsent); // not the class's first lesson
    put(t, 6, 1, u"Математика"_s, kAbsent); // nor its last
    for (const QString &r : xRows.split(u',', Qt::SkipEmptyParts))
        put(t, r.toInt(), 2, u"Физика"_s, kX);
    for (const QString &r : yRows.split(u',', Qt::SkipEmptyParts))
        put(t, r.toInt(), 3, u"Физика"_s, kY);
    const DaySubstitutions day = absentAllDay(st, {kAbsent});

    const QList<CoverOption> opts = suggestCover(st, t, day, {{kX, xMonth}, {kY, yMonth}}, 3, 1);
    const qsizetype x = indexOfTeacher(opts, kX), y = indexOfTeacher(opts, kY);
    QVERIFY(x >= 0 && y >= 0);
    QVERIFY2(x < y, qPrintable(opts[y].reason + u" / "_s + opts[x].reason));
    QVERIFY2(opts[x].reason.contains(xReason), qPrintable(opts[x].reason));
    QCOMPARE(indexOfTeacher(opts, kAbsent), -1);
}

// A busy teacher is no candidate; cancel ranks by the class's first or last
// lesson; a parallel class of the same subject offers a join; a locked cell
// keeps its subject.
void TstSuggest::optionsBesideTeachers()
{
    ProgramState st;
    DayTable t;
    fixture::makeTable(st, t, 4, 3);
    renameClasses(st, {u"5А"_s, u"5Б"_s, u"6А"_s});
    fixture::addTeacher(st, kAbsent, 1, loadOf(u"1:Математика"_s, 3));
    fixture::addTeacher(st, kX, 2, loadOf(u"2:Математика"_s, 3));      // teaches 5Б in the same row
    fixture::addTeacher(st, kY, 3, loadOf(u"3:Физика"_s, 3));          // another subject, free
    const QString busy = u"Занятов З.З."_s;
    fixture::addTeacher(st, busy, 4, loadOf(u"3:Математика"_s, 3)); // busy in row 1 and 2
    put(t, 1, 1, u"Математика"_s, kAbsent);
    put(t, 2, 1, u"Математика"_s, kAbsent);
    put(t, 3, 1, u"Математика"_s, kAbsent);
    put(t, 1, 2, u"Математика"_s, kX);
    put(t, 1, 3, u"Физика"_s, busy);
    put(t, 2, 3, u"Физика"_s, busy);
    const DaySubstitutions day = absentAllDay(st, {kAbsent});

    const auto kinds = [](const QList<CoverOption> &opts) {
        QStringList out;
        for (const CoverOption &o : opts)
            out << (o.kind + u':' + o.teacher + (o.joinClass.isEmpty() ? QString() : u'+' + o.joinClass));
        return out;
    };
    // Row 1, the first lesson: the join, then cancelling (the class comes
    // later), then Y, who teaches neither the subject nor the class.
    QCOMPARE(kinds(suggestCover(st, t, day, {}, 1, 1)),
             QStringList({u"объединение:"_s + kX + u"+5Б"_s, u"снят:"_s, u"замена предметом:"_s + kY}));
    // Row 2, between lessons: X is free and teaches the subject, the busy
    // teacher is not offered, cancelling comes last.
    QCOMPARE(kinds(suggestCover(st, t, day, {}, 2, 1)),
             QStringList({u"замена:"_s + kX, u"замена предметом:"_s + kY, u"снят:"_s}));
    // Row 3 is the last lesson; locked, it only takes the same subject.
    t.cell(3, 1).styl = kStylLocked;
    QCOMPARE(kinds(suggestCover(st, t, day, {}, 3, 1)), QStringList({u"замена:"_s + kX, u"замена:"_s + busy}));
    t.cell(3, 1).styl = kStylOrdinary;
    const QList<CoverOption> last = suggestCover(st, t, day, {}, 3, 1);
    QCOMPARE(last.value(2).kind, kVidSnyat);
    QVERIFY(last.value(2).reason.contains(u"уйдёт раньше"_s));
    // A cell without a lesson has no options.
    QVERIFY(suggestCover(st, t, day, {}, 4, 1).isEmpty());
}

// Class 5А, seven rows: the absent teacher's "Математика" in row 2 is open
// (away in rows 1..3 only). Each other row holds a lesson whose teacher is
// free in row 2 unless said otherwise; row 7 is empty.
struct SwapDay
{
    ProgramState st;
    DayTable t;
    DaySubstitutions day;
    static inline const QString kP = u"Первый П.П."_s, kT = u"Третий Т.Т."_s, kQ = u"Четвёртый Ч.Ч."_s,
                                kR = u"Пятый П.П."_s, kS = u"Шестой Ш.Ш."_s;

    SwapDay()
    {
        fixture::makeTable(st, t, 7, 3);
        renameClasses(st, {u"5А"_s, u"6А"_s, u"7А"_s});
        fixture::addTeacher(st, kAbsent, 1, loadOf(u"1:Математика"_s, 3));
        fixture::addTeacher(st, kX, 2, loadOf(u"2:Математика"_s, 3)); // of the subject, free in row 2
        fixture::addTeacher(st, kP, 3, loadOf(u"1:Физика"_s, 3));
        fixture::addTeacher(st, kT, 4, loadOf(u"1:Литература"_s, 3));
        fixture::addTeacher(st, kQ, 5, loadOf(u"1:Химия"_s, 3));
        fixture::addTeacher(st, kR, 6, loadOf(u"1:История,2:История"_s, 3));
        fixture::addTeacher(st, kS, 7, loadOf(u"1:Биология"_s, 3));
        put(t, 1, 1, u"Физика"_s, kP);       // the absent teacher is away there too
        put(t, 2, 1, u"Математика"_s, kAbsent);
        put(t, 3, 1, u"Литература"_s, kT);   // T is away all day
        put(t, 4, 1, u"Химия"_s, kQ);        // the absent teacher is back by then
        put(t, 5, 1, u"История"_s, kR);
        put(t, 2, 2, u"История"_s, kR);      // R teaches 6А in row 2
        put(t, 6, 1, u"Биология"_s, kS);
        t.cell(6, 1).styl = kStylLocked;
        put(t, 1, 2, u"Математика"_s, kX);
        day.date = kDate;
        day.absences.append(Absence{kDate, 1, kAbsent, u"курсы"_s, 1, 3});
        day.absences.append(Absence{kDate, 4, kT, u"болезнь"_s, 0, 0});
    }
    const CoverOption *swapWith(const QList<CoverOption> &opts, int row2) const
    {
        for (const CoverOption &o : opts)
            if (o.kind == kVidPerestanovka && o.swapRow == row2)
                return &o;
        return nullptr;
    }
};

// Which rows the open lesson may change places with, and why not.
void TstSuggest::swapRules_data()
{
    QTest::addColumn<int>("row2");
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: allowed
    QTest::addColumn<bool>("covers");

    QTest::newRow("the lesson moves to where its teacher is back") << 4 << u""_s << u""_s << true;
    QTest::newRow("the lesson only moves: its teacher is away there too") << 1 << u""_s << u""_s << false;
    QTest::newRow("the incoming teacher is away in this row") << 3 << u""_s << u"отсутствует на 2-м уроке (болезнь)"_s << false;
    QTest::newRow("the incoming teacher teaches elsewhere in this row") << 5 << u""_s << u"уже занят на 2-м уроке: класс 6А"_s << false;
    QTest::newRow("a locked lesson stays") << 6 << u""_s << u"6-й урок класса 5А закреплён"_s << false;
    QTest::newRow("no lesson there") << 7 << u""_s << u"нет 7-го урока"_s << false;
    QTest::newRow("not with itself") << 2 << u""_s << u"сам с собой"_s << false;
    QTest::newRow("a frozen row stays") << 4 << u"frozen"_s << u"4-й урок заморожен"_s << false;
    QTest::newRow("the moved lesson's teacher would teach twice") << 4 << u"busy"_s << u"уже занят на 4-м уроке: класс 7А"_s << false;
    QTest::newRow("a recorded substitution keeps its cell") << 4 << u"recorded"_s << u"записана замена"_s << false;
}

void TstSuggest::swapRules()
{
    QFETCH(int, row2);
    QFETCH(QString, tweak);
    QFETCH(QString, refusal);
    QFETCH(bool, covers);
    SwapDay f;
    if (tweak == u"frozen"_s)
        f.t.setFrozen(4, true);
    if (tweak == u"busy"_s)
        put(f.t, 4, 3, u"Математика"_s, kAbsent);
    if (tweak == u"recorded"_s)
        f.day.substitutions.append(Substitution{kDate, 4, u"5А"_s, u"Химия"_s, SwapDay::kQ, {}, 0, {}, kVidSnyat, {}});
    const CoverPlanner planner(f.st, f.t, f.day, {});
    bool covered = !covers;
    const QString why = planner.swapRefusal(2, 1, row2, &covered);
    QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
    QCOMPARE(covered, covers);
    // The suggestions offer exactly the allowed swaps.
    QCOMPARE(f.swapWith(planner.suggest(2, 1), row2) != nullptr, refusal.isEmpty());
}

// A swap that covers the lesson comes right after the teachers of the
// subject; one that only moves it comes after everyone but before a
// mid-day cancel; the automatic cover never swaps; a lesson whose teachers
// are all there offers no swap.
void TstSuggest::swapRanking()
{
    SwapDay f;
    const CoverPlanner planner(f.st, f.t, f.day, {});
    const QList<CoverOption> opts = planner.suggest(2, 1);
    QStringList kinds;
    for (const CoverOption &o : opts)
        kinds << (o.kind == kVidPerestanovka ? o.kind + QString::number(o.swapRow) : o.kind);
    QCOMPARE(kinds.first(), kVidZamena);                   // X, of the subject
    QCOMPARE(kinds.value(1), kVidPerestanovka + u'4');
    QCOMPARE(kinds.value(kinds.size() - 2), kVidPerestanovka + u'1');
    QCOMPARE(kinds.last(), kVidSnyat);
    QCOMPARE(kinds.count(kVidZamenaPredmetom), kinds.size() - 4);
    const CoverOption *four = f.swapWith(opts, 4);
    QCOMPARE(four->subject, u"Химия"_s);
    QCOMPARE(four->teacher, SwapDay::kQ);
    QCOMPARE(four->reason, u"перестановка с 4-м уроком («Химия», %1): %1 свободен на 2-м уроке; «Математика» "
                           "переносится на 4-й урок, где %2 на месте"_s.arg(SwapDay::kQ, kAbsent));
    QVERIFY2(f.swapWith(opts, 1)->reason.contains(u"но %1 отсутствует и там: это первый урок класса, его можно снять"_s.arg(kAbsent)),
             qPrintable(f.swapWith(opts, 1)->reason));
    QVERIFY(!f.swapWith(opts, 1)->swapCovers);

    for (const CoverOption &o : planner.suggest(2, 1, false))
        QVERIFY(o.kind != kVidPerestanovka);
    for (const AutoCoverItem &it : autoCover(f.st, f.t, f.day, {}, {}).items)
        QVERIFY(it.choice.kind != kVidPerestanovka);
    QVERIFY(f.swapWith(planner.suggest(4, 1), 2) == nullptr); // Химия is not open
    f.t.cell(2, 1).styl = kStylLocked;
    QVERIFY(f.swapWith(CoverPlanner(f.st, f.t, f.day, {}).suggest(2, 1), 4) == nullptr);
}

// Random small days with a fixed seed: the automatic cover's sum equals the
// best sum found by trying every assignment, no teacher covers two lessons of
// a row, and a locked cell is never given another subject or cancelled.
void TstSuggest::autoCoverIsOptimal()
{
    QRandomGenerator rng(2112);
    const QStringList subjects{u"Математика"_s, u"Физика"_s, u"Русский"_s, u"История"_s};
    int lessonsChecked = 0;
    for (int round = 0; round < 60; ++round) {
        ProgramState st;
        DayTable t;
        const int rows = 4, classes = 6, teachers = 9;
        fixture::makeTable(st, t, rows, classes);
        renameClasses(st, {u"5А"_s, u"5Б"_s, u"6А"_s, u"6Б"_s, u"7А"_s, u"7Б"_s});
        QStringList names;
        for (int k = 0; k < teachers; ++k) {
            QList<QStringList> load(classes);
            for (int j = 0; j < classes; ++j)
                if (rng.bounded(3) == 0)
                    load[j] << subjects[rng.bounded(int(subjects.size()))];
            names << u"Учитель %1"_s.arg(k + 1);
            fixture::addTeacher(st, names.last(), k + 1, load);
        }
        for (int i = 1; i <= rows; ++i) {
            QStringList freeNow = names;
            for (int j = 1; j <= classes; ++j) {
                if (rng.bounded(5) == 0 || freeNow.isEmpty())
                    continue;
                const QString who = freeNow.takeAt(rng.bounded(int(freeNow.size())));
                put(t, i, j, subjects[rng.bounded(int(subjects.size()))], who);
                if (rng.bounded(6) == 0)
                    t.cell(i, j).styl = kStylLocked;
            }
        }
        QStringList absent;
        while (absent.size() < 3) {
            const QString n = names[rng.bounded(teachers)];
            if (!absent.contains(n))
                absent << n;
        }
        const DaySubstitutions day = absentAllDay(st, absent);
        QHash<QString, int> month;
        for (const QString &n : names)
            month.insert(n, int(rng.bounded(4)));

        const AutoCover ac = autoCover(st, t, day, {}, month);
        const QList<OpenLesson> open = openLessons(st, t, day, {});
        QCOMPARE(ac.items.size() + ac.left.size(), open.size());

        // Brute force, row by row.
        const CoverPlanner planner(st, t, day, month);
        qint64 best = 0;
        for (int i = 1; i <= rows; ++i) {
            QList<QList<CoverOption>> opts;
            for (const OpenLesson &l : open)
                if (l.row == i)
                    opts << planner.suggest(l.row, l.col, false);
            qint64 rowBest = std::numeric_limits<qint64>::max();
            QStringList used;
            std::function<void(int, qint64)> go = [&](int k, qint64 sum) {
                if (k == opts.size()) {
                    rowBest = std::min(rowBest, sum);
                    return;
                }
                go(k + 1, sum + kCostLeaveOpen);
                for (const CoverOption &o : opts[k]) {
                    if (!o.teacher.isEmpty() && used.contains(o.teacher))
                        continue;
                    used << o.teacher;
                    go(k + 1, sum + o.cost);
                    used.removeLast();
                }
            };
            go(0, 0);
            best += rowBest;
            lessonsChecked += int(opts.size());
        }
        QCOMPARE(ac.cost, best);

        QSet<QString> taken;
        for (const AutoCoverItem &it : ac.items) {
            if (!it.choice.teacher.isEmpty()) {
                const QString key = QString::number(it.lesson.row) + u'/' + it.choice.teacher;
                QVERIFY2(!taken.contains(key), qPrintable(key));
                taken.insert(key);
            }
            if (t.cell(it.lesson.row, it.lesson.col).locked())
                QCOMPARE(it.choice.subject, it.lesson.subject);
        }
    }
    QVERIFY(lessonsChecked > 100);
}

// The month's count: other dates of the month only, cancelled lessons are
// nobody's, a teacher renamed since counts under today's name.
void TstSuggest::monthlyCounts()
{
    QTemporaryDir dir;
    Database db(databasePath(dir.path()));
    QVERIFY(db.open() && createSchema(db));
    ProgramState st;
    st.mas_Ped = {{u"7"_s, u"Петрова П.П."_s}, {u"8"_s, u"Сидоров С.С."_s}};
    QString error;
    const auto rec = [&](QDate d, int row, int id, const QString &name, const QString &kind) {
        const Substitution s{d, row, u"5а"_s, u"Физика"_s, u"Иванов И.И."_s, kind == kVidSnyat ? QString() : u"Физика"_s,
                             id, name, kind, {}};
        QVERIFY2(saveSubstitution(db, s, &error), qPrintable(error));
    };
    rec(QDate(2026, 12, 1), 1, 7, u"Иванова П.П."_s, kVidZamena); // the name before a rename
    rec(QDate(2026, 12, 1), 2, 7, u"Иванова П.П."_s, kVidZamenaPredmetom);
    rec(QDate(2026, 12, 31), 1, 8, u"Сидоров С.С."_s, kVidObedinenie);
    rec(QDate(2026, 12, 15), 1, 8, u"Сидоров С.С."_s, kVidZamena); // the date asked about
    rec(QDate(2026, 12, 2), 1, 0, {}, kVidSnyat);
    rec(QDate(2026, 11, 30), 1, 8, u"Сидоров С.С."_s, kVidZamena); // another month
    rec(QDate(2027, 1, 1), 1, 8, u"Сидоров С.С."_s, kVidZamena);
    QHash<QString, int> counts;
    QVERIFY2(monthlyCoverCounts(db, st, QDate(2026, 12, 15), counts, &error), qPrintable(error));
    QCOMPARE(counts, (QHash<QString, int>{{u"Петрова П.П."_s, 2}, {u"Сидоров С.С."_s, 1}}));
}

void TstSuggest::cli()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(runCli(base, {u"demo"_s}).exitCode, 0);
    const QStringList days = QDir(base + u"/r_data"_s).entryList({u"*.ini"_s}, QDir::Files, QDir::Name);
    QVERIFY(!days.isEmpty());
    const QString day = days.first().chopped(4);
    const QJsonObject show = runCli(base, {u"day"_s, u"show"_s, day}).json().object();
    const QJsonArray classes = show[u"classes"_s].toArray();

    // The teacher of the first lesson of the first class is away.
    const QString absent = show[u"cells"_s].toArray()[0].toArray()[0][u"uch"_s].toString().section(u", "_s, 0, 0);
    QVERIFY(!absent.isEmpty());
    CliRun r = runCli(base, {u"absence"_s, u"add"_s, day, absent});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray open = runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"open"_s].toArray();
    const QString row = QString::number(open[0][u"row"_s].toInt());
    const QString klass = open[0][u"klass"_s].toString();

    r = runCli(base, {u"subst"_s, u"suggest"_s, day, row, klass});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray cands = r.json()[u"options"_s].toArray();
    QVERIFY(!cands.isEmpty());
    QVERIFY(!cands[0][u"reason"_s].toString().isEmpty());
    for (const QJsonValue &v : cands)
        QVERIFY(v[u"teacher"_s].toString() != absent);

    // Refusals: nothing changes.
    const QByteArray before = [&] {
        QFile f(base + u"/r_data/"_s + day + u".ini"_s);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QList<QStringList> bad{{u"subst"_s, u"suggest"_s, day, u"99"_s, klass},
                                 {u"subst"_s, u"suggest"_s, day, row, u"нет-класса"_s},
                                 {u"subst"_s, u"suggest"_s, u"31.02.2026"_s, row, klass},
                                 {u"subst"_s, u"suggest"_s, u"01.01.2020"_s, row, klass},
                                 {u"subst"_s, u"auto"_s, u"01.01.2020"_s, u"--apply"_s},
                                 {u"subst"_s, u"auto"_s, day, u"--bogus"_s},
                                 {u"subst"_s, u"set"_s, day, row, klass, u"--join"_s, klass},
                                 {u"subst"_s, u"set"_s, day, row, klass, u"--join"_s, u"нет-класса"_s},
                                 {u"subst"_s, u"set"_s, day, row, klass, u"--join"_s, classes.last().toString(),
                                  u"--cancel"_s}};
    for (const QStringList &args : bad) {
        r = runCli(base, args);
        // 1 for a refused value, 2 for a malformed command line
        QVERIFY2(r.exitCode == 1 || r.exitCode == 2, qPrintable(args.join(u' ')));
        QVERIFY2(!r.err.trimmed().isEmpty(), qPrintable(args.join(u' ')));
    }
    QCOMPARE(runCli(base, {u"subst"_s, u"list"_s, day}).json().array().size(), 0);

    // The proposal alone records nothing; --apply covers every open lesson.
    r = runCli(base, {u"subst"_s, u"auto"_s, day});
    QCOMPARE(r.exitCode, 0);
    const int proposed = r.json()[u"items"_s].toArray().size();
    QCOMPARE(proposed + r.json()[u"left"_s].toArray().size(), open.size());
    QCOMPARE(runCli(base, {u"subst"_s, u"list"_s, day}).json().array().size(), 0);
    QFile f(base + u"/r_data/"_s + day + u".ini"_s);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    f.close();
    r = runCli(base, {u"subst"_s, u"auto"_s, day, u"--apply"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(runCli(base, {u"subst"_s, u"list"_s, day}).json().array().size(), proposed);
    QCOMPARE(runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"count"_s].toInt(), open.size() - proposed);
}

// A parallel class with the same subject and its own teacher: the demo's
// 6а gets "Математика" in row 1 from a new teacher, while 6б's teacher of
// "Математика" is away.
void TstSuggest::cliJoin()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(runCli(base, {u"demo"_s}).exitCode, 0);
    const QString day = QDir(base + u"/r_data"_s).entryList({u"*.ini"_s}, QDir::Files, QDir::Name).first().chopped(4);
    const QJsonObject show = runCli(base, {u"day"_s, u"show"_s, day}).json().object();
    const QJsonArray classes = show[u"classes"_s].toArray();
    const QJsonArray row1 = show[u"cells"_s].toArray()[0].toArray();
    int a = -1, b = -1; // 6а, 6б
    for (int k = 0; k < classes.size(); ++k)
        (classes[k].toString() == u"6а"_s ? a : classes[k].toString() == u"6б"_s ? b : k) = k;
    QVERIFY(a >= 0 && b >= 0);
    const QString subject = row1[b][u"ur"_s].toString();
    const QString absent = row1[b][u"uch"_s].toString();
    QVERIFY(!subject.isEmpty() && !absent.contains(u',') && row1[a][u"ur"_s].toString() != subject);

    const QString joiner = u"Новый Николай Николаевич"_s;
    QCOMPARE(runCli(base, {u"ref"_s, u"add-teacher"_s, joiner}).exitCode, 0);
    QCOMPARE(runCli(base, {u"ref"_s, u"set-load"_s, joiner, u"6а"_s, subject}).exitCode, 0);
    QCOMPARE(runCli(base, {u"ref"_s, u"set-load"_s, absent, u"6а"_s}).exitCode, 0);
    // Row 1 of 6а in the day file (a line of "#"-separated lessons, cp1251).
    const QString path = base + u"/r_data/"_s + day + u".ini"_s;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QList<QByteArray> cells = lines[3].split('#');
    QStringDecoder dec("windows-1251");
    QStringEncoder enc("windows-1251");
    QCOMPARE(QString(dec(cells[a])), row1[a][u"ur"_s].toString());
    cells[a] = enc(subject);
    lines[3] = cells.join('#');
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lines.join('\n'));
    f.close();
    QCOMPARE(runCli(base, {u"day"_s, u"show"_s, day}).json()[u"cells"_s][0][a][u"uch"_s].toString(), joiner);

    QCOMPARE(runCli(base, {u"absence"_s, u"add"_s, day, absent}).exitCode, 0);
    const QJsonArray options = runCli(base, {u"subst"_s, u"suggest"_s, day, u"1"_s, u"6б"_s}).json()[u"options"_s].toArray();
    bool offered = false;
    for (const QJsonValue &o : options)
        offered = offered || (o[u"kind"_s].toString() == u"объединение"_s && o[u"joinClass"_s].toString() == u"6а"_s &&
                              o[u"teacher"_s].toString() == joiner);
    QVERIFY(offered);

    // A class without that subject in the row is refused.
    CliRun r = runCli(base, {u"subst"_s, u"set"_s, day, u"1"_s, u"6б"_s, u"--join"_s, classes[0].toString()});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"объединить нельзя"_s));
    r = runCli(base, {u"subst"_s, u"set"_s, day, u"1"_s, u"6б"_s, u"--join"_s, u"6а"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.json()[u"kind"_s].toString(), u"объединение"_s);
    QCOMPARE(r.json()[u"teacher"_s].toString(), joiner);
    QCOMPARE(r.json()[u"cellChanged"_s].toBool(), false);
    // The lesson is covered now.
    for (const QJsonValue &l : runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"open"_s].toArray())
        QVERIFY(!(l[u"row"_s].toInt() == 1 && l[u"klass"_s].toString() == u"6б"_s));
}

// subst set --swap on the demo's Thursday: the open lesson (its teacher away
// for the first rows) changes places with a later lesson where she is back;
// the day file holds the swap, nothing is recorded, the lesson is no longer
// open. Refusals change nothing.
void TstSuggest::cliSwap()
{
    QTemporaryDir dir;
    const QString base = dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(runCli(base, {u"demo"_s}).exitCode, 0);
    const QDate today = QDate::currentDate();
    const QString day = today.addDays(4 - today.dayOfWeek()).toString(u"dd.MM.yyyy"_s);
    const QJsonArray open = runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"open"_s].toArray();
    QCOMPARE(open.size(), 1);
    const QString row = QString::number(open[0][u"row"_s].toInt()), klass = open[0][u"klass"_s].toString();
    const QString subject = open[0][u"subject"_s].toString();
    const QJsonArray options = runCli(base, {u"subst"_s, u"suggest"_s, day, row, klass}).json()[u"options"_s].toArray();
    QJsonObject swap;
    for (const QJsonValue &o : options)
        if (o[u"kind"_s].toString() == u"перестановка"_s && o[u"covers"_s].toBool() && swap.isEmpty())
            swap = o.toObject();
    QVERIFY(!swap.isEmpty());
    const QString row2 = QString::number(swap[u"swapRow"_s].toInt());
    const int records = int(runCli(base, {u"subst"_s, u"list"_s, day}).json().array().size());

    const QString path = base + u"/r_data/"_s + day + u".ini"_s;
    const auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    const QList<std::pair<QStringList, QString>> bad{
        {{row, klass, u"--swap"_s, row}, u"сам с собой"_s},
        {{row, klass, u"--swap"_s, u"99"_s}, u"Номер урока"_s},
        {{row2, klass, u"--swap"_s, row}, u"не требует замены"_s},
        {{row, u"нет-класса"_s, u"--swap"_s, row2}, u"не найден"_s},
    };
    for (const auto &[args, message] : bad) {
        const CliRun r = runCli(base, QStringList{u"subst"_s, u"set"_s, day} + args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
    QCOMPARE(runCli(base, {u"subst"_s, u"set"_s, day, row, klass, u"--swap"_s, row2, u"--note"_s, u"x"_s}).exitCode, 2);
    QCOMPARE(bytes(), before);

    const CliRun r = runCli(base, {u"subst"_s, u"set"_s, day, row, klass, u"--swap"_s, row2});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.json()[u"kind"_s].toString(), u"перестановка"_s);
    QVERIFY(r.json()[u"covered"_s].toBool());
    QVERIFY(bytes() != before);
    QCOMPARE(runCli(base, {u"subst"_s, u"open"_s, day}).json()[u"count"_s].toInt(), 0);
    QCOMPARE(int(runCli(base, {u"subst"_s, u"list"_s, day}).json().array().size()), records);
    const QJsonObject show = runCli(base, {u"day"_s, u"show"_s, day}).json().object();
    const int col = int(show[u"classes"_s].toArray().toVariantList().indexOf(klass));
    const QJsonArray cells = show[u"cells"_s].toArray();
    QCOMPARE(cells[row2.toInt() - 1][col][u"ur"_s].toString(), subject);
    QCOMPARE(cells[row.toInt() - 1][col][u"ur"_s].toString(), swap[u"subject"_s].toString());
    QCOMPARE(cells[row.toInt() - 1][col][u"uch"_s].toString(), swap[u"teacher"_s].toString());
}

QTEST_GUILESS_MAIN(TstSuggest)
#include "tst_suggest.moc"

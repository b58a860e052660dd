#include "fetimport.h"

#include "fetarchive.h"
#include "fetnames.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/settings.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <algorithm>

namespace raspedit {

namespace {

const QString kNagruzka = QStringLiteral("Nagruzka");
const QString kKlass = QStringLiteral("Klass");
const QString kKab = QStringLiteral("Kab");

// Reasons in the order the summary lists them.
enum Drop {
    DropInactive,
    DropNoSubject,
    DropNoClass,
    DropClassNames,
    DropNotPlaced,
    DropUnknownSlot,
    DropOtherDays,
    DropLateRows,
    DropBusyCell,
    DropCount
};

QString dropReason(int d)
{
    switch (d) {
    case DropInactive: return QStringLiteral("занятия, выключенные в FET");
    case DropNoSubject: return QStringLiteral("занятия без предмета");
    case DropNoClass: return QStringLiteral("занятия без класса (нет учеников или они не найдены)");
    case DropClassNames: return QStringLiteral("группы FET сверх 360 возможных названий классов");
    case DropNotPlaced: return QStringLiteral("занятия, не размещённые в расписании");
    case DropUnknownSlot: return QStringLiteral("занятия с неизвестным днём или часом");
    case DropOtherDays: return QStringLiteral("занятия в дни, не выбранные для переноса");
    case DropLateRows: return QStringLiteral("уроки после 16-го");
    case DropBusyCell: return QStringLiteral("уроки класса в занятое другим уроком время (подгруппы)");
    default: return {};
    }
}

// Classes in school order: the number first, then the letter's place.
int classKey(const QString &name)
{
    int i = 0;
    while (i < name.size() && name.at(i).isDigit())
        ++i;
    return name.left(i).toInt() * 100 + static_cast<int>(classLetterOrder().indexOf(name.mid(i)));
}

// The program sees a teacher in every lesson whose teacher hint contains the
// name ("Ким" in "Кимова", "ONeil" in "ONeil 2"): a name inside another
// gets a number of its own ("ONeil 1"), one that is inside no other name.
// Schools of more than kCheckedTeachers teachers are left as they are (the
// check is quadratic).
void separateTeacherNames(QStringList &names)
{
    constexpr qsizetype kCheckedTeachers = 1000;
    if (names.size() > kCheckedTeachers)
        return;
    const auto inside = [&](const QString &x, qsizetype self) {
        for (qsizetype j = 0; j < names.size(); ++j)
            if (j != self && names[j].contains(x))
                return true;
        return false;
    };
    for (int round = 0; round < 16; ++round) {
        bool changed = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!inside(names[i], i))
                continue;
            const QString base = names[i];
            for (int n = 1; n <= kCheckedTeachers + 1; ++n) {
                const QString tail = u' ' + QString::number(n);
                const QString candidate = base.left(std::max<qsizetype>(0, kFetTeacherLength - tail.size())).trimmed() + tail;
                if (!inside(candidate, i)) {
                    names[i] = candidate;
                    changed = true;
                    break;
                }
            }
        }
        if (!changed)
            break;
    }
}

// Cells of one row of a table in one statement; nothing to write is success.
bool writeRow(Database &db, const QString &table, const QString &id, const QList<std::pair<QString, QString>> &cells)
{
    if (cells.isEmpty())
        return true;
    QStringList sets;
    QVariantList values;
    for (const auto &[column, text] : cells) {
        sets << Database::quoted(column) + QStringLiteral(" = ?");
        values << text;
    }
    values << id.toLongLong();
    return db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE [id] = ?").arg(Database::quoted(table), sets.join(QStringLiteral(", "))),
                   values);
}

// The summary, kept beside the database to be read again later.
void writeReport(const QString &adr, const QDateTime &now, const QString &source, FetImportSummary *s)
{
    const QString path = QDir(adr).filePath(QLatin1String(kFetReportFile));
    QString text = QStringLiteral("Импорт из FET %1").arg(now.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    if (!source.isEmpty())
        text += QStringLiteral(": ") + source;
    text += QStringLiteral("\n\n") + fetSummaryText(*s).replace(u'\r', u'\n') + u'\n';
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.commit())
        s->reportFile = path;
    else
        s->reportError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
}

void addUnique(QList<int> &list, int v)
{
    if (!list.contains(v))
        list.append(v);
}

} // namespace

QString fetShownName(const QString &name)
{
    QString t = name.left(kFetShownName);
    for (QChar &ch : t)
        if (ch.category() == QChar::Other_Control)
            ch = u' ';
    if (name.size() > kFetShownName)
        t += u'…';
    // Blanks at an end are what tells "HEN " from "HEN": show them.
    if (t.isEmpty() || t.front().isSpace() || t.back().isSpace())
        t = u'"' + t + u'"';
    return t;
}

bool fetDayRange(const FetSchool &school, const FetImportOptions &opt, int *first, int *last, QString *error)
{
    const int days = static_cast<int>(school.days.size());
    const int f = opt.firstDay;
    const int l = opt.lastDay > 0 ? opt.lastDay : std::min(days, f + kWeekdays - 1);
    if (f < 1 || l > days || l < f || l - f + 1 > kWeekdays) {
        if (error)
            *error = QStringLiteral("Дни %1-%2 не подходят: в файле FET %3 дн., перенести можно от 1 до 7 дней подряд.")
                         .arg(f)
                         .arg(l)
                         .arg(days);
        return false;
    }
    *first = f;
    *last = l;
    return true;
}

FetImportPlan planFetImport(const FetSchool &s, int firstDay, int lastDay)
{
    FetImportPlan p;
    int dropped[DropCount] = {};
    const auto renamed = [&](const char *kind, const QString &from, const QString &to) {
        if (from != to)
            p.summary.renamed << QStringLiteral("%1 %2 → %3").arg(QString::fromUtf8(kind), fetShownName(from), to);
    };

    // ---- Classes: one per group, a year without groups is one class.
    struct Bearer
    {
        QString fet, year, name;
    };
    QList<Bearer> bearers;
    QSet<QString> seenBearer;
    for (const FetYear &y : s.years) {
        if (y.groups.isEmpty() && !y.name.isEmpty() && !seenBearer.contains(y.name)) {
            seenBearer.insert(y.name);
            bearers.append({y.name, y.name, {}});
        }
        for (const FetGroup &g : y.groups)
            if (!g.name.isEmpty() && !seenBearer.contains(g.name)) {
                seenBearer.insert(g.name);
                bearers.append({g.name, y.name, {}});
            }
    }
    ClassNameBook classBook;
    for (Bearer &b : bearers) {
        b.name = classBook.take(b.fet, b.year);
        if (b.name.isEmpty())
            ++dropped[DropClassNames];
    }
    bearers.erase(std::remove_if(bearers.begin(), bearers.end(), [](const Bearer &b) { return b.name.isEmpty(); }),
                  bearers.end());
    std::stable_sort(bearers.begin(), bearers.end(),
                     [](const Bearer &a, const Bearer &b) { return classKey(a.name) < classKey(b.name); });
    QHash<QString, int> classOf;
    for (const Bearer &b : bearers) {
        classOf.insert(b.fet, static_cast<int>(p.classes.size()));
        p.classes << b.name;
        renamed("класс", b.fet, b.name);
    }
    // Every students set -> its classes.
    QHash<QString, QList<int>> setClasses;
    for (const FetYear &y : s.years) {
        QList<int> yearClasses;
        if (y.groups.isEmpty() && classOf.contains(y.name))
            addUnique(yearClasses, classOf.value(y.name));
        for (const FetGroup &g : y.groups) {
            if (!classOf.contains(g.name))
                continue;
            const int c = classOf.value(g.name);
            addUnique(yearClasses, c);
            addUnique(setClasses[g.name], c);
            for (const QString &sub : g.subgroups)
                addUnique(setClasses[sub], c);
        }
        for (int c : yearClasses)
            addUnique(setClasses[y.name], c);
    }

    // ---- Teachers, subjects, rooms: clean, distinct names.
    NameBook teacherBook(kFetTeacherLength), subjectBook(kFetSubjectLength), roomBook(kFetRoomLength);
    QHash<QString, int> teacherOf;
    QStringList teacherFet; // the FET name of every teacher
    const qsizetype renamedTeachersAt = p.summary.renamed.size();
    const auto teacher = [&](const QString &fet) {
        const auto it = teacherOf.constFind(fet);
        if (it != teacherOf.cend())
            return *it;
        const QString name = teacherBook.take(cleanFetName(fet, kFetTeacherLength), QStringLiteral("Учитель"));
        teacherFet << fet;
        teacherOf.insert(fet, static_cast<int>(p.teachers.size()));
        p.teachers << name;
        return static_cast<int>(p.teachers.size() - 1);
    };
    // Subjects and rooms: FET name -> our name, each kind in its own book.
    const auto mapper = [&renamed](NameBook *book, int length, const char *kind, const QString &fallback,
                                   QStringList *list) {
        return [&renamed, book, length, kind, fallback, list, seen = QHash<QString, QString>()](const QString &fet) mutable {
            const auto it = seen.constFind(fet);
            if (it != seen.cend())
                return *it;
            const QString name = book->take(cleanFetName(fet, length), fallback);
            renamed(kind, fet, name);
            seen.insert(fet, name);
            if (list)
                *list << name;
            return name;
        };
    };
    auto subject = mapper(&subjectBook, kFetSubjectLength, "предмет", QStringLiteral("Предмет"), nullptr);
    auto room = mapper(&roomBook, kFetRoomLength, "кабинет", QStringLiteral("Каб"), &p.rooms);
    for (const QString &t : s.teachers)
        teacher(t);
    for (const QString &sub : s.subjects)
        subject(sub);
    for (const QString &r : s.rooms)
        room(r);

    // ---- Activities: the grid first, then the load and the names.
    // The teacher of a lesson is derived from the load (class x subject), so
    // a subject that different teachers (or pairs of teachers) give in one
    // class is brought in under one name per teacher set ("Literacy",
    // "Literacy-2"): every lesson then derives exactly FET's teachers.
    const int classCount = static_cast<int>(p.classes.size());
    const auto loadRow = [&](int t) -> QList<QStringList> & {
        while (p.load.size() <= t)
            p.load.append(QList<QStringList>(classCount));
        return p.load[t];
    };
    struct WorkCell
    {
        QString base; // the FET subject under its own (cleaned) name
        QString room;
        QList<int> teachers; // sorted, the union of the lessons joined here
    };
    const qsizetype perDay = qsizetype(kMaxUrLimit) * classCount;
    std::vector<WorkCell> cells(static_cast<size_t>(kWeekdays * perDay));
    const auto cellAt = [&](int weekday, int r, int c) -> qsizetype { return (weekday - 1) * perDay + (r - 1) * classCount + c; };
    struct Lesson
    {
        QList<int> classes;
        QString base;
        // The teachers in each of its classes (parallel to classes): all of
        // them, or, for a lesson of several classes with at least as many
        // teachers (two classes split between a religion and an ethics
        // teacher), each teacher in one class only, so that no teacher is
        // seen in two classes at once.
        QList<QList<int>> teachersOf;
        QList<qsizetype> cells; // the grid cells it fills or joins
    };
    QList<Lesson> lessons;
    QHash<QString, int> dayIndex, hourIndex;
    for (qsizetype i = s.days.size() - 1; i >= 0; --i)
        dayIndex.insert(s.days[i], static_cast<int>(i + 1));
    for (qsizetype i = s.hours.size() - 1; i >= 0; --i)
        hourIndex.insert(s.hours[i], static_cast<int>(i + 1));
    const bool timetable = !s.starts.isEmpty();

    for (const FetActivity &a : s.activities) {
        if (!a.active) {
            ++dropped[DropInactive];
            continue;
        }
        if (a.subject.isEmpty()) {
            ++dropped[DropNoSubject];
            continue;
        }
        Lesson lesson;
        for (const QString &set : a.students)
            for (int c : setClasses.value(set))
                addUnique(lesson.classes, c);
        if (lesson.classes.isEmpty()) {
            ++dropped[DropNoClass];
            continue;
        }
        std::sort(lesson.classes.begin(), lesson.classes.end());
        lesson.base = subject(a.subject);
        QList<int> teachers;
        for (const QString &t : a.teachers)
            addUnique(teachers, teacher(t));
        const qsizetype k = lesson.classes.size();
        if (k > 1 && teachers.size() >= k) {
            lesson.teachersOf.resize(k);
            for (qsizetype j = 0; j < teachers.size(); ++j)
                lesson.teachersOf[j % k] << teachers[j];
            for (QList<int> &t : lesson.teachersOf)
                std::sort(t.begin(), t.end());
            ++p.summary.sharedLessons;
        } else {
            std::sort(teachers.begin(), teachers.end());
            lesson.teachersOf = QList<QList<int>>(k, teachers);
        }
        // Kept however far it gets below: its teachers teach it in the load
        // even where the grid has no place for it.
        const auto keep = qScopeGuard([&] { lessons.append(lesson); });
        if (!timetable)
            continue;
        const auto start = s.starts.constFind(a.id);
        if (start == s.starts.cend()) {
            ++dropped[DropNotPlaced];
            continue;
        }
        const int day = dayIndex.value(start->day, 0);
        const int hour = hourIndex.value(start->hour, 0);
        if (day == 0 || hour == 0) {
            ++dropped[DropUnknownSlot];
            continue;
        }
        if (day < firstDay || day > lastDay) {
            ++dropped[DropOtherDays];
            continue;
        }
        const int weekday = day - firstDay + 1;
        QString roomText;
        const QStringList rooms = s.roomsOf.value(a.id);
        if (!rooms.isEmpty()) {
            roomText = room(rooms.first());
            if (rooms.size() > 1) { // a virtual room: its real rooms when they fit
                QStringList real;
                for (qsizetype i = 1; i < rooms.size(); ++i)
                    real << room(rooms[i]);
                const QString joined = real.join(u'/');
                if (joined.size() <= kFetRoomLength)
                    roomText = joined;
            }
        }
        // A duration past the day's hours is the file's mistake: the day ends there.
        const int duration = std::clamp(a.duration, 1, std::max(1, static_cast<int>(s.hours.size()) - hour + 1));
        for (int r = hour; r < hour + duration; ++r) {
            if (r > kMaxUrLimit) {
                dropped[DropLateRows] += static_cast<int>(lesson.classes.size());
                continue;
            }
            for (qsizetype i = 0; i < lesson.classes.size(); ++i) {
                const int c = lesson.classes[i];
                const QList<int> &here = lesson.teachersOf[i];
                const qsizetype at = cellAt(weekday, r, c);
                WorkCell &cell = cells[static_cast<size_t>(at)];
                if (cell.base.isEmpty()) {
                    cell.base = lesson.base;
                    cell.room = roomText;
                    cell.teachers = here;
                    ++p.summary.gridLessons;
                    p.rowsUsed = std::max(p.rowsUsed, r);
                    lesson.cells << at;
                } else if (cell.base == lesson.base) {
                    // Another subgroup with the same subject: one lesson, both
                    // rooms (when they fit), the teachers of both.
                    if (!roomText.isEmpty() && !cell.room.split(u'/').contains(roomText)) {
                        if (cell.room.isEmpty())
                            cell.room = roomText;
                        else if (cell.room.size() + 1 + roomText.size() <= kFetRoomLength)
                            cell.room += u'/' + roomText;
                    }
                    for (int t : here)
                        addUnique(cell.teachers, t);
                    std::sort(cell.teachers.begin(), cell.teachers.end());
                    ++p.summary.mergedLessons;
                    lesson.cells << at;
                } else {
                    ++dropped[DropBusyCell];
                }
            }
        }
    }

    separateTeacherNames(p.teachers);
    QStringList teacherLines;
    for (qsizetype t = 0; t < p.teachers.size(); ++t)
        if (teacherFet[t] != p.teachers[t])
            teacherLines << QStringLiteral("учитель %1 → %2").arg(fetShownName(teacherFet[t]), p.teachers[t]);
    for (qsizetype i = 0; i < teacherLines.size(); ++i)
        p.summary.renamed.insert(renamedTeachersAt + i, teacherLines[i]);

    // The teacher sets of every subject in every class, in the order the
    // lessons come in the file: the first keeps the subject's name.
    QHash<QPair<int, QString>, QList<QList<int>>> variants;
    // The teacher sets a lesson stands for in class c: those of the cells it
    // is in, or its own when it is in none there.
    const auto setsOf = [&](const Lesson &l, int c) {
        QList<QList<int>> sets;
        for (qsizetype at : l.cells)
            if (at % classCount == c && !sets.contains(cells[static_cast<size_t>(at)].teachers))
                sets << cells[static_cast<size_t>(at)].teachers;
        if (sets.isEmpty())
            sets << l.teachersOf.value(l.classes.indexOf(c));
        return sets;
    };
    for (const Lesson &l : lessons)
        for (int c : l.classes)
            for (const QList<int> &set : setsOf(l, c)) {
                QList<QList<int>> &v = variants[{c, l.base}];
                if (!v.contains(set))
                    v << set;
            }
    // Variant k of a subject has one name in every class: Literacy-2 is the
    // second teacher set of Literacy wherever it has one.
    QHash<QPair<QString, qsizetype>, QString> variantName;
    QHash<QString, int> nextNumber;
    QStringList variantOrder; // variant names in the order they were handed out
    const auto nameOf = [&](int c, const QString &base, const QList<int> &set) {
        const qsizetype k = variants.value({c, base}).indexOf(set);
        if (k <= 0)
            return base;
        for (qsizetype j = 1; j <= k; ++j) { // numbered in the order of the sets
            QString &name = variantName[{base, j}];
            if (name.isEmpty()) {
                int &n = nextNumber[base];
                n = std::max(n, 2);
                name = subjectBook.takeNumbered(base, &n);
                variantOrder << name;
            }
        }
        return variantName.value({base, k});
    };
    QSet<QString> subjectsIn;
    // name -> (teacher set -> classes), for the renamed list
    QHash<QString, QList<QPair<QList<int>, QStringList>>> variantUse;
    for (const Lesson &l : lessons)
        for (int c : l.classes)
            for (const QList<int> &set : setsOf(l, c)) {
                const QString name = nameOf(c, l.base, set);
                subjectsIn.insert(name);
                for (int t : set) {
                    QList<QStringList> &row = loadRow(t);
                    if (!row[c].contains(name))
                        row[c] << name;
                }
                if (name != l.base) {
                    auto &uses = variantUse[name];
                    auto it = std::find_if(uses.begin(), uses.end(), [&](const auto &u) { return u.first == set; });
                    if (it == uses.end())
                        it = uses.insert(uses.end(), {set, {}});
                    if (!it->second.contains(p.classes[c]))
                        it->second << p.classes[c];
                }
            }
    p.grid = QList<QList<QList<FetCell>>>(kWeekdays, QList<QList<FetCell>>(kMaxUrLimit, QList<FetCell>(classCount)));
    for (int d = 1; d <= kWeekdays; ++d)
        for (int r = 1; r <= kMaxUrLimit; ++r)
            for (int c = 0; c < classCount; ++c) {
                const WorkCell &w = cells[static_cast<size_t>(cellAt(d, r, c))];
                if (w.base.isEmpty())
                    continue;
                p.grid[d - 1][r - 1][c] = FetCell{nameOf(c, w.base, w.teachers), w.room};
            }
    QHash<QString, QString> baseOf;
    for (auto it = variantName.cbegin(); it != variantName.cend(); ++it)
        baseOf.insert(it.value(), it.key().first);
    for (const QString &name : std::as_const(variantOrder))
        for (const auto &[set, classes] : variantUse.value(name)) {
            QStringList who;
            for (int t : set)
                who << p.teachers.value(t);
            p.summary.renamed << QStringLiteral("предмет %1 → %2 (%3: %4)")
                                     .arg(baseOf.value(name), name,
                                          who.isEmpty() ? QStringLiteral("без учителя") : who.join(QStringLiteral(", ")),
                                          classes.join(QStringLiteral(", ")));
        }
    if (!p.teachers.isEmpty())
        loadRow(static_cast<int>(p.teachers.size()) - 1); // every teacher has a row

    FetImportSummary &sum = p.summary;
    sum.classes = classCount;
    sum.teachers = static_cast<int>(p.teachers.size());
    sum.subjects = static_cast<int>(subjectsIn.size());
    sum.rooms = static_cast<int>(p.rooms.size());
    for (const QList<QStringList> &row : p.load)
        for (const QStringList &cell : row)
            if (!cell.isEmpty())
                ++sum.loadCells;
    for (int d = 0; d < DropCount; ++d)
        if (dropped[d] > 0)
            sum.dropped.append({dropReason(d), dropped[d]});
    return p;
}

QString fetReplaceQuestion(const QString &adr)
{
    const OldSchoolFiles files = oldSchoolFiles(adr);
    if (files.isEmpty())
        return QStringLiteral("В программе уже есть классы.\r\nЗаменить классы, учителей с нагрузкой, кабинеты и сетку данными из FET?");
    // Four lines of the question panel.
    return QStringLiteral("Заменить классы, учителей, нагрузку, кабинеты и сетку данными из FET?\r\n"
                          "Сохраненные дни (%1) и документы (%2) будут перенесены в папку архива.")
        .arg(files.days.size())
        .arg(files.documents.size());
}

int fetFirstWeekLength(const QStringList &days)
{
    const qsizetype n = days.size();
    if (n <= kWeekdays)
        return static_cast<int>(n);
    // The second week repeats the first when each day's name differs from
    // the name k days before only in a mark of a letter or two: "A-Monday" /
    // "B-Monday", "Mo1" / "Mo2".
    const auto marked = [](const QString &a, const QString &b) {
        qsizetype pre = 0;
        while (pre < a.size() && pre < b.size() && a[pre] == b[pre])
            ++pre;
        qsizetype suf = 0;
        while (suf < a.size() - pre && suf < b.size() - pre && a[a.size() - 1 - suf] == b[b.size() - 1 - suf])
            ++suf;
        return a != b && a.size() - pre - suf <= 2 && b.size() - pre - suf <= 2 && pre + suf > 0;
    };
    const auto repeats = [&](int k) {
        for (qsizetype i = 0; i + k < n; ++i)
            if (!marked(days[i], days[i + k]))
                return false;
        return true;
    };
    for (bool whole : {true, false})
        for (int k : {5, 6, 7})
            if ((!whole || n % k == 0) && repeats(k))
                return k;
    for (int k : {5, 6})
        if (n % k == 0)
            return k;
    return kWeekdays;
}

QString fetChooseDaysMessage(const QStringList &days)
{
    QStringList numbered;
    for (qsizetype i = 0; i < days.size(); ++i)
        numbered << QStringLiteral("%1. %2").arg(i + 1).arg(fetShownName(days[i]));
    return QStringLiteral("В файле FET %1 дней, а в неделе программы 7: %2.\nУкажите, какие дни перенести (не больше 7 подряд), "
                          "например --days 1-%3.")
        .arg(days.size())
        .arg(numbered.join(QStringLiteral(", ")))
        .arg(fetFirstWeekLength(days));
}

QString fetNotEmptyMessage()
{
    return QStringLiteral("В программе уже есть классы. Чтобы заменить их данными из FET, укажите --replace.");
}

FetImportResult importFet(ProgramState &st, Database &db, Prompt &prompt, const FetSchool &school,
                          const FetImportOptions &opt)
{
    FetImportResult res;
    int first = 0, last = 0;
    if (!fetDayRange(school, opt, &first, &last, &res.message))
        return res;
    if (!loadMasKlass(st, db)) {
        res.status = FetImportResult::Failed;
        res.message = QStringLiteral("Ошибка базы данных: ") + db.lastError();
        return res;
    }
    const bool replace = !st.mas_Klass.isEmpty();
    if (replace && !opt.replace && !Prompt::yes(prompt.Dial(fetReplaceQuestion(st.adr))))
        return res; // not replaced: nothing to say

    const FetImportPlan plan = planFetImport(school, first, last);
    const int colour = st.collor;
    const int maxUr = st.max_ur;
    const int comboBox1 = st.settings.ComboBox1;
    bool ok = true;
    {
        Database::Transaction tx(db);
        ok = tx.ok();
        QStringList oldClassIds;
        if (ok && replace) {
            for (const QStringList &k : std::as_const(st.mas_Klass))
                oldClassIds << k.value(0);
            ok = db.DelStrokTable(kKlass, QString()) && db.DelStrokTable(kNagruzka, QString()) &&
                 db.DelStrokTable(kKab, QString());
        }
        // Teachers first, while there is no class: a new one gets its colour as
        // on the load page, and the class columns made next give every row its
        // empty cells at once. A teacher of the same name already here (a school
        // without classes may have teachers) takes the load.
        ok = ok && loadMasKlass(st, db) && loadMasPed(st, db);
        QHash<QString, QString> teacherIds;
        for (const QStringList &row : st.mas_Ped)
            if (!teacherIds.contains(row.value(1)))
                teacherIds.insert(row.value(1), row.value(0));
        QStringList ids;
        for (qsizetype t = 0; ok && t < plan.teachers.size(); ++t) {
            QString id = teacherIds.value(plan.teachers[t]);
            if (id.isEmpty()) {
                ok = db.Dob_v_Tabl_Stroku(kNagruzka, plan.teachers[t], QStringLiteral("fio"));
                id = db.lastInsertId();
                ok = ok && db.Zapolnit_Predmeti_Pust(st, kNagruzka, id);
            }
            ids << id;
        }
        // The classes, then their columns in the fifteen tables at once (the
        // old school's columns go in the same rebuild).
        QStringList classIds;
        for (const QString &name : plan.classes) {
            if (!ok)
                break;
            ok = db.Dob_v_Tabl_Stroku(kKlass, name, QStringLiteral("klass"));
            classIds << db.lastInsertId();
        }
        ok = ok && db.setClassColumnsEverywhere(oldClassIds, classIds) && loadMasKlass(st, db);
        // The load: only the cells that hold subjects are written, a
        // teacher's row in one statement (a statement a cell would cost as
        // many row rewrites as there are cells).
        for (qsizetype t = 0; ok && t < ids.size(); ++t) {
            const QList<QStringList> &row = plan.load.value(t);
            QList<std::pair<QString, QString>> cells;
            for (qsizetype c = 0; c < row.size() && c < classIds.size(); ++c) {
                if (row[c].isEmpty())
                    continue;
                QString text;
                for (const QString &subj : row[c])
                    text += subj + u'\r';
                cells.append({Database::classColumn(classIds[c]), text});
            }
            ok = writeRow(db, kNagruzka, ids[t], cells);
        }
        // Rooms not yet in the list.
        if (ok) {
            const TMasRecord2 have = db.SpisZapis(QStringLiteral("kab"), kKab, st.mas_Klass, &ok);
            QSet<QString> seen;
            for (const QStringList &r : have)
                seen.insert(r.value(1));
            for (const QString &r : plan.rooms) {
                if (!ok)
                    break;
                if (!seen.contains(r))
                    ok = db.Dob_v_Tabl_Stroku(kKab, r, QStringLiteral("kab"));
                seen.insert(r);
            }
        }
        // The lesson count grows to the rows the timetable uses.
        if (ok && plan.rowsUsed > st.max_ur) {
            const int zapret = st.zapret;
            st.zapret = 0;
            const SettingResult r = ComboBox1Change(st, db, std::clamp(plan.rowsUsed, kMinUr, kMaxUrLimit));
            st.zapret = zapret;
            ok = r.ok && r.stored;
        }
        // The grid: the new class columns are empty; fill what the timetable holds.
        for (int d = 1; ok && d <= kWeekdays; ++d) {
            const QString ur = QStringLiteral("SetkaUr_%1").arg(d);
            const QString kab = QStringLiteral("SetkaKab_%1").arg(d);
            const QString sqlIds = QStringLiteral("SELECT [id] FROM %1 ORDER BY [id]");
            const TMasRecord2 urIds = db.select(sqlIds.arg(Database::quoted(ur)), {}, &ok);
            TMasRecord2 kabIds;
            if (ok)
                kabIds = db.select(sqlIds.arg(Database::quoted(kab)), {}, &ok);
            for (int r = 1; ok && r <= kMaxUrLimit && r <= urIds.size() && r <= kabIds.size(); ++r) {
                QList<std::pair<QString, QString>> lessons, rooms;
                for (qsizetype c = 0; c < classIds.size(); ++c) {
                    const FetCell &cell = plan.grid[d - 1][r - 1][c];
                    if (cell.subject.isEmpty())
                        continue;
                    const QString col = Database::classColumn(classIds[c]);
                    lessons.append({col, cell.subject});
                    if (!cell.room.isEmpty())
                        rooms.append({col, cell.room});
                }
                ok = writeRow(db, ur, urIds[r - 1].value(0), lessons) && writeRow(db, kab, kabIds[r - 1].value(0), rooms);
            }
        }
        ok = ok && tx.commit();
    }
    if (!ok) {
        res.status = FetImportResult::Failed;
        res.message = QStringLiteral("Ошибка базы данных: ") + db.lastError();
        st.collor = colour;
        st.max_ur = maxUr;
        st.settings.ComboBox1 = comboBox1;
        loadMasKlass(st, db);
        loadMasPed(st, db);
        LoadSetkaDB(st, db);
        return res;
    }
    if (!loadMasPed(st, db) || !loadMasKlass(st, db) || !LoadNagruzkaBD(st, db) || !LoadSetkaDB(st, db) ||
        !requeryKab(st, db)) {
        res.status = FetImportResult::Failed;
        res.message = QStringLiteral("Ошибка базы данных: ") + db.lastError();
        return res;
    }
    st.tab1vis = st.mas_Klass.isEmpty() ? 0 : 1;
    st.zagol_SGPredmet.clear();
    st.X_SGPredmet = 0;
    res.status = FetImportResult::Done;
    res.summary = plan.summary;
    res.summary.lessonCount = st.max_ur;
    res.summary.rowsUsed = plan.rowsUsed;
    const QDateTime now = QDateTime::currentDateTime();
    if (replace) {
        const ArchiveResult a = archiveOldSchool(st.adr, now);
        res.summary.archiveFolder = a.folder;
        res.summary.archivedFiles = a.moved;
        res.summary.archiveError = a.failed.join(u'\r');
    }
    writeReport(st.adr, now, opt.sourceName, &res.summary);
    return res;
}

QString fetSummaryText(const FetImportSummary &s)
{
    QString t = QStringLiteral("Из FET перенесено:\rклассов: %1\rучителей: %2\rпредметов: %3\rкабинетов: %4\r"
                               "ячеек нагрузки: %5\rуроков в сетке: %6\rуроков в день: %7")
                    .arg(s.classes)
                    .arg(s.teachers)
                    .arg(s.subjects)
                    .arg(s.rooms)
                    .arg(s.loadCells)
                    .arg(s.gridLessons)
                    .arg(s.lessonCount);
    if (s.mergedLessons > 0)
        t += QStringLiteral("\rуроков подгрупп, совмещённых с уроком того же предмета в одной ячейке: %1").arg(s.mergedLessons);
    if (s.sharedLessons > 0)
        t += QStringLiteral("\rзанятий нескольких классов, учителя которых распределены по этим классам: %1").arg(s.sharedLessons);
    if (!s.renamed.isEmpty()) {
        t += QStringLiteral("\r\rНазвания изменены (%1):").arg(s.renamed.size());
        for (const QString &r : s.renamed)
            t += u'\r' + r;
    }
    if (!s.dropped.isEmpty()) {
        t += QStringLiteral("\r\rНе перенесено:");
        for (const FetDropped &d : s.dropped)
            t += QStringLiteral("\r%1: %2").arg(d.reason).arg(d.count);
    }
    if (!s.archiveFolder.isEmpty())
        t += QStringLiteral("\r\rСохраненные расписания дней и документы прежней школы (%1) перенесены в папку %2")
                 .arg(s.archivedFiles)
                 .arg(QDir::toNativeSeparators(s.archiveFolder));
    if (!s.archiveError.isEmpty())
        t += QStringLiteral("\r\rНе удалось перенести в архив:\r") + s.archiveError;
    if (!s.reportFile.isEmpty())
        t += QStringLiteral("\r\rЭти итоги сохранены в файле %1").arg(QDir::toNativeSeparators(s.reportFile));
    else if (!s.reportError.isEmpty())
        t += QStringLiteral("\r\rНе удалось сохранить итоги в файл %1").arg(s.reportError);
    return t;
}

} // namespace raspedit

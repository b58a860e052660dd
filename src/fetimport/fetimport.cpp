#include "fetimport.h"

#include "fetnames.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/settings.h"

#include <QHash>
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

void addUnique(QList<int> &list, int v)
{
    if (!list.contains(v))
        list.append(v);
}

} // namespace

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
            p.summary.renamed << QStringLiteral("%1 %2 → %3").arg(QString::fromUtf8(kind), from, to);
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
    const auto teacher = [&](const QString &fet) {
        const auto it = teacherOf.constFind(fet);
        if (it != teacherOf.cend())
            return *it;
        const QString name = teacherBook.take(cleanFetName(fet, kFetTeacherLength), QStringLiteral("Учитель"));
        renamed("учитель", fet, name);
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

    // ---- Activities: the load and the grid.
    const int classCount = static_cast<int>(p.classes.size());
    const auto loadRow = [&](int t) -> QList<QStringList> & {
        while (p.load.size() <= t)
            p.load.append(QList<QStringList>(classCount));
        return p.load[t];
    };
    p.grid = QList<QList<QList<FetCell>>>(kWeekdays, QList<QList<FetCell>>(kMaxUrLimit, QList<FetCell>(classCount)));
    QHash<QString, int> dayIndex, hourIndex;
    for (qsizetype i = s.days.size() - 1; i >= 0; --i)
        dayIndex.insert(s.days[i], static_cast<int>(i + 1));
    for (qsizetype i = s.hours.size() - 1; i >= 0; --i)
        hourIndex.insert(s.hours[i], static_cast<int>(i + 1));
    const bool timetable = !s.starts.isEmpty();
    QSet<QString> subjectsIn;

    for (const FetActivity &a : s.activities) {
        if (!a.active) {
            ++dropped[DropInactive];
            continue;
        }
        if (a.subject.isEmpty()) {
            ++dropped[DropNoSubject];
            continue;
        }
        QList<int> classes;
        for (const QString &set : a.students)
            for (int c : setClasses.value(set))
                addUnique(classes, c);
        if (classes.isEmpty()) {
            ++dropped[DropNoClass];
            continue;
        }
        std::sort(classes.begin(), classes.end());
        const QString subj = subject(a.subject);
        subjectsIn.insert(subj);
        for (const QString &t : a.teachers) {
            QList<QStringList> &row = loadRow(teacher(t));
            for (int c : classes)
                if (!row[c].contains(subj))
                    row[c] << subj;
        }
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
                dropped[DropLateRows] += static_cast<int>(classes.size());
                continue;
            }
            for (int c : classes) {
                FetCell &cell = p.grid[weekday - 1][r - 1][c];
                if (cell.subject.isEmpty()) {
                    cell.subject = subj;
                    cell.room = roomText;
                    ++p.summary.gridLessons;
                    p.rowsUsed = std::max(p.rowsUsed, r);
                } else if (cell.subject == subj) {
                    // Another subgroup with the same subject: one lesson, both rooms.
                    const QString both = cell.room + u'/' + roomText;
                    if (!roomText.isEmpty() && cell.room != roomText && !cell.room.split(u'/').contains(roomText) &&
                        both.size() <= kFetRoomLength)
                        cell.room = cell.room.isEmpty() ? roomText : both;
                } else {
                    ++dropped[DropBusyCell];
                }
            }
        }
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

QString fetReplaceQuestion()
{
    return QStringLiteral("В программе уже есть классы.\r\nЗаменить классы, учителей с нагрузкой, кабинеты и сетку данными из FET?");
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
    if (replace && !opt.replace && !Prompt::yes(prompt.Dial(fetReplaceQuestion())))
        return res; // not replaced: nothing to say

    const FetImportPlan plan = planFetImport(school, first, last);
    const int colour = st.collor;
    const int maxUr = st.max_ur;
    const int comboBox1 = st.settings.ComboBox1;
    bool ok = true;
    {
        Database::Transaction tx(db);
        ok = tx.ok();
        if (ok && replace) {
            for (qsizetype i = 0; ok && i < st.mas_Klass.size(); ++i)
                ok = db.dropClassColumnEverywhere(st.mas_Klass[i].value(0));
            ok = ok && db.DelStrokTable(kKlass, QString()) && db.DelStrokTable(kNagruzka, QString()) &&
                 db.DelStrokTable(kKab, QString());
        }
        // Teachers first, while there is no class: a new one gets its colour as
        // on the load page, and the class columns added next give every row its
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
        // Classes with their column in the fifteen tables.
        QStringList classIds;
        for (const QString &name : plan.classes) {
            if (!ok)
                break;
            ok = db.Dob_v_Tabl_Stroku(kKlass, name, QStringLiteral("klass"));
            if (ok) {
                classIds << db.lastInsertId();
                ok = db.addClassColumnEverywhere(classIds.last());
            }
        }
        ok = ok && loadMasKlass(st, db);
        // The load: only the cells that hold subjects are written.
        for (qsizetype t = 0; ok && t < ids.size(); ++t) {
            const QList<QStringList> &row = plan.load.value(t);
            for (qsizetype c = 0; ok && c < row.size() && c < classIds.size(); ++c) {
                if (row[c].isEmpty())
                    continue;
                QString text;
                for (const QString &subj : row[c])
                    text += subj + u'\r';
                ok = db.ZapisDan(kNagruzka, Database::classColumn(classIds[c]), text, ids[t]);
            }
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
                for (qsizetype c = 0; ok && c < classIds.size(); ++c) {
                    const FetCell &cell = plan.grid[d - 1][r - 1][c];
                    if (cell.subject.isEmpty())
                        continue;
                    const QString col = Database::classColumn(classIds[c]);
                    ok = db.ZapisDan(ur, col, cell.subject, urIds[r - 1].value(0));
                    if (ok && !cell.room.isEmpty())
                        ok = db.ZapisDan(kab, col, cell.room, kabIds[r - 1].value(0));
                }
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
    if (!s.renamed.isEmpty()) {
        constexpr qsizetype shown = 8;
        t += QStringLiteral("\r\rНазвания изменены (%1):").arg(s.renamed.size());
        for (qsizetype i = 0; i < s.renamed.size() && i < shown; ++i)
            t += u'\r' + s.renamed[i];
        if (s.renamed.size() > shown)
            t += QStringLiteral("\r... и ещё %1").arg(s.renamed.size() - shown);
    }
    if (!s.dropped.isEmpty()) {
        t += QStringLiteral("\r\rНе перенесено:");
        for (const FetDropped &d : s.dropped)
            t += QStringLiteral("\r%1: %2").arg(d.reason).arg(d.count);
    }
    return t;
}

} // namespace raspedit

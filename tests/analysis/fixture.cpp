/*
 * Builds seeded test data: realisticDay and hostileDay each reset the state and the table, lay out
 * an empty grid through makeTable, fill the load with addTeacher, derive the subject index with
 * buildSubjectIndex, and then fill the cells. Random choices come only from one QRandomGenerator
 * seeded with seed, drawn in a fixed order, so a seed reproduces its data. A load row holds
 * number, name and colour, then one cell per class with subjects each ended by a carriage return.
 */
#include "fixture.h"

#include <QRandomGenerator>

using namespace raspedit;

namespace fixture {

void addTeacher(ProgramState &st, const QString &name, int colour, const QList<QStringList> &perClass)
{
    // The row number is one past the current row count, so rows are numbered 1, 2, 3 in insertion
    // order. mas_Ped receives the same number and name.
    QStringList row{QString::number(st.mas_Nagruzka.size() + 1), name, QString::number(colour)};
    for (const QStringList &subjects : perClass) {
        QString cell;
        // A class with no subjects gives an empty cell.
        for (const QString &s : subjects)
            cell += s + u'\r';
        row << cell;
    }
    st.mas_Nagruzka << row;
    st.mas_Ped << QStringList{row[0], name};
}

void buildSubjectIndex(ProgramState &st)
{
    st.RaspUrPredm.clear();
    for (const QStringList &row : std::as_const(st.mas_Nagruzka)) {
        // Class cells start at column 3, after number, name and colour.
        for (int c = 3; c < row.size(); ++c) {
            const QStringList subjects = row[c].split(u'\r', Qt::SkipEmptyParts);
            for (const QString &s : subjects) {
                // A new subject starts its teacher list with the teacher's name and a trailing
                // comma. A known subject gets the name appended only when it is not already among
                // the comma-split entries, so each teacher appears once per subject.
                const qsizetype k = st.RaspUrPredm.predmet.indexOf(s);
                if (k < 0) {
                    st.RaspUrPredm.predmet << s;
                    st.RaspUrPredm.uchitel << row[1] + u',';
                    ++st.RaspUrPredm.Count;
                } else if (!st.RaspUrPredm.uchitel[k].split(u',').contains(row[1])) {
                    st.RaspUrPredm.uchitel[k] += row[1] + u',';
                }
            }
        }
    }
}

void makeTable(ProgramState &st, DayTable &t, int rows, int classes)
{
    st.max_ur = rows;
    st.mas_Klass.clear();
    for (int j = 1; j <= classes; ++j)
        st.mas_Klass << QStringList{QString::number(j), QString::number(j) + u'А'};
    KlassCreate(st, t);
    // var_rasp gets two entries, so an Okna call with par 0 or 1 has a slot to write its sum.
    st.var_rasp.resize(2);
}

void realisticDay(ProgramState &st, DayTable &t, int classes, int rows, quint32 seed)
{
    QRandomGenerator rng(seed);
    // The state and the table are reset first, so nothing from an earlier call stays behind.
    st = ProgramState();
    t = DayTable();
    makeTable(st, t, rows, classes);
    const int subjectCount = 20;
    QStringList subjects;
    for (int s = 0; s < subjectCount; ++s)
        subjects << QStringLiteral("Предмет %1").arg(s + 1);
    // About 1.5 teachers per class. For example, 10 classes give 10*3/2+1 = 16 teachers.
    const int teachers = classes * 3 / 2 + 1;
    // Teacher k teaches 1..3 subjects; every subject has at least one teacher.
    QList<QStringList> teaches(teachers);
    QList<QList<int>> teachersOf(subjectCount);
    for (int k = 0; k < teachers; ++k) {
        const int n = 1 + int(rng.bounded(3));
        for (int q = 0; q < n; ++q) {
            // Teacher k with k below 20 takes subject k as its first subject; further subjects are
            // random, and duplicates are skipped.
            const int s = k < subjectCount && q == 0 ? k : int(rng.bounded(subjectCount));
            if (!teaches[k].contains(subjects[s])) {
                teaches[k] << subjects[s];
                teachersOf[s] << k;
            }
        }
    }
    QList<QList<QStringList>> load(teachers, QList<QStringList>(classes));
    QList<QStringList> curriculum(classes);
    for (int j = 0; j < classes; ++j) {
        for (int s = 0; s < subjectCount; ++s) {
            // Each subject enters a class's curriculum with 45 % chance and goes to one random
            // teacher of that subject.
            if (rng.bounded(100) >= 45)
                continue;
            curriculum[j] << subjects[s];
            const QList<int> &cand = teachersOf[s];
            const int k = cand[int(rng.bounded(int(cand.size())))];
            load[k][j] << subjects[s];
            if (cand.size() > 1 && rng.bounded(100) < 8) { // a class split into two groups
                const int k2 = cand[int(rng.bounded(int(cand.size())))];
                if (k2 != k)
                    load[k2][j] << subjects[s];
            }
        }
        if (curriculum[j].isEmpty())
            curriculum[j] << subjects[0];
    }
    for (int k = 0; k < teachers; ++k)
        addTeacher(st, QStringLiteral("Учитель%1 А.Б.").arg(k + 1), 1 + k % kTeacherColours, load[k]);
    buildSubjectIndex(st);
    for (int j = 1; j <= classes; ++j) {
        // Each class ends zero to three rows before the last row, and about 6 % of its lessons are
        // left empty.
        const int last = rows - int(rng.bounded(4));
        for (int i = 1; i <= last; ++i) {
            DayCell &c = t.cell(i, j);
            if (rng.bounded(100) < 6)
                continue;
            c.ur = curriculum[j - 1][int(rng.bounded(int(curriculum[j - 1].size())))];
            // Room numbers run from 100 to 100+classes+9.
            c.kab = QString::number(100 + int(rng.bounded(classes + 10)));
        }
    }
    QStringList lockNames = subjects;
    lockNames.sort();
    // The lock list holds every subject in sorted order, none of them checked.
    for (const QString &s : std::as_const(lockNames))
        st.sCheckListBox1 << LockListEntry{s, false};
    st.chek_pderm = 1;
}

void hostileDay(ProgramState &st, DayTable &t, int classes, int rows, quint32 seed)
{
    QRandomGenerator rng(seed);
    st = ProgramState();
    t = DayTable();
    makeTable(st, t, rows, classes);
    auto pick = [&](const QStringList &l) { return l[int(rng.bounded(int(l.size())))]; };
    const QStringList names{QStringLiteral("Ким"),    QStringLiteral("Кимова"), QStringLiteral("Иванов"),
                            QStringLiteral("Петров"), QStringLiteral("Ли"),     QStringLiteral("И"),
                            QStringLiteral("Ив"),     QStringLiteral("Ли Ким"), QStringLiteral("Петрова А.")};
    const QStringList subjects{QStringLiteral("Алгебра"), QStringLiteral("Физика"), QStringLiteral("Химия"),
                               QStringLiteral("Алг"),     QStringLiteral("ИЗО"),    QStringLiteral("Физ-ра")};
    const QStringList colours{QStringLiteral("0"),  QStringLiteral("3"), QStringLiteral("18"), QStringLiteral("19"),
                              QStringLiteral("x"),  QStringLiteral("7"), QStringLiteral("-1"), QStringLiteral(" 5")};
    // Four to nine teachers. Names are drawn with repetition, so two load rows can share a name,
    // and short names sit inside longer ones.
    const int teachers = 4 + int(rng.bounded(6));
    for (int k = 0; k < teachers; ++k) {
        QList<QStringList> per(classes);
        for (int j = 0; j < classes; ++j)
            for (int q = int(rng.bounded(3)); q > 0; --q)
                per[j] << pick(subjects);
        addTeacher(st, pick(names), 0, per);
        // The colour field is overwritten with a raw string that may be out of range, negative,
        // padded or not a number.
        st.mas_Nagruzka.last()[2] = pick(colours);
        if (rng.bounded(10) == 0) // a load cell without its final "\r"
            st.mas_Nagruzka.last()[3] += pick(subjects);
        if (rng.bounded(10) == 0) // a short row
            st.mas_Nagruzka.last() = st.mas_Nagruzka.last().mid(0, 3 + int(rng.bounded(classes)));
    }
    if (rng.bounded(4) == 0)
        st.mas_Ped.removeLast(); // the last load row is outside the search
    buildSubjectIndex(st);
    if (st.RaspUrPredm.Count > 0 && rng.bounded(3) == 0) // a name twice and an unterminated one
        st.RaspUrPredm.uchitel[0] += st.RaspUrPredm.uchitel[0] + QStringLiteral("Ли");

    const QStringList hints{QString(),
                            QStringLiteral("Ким"),
                            QStringLiteral("Ким, Кимова"),
                            QStringLiteral("Иванов,Петров"),
                            QStringLiteral("Иванов, Петров, Ли"),
                            QStringLiteral(", Ли"),
                            QStringLiteral("Ли,"),
                            QStringLiteral(" Ли"),
                            QStringLiteral("Ли,  Ким"),
                            QStringLiteral("в, П"),
                            QStringLiteral("Петрова А."),
                            QStringLiteral("Неизвестный")};
    const QStringList rooms{QString(),           QStringLiteral("12"),   QStringLiteral("14"),
                            QStringLiteral("12/14"), QStringLiteral("14\\15"), QStringLiteral("12а"),
                            QStringLiteral("/"),   QStringLiteral("31/31"), QStringLiteral("31/"),
                            QStringLiteral("/20"), QStringLiteral("1/2/3"), QStringLiteral("\\12"),
                            QStringLiteral("20"),  QStringLiteral("31")};
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= classes; ++j) {
            DayCell &c = t.cell(i, j);
            if (rng.bounded(5) != 0)
                c.ur = rng.bounded(8) == 0 ? QStringLiteral("Нет в нагрузке") : pick(subjects);
            if (rng.bounded(3) == 0)
                c.uch = pick(hints);
            c.kab = pick(rooms);
            // A quarter of the cells start with a non-white fill, and a fifth with a stale okna
            // value, so the analyses must reset or skip them.
            c.fill = rng.bounded(4) == 0 ? colorr[rng.bounded(kTeacherColours + 1)] : kFillWhite;
            c.okna = rng.bounded(5) == 0 ? QStringLiteral("9") : QString();
        }
    const int r = int(rng.bounded(3));
    // The mode and the focused cell are drawn at random, so every branch of PoiskUchit is reached.
    t.regim = r == 0 ? DayTable::Regim::sRadioButton2 : r == 1 ? DayTable::Regim::sRadioButton4 : DayTable::Regim::sRadioButton3;
    const int f = int(rng.bounded(3));
    t.focus = {f == 0 ? DayFocus::None : f == 1 ? DayFocus::Lesson : DayFocus::Room, 1 + int(rng.bounded(rows)),
               1 + int(rng.bounded(classes))};
}

} // namespace fixture

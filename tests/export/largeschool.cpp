/*
 * Builds the large test school's state: the class list, the shift and printing settings, and a
 * weekly grid filled from fixed formulas, then copies the grid's weekday of date() into the day
 * table. subjects() supplies the names and lessonCount decides how many rows each class gets on
 * each weekday. build calls KlassCreate once the classes and shift settings are set, and only then
 * writes cells.
 */
#include "largeschool.h"

namespace raspedit::testing {

QStringList LargeSchool::subjects()
{
    return {QStringLiteral("Русский язык"),
            QStringLiteral("Литература"),
            QStringLiteral("Математика"),
            QStringLiteral("Алгебра"),
            QStringLiteral("Геометрия"),
            QStringLiteral("Информатика"),
            QStringLiteral("История"),
            QStringLiteral("Обществознание"),
            QStringLiteral("География"),
            QStringLiteral("Биология"),
            QStringLiteral("Физика"),
            QStringLiteral("Химия"),
            QStringLiteral("Английский язык"),
            QStringLiteral("Физическая культура"),
            QStringLiteral("Изобразительное искусство"),
            QStringLiteral("Основы безопасности жизнедеятельности"),
            QStringLiteral("Технология"),
            QStringLiteral("Музыка")};
}

namespace {

// Lessons of class j on weekday d: six, seven on Wednesday, five on Friday
// for every fourth class; on Saturday one for the fifth grade only.
int lessonCount(int j, int d)
{
    // Classes 1..9 are the fifth grade (letters а..и), so on Saturday only they get a lesson.
    if (d == 6)
        return j <= 9 ? 1 : 0;
    if (d > 6)
        return 0;
    // Example: class 12 on Friday gets 6 + 0 − 1 = 5 lessons; any class on Wednesday gets 6 + 1 =
    // 7.
    return 6 + (d == 3 ? 1 : 0) - (d == 5 && j % 4 == 0 ? 1 : 0);
}

} // namespace

void LargeSchool::build(ProgramState &st, DayTable &t)
{
    const QString letters = QStringLiteral("абвгдежзи");
    st.mas_Klass.clear();
    int n = 0;
    // Seven grades of nine letters give 63 classes, matching kClasses; n numbers them from 1.
    for (int grade = 5; grade <= 11; ++grade)
        for (QChar l : letters) {
            ++n;
            st.mas_Klass.append({QString::number(n), QString::number(grade) + l});
        }
    st.max_ur = kMaxUr;
    st.max_ur_staroe = kMaxUr;
    st.settings.ComboBox1 = kMaxUr;
    st.settings.CheckBox3 = true;
    st.settings.CheckBox5 = true; // rooms under the lessons of the grid
    st.vt_sm_x = kFirstShift;
    st.vt_sm_y = kShiftRows;
    st.settings.TrackBar1 = kFirstShift;
    st.settings.TrackBar2 = kShiftRows;
    KlassCreate(st, t);

    const QStringList subj = subjects();
    for (int d = 1; d <= kWeekdays; ++d)
        for (int j = 1; j <= kClasses; ++j) {
            // Second-shift classes (j > 31) start at row kShiftRows + 1 = 7.
            const int first = j <= kFirstShift ? 1 : kShiftRows + 1;
            for (int k = 0; k < lessonCount(j, d); ++k) {
                // Example: j = 1, d = 1, k = 0 gives s = 8 % 18 = 8, "География".
                const int s = (j * 5 + d * 3 + k * 7) % int(subj.size());
                const QString room = subj[s] == QStringLiteral("Физическая культура")
                                         ? QStringLiteral("Спортзал")
                                         : QString::number(100 * (1 + j % 3) + 1 + (s * 7 + j) % 40);
                st.Setka[size_t(d)].SetkaMasUr[first + k][j] = subj[s];
                st.Setka[size_t(d)].SetkaMasKab[first + k][j] = room;
            }
        }

    // date() is a Wednesday, so wd = 3 and the day shows the seven-lesson grid.
    const int wd = date().dayOfWeek();
    // Rows run to 13: the second shift's seventh Wednesday lesson lands at row 7 + 6 = 13.
    for (int i = 1; i <= kMaxUr; ++i)
        for (int j = 1; j <= kClasses; ++j) {
            t.cell(i, j).ur = st.Setka[size_t(wd)].SetkaMasUr[i][j];
            t.cell(i, j).kab = st.Setka[size_t(wd)].SetkaMasKab[i][j];
        }
    t.sMemo1 = QStringList{QStringLiteral("Дежурный администратор: Иванова Ирина Ивановна"),
                           QStringLiteral("Линейка в 8:00 в актовом зале")};
}

} // namespace raspedit::testing

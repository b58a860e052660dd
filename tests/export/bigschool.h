// A large two-shift school for the print-fitting tests: 63 classes (35 in
// the first shift, 28 in the second from lesson row 8), seven lessons a
// shift, long Russian subject names, rooms, and a full week's grid of six
// weekdays. Deterministic: the same school on every run.
#pragma once

#include "core/helpers.h"
#include "core/state.h"
#include "schedule/daytable.h"

#include <QStringList>

namespace raspedit::testing {

inline const QStringList &bigSchoolSubjects()
{
    static const QStringList s = {
        QStringLiteral("Математика"),        QStringLiteral("Русский язык"),       QStringLiteral("Литературное чтение"), QStringLiteral("Обществознание"),
        QStringLiteral("Английский язык"),   QStringLiteral("Физическая культура"), QStringLiteral("Естествознание"),      QStringLiteral("Информатика и ИКТ"),
        QStringLiteral("Окружающий мир"),    QStringLiteral("История России"),     QStringLiteral("Технология"),          QStringLiteral("Основы безопасности"),
        QStringLiteral("География"),         QStringLiteral("Природоведение"),     QStringLiteral("Химия"),               QStringLiteral("Изобразительное"),
    };
    return s;
}

struct BigSchool
{
    static constexpr int kClasses = 63;
    static constexpr int kFirstShift = 35;
    static constexpr int kLessons = 7; // a shift
    static constexpr int kWeekdaysUsed = 6;

    ProgramState st;
    DayTable t;

    explicit BigSchool(const QString &adr)
    {
        st.adr = adr;
        st.max_ur = 2 * kLessons;
        st.settings.CheckBox3 = true; // two shifts
        st.vt_sm_x = kFirstShift;
        st.vt_sm_y = kLessons;
        st.settings.CheckBox5 = true; // rooms under the grid's lessons
        const QString letters = QStringLiteral("абвгдеж");
        for (int j = 0; j < kClasses; ++j)
            st.mas_Klass.append({QString::number(j + 1), QStringLiteral("%1%2").arg(j % 11 + 1).arg(letters[j / 11])});
        KlassCreate(st, t);
        const QStringList &subj = bigSchoolSubjects();
        for (int j = 1; j <= kClasses; ++j) {
            const int from = j <= kFirstShift ? 1 : kLessons + 1;
            for (int i = from; i < from + kLessons; ++i) {
                t.cell(i, j).ur = subj[(i * 7 + j * 3) % subj.size()];
                t.cell(i, j).kab = room(i, j);
                for (int d = 1; d <= kWeekdaysUsed; ++d) {
                    // Later weekdays end earlier: the weekdays differ in rows.
                    if (i - from >= kLessons - (d + 1) / 3)
                        continue;
                    st.Setka[size_t(d)].SetkaMasUr[i][j] = subj[(i * 5 + j + d * 3) % subj.size()];
                    st.Setka[size_t(d)].SetkaMasKab[i][j] = room(i + d, j);
                }
            }
        }
        t.sMemo1 = QStringList{QStringLiteral("Дежурный администратор: Иванова Ирина Николаевна")};
    }
    static QString room(int i, int j) { return QString::number(100 * (1 + (i + j) % 3) + (i * 11 + j) % 40); }
};

} // namespace raspedit::testing

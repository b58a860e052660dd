// The fulfilment count of the report window over 180 saved day files of 60
// classes x 8 lessons (a school half-year), with and without the weekly
// grid's plan beside it: every file opened, read, matched by class name and
// counted, then the rows sorted. Prints min / median / max of the runs in
// milliseconds.
#include "core/cp1251.h"
#include "core/helpers.h"
#include "export/report.h"
#include "refdata/session.h"
#include "schedule/dayfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

// Sixty classes, eight lessons and 180 day files give the half-year size; kRuns is odd, so after
// sorting the middle element, t[10] of 21, is a true median.
constexpr int kClasses = 60;
constexpr int kLessons = 8;
constexpr int kDays = 180;
constexpr int kRuns = 21;

const QStringList kSubjects = {QStringLiteral("Математика"), QStringLiteral("Русский язык"),
                               QStringLiteral("Литература"),  QStringLiteral("Физика"),
                               QStringLiteral("Химия"),       QStringLiteral("История"),
                               QStringLiteral("Английский"),  QStringLiteral("Физкультура"),
                               QStringLiteral("Биология"),    QStringLiteral("География"),
                               QStringLiteral("Информатика"), QStringLiteral("Музыка")};

// The grade is 5 plus c / 10 and the letter is 'а' shifted by c % 10, so the 60 indices give 60
// distinct names: c = 0 gives "5а" and c = 59 gives grade 10.
QString className(int c) { return QString::number(5 + c / 10) + QChar(u'а' + c % 10); }
// Picks one of the 12 subjects from the day, row and class; day 0, row 1, class 0 gives 5 % 12 =
// 5, "История".
QString lesson(int day, int r, int c) { return kSubjects[(day * 7 + r * 5 + c * 3) % kSubjects.size()]; }

bool writeDay(const QString &adr, QDate d, int day)
{
    // A day file starts with a version line, then a line with the lesson and class counts; every
    // field ends with '#' and every line with CRLF.
    QString s = QStringLiteral("ver.2.0\r\n%1#%2#\r\n").arg(kLessons).arg(kClasses);
    // Every tenth day the classes are saved in reverse order.
    for (int c = 0; c < kClasses; ++c)
        s += className(day % 10 == 0 ? kClasses - 1 - c : c) + u'#';
    s += QStringLiteral("\r\n");
    for (int r = 1; r <= kLessons; ++r) {
        // The lesson uses the same reversed index as the name line, so each lesson stays under its
        // own class and only the column order changes.
        for (int c = 0; c < kClasses; ++c)
            s += lesson(day, r, day % 10 == 0 ? kClasses - 1 - c : c) + u'#';
        s += QStringLiteral("\r\n");
    }
    // A second block of kLessons rows follows, each with 60 empty fields.
    for (int r = 1; r <= kLessons; ++r)
        s += QString(kClasses, u'#') + QStringLiteral("\r\n");
    s += QStringLiteral("Дежурный класс#\r\n");
    QFile f(adr + u'/' + dayFileName(d));
    // The text is encoded as CP1251 before writing; false means the file could not be opened or
    // nothing was written.
    return f.open(QIODevice::WriteOnly) && f.write(cp1251::encode(s)) > 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    Session session(dir.path());
    if (!dir.isValid() || !session.prepare() || !session.load()) {
        std::fprintf(stderr, "cannot prepare the folder: %s\n", qPrintable(session.error()));
        return 1;
    }
    ProgramState &st = session.state();
    // The class list is filled in memory only, with ids "1" to "60" and the same names writeDay
    // uses, so the report can match every file by name.
    st.mas_Klass.clear();
    for (int c = 0; c < kClasses; ++c)
        st.mas_Klass.append({QString::number(c + 1), className(c)});
    st.klassvis = kClasses;
    st.max_ur = kLessons;
    for (int d = 1; d <= kWeekdays; ++d) {
        // Rows and columns count from 1, hence the + 1 sizes; only days 1 to 5 get a plan, and
        // column c takes the lesson of class index c - 1.
        st.Setka[d].SetkaMasUr = TMasRecord2(kLessons + 1, QStringList(kClasses + 1));
        for (int r = 1; r <= kLessons && d <= 5; ++r)
            for (int c = 1; c <= kClasses; ++c)
                st.Setka[d].SetkaMasUr[r][c] = lesson(d, r, c - 1);
    }
    const QDate first(2025, 9, 1);
    for (int i = 0; i < kDays; ++i)
        if (!writeDay(dir.path(), first.addDays(i), i)) {
            std::fprintf(stderr, "cannot write a day file\n");
            return 1;
        }
    const QDate last = first.addDays(kDays - 1);

    std::vector<double> t;
    int rows = 0, files = 0;
    for (int i = 0; i < kRuns; ++i) {
        // The table is rebuilt before the timer starts, so only the counting is measured.
        ReportTable r = ReportTable::NachZapolSG(st);
        QElapsedTimer e;
        e.start();
        files = countFulfilment(st, session.db(), r, first, last).files;
        t.push_back(double(e.nsecsElapsed()) / 1e6);
        rows = r.rowCount();
    }
    std::sort(t.begin(), t.end());
    std::printf("fulfilment count, %d day files of %d classes x %d lessons (%d rows, grid plan included):\n"
                "  min %.1f ms, median %.1f ms, max %.1f ms over %d runs (target 250 ms)\n",
                files, kClasses, kLessons, rows, t.front(), t[t.size() / 2], t.back(), kRuns);
    // Exits with 1 unless all 180 files were counted.
    return files == kDays ? 0 : 1;
}

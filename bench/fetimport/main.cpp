// bench_fetimport: the import of a generated FET timetable into an empty
// school, for schools of 50, 100, 200 and 360 classes (12 years of 30 groups
// at most; 5 days of 7 hours, 30 placed lessons a class, 2 teachers a class,
// 15 subjects, a room each lesson). Times reading the file and importFet
// (the database write and the reload), each in a fresh folder.
//   bench_fetimport [runs] [classes...]   runs of each figure (default 3); prints medians
#include "core/prompt.h"
#include "fetimport/fetimport.h"
#include "refdata/session.h"

#include <QCoreApplication>
#include "../common/benchutil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

// 5 days x 7 hours give 35 slots, so the 30 lessons of a class all fit. Lesson i goes to day i / 7
// + 1 and hour i % 7 + 1; lesson 29 lands on day 5, hour 2.
constexpr int kDays = 5;
constexpr int kHours = 7;
constexpr int kLessonsPerClass = 30;
constexpr int kSubjects = 15;

using raspedit::bench::die;
using raspedit::bench::median;
using raspedit::bench::ms;

// One list element with its Name child, for example <Day><Name>D1</Name></Day>.
QByteArray name(const char *tag, const QByteArray &n) { return "<" + QByteArray(tag) + "><Name>" + n + "</Name></" + tag + ">\n"; }

// A FET file whose timetable has no clash: class k's lesson i sits in slot
// i, its teacher is one of the class's own two.
QByteArray school(int classes)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fet version=\"6.8.5\">\n<Days_List>\n";
    x += "<Number_of_Days>" + QByteArray::number(kDays) + "</Number_of_Days>\n";
    for (int d = 1; d <= kDays; ++d)
        x += name("Day", "D" + QByteArray::number(d));
    x += "</Days_List>\n<Hours_List>\n<Number_of_Hours>" + QByteArray::number(kHours) + "</Number_of_Hours>\n";
    for (int h = 1; h <= kHours; ++h)
        x += name("Hour", QByteArray::number(h));
    x += "</Hours_List>\n<Subjects_List>\n";
    for (int s = 1; s <= kSubjects; ++s)
        x += name("Subject", "Subject " + QByteArray::number(s));
    x += "</Subjects_List>\n<Teachers_List>\n";
    // Two teachers per class: class c uses teachers 2c + 1 and 2c + 2, alternating by lesson. No
    // teacher is shared between classes, so no teacher is in two places at once.
    for (int t = 1; t <= classes * 2; ++t)
        x += name("Teacher", "Teacher " + QByteArray::number(t));
    x += "</Teachers_List>\n<Students_List>\n";
    // Thirty letters, one per group of a year; group g takes the letter at position g.
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCD";
    // Years are filled with 30 groups each: 50 classes give year 1 with 30 groups and year 2 with
    // 20, and 360 classes fill all 12 years.
    for (int y = 1; y <= 12 && (y - 1) * 30 < classes; ++y) {
        x += "<Year><Name>" + QByteArray::number(y) + "</Name>\n";
        for (int g = 0; g < 30; ++g)
            if ((y - 1) * 30 + g < classes)
                x += "<Group><Name>" + QByteArray::number(y) + letters.mid(g, 1) + "</Name></Group>\n";
        x += "</Year>\n";
    }
    x += "</Students_List>\n<Rooms_List>\n";
    for (int r = 1; r <= classes; ++r)
        x += name("Room", "R" + QByteArray::number(r));
    x += "</Rooms_List>\n<Activities_List>\n";
    // Time and space constraints are gathered apart and appended after the activities, in the
    // order activities, time constraints, space constraints.
    QByteArray times = "<Time_Constraints_List>\n", spaces = "<Space_Constraints_List>\n";
    int id = 0;
    for (int c = 0; c < classes; ++c) {
        // Class c's group name is built the same way as in the students list above.
        const QByteArray group = QByteArray::number(c / 30 + 1) + letters.mid(c % 30, 1);
        for (int i = 0; i < kLessonsPerClass; ++i) {
            ++id;
            x += "<Activity><Teacher>Teacher " + QByteArray::number(c * 2 + 1 + i % 2) + "</Teacher><Subject>Subject " +
                 QByteArray::number(i % kSubjects + 1) + "</Subject><Students>" + group +
                 "</Students><Duration>1</Duration><Total_Duration>1</Total_Duration><Id>" + QByteArray::number(id) +
                 "</Id><Activity_Group_Id>0</Activity_Group_Id><Active>true</Active></Activity>\n";
            // Each activity is permanently locked, at 100 percent weight, to its own day and hour.
            times += "<ConstraintActivityPreferredStartingTime><Weight_Percentage>100</Weight_Percentage><Activity_Id>" +
                     QByteArray::number(id) + "</Activity_Id><Preferred_Day>D" + QByteArray::number(i / kHours + 1) +
                     "</Preferred_Day><Preferred_Hour>" + QByteArray::number(i % kHours + 1) +
                     "</Preferred_Hour><Permanently_Locked>true</Permanently_Locked><Active>true</Active>"
                     "</ConstraintActivityPreferredStartingTime>\n";
            // Every lesson of class c takes room R(c + 1), so rooms never clash either.
            spaces += "<ConstraintActivityPreferredRoom><Weight_Percentage>100</Weight_Percentage><Activity_Id>" +
                      QByteArray::number(id) + "</Activity_Id><Room>R" + QByteArray::number(c + 1) +
                      "</Room><Permanently_Locked>true</Permanently_Locked><Active>true</Active>"
                      "</ConstraintActivityPreferredRoom>\n";
        }
    }
    x += "</Activities_List>\n" + times + "</Time_Constraints_List>\n" + spaces + "</Space_Constraints_List>\n</fet>\n";
    return x;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The first argument gives the run count, at least 1, default 3; the arguments after it
    // replace the list of school sizes.
    const int runs = args.isEmpty() ? 3 : std::max(1, args.first().toInt());
    QList<int> sizes{50, 100, 200, 360};
    if (args.size() > 1) {
        sizes.clear();
        for (const QString &a : args.mid(1))
            sizes << a.toInt();
    }
    std::printf("classes  read ms  import ms  (median of %d)\n", runs);
    for (int classes : sizes) {
        // The XML is generated before the runs, so its cost is not timed.
        const QByteArray xml = school(classes);
        std::vector<double> read, imp;
        for (int r = 0; r < runs; ++r) {
            // Each run gets a fresh folder and session, so nothing written by one import is
            // present in the next.
            QTemporaryDir dir;
            Session s(dir.path());
            // The session must be prepared and loaded before the import; either failure ends the
            // program.
            if (!s.prepare() || !s.load())
                die("folder", s.error());
            QElapsedTimer t;
            t.start();
            FetSchool fet;
            QString error;
            if (!readFetXml(xml, &fet, &error))
                die("read", error);
            // The read figure covers parsing the XML only.
            read.push_back(ms(t));
            ScriptedPrompt prompt;
            t.restart();
            // The import figure covers importFet as a whole: the database write and the reload.
            const FetImportResult res = importFet(s.state(), s.db(), prompt, fet, FetImportOptions{});
            imp.push_back(ms(t));
            if (!res.done())
                die("import", res.message);
            // The import must report every class and classes x 30 grid lessons; 50 classes must
            // give 1500 lessons, or the program ends.
            if (res.summary.classes != classes || res.summary.gridLessons != classes * kLessonsPerClass)
                die("import", QStringLiteral("%1 classes, %2 lessons").arg(res.summary.classes).arg(res.summary.gridLessons));
        }
        // With an even run count the median is the upper of the two middle figures.
        std::printf("%7d  %7.0f  %9.0f\n", classes, median(read), median(imp));
        std::fflush(stdout);
    }
    return 0;
}

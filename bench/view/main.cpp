// bench_view: the schedule view with 200 classes x 16 rows (offscreen):
// building the table, a full repaint, and a key press in a lesson box with
// its analysis and repaint. Run with QT_QPA_PLATFORM=offscreen.
#include "schedule/daytable.h"
#include "ui/mainwindow.h"
#include "ui/schedulepage.h"
#include "ui/scheduleview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace raspedit;

int main(int argc, char **argv)
{
    // This is set before QApplication is built, so the offscreen platform is the one loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    ui::MainWindow w(dir.path());
    w.setFatalExitHandler([] {});
    w.resize(1600, 1000);
    w.show();
    ProgramState &st = w.st();
    st.mas_Klass.clear();
    st.mas_Nagruzka.clear();
    const int classes = 200, rows = 16;
    for (int k = 1; k <= classes; ++k)
        st.mas_Klass.append({QString::number(k), QStringLiteral("%1%2").arg(5 + k % 7).arg(QChar(u'а' + k % 5))});
    // Teacher p gets every class k with k % 60 == p, so each class has one teacher with two
    // subjects; for example, class 61 goes to teacher 1 and class 60 to teacher 0.
    for (int p = 0; p < 60; ++p) {
        QStringList row{QString::number(p), QStringLiteral("Учитель %1").arg(p), QStringLiteral("0")};
        for (int k = 1; k <= classes; ++k)
            row.append(k % 60 == p ? QStringLiteral("Математика\rФизика\r") : QString());
        st.mas_Nagruzka.append(row);
    }
    st.max_ur = rows;
    ui::ScheduleView *v = w.schedulePage()->view();
    w.schedulePage()->show();
    // Pending show and layout events are handled first, so they are not counted in the build time.
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    v->rebuild();
    const double build = t.nsecsElapsed() / 1e6;
    DayTable &tab = w.table();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= classes; ++c) {
            // Subjects alternate like a checkerboard, and each class gets room 100 + its column.
            tab.cell(r, c).ur = (r + c) % 2 ? QStringLiteral("Математика") : QStringLiteral("Физика");
            tab.cell(r, c).kab = QString::number(100 + c);
        }
    QWidget *vp = static_cast<QAbstractScrollArea *>(v->body())->viewport();
    t.restart();
    v->refresh();
    vp->repaint();
    const double paint = t.nsecsElapsed() / 1e6;
    t.restart();
    // This second repaint of unchanged content shows the painting cost without the refresh.
    vp->repaint();
    const double repaint = t.nsecsElapsed() / 1e6;

    // The cell centre is mapped from view to viewport coordinates, and clicking there opens the
    // lesson editor on row 3, class 2.
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(v, v->cellRect(3, 2).center()));
    QLineEdit *ed = v->lessonEditor();
    const int n = 20;
    double worst = 0, total = 0;
    for (int i = 0; i < n; ++i) {
        t.restart();
        // The typed character comes from the text argument and cycles through а, б, в. The time
        // includes the editor's analysis and the repaint that follows.
        QTest::sendKeyEvent(QTest::Click, ed, Qt::Key_unknown, QString(QChar(u'а' + i % 3)), Qt::NoModifier);
        vp->repaint();
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("classes %d, rows %d\n", classes, rows);
    std::printf("build (KlassCreate + layout): %.2f ms\n", build);
    std::printf("full refresh + repaint of the visible body: %.2f ms\n", paint);
    std::printf("repaint of the visible body again: %.2f ms\n", repaint);
    std::printf("key press with analysis + repaint: mean %.2f ms, worst %.2f ms (%d presses)\n", total / n, worst, n);
    return 0;
}

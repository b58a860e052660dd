// raspedit-screenshots OUTDIR: opens the window on the working folder, shows
// each page in turn and saves a PNG of the window for each (used by
// scripts/screenshot and the README).
#include "ui/mainwindow.h"
#include "ui/schedulepage.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

using raspedit::ui::MainWindow;

namespace {

// Ten fixed rounds of event processing let pending layout and paint events run before the window
// is grabbed. Nothing waits on a condition.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// The pixmap's format follows the file extension. The result goes to stdout on success and to
// stderr on failure.
bool save(MainWindow &w, const QString &path)
{
    settle();
    const bool ok = w.grab().save(path);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "raspedit-screenshots OUTDIR (run in the working folder)\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    MainWindow w(QDir::currentPath());
    w.show();
    settle();
    bool ok = true;
    // When the schedule tab is enabled, the day page (with its tool panel opened) and the grid
    // page are also saved; otherwise only the load and settings pages are saved.
    const bool school = w.tabButton(MainWindow::Tab::Raspisanie)->isEnabled();
    if (school) {
        w.SostMeuProg(true, false, false, false, false);
        if (!w.schedulePage()->toolPanelOpen())
            w.schedulePage()->LabPanInstrClick();
        // Because of "save(...) && ok", a failed save does not stop the pages that follow; ok
        // keeps track of any failure.
        ok = save(w, QDir(out).filePath(QStringLiteral("1-raspisanie.png"))) && ok;
        w.SostMeuProg(false, false, false, false, true);
        ok = save(w, QDir(out).filePath(QStringLiteral("2-setka.png"))) && ok;
    }
    w.SostMeuProg(false, true, false, false, false);
    ok = save(w, QDir(out).filePath(QStringLiteral("3-nagruzka.png"))) && ok;
    w.SostMeuProg(false, false, false, true, false);
    ok = save(w, QDir(out).filePath(QStringLiteral("4-nastroiki.png"))) && ok;
    w.setFatalExitHandler([] {});
    // The exit code is 0 only when every save succeeded.
    return ok ? 0 : 1;
}

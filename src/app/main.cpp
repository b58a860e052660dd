// raspedit: the timetable editor's window. The base folder is the working
// folder the program is started in, or DIR of --base DIR; the menu entry
// starts it with --menu: the folder opened last, else ~/.local/share/raspedit.
#include "refdata/session.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("raspedit"));
    // The program speaks Russian whatever the locale, and so do Qt's own
    // texts: the edit boxes' context menu, the file dialog, standard buttons.
    QTranslator qtRussian;
    if (qtRussian.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);
    QSettings remembered(QStringLiteral("raspedit"), QStringLiteral("raspedit"));
    const QString userData =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/raspedit");
    const raspedit::StartFolder start = raspedit::chooseStartFolder(
        QApplication::arguments().mid(1), QDir::currentPath(), remembered.value(QStringLiteral("lastFolder")).toString(),
        userData);
    if (!start.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(start.error));
        return 2;
    }
    QDir().mkpath(start.folder);
    remembered.setValue(QStringLiteral("lastFolder"), start.folder);
    raspedit::ui::MainWindow w(start.folder);
    w.show();
    return QApplication::exec();
}

// raspedit: the timetable editor's window. The base folder is the working
// folder the program is started in; there are no options.
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("raspedit"));
    raspedit::ui::MainWindow w(QDir::currentPath());
    w.show();
    return QApplication::exec();
}

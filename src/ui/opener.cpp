/*
 * Opens a path with an external program (xdg-open unless changed) run as a child process, or hands
 * it to a test handler instead. The optional callback hears of a program that cannot start, or of
 * one that ends badly within kFailureWindowMs.
 */
#include "opener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <memory>

namespace raspedit::ui {

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent) {}

void DesktopOpener::open(const QString &path, Failed failed)
{
    // With a handler set no process runs, and failed is called at once, before open() returns.
    if (m_handler) {
        if (!m_handler(path) && failed)
            failed(QStringLiteral("нет программы для таких файлов"));
        return;
    }
    auto *p = new QProcess(this);
    p->setProgram(m_program);
    p->setArguments({path});
    // Whatever the opened program prints is not ours to show.
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    // The timer is shared, so the finished handler reads the start time taken here.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString program = m_program;
    connect(p, &QProcess::errorOccurred, this, [p, failed, program](QProcess::ProcessError e) {
        // A crash is also followed by finished, which judges it; only a failed start never reaches
        // finished, so the process is deleted here.
        if (e != QProcess::FailedToStart)
            return;
        if (failed)
            failed(QStringLiteral("не найдена программа %1, которая открывает файлы").arg(program));
        p->deleteLater();
    });
    connect(p, &QProcess::finished, this, [p, failed, clock, program](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        // After 20 seconds a crash or non-zero exit counts as the opened program ending, not as a
        // failure to open: a crash at 25 s is ignored.
        if (!failed || clock->elapsed() > kFailureWindowMs)
            return;
        if (status != QProcess::NormalExit || code != 0)
            failed(QStringLiteral("ни одна программа не открыла его (%1: код %2)").arg(program).arg(code));
    });
    p->start();
}

QString savedButNotOpened(const QString &path, const QString &why)
{
    return QStringLiteral("Файл сохранён: ") + QDir::toNativeSeparators(path) +
           QStringLiteral("\r\nОткрыть его не удалось: ") + why + u'.';
}

} // namespace raspedit::ui

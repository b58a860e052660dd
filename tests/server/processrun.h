// Runs a program to its end while the test's event loop keeps running, so
// that peers living in the test itself go on answering.
#pragma once

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace raspedit::testpeers {

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

inline Run run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (p.state() != QProcess::NotRunning)
        loop.exec();
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace raspedit::testpeers

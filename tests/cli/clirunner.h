// Runs raspedit-cli as a separate process, as a user would.
#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
};

// Puts "--base BASE" before the arguments unless base is empty, waits up to 120 seconds, and keeps
// stdout as raw bytes so json() can parse it.
inline CliRun runCli(const QString &base, const QStringList &args)
{
    QProcess p;
    QStringList all;
    if (!base.isEmpty())
        all << QStringLiteral("--base") << base;
    all << args;
    p.start(QStringLiteral(RASPEDIT_CLI), all);
    p.waitForFinished(120000);
    CliRun r;
    // A crashed or killed process reports -1 instead of an exit code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

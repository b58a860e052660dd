// Opens a saved document or a folder with the desktop's program for it.
//
// QDesktopServices starts xdg-open and forgets it, so a file that no program
// can open (xdg-open exits non-zero) would pass without a word. The opener
// runs xdg-open itself and waits for it in the background: when it cannot be
// started, or it fails within a short while, `failed` is called with the
// reason in Russian (a program that opened the file and exits much later is
// not a failure of opening). Tests replace the desktop with a handler.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace raspedit::ui {

class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    explicit DesktopOpener(QObject *parent = nullptr);

    using Failed = std::function<void(const QString &why)>;
    // Starts opening `path`; returns at once. `failed` runs on this thread.
    void open(const QString &path, Failed failed = {});

    // Instead of the desktop: returns false for "no program opened it".
    void setHandler(std::function<bool(const QString &path)> handler) { m_handler = std::move(handler); }
    // The program that opens files ("xdg-open").
    void setProgram(const QString &program) { m_program = program; }

    // How long after the start a non-zero exit still means "not opened".
    static constexpr int kFailureWindowMs = 20000;

private:
    std::function<bool(const QString &)> m_handler;
    QString m_program = QStringLiteral("xdg-open");
};

// "Файл сохранён: PATH\r\nОткрыть его не удалось: WHY." for the message panel.
QString savedButNotOpened(const QString &path, const QString &why);

} // namespace raspedit::ui

// Small helpers of the window tests: finding a named control, clicking it,
// answering the window's next question, typing text and reading or closing
// the information panel.
#pragma once

#include "ui/mainwindow.h"
#include "schedule/dayfiles.h"
#include "schedule/daytable.h"
#include "ui/messagepanels.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace raspedit::ui::uitest {

template <class T>
T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

inline void click(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

// Answers the next question of the window with `answer` as soon as it shows;
// records the question's text.
inline void answerNext(MainWindow &w, const QString &answer, QString *asked = nullptr)
{
    auto *timer = new QTimer(&w);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &w, [&w, answer, asked, timer] {
        QuestionPanel *q = w.questionPanel();
        if (!q->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (asked)
            *asked = q->findChild<QLabel *>(QStringLiteral("LabelSoob1"))->text();
        (answer == QStringLiteral("Да") ? q->yes() : q->no())->click();
    });
    timer->start();
}

// Types text character by character (any alphabet), each with its press and release.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

inline QString infoText(MainWindow &w)
{
    return w.infoPanel()->isVisible() ? w.infoPanel()->text() : QString();
}

inline void closeInfo(MainWindow &w)
{
    QVERIFY(w.infoPanel()->isVisible());
    w.infoPanel()->button()->click();
}

// Fills `dir` with the demonstration school (raspedit-cli demo); with
// `todayToo`, today's date gets a day file whatever weekday it is. Returns
// what went wrong, or an empty text.
inline QString makeDemoSchool(const QString &dir, bool todayToo)
{
    QProcess cli;
    cli.start(QStringLiteral(RASPEDIT_CLI), {QStringLiteral("--base"), dir, QStringLiteral("demo")});
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
        return QStringLiteral("raspedit-cli demo failed: ") + QString::fromUtf8(cli.readAllStandardError());
    if (!todayToo)
        return {};
    const QDir r(QDir(dir).filePath(QStringLiteral("r_data")));
    const QStringList files = r.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return QStringLiteral("the demonstration school has no day files");
    const QString today = QDir(dir).filePath(dayFileName(QDate::currentDate()));
    if (!QFile::exists(today) && !QFile::copy(r.filePath(files.first()), today))
        return QStringLiteral("cannot write ") + today;
    return {};
}

// No teacher twice in one lesson row (names compared exactly).
inline bool noCoincidence(const DayTable &t)
{
    for (int i = 1; i <= t.rows(); ++i) {
        QStringList seen;
        for (int j = 1; j <= t.cols(); ++j)
            for (const QString &n : t.cell(i, j).uch.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                if (seen.contains(n))
                    return false;
                seen.append(n);
            }
    }
    return true;
}

} // namespace raspedit::ui::uitest

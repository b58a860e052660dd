// Small helpers of the window tests: finding a named control, clicking it,
// answering the window's next question, typing text and reading or closing
// the information panel.
#pragma once

#include "ui/mainwindow.h"
#include "ui/messagepanels.h"

#include <QLabel>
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

} // namespace raspedit::ui::uitest

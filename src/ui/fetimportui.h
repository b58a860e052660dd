// "Импорт из FET..." of the "Нагрузка" page: the file dialog, the choice of
// days for a file of more than seven, the question before a school with
// classes is replaced, the wait cursor, and the summary panel.
#pragma once

#include "widgets.h"

#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace raspedit::ui {

class MainWindow;
class LoadPage;

// The days of a FET file with more than seven: first and last, at most seven.
class FetDaysPanel : public FloatingPanel
{
    Q_OBJECT
public:
    FetDaysPanel(const QStringList &days, QWidget *parent);
    // Shows the panel and waits for an answer; false for "Отмена".
    bool choose(int *first, int *last);
    QComboBox *firstBox() const { return m_first; }
    QComboBox *lastBox() const { return m_last; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void answered();

private:
    void fillLast();
    QStringList m_days;
    int m_week = 7; // days of the first week: the last day offered first
    QComboBox *m_first;
    QComboBox *m_last;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    int m_answer = -1;
};

// What came in, what was renamed and what was dropped.
class FetSummaryPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit FetSummaryPanel(QWidget *parent);
    void present(const QString &text);
    QString text() const;
    QPushButton *button() const { return m_button; }

private:
    QLabel *m_text;
    QPushButton *m_button;
};

// The whole command. An empty path asks for the file with a dialog.
void importFromFet(MainWindow &w, LoadPage &page, const QString &path = QString());

} // namespace raspedit::ui

// The two panels of the "Нагрузка" page: adding or renaming a teacher or a
// class (Rct_Dob_uch_klass) and the subjects of one load cell (Rct_Spis_Predmet).
#pragma once

#include "widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

class QPushButton;

namespace raspedit::ui {

class AddPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit AddPanel(QWidget *parent);
    // Title and which inputs show: the name field, or the number and letter lists.
    void openForName(const QString &title, const QString &name);
    void openForClass(const QString &title);
    // The title (Label39), which decides what "Сохранить" does.
    QString mode() const { return m_label39->text(); }
    QString name() const { return m_edit1->text(); }          // Edit1
    QString number() const { return m_number->currentText(); } // ComboBox4
    QString letter() const { return m_letter->currentText(); } // ComboBox5
    QPushButton *saveButton() const { return m_save; }

signals:
    void saveClicked();
    void closeClicked();

private:
    // The name field, or the number and letter lists with their captions.
    void showInputs(bool classLists);

    QLabel *m_label39;
    QLineEdit *m_edit1;
    QComboBox *m_number;
    QComboBox *m_letter;
    QLabel *m_numberCaption;
    QLabel *m_letterCaption;
    QPushButton *m_save;
};

class SubjectsPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit SubjectsPanel(QWidget *parent);
    // The cell being edited: teacher id (Label41), class column (Label42),
    // grid column (Label43), the class caption and the cell's text.
    void openFor(const QString &classCaption, const QString &teacherId, const QString &classColumn, int column,
                 const QString &cellText);
    QString teacherId() const { return m_label41->text(); }
    QString classColumn() const { return m_label42->text(); }
    int column() const { return m_label43->text().toInt(); }
    QString memoText() const { return m_memo2->toPlainText(); }

signals:
    void saveClicked();
    void closeClicked();

private:
    QLabel *m_label35;
    QLabel *m_label41, *m_label42, *m_label43;
    QPlainTextEdit *m_memo2;
};

// A load cell's stored text (subjects each followed by a carriage return) as
// lines for the grid and the memo.
QString loadCellDisplay(QString text);

} // namespace raspedit::ui

// The two panels of the "Нагрузка" page: adding or renaming a teacher or a
// class (Rct_Dob_uch_klass) and the subjects of one load cell (Rct_Spis_Predmet).
#pragma once

#include "widgets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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
    QString mode() const;       // the title (Label39), which decides what "Сохранить" does
    QString name() const;       // Edit1
    QString number() const;     // ComboBox4
    QString letter() const;     // ComboBox5
    QPushButton *saveButton() const { return m_save; }

signals:
    void saveClicked();
    void closeClicked();

private:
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
    QString teacherId() const;
    QString classColumn() const;
    int column() const;
    QString memoText() const;

signals:
    void saveClicked();
    void closeClicked();

private:
    QLabel *m_label35;
    QLabel *m_label41, *m_label42, *m_label43;
    QPlainTextEdit *m_memo2;
};

} // namespace raspedit::ui

// The two panels every operation talks to the user through: the information
// panel (Rct_soob) and the yes/no question panel (Rct_soobDlg).
#pragma once

#include "widgets.h"

class QLabel;
class QPushButton;

namespace raspedit::ui {

class InfoPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit InfoPanel(QWidget *parent);
    // Message, error icon for kind 1, and the button's caption.
    void present(const QString &text, int kind);
    QPushButton *button() const { return m_button; }
    QString text() const;

    // The seven words of the information button.
    static const QStringList &captions();

signals:
    void buttonPressed(const QString &caption);

private:
    QLabel *m_text;
    QLabel *m_error;
    QPushButton *m_button;
};

class QuestionPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit QuestionPanel(QWidget *parent);
    void present(const QString &text);
    QPushButton *yes() const { return m_yes; }
    QPushButton *no() const { return m_no; }

signals:
    void answered(const QString &answer);

private:
    QLabel *m_text;
    QPushButton *m_yes;
    QPushButton *m_no;
};

// Message texts use \r and \r\n as line breaks; labels want \n.
QString displayText(const QString &s);

// The look of the panels' push buttons.
void stylePanelButton(QPushButton *b, bool primary = true);

} // namespace raspedit::ui

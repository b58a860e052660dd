/*
 * Builds the two floating panels the main window talks through: InfoPanel shows a message with one
 * button, and QuestionPanel a question with Да and Нет. Each constructor lays its panel out at
 * fixed pixel positions. present() sets the text, then makes the panel taller and moves the
 * buttons down by whatever extra height the wrapped text needs. The panels only emit signals,
 * buttonPressed with the button's caption and answered with the chosen word; what happens next is
 * up to the receiver.
 */
#include "messagepanels.h"

#include "core/prompt.h"
#include "icons.h"
#include "style.h"

#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>

namespace raspedit::ui {

// The order matters: \r\n is replaced first, so "a\r\nb" becomes "a\nb"; replacing lone \r first
// would give "a\n\nb", an empty line.
QString displayText(const QString &s)
{
    QString t = s;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

void stylePanelButton(QPushButton *b, bool primary)
{
    b->setFont(calibri(13, true));
    b->setCursor(Qt::PointingHandCursor);
    // Only the primary style has a look for the disabled state.
    if (primary)
        b->setStyleSheet(QStringLiteral(
            "QPushButton{background:#0061B0;color:white;border:none;border-radius:4px;padding:2px 10px;}"
            "QPushButton:hover{background:#1A75C0;}QPushButton:focus{border:2px solid #7FB2DD;}"
            "QPushButton:disabled{background:#A9C4DC;}"));
    else
        b->setStyleSheet(QStringLiteral(
            "QPushButton{background:#E0E0E0;color:#2D2D2D;border:none;border-radius:4px;padding:2px 10px;}"
            "QPushButton:hover{background:#D0D0D0;}QPushButton:focus{border:2px solid #9E9E9E;}"));
}

const QStringList &InfoPanel::captions()
{
    // Built once, on the first call; present() picks one of these at random for an ordinary
    // message.
    static const QStringList words = {
        QStringLiteral("Превосходно!"), QStringLiteral("Замечательно!"), QStringLiteral("Великолепно!"),
        QStringLiteral("Шикарно!"),     QStringLiteral("Восхитительно!"), QStringLiteral("Удивительно!"),
        QStringLiteral("Отлично!")};
    return words;
}

InfoPanel::InfoPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Информация"), 270, 164, parent)
{
    setObjectName(QStringLiteral("Rct_soob"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("ImgError"));
    m_error->setPixmap(icons::error(40));
    m_error->setGeometry(14, 44, 40, 40);
    m_error->hide();
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Label10"));
    // Messages are plain text, also the words of the schedule server shown here:
    // never markup, pictures or links.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFont(calibri(13));
    m_text->setGeometry(12, 34, 246, 86);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("Button1"));
    m_button->setGeometry(70, 124, 130, 28);
    stylePanelButton(m_button);
    // The signal carries the caption on show, so a receiver can tell the fatal caption Какая жаль
    // from the random praise words.
    connect(m_button, &QPushButton::clicked, this, [this] { emit buttonPressed(m_button->text()); });
}

QString InfoPanel::text() const
{
    return m_text->text();
}

void InfoPanel::present(const QString &text, int kind)
{
    m_text->setText(displayText(text));
    // Both Fatal and Error show the icon and the caption Какая жаль; any other kind is treated as
    // an information message.
    const bool fatal = kind == Prompt::Fatal || kind == Prompt::Error;
    m_error->setVisible(fatal);
    // A long message (a damaged file and what was read of it) makes the
    // panel taller instead of being cut.
    const int w = fatal ? 198 : 246;
    // The text keeps at least its 86-pixel base height and grows to 400 at most, and the panel and
    // button move by the same surplus: a text wanting 150 pixels makes the panel 228 tall with the
    // button at y 188.
    const int h = std::clamp(m_text->heightForWidth(w), 86, 400);
    m_text->setGeometry(fatal ? 60 : 12, 34, w, h);
    resize(width(), 164 + h - 86);
    m_button->move(m_button->x(), 124 + h - 86);
    if (fatal)
        m_button->setText(QStringLiteral("Какая жаль"));
    else
        m_button->setText(captions().at(QRandomGenerator::global()->bounded(int(captions().size()))));
}

QuestionPanel::QuestionPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Внимание!"), 297, 148, parent)
{
    setObjectName(QStringLiteral("Rct_soobDlg"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("LabelSoob1"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFont(calibri(13));
    m_text->setGeometry(12, 34, 273, 70);
    m_yes = new QPushButton(QStringLiteral("Да"), this);
    m_yes->setObjectName(QStringLiteral("ButtonSoob1"));
    m_yes->setGeometry(40, 110, 100, 28);
    stylePanelButton(m_yes);
    m_no = new QPushButton(QStringLiteral("Нет"), this);
    m_no->setObjectName(QStringLiteral("ButtonSoob2"));
    m_no->setGeometry(157, 110, 100, 28);
    stylePanelButton(m_no, false);
    // The answers are the literal words Да and Нет, the same words the buttons show.
    connect(m_yes, &QPushButton::clicked, this, [this] { emit answered(QStringLiteral("Да")); });
    connect(m_no, &QPushButton::clicked, this, [this] { emit answered(QStringLiteral("Нет")); });
}

void QuestionPanel::present(const QString &text)
{
    m_text->setText(displayText(text));
    // A long question (a damaged file to be replaced) makes the panel taller
    // rather than losing its lines.
    const int h = std::clamp(m_text->heightForWidth(273), 70, 400);
    m_text->setGeometry(12, 34, 273, h);
    resize(width(), 148 + h - 70);
    m_yes->move(m_yes->x(), 110 + h - 70);
    m_no->move(m_no->x(), 110 + h - 70);
}

} // namespace raspedit::ui

/*
 * Builds the two floating panels of the load page and turns a stored load cell into display lines.
 * AddPanel serves both teacher names and class number/letter: showInputs swaps which inputs are
 * visible, and the title text doubles as the mode the page reads back. SubjectsPanel keeps the
 * edited cell's teacher id, class column and grid column in three hidden labels, filled by openFor
 * and read back by its getters once "Сохранить" is pressed. Neither panel edits data; each only
 * emits saveClicked or closeClicked. Every open call sets the texts, centres the panel, then
 * focuses its first input.
 */
#include "loadpanels.h"

#include "icons.h"
#include "messagepanels.h"
#include "refdata/editing.h"
#include "style.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace raspedit::ui {

namespace {

// The icon's right edge sits 8 px inside the panel's right edge. For a 300-wide panel, x = 300 -
// 26 = 274, so the 18 px icon ends at 292. The width is read once at construction, so a later
// resize does not move the icon.
ImageButton *closeIcon(const char *name, QWidget *parent, int panelWidth)
{
    auto *c = new ImageButton(icons::close(16), parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(panelWidth - 26, 8, 18, 18);
    return c;
}

} // namespace

// Only one trailing carriage return is dropped; every other one becomes a line feed. So
// "Алгебра\rГеометрия\r" becomes "Алгебра\nГеометрия". Text with no carriage return, including
// empty text, comes back unchanged.
QString loadCellDisplay(QString text)
{
    if (text.endsWith(u'\r'))
        text.chop(1);
    text.replace(u'\r', u'\n');
    return text;
}

AddPanel::AddPanel(QWidget *parent) : FloatingPanel(QString(), 300, 150, parent)
{
    setObjectName(QStringLiteral("Rct_Dob_uch_klass"));
    setDraggable(false);
    // The base class's title label serves as Label39, so one text is both what the user reads and
    // what mode() returns for the page to decide the save action.
    m_label39 = title();
    m_label39->setObjectName(QStringLiteral("Label39"));
    auto *close = closeIcon("Image20", this, width());
    connect(close, &ImageButton::clicked, this, &AddPanel::closeClicked);

    m_edit1 = new QLineEdit(this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setFont(calibri(14));
    m_edit1->setPlaceholderText(QStringLiteral("Фамилия Имя Отчество"));
    m_edit1->setGeometry(20, 50, 260, 28);
    // Enter in the name field emits the same saveClicked as the button, so both paths reach the
    // page's one save handler.
    connect(m_edit1, &QLineEdit::returnPressed, this, &AddPanel::saveClicked);

    m_numberCaption = new QLabel(QStringLiteral("Номер"), this);
    m_numberCaption->setFont(calibri(12));
    m_numberCaption->setGeometry(60, 38, 80, 16);
    m_number = new QComboBox(this);
    m_number->setObjectName(QStringLiteral("ComboBox4"));
    m_number->setFont(calibri(14));
    m_number->addItems(classNumbers());
    m_number->setGeometry(60, 54, 80, 28);
    m_letterCaption = new QLabel(QStringLiteral("Литера"), this);
    m_letterCaption->setFont(calibri(12));
    m_letterCaption->setGeometry(160, 38, 80, 16);
    m_letter = new QComboBox(this);
    m_letter->setObjectName(QStringLiteral("ComboBox5"));
    m_letter->setFont(calibri(14));
    m_letter->addItems(classLetters());
    m_letter->setGeometry(160, 54, 80, 28);

    m_save = new QPushButton(QStringLiteral("Сохранить"), this);
    m_save->setObjectName(QStringLiteral("Button8"));
    m_save->setGeometry(90, 106, 120, 30);
    stylePanelButton(m_save);
    connect(m_save, &QPushButton::clicked, this, &AddPanel::saveClicked);
}

void AddPanel::showInputs(bool classLists)
{
    // The name field and the class lists are never visible together; the captions always follow
    // the lists.
    m_edit1->setVisible(!classLists);
    for (QWidget *w : {static_cast<QWidget *>(m_number), static_cast<QWidget *>(m_letter),
                       static_cast<QWidget *>(m_numberCaption), static_cast<QWidget *>(m_letterCaption)})
        w->setVisible(classLists);
}

void AddPanel::openForName(const QString &t, const QString &n)
{
    m_label39->setText(t);
    m_edit1->setText(n);
    showInputs(false);
    showCentred();
    m_edit1->setFocus();
}

void AddPanel::openForClass(const QString &t)
{
    m_label39->setText(t);
    // Clearing the name keeps a name left from an earlier rename out of name() while the panel is
    // in class mode.
    m_edit1->clear();
    showInputs(true);
    showCentred();
    m_number->setFocus();
}

SubjectsPanel::SubjectsPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Предметы"), 300, 330, parent)
{
    setObjectName(QStringLiteral("Rct_Spis_Predmet"));
    auto *close = closeIcon("Image15", this, width());
    connect(close, &ImageButton::clicked, this, &SubjectsPanel::closeClicked);
    m_label35 = new QLabel(this);
    m_label35->setObjectName(QStringLiteral("Label35"));
    m_label35->setAlignment(Qt::AlignCenter);
    m_label35->setFont(calibri(14, true));
    m_label35->setGeometry(10, 32, 280, 20);
    m_memo2 = new QPlainTextEdit(this);
    m_memo2->setObjectName(QStringLiteral("Memo2"));
    m_memo2->setFont(calibri(14));
    m_memo2->setGeometry(20, 56, 260, 200);
    auto *hint = new QLabel(QStringLiteral("Пишите каждый предмет с новой строки"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(calibri(12));
    hint->setStyleSheet(QStringLiteral("color:#7A7A7A;"));
    hint->setGeometry(10, 260, 280, 18);
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("Button9"));
    save->setGeometry(90, 288, 120, 30);
    stylePanelButton(save);
    connect(save, &QPushButton::clicked, this, &SubjectsPanel::saveClicked);
    // The three labels below are created but hidden at once. They only carry openFor's arguments
    // until the save handler reads them.
    m_label41 = new QLabel(this);
    m_label41->setObjectName(QStringLiteral("Label41"));
    m_label42 = new QLabel(this);
    m_label42->setObjectName(QStringLiteral("Label42"));
    m_label43 = new QLabel(this);
    m_label43->setObjectName(QStringLiteral("Label43"));
    for (QLabel *l : {m_label41, m_label42, m_label43})
        l->hide();
}

void SubjectsPanel::openFor(const QString &classCaption, const QString &teacherId, const QString &classColumn,
                            int column, const QString &cellText)
{
    m_label35->setText(classCaption);
    m_label41->setText(teacherId);
    m_label42->setText(classColumn);
    // The grid column is stored as text, and column() converts it back with toInt. That gives 0 if
    // the text were not a number.
    m_label43->setText(QString::number(column));
    // The memo gets the same one-subject-per-line form as the grid cell.
    m_memo2->setPlainText(loadCellDisplay(cellText));
    showCentred();
    m_memo2->setFocus();
}

} // namespace raspedit::ui

/*
 * Runs the whole import command from a file of a school. It takes a given path or asks for one
 * with a file dialog, then reads the file into a FetSchool while the window is busy. If the file
 * has more days than the program's week and places lessons, it asks which span of days to take. It
 * asks before replacing a school that already has classes, then calls importFet. On success it
 * refreshes the load page, schedule table, settings and arrangement lists, and shows the summary
 * panel. FetDaysPanel::choose blocks in a nested event loop, while the summary panel stays open
 * with the window disabled until its own close button.
 */
#include "fetimportui.h"

#include "fetimport/fetimport.h"
#include "loadpage.h"
#include "mainwindow.h"
#include "messagepanels.h"
#include "schedule/daytable.h"
#include "schedulepage.h"
#include "settingspage.h"
#include "style.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace raspedit::ui {

namespace {

// The wait cursor and a disabled window while the file is read or written.
class Busy
{
public:
    // The form is disabled first and pending events are pumped without user input. This lets the
    // disabled look and the wait cursor appear before the long read or import blocks the event
    // loop.
    explicit Busy(MainWindow &w) : m_w(w)
    {
        m_w.FormEnable(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Undoes the constructor in reverse order. Because it runs on every exit from the enclosing
    // block, the form is enabled again even if the guarded call leaves early.
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        m_w.FormEnable(true);
    }
    // Copying is forbidden because each copy's destructor would restore the cursor and re-enable
    // the form again.
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    MainWindow &m_w;
};

// Reuses the panel already parented to the window, found by the object name its constructor sets,
// so repeated imports share one summary panel and create it only once.
FetSummaryPanel *summaryPanel(MainWindow &w)
{
    auto *p = w.findChild<FetSummaryPanel *>(QStringLiteral("Rct_FetImport"));
    return p ? p : new FetSummaryPanel(&w);
}

} // namespace

// ---- Days ------------------------------------------------------------------------

FetDaysPanel::FetDaysPanel(const QStringList &days, QWidget *parent)
    : FloatingPanel(QStringLiteral("Импорт из FET"), 330, 170, parent), m_days(days)
{
    setObjectName(QStringLiteral("Rct_FetDays"));
    auto *text = new QLabel(QStringLiteral("В файле FET %1 дней, а в неделе программы 7.\nКакие дни перенести?")
                                .arg(days.size()),
                            this);
    text->setFont(calibri(13));
    text->setWordWrap(true);
    text->setGeometry(14, 32, 302, 40);
    const auto label = [this](const QString &t, int x) {
        auto *l = new QLabel(t, this);
        l->setFont(calibri(13));
        l->setGeometry(x, 82, 20, 24);
    };
    label(QStringLiteral("с"), 14);
    label(QStringLiteral("по"), 168);
    m_first = new QComboBox(this);
    m_first->setObjectName(QStringLiteral("ComboFetFirstDay"));
    m_first->setGeometry(34, 82, 126, 24);
    m_last = new QComboBox(this);
    m_last->setObjectName(QStringLiteral("ComboFetLastDay"));
    m_last->setGeometry(190, 82, 126, 24);
    // Each item's data is the 1-based day number, so item i holds day i+1; fillLast and choose
    // read days through currentData, never through the index.
    for (int i = 0; i < days.size(); ++i)
        m_first->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(days[i]), i + 1);
    // The first week's length is kept so fillLast can preselect the last day of that week.
    m_week = fetFirstWeekLength(days);
    // The items were added before this connection existed, so the first last-day list is filled by
    // the direct call below; afterwards every change of the first day rebuilds it.
    connect(m_first, &QComboBox::currentIndexChanged, this, [this] { fillLast(); });
    fillLast();
    m_ok = new QPushButton(QStringLiteral("Перенести"), this);
    m_ok->setObjectName(QStringLiteral("ButtonFetDaysOk"));
    m_ok->setGeometry(40, 124, 120, 28);
    stylePanelButton(m_ok);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("ButtonFetDaysCancel"));
    m_cancel->setGeometry(170, 124, 120, 28);
    stylePanelButton(m_cancel, false);
    // m_answer becomes 1 for transfer and 0 for cancel, and answered wakes the nested loop in
    // choose.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_answer = 1;
        emit answered();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_answer = 0;
        emit answered();
    });
    // The panel starts hidden; only choose shows it.
    hide();
}

// The last day goes from the first to six days after it (or the file's end),
// so the choice can never span more than seven days; it starts one school
// week (five or six days) after the first, not on a Sunday of the next week.
void FetDaysPanel::fillLast()
{
    const int first = m_first->currentData().toInt();
    m_last->clear();
    // With a 7-day week, 12 file days and first = 8, d runs from 8 to min(14, 12) = 12, giving
    // five items.
    for (int d = first; d <= std::min<int>(first + kWeekdays - 1, m_days.size()); ++d)
        m_last->addItem(QStringLiteral("%1. %2").arg(d).arg(m_days[d - 1]), d);
    // Preselects the m_week-th item, clamped to the list length: with m_week 6 and the five items
    // above, the index is min(5, 6) - 1 = 4, day 12.
    m_last->setCurrentIndex(std::min(m_last->count(), m_week) - 1);
}

bool FetDaysPanel::choose(int *first, int *last)
{
    // Clears any earlier answer so a second call does not return at once.
    m_answer = -1;
    showCentred();
    m_ok->setFocus();
    QEventLoop loop;
    connect(this, &FetDaysPanel::answered, &loop, &QEventLoop::quit);
    // The condition is checked again each time the nested loop returns; a panel hidden without an
    // answer also ends the wait, leaving m_answer at -1 and the result false.
    while (m_answer < 0 && isVisible())
        loop.exec();
    // The day numbers are written even on cancel; callers use them only when true is returned.
    hide();
    *first = m_first->currentData().toInt();
    *last = m_last->currentData().toInt();
    return m_answer == 1;
}

// ---- Summary ---------------------------------------------------------------------

FetSummaryPanel::FetSummaryPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Импорт из FET"), 460, 470, parent)
{
    setObjectName(QStringLiteral("Rct_FetImport"));
    auto *scroll = new QScrollArea(this);
    scroll->setGeometry(12, 34, 436, 384);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // setWidget below makes the scroll area own the label, so a long summary scrolls while the
    // close button stays fixed underneath.
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("LabelFetSummary"));
    m_text->setFont(calibri(13));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable so the summary can be copied with the mouse.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(m_text);
    m_button = new QPushButton(QStringLiteral("Закрыть"), this);
    m_button->setObjectName(QStringLiteral("ButtonFetClose"));
    m_button->setGeometry(165, 430, 130, 28);
    stylePanelButton(m_button);
    // Closing also re-enables the main window, which importFromFet disabled before showing this
    // panel; with a parent that is not a MainWindow only the hide happens.
    connect(m_button, &QPushButton::clicked, this, [this] {
        hide();
        if (auto *w = qobject_cast<MainWindow *>(parentWidget()))
            w->FormEnable(true);
    });
    hide();
}

void FetSummaryPanel::present(const QString &text) { m_text->setText(displayText(text)); }

QString FetSummaryPanel::text() const { return m_text->text(); }

// ---- The command -----------------------------------------------------------------

void importFromFet(MainWindow &w, LoadPage &page, const QString &chosen)
{
    QString path = chosen;
    // A non-empty path skips the dialog entirely.
    if (path.isEmpty()) {
        // Qt's own dialog, with Russian captions whatever translations are installed.
        QFileDialog dialog(&w, QStringLiteral("Импорт из FET"), w.st().adr,
                           QStringLiteral("Файлы FET (*.fet);;Все файлы (*)"));
        // Custom label texts apply to Qt's widget-based dialog, not to the platform dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файлов:"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Открыть"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
        // Cancelling, or accepting with no file, ends the command with nothing changed.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().first();
    }
    FetSchool school;
    QString error;
    bool read = false;
    {
        // The busy scope closes before any error is shown, so the message appears with the window
        // enabled and the normal cursor.
        Busy busy(w);
        read = readFetFile(path, &school, &error);
    }
    if (!read) {
        w.Rct_SoobPokaz(error, Prompt::Error);
        return;
    }
    FetImportOptions opt;
    // Only the file name, without its folder, is passed as the source name.
    opt.sourceName = QFileInfo(path).fileName();
    // The days matter only when the file places lessons on them.
    if (school.days.size() > kWeekdays && !school.starts.isEmpty()) {
        // The form is disabled around choose so only the panel takes input, and enabled again
        // before a possible return on cancel.
        FetDaysPanel days(school.days, &w);
        w.FormEnable(false);
        const bool ok = days.choose(&opt.firstDay, &opt.lastDay);
        w.FormEnable(true);
        if (!ok)
            return;
    }
    // When classes exist, a "no" answer ends the command; a "yes" sets opt.replace for importFet.
    if (!w.st().mas_Klass.isEmpty()) {
        if (!Prompt::yes(w.Dial(fetReplaceQuestion(w.st().adr))))
            return;
        opt.replace = true;
    }
    FetImportResult r;
    {
        Busy busy(w);
        r = importFet(w.st(), w.db(), w, school, opt);
    }
    // A failed import shows a message only when it carries one.
    if (!r.done()) {
        if (!r.message.isEmpty())
            w.Rct_SoobPokaz(r.message, Prompt::Error);
        return;
    }
    // The load page, the pages offered, the table's classes and the settings
    // (lesson count, rooms) show the new school at once.
    w.offerPages();
    w.schedulePage()->rebuildTable();
    page.refreshTeachers();
    {
        ProgramState &st = w.st();
        // zapret is forced to 1 only for showSettings, and its earlier value is put back
        // afterwards.
        const int zapret = st.zapret;
        st.zapret = 1;
        w.settingsPage()->showSettings();
        st.zapret = zapret;
    }
    w.settingsPage()->refreshRooms();
    // The arrangement's "максимум уроков" lists go up to the new lesson count
    // and stand at the longest imported day.
    {
        ProgramState &st = w.st();
        // The stored previous lesson count is made equal to the new one before the lists are
        // refilled.
        st.max_ur_staroe = st.max_ur;
        w.schedulePage()->fillArrangementLists(st.max_ur);
        // With rowsUsed 6 and max_ur 8 the longest day is 6; with rowsUsed 0 or 10 it is 8.
        const int longest = r.summary.rowsUsed > 0 ? std::min(r.summary.rowsUsed, st.max_ur) : st.max_ur;
        const bool second = st.settings.CheckBox3 && st.vt_sm_x > 0 && st.vt_sm_y > 0;
        w.table().CBox12 = longest;
        // With the second shift on and vt_sm_y 3, a longest day of 6 gives 3; a result below zero
        // is clamped to 0.
        w.table().CBox22 = second ? std::max(0, longest - st.vt_sm_y) : longest;
        // The visible combos, found by object name, are moved to the same values that were stored
        // in the table state.
        if (auto *box = w.findChild<QComboBox *>(QStringLiteral("CBox12")))
            box->setCurrentIndex(w.table().CBox12);
        if (auto *box = w.findChild<QComboBox *>(QStringLiteral("CBox22")))
            box->setCurrentIndex(w.table().CBox22);
    }

    // The panel is shown without a modal loop, so the command returns here and the window stays
    // disabled until the panel's close button.
    FetSummaryPanel *panel = summaryPanel(w);
    panel->present(fetSummaryText(r.summary));
    w.FormEnable(false);
    panel->showCentred();
    panel->button()->setFocus();
}

} // namespace raspedit::ui

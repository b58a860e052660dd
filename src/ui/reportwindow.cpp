/*
 * Shows the period reports in a separate stay-on-top window. One mode counts lessons given over a
 * range of dates, read from saved day files, with an optional comparison against the grid. A
 * second mode counts substitutions over the same range. A third, grid mode counts one week of the
 * grid in memory. The top bar holds the dates, the run button, the kind combo, the progress bar
 * and a copy-to-clipboard button. Flags shared between handlers are m_counting (blocks date
 * changes and reruns), m_counted (the period the table shows), m_substCounted and m_stop (asks a
 * running count to end). The schedule page disables the main window before opening this one, and
 * closing it enables the main window again.
 */
#include "reportwindow.h"

#include "analysis/grid.h"
#include "clipboard.h"
#include "core/helpers.h"
#include "icons.h"
#include "mainwindow.h"
#include "schedulepage.h"
#include "style.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTableWidget>

namespace raspedit::ui {

namespace {

// Height of the top bar; layoutBar places the table right below it.
constexpr int kBarHeight = 76;
// Fill and text colours of cells where fewer lessons were given than the grid plans.
constexpr std::uint32_t kShortfallFill = 0xFFF4B6B6;
constexpr std::uint32_t kShortfallText = 0xFF9C0006;
// "Выполнить" while it cannot count: a pale grey caption on a faded fill.
constexpr std::uint32_t kRunDisabledText = 0xFFA0A0A0;

// A one-line label 24 pixels high at the given spot; the caller keeps or drops the returned
// pointer.
QLabel *barLabel(const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    l->setFont(calibri(13));
    l->setGeometry(x, y, w, 24);
    return l;
}

} // namespace

ReportWindow::ReportWindow(MainWindow &w, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_w(w)
{
    setObjectName(QStringLiteral("TForm3"));
    resize(990, 670);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);
    setAutoFillBackground(true);

    m_bar = new QWidget(this);
    m_rect16 = new QWidget(m_bar);
    m_rect16->setObjectName(QStringLiteral("Rectangle16"));
    m_rect16->setGeometry(0, 0, 640, 40);
    barLabel(QStringLiteral("Рассчитать с"), m_rect16, 10, 8, 95);
    m_from = new DatePicker(m_rect16);
    m_from->setObjectName(QStringLiteral("sDateTimePicker4"));
    m_from->setFont(calibri(13));
    m_from->setGeometry(105, 8, 120, 24);
    barLabel(QStringLiteral("по"), m_rect16, 235, 8, 25);
    m_to = new DatePicker(m_rect16);
    m_to->setObjectName(QStringLiteral("sDateTimePicker5"));
    m_to->setFont(calibri(13));
    m_to->setGeometry(260, 8, 120, 24);

    const ProgramState &st = m_w.st();
    // The run button is a RectButton with a label on top; the label lets mouse events through, so
    // clicks reach the RectButton, and its enabled state is what Rectangle45Click checks.
    m_run = new RectButton(QString(), m_rect16);
    m_run->setObjectName(QStringLiteral("Rectangle45"));
    m_run->setFill(st.SG_zagol_fon);
    m_run->setGeometry(395, 6, 100, 28);
    m_runLabel = new QLabel(QStringLiteral("Выполнить"), m_run);
    m_runLabel->setObjectName(QStringLiteral("sSpeedButton19"));
    m_runLabel->setFont(calibri(13));
    m_runLabel->setAlignment(Qt::AlignCenter);
    m_runLabel->setGeometry(0, 0, 100, 28);
    m_runLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette lp = m_runLabel->palette();
    lp.setColor(QPalette::WindowText, argb(st.SG_zagol_text));
    lp.setColor(QPalette::Disabled, QPalette::WindowText, argb(kRunDisabledText));
    m_runLabel->setPalette(lp);

    m_plan = new QCheckBox(QStringLiteral("сравнить с сеткой"), m_rect16);
    m_plan->setObjectName(QStringLiteral("CheckBoxPlan"));
    m_plan->setFont(calibri(13));
    m_plan->setToolTip(QStringLiteral("Рядом с выданными уроками показать уроки, которые по сетке приходятся на "
                                      "дни периода с сохранённым расписанием; недоданные выделены"));
    m_plan->setGeometry(510, 8, 160, 24);

    m_kind = new QComboBox(m_bar);
    m_kind->setObjectName(QStringLiteral("ComboReport"));
    m_kind->setFont(calibri(13));
    m_kind->addItems({fulfilmentCaption(), substReportCaption()});
    m_kind->setToolTip(QStringLiteral("Какой отчёт за период рассчитать"));
    m_kind->setGeometry(10, 42, 230, 26);
    wheelOnlyWhenFocused(m_kind);

    m_progress = new QProgressBar(m_bar);
    m_progress->setObjectName(QStringLiteral("sProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setGeometry(250, 48, 200, 14);
    m_progress->hide();
    m_label23 = barLabel(QString(), m_bar, 460, 43, 200);
    m_label23->setObjectName(QStringLiteral("Label23"));
    // Right-aligned; layoutBar gives it its final place at the right edge.
    m_label12 = barLabel(QStringLiteral("Учитываются только сохраненные данные"), m_bar, 0, 41, 300);
    m_label12->setObjectName(QStringLiteral("Label12"));
    m_label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette gp = m_label12->palette();
    gp.setColor(QPalette::WindowText, argb(0xFF767171));
    m_label12->setPalette(gp);
    // Placed by layoutBar, 45 pixels in from the right edge.
    m_copy = new ImageButton(icons::copy(26), m_bar);
    m_copy->setObjectName(QStringLiteral("Image1"));
    m_copy->setToolTip(QStringLiteral("Копировать в буфер обмена"));
    m_copy->resize(30, 30);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setHorizontalHeader(new DrawnHeader(st.SG_zagol_fon, st.SG_zagol_text, m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->verticalHeader()->hide();
    m_grid->setShowGrid(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFont(calibri(13));

    connect(m_run, &RectButton::clicked, this, &ReportWindow::Rectangle45Click);
    // Both the picker's own signal and any date change lead here; the handler returns at once
    // while a count runs, so a period being counted is never cleared.
    connect(m_from, &DatePicker::picked, this, &ReportWindow::sDateTimePicker4ClosePicker);
    connect(m_to, &DatePicker::picked, this, &ReportWindow::sDateTimePicker4ClosePicker);
    // A date typed or stepped with the arrow keys counts at once, not only after
    // Enter: the table never shows the numbers of another period than the boxes.
    connect(m_from, &QDateEdit::dateChanged, this, &ReportWindow::sDateTimePicker4ClosePicker);
    connect(m_to, &QDateEdit::dateChanged, this, &ReportWindow::sDateTimePicker4ClosePicker);
    connect(m_copy, &ImageButton::clicked, this, &ReportWindow::Image1Click);
    connect(m_plan, &QCheckBox::toggled, this, &ReportWindow::planToggled);
    // Switching the kind drops whatever was counted, because the table now shows another report:
    // the substitution table starts empty, and the lesson report starts from a fresh table.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        const bool subst = substMode();
        m_plan->setVisible(!subst);
        setWindowTitle(subst ? substReportCaption() : fulfilmentCaption());
        m_label23->clear();
        m_label23->setToolTip(QString());
        m_counted.reset();
        m_substCounted = false;
        if (subst)
            showSubstTable();
        else
            NachZapolSG();
    });
    layoutBar();
}

// With the default 990 by 670 the copy button sits at x 945, the note spans x 630 to 980, and the
// table fills 990 by 594 below the bar.
void ReportWindow::layoutBar()
{
    m_bar->setGeometry(0, 0, width(), kBarHeight);
    m_copy->move(width() - 45, 6);
    m_label12->setGeometry(width() - 360, 43, 350, 24);
    m_grid->setGeometry(0, kBarHeight, width(), height() - kBarHeight);
}

void ReportWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutBar();
}

// ReportTable::NachZapolSG returns a fresh table, so the plan switch is saved first and put back.
void ReportWindow::NachZapolSG()
{
    const bool plan = m_report.showPlan;
    m_report = ReportTable::NachZapolSG(m_w.st());
    m_report.showPlan = plan;
    m_progress->setValue(0);
    showTable();
}

void ReportWindow::open(bool fulfilment)
{
    // The window keeps its place and table so the count can be followed again.
    if (m_counting) { // closed while counting and opened again: the count goes on
        show();
        raise();
        return;
    }
    resize(990, 670);
    // Centred on the screen of the main window, or on the primary screen when the main window has
    // none yet.
    if (const QScreen *s = m_w.screen() ? m_w.screen() : QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
    }
    m_label23->clear();
    m_stop = false;
    m_report.showPlan = fulfilment && m_plan->isChecked();
    NachZapolSG();
    m_kind->setVisible(fulfilment);
    // Grid mode forces the lesson report; a change of index runs the combo's handler, which resets
    // the table.
    if (!fulfilment)
        m_kind->setCurrentIndex(0);
    if (fulfilment) {
        setWindowTitle(substMode() ? substReportCaption() : fulfilmentCaption());
        m_substCounted = false;
        if (substMode())
            showSubstTable();
        m_rect16->show();
        // Runs only when the end date is not before the start date; equal dates are allowed.
        setRunEnabled(m_to->date() >= m_from->date());
        m_label12->setText(QStringLiteral("Учитываются только сохраненные данные"));
    } else {
        setWindowTitle(gridCaption());
        m_rect16->hide();
        // The week's count reads the grid in memory, the edits of the "Сетка"
        // page not yet saved included, so the label must not claim otherwise.
        m_label12->setText(QStringLiteral("Учитываются и несохраненные изменения сетки"));
    }
    show();
    raise();
    activateWindow();
    if (!fulfilment)
        RaschetVipProg(1);
}

void ReportWindow::sDateTimePicker4ClosePicker()
{
    // Date changes during a count are ignored; the period stays as counted.
    if (m_counting)
        return;
    // Any date change makes the table blank again, so it never shows numbers for a period other
    // than the one in the boxes.
    m_counted.reset();
    if (substMode()) {
        m_substCounted = false;
        showSubstTable();
        setRunEnabled(m_to->date() >= m_from->date());
        return;
    }
    NachZapolSG();
    setRunEnabled(m_to->date() >= m_from->date());
}

void ReportWindow::setRunEnabled(bool on)
{
    m_runLabel->setEnabled(on);
    // Disabled: the header colour faded most of the way to white, whatever it is.
    const QColor f = argb(m_w.st().SG_zagol_fon);
    // Each channel moves 70 percent of the way to 255: 0 becomes 178 and 100 becomes 208 (100 +
    // 155*7/10).
    const auto fade = [](int c) { return c + (255 - c) * 7 / 10; };
    const QColor faded(fade(f.red()), fade(f.green()), fade(f.blue()));
    m_run->setFill(on ? m_w.st().SG_zagol_fon : faded.rgba());
    m_run->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ReportWindow::Rectangle45Click()
{
    // The caption's state decides: a disabled "Выполнить" does not count.
    if (m_counting || !m_runLabel->isEnabled() || m_rect16->isHidden())
        return;
    if (substMode())
        countSubstitutionsNow();
    else
        RaschetVipProg(0);
}

// reg 0 counts the lesson report over the dates in the boxes; any other value counts the grid week
// with a progress maximum of 7. Both run on this thread, and the progress callback keeps the
// window responsive.
void ReportWindow::RaschetVipProg(int reg)
{
    m_counting = true;
    m_grid->setEnabled(false);
    m_rect16->setEnabled(false); // the period stays as counted until the end
    m_progress->show();
    setRunEnabled(false);
    m_progress->setValue(0);
    if (reg == 0) {
        const QDate from = m_from->date(), to = m_to->date();
        m_counted = std::make_pair(from, to); // the copy's title names this period
        // Steps are counted from the start date: 1 to 10 of a month gives a maximum of 9.
        m_progress->setMaximum(int(from.daysTo(to)));
        ReportProgress progress;
        progress.fileStarts = [this](QDate d) {
            m_label23->setText(shortDate(d));
        };
        progress.dateDone = [this](int done) {
            m_progress->setValue(done);
            // Processing events here lets a close of the window set m_stop; returning false then
            // ends the count after this date.
            QCoreApplication::processEvents();
            return !m_stop;
        };
        const FulfilmentRun run = countFulfilment(m_w.st(), m_w.db(), m_report, from, to, progress);
        m_label23->clear();
        m_label23->setToolTip(QString());
        QStringList said;
        if (!run.skipped.isEmpty())
            said << QStringLiteral("Не учтено файлов: %1").arg(run.skipped.size());
        if (!run.damaged.isEmpty())
            said << QStringLiteral("повреждено: %1").arg(run.damaged.size());
        if (!said.isEmpty()) {
            m_label23->setText(said.join(QStringLiteral(", ")));
            // The label gives only the counts, while its tooltip lists every file skipped or
            // damaged, one per line.
            m_label23->setToolTip(QStringList(run.skipped + run.damaged).join(u'\n'));
        }
    } else {
        m_progress->setMaximum(7);
        countGrid(m_w.st(), m_report);
    }
    // The run button is not re-enabled here; a date change decides it again.
    showTable();
    m_progress->hide();
    m_grid->setEnabled(true);
    m_rect16->setEnabled(true);
    m_counting = false;
}

void ReportWindow::showTable()
{
    const QList<QStringList> rows = m_report.rows();
    const QList<int> shown = m_report.shownRows();
    const int cols = int(m_report.header().size());
    m_grid->clear();
    m_grid->setColumnCount(cols);
    m_grid->setRowCount(int(rows.size()));
    m_grid->setHorizontalHeaderLabels(m_report.header());
    // Columns are wider when the plan comparison shares the cells with the counts; column 0 holds
    // the names.
    const int countWidth = m_report.showPlan ? 56 : 40;
    for (int c = 0; c < cols; ++c)
        m_grid->setColumnWidth(c, c == 0 ? 100 : countWidth);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c) {
            auto *item = new QTableWidgetItem(rows[r].value(c));
            // shown maps a displayed row back to its row in the report, which is what shortfall
            // expects; column 0 is never highlighted.
            if (c > 0 && m_report.shortfall(shown[r], c)) {
                item->setBackground(argb(kShortfallFill));
                item->setForeground(argb(kShortfallText));
                item->setToolTip(QStringLiteral("Выдано меньше, чем по сетке"));
            }
            m_grid->setItem(r, c, item);
        }
}

void ReportWindow::planToggled()
{
    // The comparison applies only while the period bar is visible, so it stays off in grid mode.
    m_report.showPlan = m_plan->isChecked() && !m_rect16->isHidden();
    showTable();
}

void ReportWindow::Image1Click()
{
    // The title describes the numbers copied: the period that was counted, even
    // if the boxes were changed since (a change empties the table anyway).
    if (substMode()) {
        const QDate from = m_counted ? m_counted->first : m_from->date();
        const QDate to = m_counted ? m_counted->second : m_to->date();
        setClipboardTable(clipboardTable(substReportHtml(m_subst, substReportTitle(from, to)), shownTexts()));
        return;
    }
    QString title = gridCaption();
    // In grid mode the title stays gridCaption; otherwise it names the counted period, or the
    // boxes when nothing was counted yet.
    if (!m_rect16->isHidden())
        title = m_counted ? fulfilmentTitle(m_counted->first, m_counted->second)
                          : fulfilmentTitle(m_from->date(), m_to->date());
    setClipboardTable(clipboardTable(reportHtml(m_report, title), reportTexts(m_report)));
}

bool ReportWindow::substMode() const
{
    // Needs both the visible period bar and the second entry of the combo; in grid mode it is
    // always false.
    return !m_rect16->isHidden() && m_kind->currentIndex() == 1;
}

void ReportWindow::setPeriodReport(PeriodReport r)
{
    m_kind->setCurrentIndex(r == PeriodReport::Substitutions ? 1 : 0);
}

ReportWindow::PeriodReport ReportWindow::periodReport() const
{
    return m_kind->currentIndex() == 1 ? PeriodReport::Substitutions : PeriodReport::Fulfilment;
}

QList<QStringList> ReportWindow::shownTexts() const
{
    // Until a count succeeds only the header row is shown.
    if (substMode())
        return m_substCounted ? m_subst.texts() : QList<QStringList>{m_subst.header()};
    return reportTexts(m_report);
}

void ReportWindow::showSubstTable()
{
    // Nothing counted: an empty report supplies the header alone.
    if (!m_substCounted)
        m_subst = SubstReport{};
    const QList<QStringList> rows = shownTexts();
    const QStringList header = rows.value(0);
    m_grid->clear();
    m_grid->setColumnCount(int(header.size()));
    // The first row of the texts is the header, so there is one table row fewer, and none at all
    // when only the header exists.
    m_grid->setRowCount(int(std::max<qsizetype>(0, rows.size() - 1)));
    m_grid->setHorizontalHeaderLabels(header);
    for (int c = 0; c < header.size(); ++c)
        m_grid->setColumnWidth(c, c == 0 ? 240 : std::max(70, QFontMetrics(m_grid->font()).horizontalAdvance(header[c]) + 16));
    for (int r = 1; r < rows.size(); ++r) {
        // The last row is drawn bold as the total.
        const bool total = r == rows.size() - 1;
        for (int c = 0; c < header.size(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].value(c));
            if (total) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            if (c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r - 1, c, item);
        }
    }
}

// Counts substitutions in one call, with no progress bar and no way to stop it; controls are
// disabled for the duration and enabled again afterwards.
void ReportWindow::countSubstitutionsNow()
{
    const QDate from = m_from->date(), to = m_to->date();
    m_counting = true;
    m_grid->setEnabled(false);
    m_rect16->setEnabled(false);
    m_kind->setEnabled(false);
    setRunEnabled(false);
    QString error;
    SubstReport r;
    const bool ok = countSubstitutions(m_w.st(), m_w.db(), from, to, r, &error);
    m_counting = false;
    m_grid->setEnabled(true);
    m_rect16->setEnabled(true);
    m_kind->setEnabled(true);
    setRunEnabled(true);
    // On failure the error goes to the main window's panel, and the previous result and the
    // counted period stay.
    if (!ok) {
        m_w.Rct_SoobPokaz(error, Prompt::Error);
        return;
    }
    m_subst = r;
    m_substCounted = true;
    m_counted = std::make_pair(from, to);
    m_label23->setText(r.notes.isEmpty() ? QStringLiteral("Дней с заменами: %1").arg(r.days)
                                         : QStringLiteral("Дней с заменами: %1, замечаний: %2").arg(r.days).arg(r.notes.size()));
    m_label23->setToolTip(r.notes.join(u'\n'));
    showSubstTable();
}

void ReportWindow::closeEvent(QCloseEvent *e)
{
    // The count notices the flag only at its next date callback.
    m_stop = true; // a count still running ends after its current date
    QWidget::closeEvent(e);
    // Closing here enables the main window again, matching the disabling done before open.
    m_w.FormEnable(true);
}

void SchedulePage::img_SB8Click()
{
    m_hover->hide();
    const MainWindow::Tab tab = m_w.activeTab();
    // On the grid page the weekday on screen is copied into the grid first, so the week count
    // includes edits not yet saved, as the window's note says.
    if (tab == MainWindow::Tab::Setka)
        screenToSetka(m_w.st(), m_w.table()); // the weekday on screen, edits included
    m_w.FormEnable(false);
    // Created once, owned by the main window, and reused on every later opening.
    if (!m_report)
        m_report = new ReportWindow(m_w, &m_w);
    m_report->open(tab == MainWindow::Tab::Raspisanie);
}

} // namespace raspedit::ui

/*
 * Runs the substitution side panel of the schedule page for the date the page is preparing. Its
 * lists come from MainWindow's cover analysis, the load and the day table: absences, lessons still
 * open, ranked ways to cover the chosen lesson, and recorded substitutions. Each action writes to
 * the database (several rows inside one Database::Transaction), may rewrite day-table cells
 * through setCellSubject, then calls SchedulePage::reloadCover. m_open, m_options and m_shownSubs
 * hold the rows of the lesson list, option list and substitution table in the same order, so
 * handlers index them by the widgets' current rows. m_month caches month counts per date, and
 * m_lastAuto keeps the last automatic cover so it can be taken back on the same date.
 */
#include "substpanel.h"

#include "core/helpers.h"
#include "mainwindow.h"
#include "opener.h"
#include "refdata/database.h"
#include "schedule/editing.h"
#include "schedulepage.h"
#include "scheduleview.h"
#include "style.h"
#include "substitution/substsheet.h"
#include "widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace raspedit::ui {

namespace {

// Section heading label built with calibri(13, true); build also uses it for the title and then
// replaces the font with a larger one.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(calibri(13, true));
    return l;
}

// The object name comes from an ASCII C string so each button can be looked up by name; the
// pointing-hand cursor marks it clickable.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(calibri(12));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Read-only table with one column per header label. Only whole rows are selected, one at a time,
// so the handlers can use currentRow() to pick a record.
QTableWidget *table(const QStringList &header, const char *name, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(header.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setFont(calibri(12));
    t->setHorizontalHeaderLabels(header);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

// wholeDay() is checked first. Otherwise one row gives, e.g., firstRow 3 → "3-й урок", and a range
// 2..4 gives "уроки 2–4".
QString rowsText(const Absence &a)
{
    if (a.wholeDay())
        return QStringLiteral("весь день");
    if (a.firstRow == a.lastRow)
        return QStringLiteral("%1-й урок").arg(a.firstRow);
    return QStringLiteral("уроки %1–%2").arg(a.firstRow).arg(a.lastRow);
}

// How a way of covering reads in the list: what is done, then why.
QString optionText(const CoverOption &o)
{
    // The head text depends on the option kind: a swap names the other row with its subject and
    // teacher, a join names the class, and a subject change adds the subject in brackets.
    QString head;
    if (o.kind == kVidSnyat)
        head = QStringLiteral("Снять урок");
    else if (o.kind == kVidPerestanovka)
        head = QStringLiteral("Поменять местами с %1-м уроком: %2 (%3)").arg(o.swapRow).arg(o.subject, o.teacher);
    else if (o.kind == kVidObedinenie)
        head = QStringLiteral("Объединить с %1: %2").arg(o.joinClass, o.teacher);
    else if (o.kind == kVidZamenaPredmetom)
        head = QStringLiteral("%1 — %2 (%3)").arg(o.teacher, o.kind, o.subject);
    else
        head = QStringLiteral("%1 — %2").arg(o.teacher, o.kind);
    // A non-empty reason goes on an indented second line; m_cands wraps words, so both lines show
    // in the option list.
    return o.reason.isEmpty() ? head : head + QStringLiteral("\n    ") + o.reason;
}

} // namespace

// Parented to the page and kept as references to the window and the page. The window supplies the
// state, the table, the database and messages; the page supplies the date and the layout.
SubstPanel::SubstPanel(MainWindow &w, SchedulePage &page) : QWidget(&page), m_w(w), m_page(page)
{
    setObjectName(QStringLiteral("PanelZameny"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);
    // The widgets are built once, then the panel starts hidden. reload does nothing while hidden,
    // so nothing is read until open shows the panel.
    build();
    hide();
}

void SubstPanel::build()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 4, 10, 6);
    v->setSpacing(4);

    auto *top = new QHBoxLayout;
    m_title = caption(QString(), this);
    m_title->setFont(calibri(14, true));
    top->addWidget(m_title, 1);
    // A flat, fixed-width close button beside the title, which takes the rest of the top row
    // through its stretch factor 1.
    auto *close = button(QStringLiteral("✕"), "ZamenyClose", this);
    close->setToolTip(QStringLiteral("Закрыть панель замен"));
    close->setFixedWidth(28);
    close->setFlat(true);
    top->addWidget(close);
    v->addLayout(top);
    m_openCount = new QLabel(this);
    m_openCount->setObjectName(QStringLiteral("ZamenyOpenCount"));
    m_openCount->setFont(calibri(13, true));
    v->addWidget(m_openCount);

    v->addWidget(caption(QStringLiteral("Отсутствуют"), this));
    // Absent teachers: name, reason and the lessons covered, one row per entry of day.absences.
    m_absTable = table({QStringLiteral("Учитель"), QStringLiteral("Причина"), QStringLiteral("Уроки")}, "ZamenyAbsences",
                       this);
    m_absTable->setColumnWidth(0, 170);
    m_absTable->setColumnWidth(1, 110);
    m_absTable->setMaximumHeight(90);
    v->addWidget(m_absTable);
    auto *absRow = new QHBoxLayout;
    m_teacher = new QComboBox(this);
    m_teacher->setObjectName(QStringLiteral("ZamenyTeacher"));
    m_teacher->setFont(calibri(12));
    m_teacher->setToolTip(QStringLiteral("Отсутствующий учитель"));
    wheelOnlyWhenFocused(m_teacher);
    absRow->addWidget(m_teacher, 3);
    // An editable combo box: the user picks a listed reason or types one, and the line edit limits
    // typed text to kMaxAbsenceReason characters.
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("ZamenyReason"));
    m_reason->setFont(calibri(12));
    m_reason->setEditable(true);
    m_reason->addItems(kAbsenceReasons);
    m_reason->lineEdit()->setMaxLength(kMaxAbsenceReason);
    m_reason->setToolTip(QStringLiteral("Причина: выберите из списка или впишите свою"));
    wheelOnlyWhenFocused(m_reason);
    absRow->addWidget(m_reason, 2);
    v->addLayout(absRow);
    auto *rowsRow = new QHBoxLayout;
    rowsRow->addWidget(new QLabel(QStringLiteral("уроки с"), this));
    // The value 0 shows the special text and means the whole day. reload sets the range to
    // 0..max(1, max_ur).
    m_from = new QSpinBox(this);
    m_from->setObjectName(QStringLiteral("ZamenyFrom"));
    m_from->setSpecialValueText(QStringLiteral("весь день"));
    m_from->setToolTip(QStringLiteral("Первый урок отсутствия; «весь день», если учителя нет весь день"));
    wheelOnlyWhenFocused(m_from);
    rowsRow->addWidget(m_from);
    rowsRow->addWidget(new QLabel(QStringLiteral("по"), this));
    // The "to" box shows "—" at its minimum, which the "from" handler sets to 0 for a whole-day
    // absence.
    m_to = new QSpinBox(this);
    m_to->setObjectName(QStringLiteral("ZamenyTo"));
    m_to->setSpecialValueText(QStringLiteral("—"));
    wheelOnlyWhenFocused(m_to);
    rowsRow->addWidget(m_to);
    rowsRow->addStretch(1);
    m_addAbs = button(QStringLiteral("Отметить отсутствие"), "ZamenyAddAbsence", this);
    rowsRow->addWidget(m_addAbs);
    m_delAbs = button(QStringLiteral("Снять отметку"), "ZamenyRemoveAbsence", this);
    m_delAbs->setToolTip(QStringLiteral("Учитель, выбранный в списке отсутствующих, на месте"));
    rowsRow->addWidget(m_delAbs);
    v->addLayout(rowsRow);

    v->addWidget(caption(QStringLiteral("Уроки без замены"), this));
    // Open lessons, one item per m_open entry in the same order.
    m_lessons = new QListWidget(this);
    m_lessons->setObjectName(QStringLiteral("ZamenyLessons"));
    m_lessons->setFont(calibri(12));
    m_lessons->setMaximumHeight(96);
    v->addWidget(m_lessons);
    v->addWidget(caption(QStringLiteral("Кем заменить"), this));
    // Ranked cover options for the chosen lesson, one item per m_options entry; word wrap shows
    // each option's reason line.
    m_cands = new QListWidget(this);
    m_cands->setObjectName(QStringLiteral("ZamenyOptions"));
    m_cands->setFont(calibri(12));
    m_cands->setWordWrap(true);
    m_cands->setAlternatingRowColors(true);
    m_cands->setMinimumHeight(110);
    v->addWidget(m_cands, 3);
    auto *assignRow = new QHBoxLayout;
    m_assign = button(QStringLiteral("Назначить"), "ZamenyAssign", this);
    m_assign->setToolTip(QStringLiteral("Записать выбранную замену (двойной щелчок по строке — то же)"));
    assignRow->addWidget(m_assign);
    m_auto = button(QStringLiteral("Подобрать замены"), "ZamenyAuto", this);
    m_auto->setToolTip(QStringLiteral("Закрыть все уроки без замены сразу: лучшие варианты по всему дню"));
    assignRow->addWidget(m_auto);
    m_undo = button(QStringLiteral("Отменить подбор"), "ZamenyUndo", this);
    m_undo->setToolTip(QStringLiteral("Вернуть замены и уроки, как они были до последнего подбора"));
    assignRow->addWidget(m_undo);
    assignRow->addStretch(1);
    v->addLayout(assignRow);

    v->addWidget(caption(QStringLiteral("Замены"), this));
    m_subsTable = table({QStringLiteral("Урок"), QStringLiteral("Класс"), QStringLiteral("Было"), QStringLiteral("Стало"),
                         QStringLiteral("Вид")},
                        "ZamenySubstitutions", this);
    m_subsTable->setColumnWidth(0, 44);
    m_subsTable->setColumnWidth(1, 50);
    m_subsTable->setColumnWidth(2, 120);
    m_subsTable->setColumnWidth(3, 120);
    m_subsTable->setMinimumHeight(90);
    v->addWidget(m_subsTable, 2);
    auto *subsRow = new QHBoxLayout;
    m_delSub = button(QStringLiteral("Убрать замену"), "ZamenyRemove", this);
    m_delSub->setToolTip(QStringLiteral("Урок, выбранный в списке замен, снова без замены"));
    subsRow->addWidget(m_delSub);
    subsRow->addStretch(1);
    m_docx = button(QStringLiteral("Лист замен: Word"), "ZamenyDocx", this);
    m_xlsx = button(QStringLiteral("Excel"), "ZamenyXlsx", this);
    m_docx->setToolTip(QStringLiteral("Лист замен на день для учительской (.docx)"));
    m_xlsx->setToolTip(QStringLiteral("Лист замен на день для учительской (.xlsx)"));
    subsRow->addWidget(m_docx);
    subsRow->addWidget(m_xlsx);
    v->addLayout(subsRow);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("ZamenyNote"));
    m_note->setWordWrap(true);
    m_note->setFont(calibri(12));
    QPalette gp = m_note->palette();
    gp.setColor(QPalette::WindowText, argb(0xFF555555));
    m_note->setPalette(gp);
    v->addWidget(m_note);

    connect(close, &QPushButton::clicked, this, &SubstPanel::closePanel);
    connect(m_addAbs, &QPushButton::clicked, this, &SubstPanel::addAbsence);
    connect(m_delAbs, &QPushButton::clicked, this, &SubstPanel::removeAbsence);
    connect(m_assign, &QPushButton::clicked, this, &SubstPanel::assign);
    // A double click on an option does the same as the "Назначить" button.
    connect(m_cands, &QListWidget::itemDoubleClicked, this, [this] { assign(); });
    connect(m_auto, &QPushButton::clicked, this, &SubstPanel::autoCoverAll);
    connect(m_undo, &QPushButton::clicked, this, &SubstPanel::undoAutoCover);
    connect(m_delSub, &QPushButton::clicked, this, &SubstPanel::removeSubstitution);
    connect(m_docx, &QPushButton::clicked, this, [this] { exportSheet(ExportFormat::Docx); });
    connect(m_xlsx, &QPushButton::clicked, this, [this] { exportSheet(ExportFormat::Xlsx); });
    // Choosing another open lesson rebuilds the options. reload blocks this signal while it
    // refills the list and calls lessonChosen itself.
    connect(m_lessons, &QListWidget::currentRowChanged, this, &SubstPanel::lessonChosen);
    // Keeps "to" no lower than "from". For example, from 3 with to 2 moves to up to 3, and from 0
    // (whole day) sets the minimum and the value of to to 0, so it shows "—".
    connect(m_from, &QSpinBox::valueChanged, this, [this](int first) {
        m_to->setMinimum(first);
        if (first == 0)
            m_to->setValue(0);
        else if (m_to->value() < first)
            m_to->setValue(first);
    });
}

QDate SubstPanel::date() const
{
    return m_page.scheduleDate();
}

// Shows the panel before the layout and reload, because reload returns early while hidden. The
// default row 0 means no cell was given, so only the lists are loaded.
void SubstPanel::open(int row, int col)
{
    show();
    m_page.layoutSubstPanel();
    reload();
    const DayTable &t = m_w.table();
    if (row <= 0 || !t.contains(row, col))
        return;
    // m_open and the list items share their order, so index i is also the list row to select.
    for (int i = 0; i < m_open.size(); ++i)
        if (m_open[i].row == row && m_open[i].col == col) {
            m_lessons->setCurrentRow(i);
            m_lessons->setFocus();
            return;
        }
    // Not an open lesson: its (first) teacher is offered as absent.
    const QStringList names = hintTeachers(t.cell(row, col).uch);
    if (!names.isEmpty()) {
        // Only the first planned teacher is offered. If that name is not among the loaded
        // teachers, findText gives -1 and the current choice stays.
        const int i = m_teacher->findText(names.first());
        if (i >= 0)
            m_teacher->setCurrentIndex(i);
    }
    m_teacher->setFocus();
}

void SubstPanel::closePanel()
{
    // Hidden first, so the page's layout can give the space back to the table.
    hide();
    m_page.layoutSubstPanel();
}

void SubstPanel::reload()
{
    // Skipped while hidden; open calls reload again once the panel is visible.
    if (isHidden())
        return;
    const ProgramState &st = m_w.st();
    const DayTable &t = m_w.table();
    const SubstitutedAnalysis &cover = m_w.cover();
    const DaySubstitutions &day = cover.day();
    const QDate d = date();
    m_title->setText(QStringLiteral("Замены на %1 (%2)").arg(day2(d), shortDate(d)));

    // Teachers of the load, by name; the choice is kept.
    const QString keepTeacher = m_teacher->currentText();
    QStringList names;
    // Names come from column 1 of each mas_Ped row, without empty names or duplicates, sorted
    // case-insensitively.
    for (const QStringList &r : st.mas_Ped)
        if (!r.value(1).isEmpty() && !names.contains(r.value(1)))
            names << r.value(1);
    names.sort(Qt::CaseInsensitive);
    // Signals are blocked so that clearing and refilling the combo box emits no change. A teacher
    // no longer listed gives indexOf -1, and max(0, …) then selects the first name.
    m_teacher->blockSignals(true);
    m_teacher->clear();
    m_teacher->addItems(names);
    m_teacher->setCurrentIndex(std::max(0, int(names.indexOf(keepTeacher))));
    m_teacher->blockSignals(false);
    // max(1, max_ur) keeps at least one lesson selectable even when max_ur is 0. The "to" range
    // starts at the current "from" value so the two stay ordered.
    m_from->setRange(0, std::max(1, st.max_ur));
    m_to->setRange(m_from->value(), std::max(1, st.max_ur));

    m_absTable->setRowCount(int(day.absences.size()));
    for (int i = 0; i < day.absences.size(); ++i) {
        const Absence &a = day.absences[i];
        // The current name for the teacher id is shown, with the name stored in the absence passed
        // as well.
        const QString who = currentTeacherName(st, a.teacherId, a.teacherName);
        m_absTable->setItem(i, 0, new QTableWidgetItem(who));
        m_absTable->setItem(i, 1, new QTableWidgetItem(a.reason));
        m_absTable->setItem(i, 2, new QTableWidgetItem(rowsText(a)));
        m_absTable->item(i, 0)->setToolTip(who);
        m_absTable->item(i, 1)->setToolTip(a.reason);
    }

    // Open lessons; the chosen one stays chosen while it is open.
    const int keepRow = m_lessons->currentRow() >= 0 ? m_open.value(m_lessons->currentRow()).row : 0;
    const int keepCol = m_lessons->currentRow() >= 0 ? m_open.value(m_lessons->currentRow()).col : 0;
    m_open = openLessons(st, t, day, cover.applied());
    m_lessons->blockSignals(true);
    m_lessons->clear();
    int chosen = -1;
    // Each item reads like "3-й урок, <column header>: <subject> — <absent teacher>", with the
    // reason in its tooltip.
    for (int i = 0; i < m_open.size(); ++i) {
        const OpenLesson &l = m_open[i];
        auto *it = new QListWidgetItem(QStringLiteral("%1-й урок, %2: %3 — %4")
                                           .arg(l.row)
                                           .arg(t.header(l.col), l.subject, l.absent),
                                       m_lessons);
        it->setToolTip(QStringLiteral("%1 отсутствует (%2)").arg(l.absent, l.reason));
        if (l.row == keepRow && l.col == keepCol)
            chosen = i;
    }
    m_lessons->blockSignals(false);
    // Falls back to the first open lesson; with no open lessons chosen stays -1 and the list has
    // no current row.
    if (chosen < 0 && !m_open.isEmpty())
        chosen = 0;
    m_lessons->setCurrentRow(chosen);
    // Called explicitly because setCurrentRow emits nothing when the row number stays the same,
    // while m_open may have changed behind it.
    lessonChosen();

    // With no absences the label says so; otherwise it shows how many lessons are still open. Its
    // colour depends only on whether m_open is empty.
    m_openCount->setText(day.absences.isEmpty() ? QStringLiteral("Отсутствующих нет")
                                                : QStringLiteral("не закрыто: %1").arg(m_open.size()));
    QPalette op = m_openCount->palette();
    op.setColor(QPalette::WindowText, argb(m_open.isEmpty() ? 0xFF2E7D32 : 0xFFC62828));
    m_openCount->setPalette(op);

    // Recorded substitutions; one that no longer holds is grey with the reason.
    m_shownSubs = day.substitutions;
    m_subsTable->setRowCount(int(m_shownSubs.size()));
    // Maps each applied entry's index field to the entry. Row i of the table is then looked up by
    // that index, so applied entries must carry the position of their substitution in
    // day.substitutions.
    QHash<int, const AppliedSubstitution *> applied;
    for (const AppliedSubstitution &a : cover.applied())
        applied.insert(a.index, &a);
    for (int i = 0; i < m_shownSubs.size(); ++i) {
        const Substitution &s = m_shownSubs[i];
        // "Было" is the old subject, followed by ", " and the planned teachers when there are any.
        const QString was = s.teachersBefore.isEmpty() ? s.subjectBefore : s.subjectBefore + QStringLiteral(", ") + s.teachersBefore;
        const QString teacherNow = currentTeacherName(st, s.teacherId, s.teacherAfter);
        // For the kVidSnyat kind "Стало" is a dash; otherwise it shows the new subject and the
        // current name of the new teacher.
        const QString now = s.kind == kVidSnyat ? QStringLiteral("—") : s.subjectAfter + QStringLiteral(", ") + teacherNow;
        const QStringList cells = {QString::number(s.row), s.klass, was, now, s.kind};
        const AppliedSubstitution *a = applied.value(int(i));
        // A substitution holds only if it has an applied entry marked applied. Otherwise it is
        // greyed, and the tooltip gives that entry's reason, or nothing after the colon when there
        // is no entry.
        const bool holds = a && a->applied;
        for (int c = 0; c < cells.size(); ++c) {
            auto *it = new QTableWidgetItem(cells[c]);
            it->setToolTip(holds ? (s.note.isEmpty() ? cells[c] : cells[c] + u'\n' + s.note)
                                 : QStringLiteral("Не действует: %1").arg(a ? a->reason : QString()));
            if (!holds)
                it->setForeground(argb(0xFF9E9E9E));
            m_subsTable->setItem(i, c, it);
        }
    }
    // Undo is offered only for an automatic cover made on the date now shown. Removing,
    // auto-covering and export are each offered only when their list has entries.
    m_undo->setEnabled(m_lastAuto && m_lastAuto->date == d);
    m_delAbs->setEnabled(!day.absences.isEmpty());
    m_delSub->setEnabled(!m_shownSubs.isEmpty());
    m_auto->setEnabled(!m_open.isEmpty());
    m_docx->setEnabled(!m_shownSubs.isEmpty());
    m_xlsx->setEnabled(!m_shownSubs.isEmpty());
}

// Returns the cached counts while the date is unchanged. On failure it shows the error, returns
// false and leaves the cache as it was.
bool SubstPanel::monthCounts(QHash<QString, int> &out)
{
    // The month's other dates do not change from here: counted once per date
    // (the panel repaints with every change of the table).
    if (m_monthDate == date()) {
        out = m_month;
        return true;
    }
    QString error;
    if (monthlyCoverCounts(m_w.db(), m_w.st(), date(), out, &error)) {
        m_month = out;
        m_monthDate = date();
        return true;
    }
    m_w.Rct_SoobPokaz(error, Prompt::Error);
    return false;
}

void SubstPanel::lessonChosen()
{
    // The option list and m_options are cleared together so that item k of m_cands always matches
    // m_options[k].
    m_cands->clear();
    m_options.clear();
    const int i = m_lessons->currentRow();
    if (i < 0 || i >= m_open.size()) {
        m_assign->setEnabled(false);
        return;
    }
    QHash<QString, int> month;
    if (!monthCounts(month))
        return;
    const OpenLesson &l = m_open[i];
    // suggestCover ranks the ways to cover lesson (row, col) using the day's records and the month
    // counts. The list shows them in that order and selects the first.
    m_options = suggestCover(m_w.st(), m_w.table(), m_w.cover().day(), month, l.row, l.col);
    for (const CoverOption &o : m_options)
        new QListWidgetItem(optionText(o), m_cands);
    if (!m_options.isEmpty())
        m_cands->setCurrentRow(0);
    m_assign->setEnabled(!m_options.isEmpty());
}

// Writes into the live day table. freeRoom is set when a lesson is cancelled, so the cell's room
// is cleared too.
void SubstPanel::setCellSubject(int row, int col, const QString &subject, bool freeRoom)
{
    DayCell &c = m_w.table().cell(row, col);
    c.ur = subject;
    c.uch.clear(); // derived again from the load
    if (freeRoom)
        c.kab.clear();
}

bool SubstPanel::apply(const OpenLesson &l, const CoverOption &o)
{
    // A kVidPerestanovka option is applied by swapping rows l.row and o.swapRow in column l.col,
    // with no database write, so it leaves no substitution record.
    if (o.kind == kVidPerestanovka) {
        // A change of the day's table, as dragging the lesson would be: nothing is recorded.
        EditContext c{m_w.st(), m_w.table(), m_w.analysis(), false, {}};
        exchangeCells(c, l.row, o.swapRow, l.col);
        m_w.table().cell(l.row, l.col).uch.clear();
        m_w.table().cell(o.swapRow, l.col).uch.clear();
        return true;
    }
    // Every other kind becomes one Substitution record for this date and is saved first. If saving
    // fails, the table is not touched.
    const Substitution s = substitutionFor(date(), l.row, l.klass, l.subject, l.teachers, o);
    QString error;
    if (!saveSubstitution(m_w.db(), s, &error)) {
        m_w.Rct_SoobPokaz(error, Prompt::Error);
        return false;
    }
    const DayCell &c = m_w.table().cell(l.row, l.col);
    const bool cancel = s.kind == kVidSnyat;
    // The cell is rewritten only when its subject differs from subjectAfter, or when a
    // cancellation leaves a room in it. For example, a cancelled lesson whose cell still names a
    // room gets subjectAfter and an empty room.
    if (c.ur != s.subjectAfter || (cancel && !c.kab.isEmpty()))
        setCellSubject(l.row, l.col, s.subjectAfter, cancel);
    return true;
}

void SubstPanel::assign()
{
    const int i = m_lessons->currentRow();
    const int k = m_cands->currentRow();
    // Both selections must point inside their lists; either list can be empty, and then nothing
    // happens.
    if (i < 0 || i >= m_open.size() || k < 0 || k >= m_options.size())
        return;
    const OpenLesson l = m_open[i];
    const CoverOption o = m_options[k];
    if (!apply(l, o))
        return;
    // The note uses the table's column header for the class and a wording chosen by the option
    // kind.
    const QString klass = m_w.table().header(l.col);
    if (o.kind == kVidSnyat)
        m_note->setText(QStringLiteral("%1-й урок %2 снят.").arg(l.row).arg(klass));
    else if (o.kind == kVidPerestanovka)
        m_note->setText(QStringLiteral("%1: %2-й и %3-й уроки поменялись местами.").arg(klass).arg(l.row).arg(o.swapRow));
    else
        m_note->setText(QStringLiteral("%1-й урок %2: %3.").arg(l.row).arg(klass, o.teacher));
    // After any successful change the page reloads the cover, which the panel's lists are built
    // from.
    m_page.reloadCover();
}

void SubstPanel::addAbsence()
{
    const ProgramState &st = m_w.st();
    Absence a;
    a.date = date();
    a.teacherName = m_teacher->currentText();
    // An id of 0 or less means the typed or chosen name is not one of the load's teachers, so
    // nothing is saved.
    a.teacherId = teacherIdOf(st, a.teacherName);
    if (a.teacherId <= 0) {
        m_w.Rct_SoobPokaz(QStringLiteral("Выберите учителя из списка"), Prompt::Error);
        return;
    }
    a.reason = m_reason->currentText().trimmed();
    // An empty reason, after trimming, is stored as kPrichinaDrugoe.
    if (a.reason.isEmpty())
        a.reason = kPrichinaDrugoe;
    a.firstRow = m_from->value();
    // firstRow 0 means the whole day, and lastRow is then 0 too. Otherwise lastRow is at least
    // firstRow: from 3 and to 2 store 3..3.
    a.lastRow = a.firstRow > 0 ? std::max(m_to->value(), a.firstRow) : 0;
    QString error;
    bool replaced = false;
    // saveAbsence reports through replaced whether an existing mark was changed, and the note
    // wording follows that flag.
    if (!saveAbsence(m_w.db(), a, &error, &replaced)) {
        m_w.Rct_SoobPokaz(error, Prompt::Error);
        return;
    }
    m_note->setText(QStringLiteral("%1 %2: %3, %4.")
                        .arg(a.teacherName, replaced ? QStringLiteral("— отметка изменена") : QStringLiteral("отсутствует"),
                             a.reason, rowsText(a)));
    m_page.reloadCover();
}

void SubstPanel::removeAbsence()
{
    const ProgramState &st = m_w.st();
    const DaySubstitutions day = m_w.cover().day();
    // The table rows follow day.absences in order, so the current row indexes the copied day
    // directly.
    const int i = m_absTable->currentRow();
    if (i < 0 || i >= day.absences.size()) {
        m_w.Rct_SoobPokaz(QStringLiteral("Выберите учителя в списке отсутствующих"), Prompt::Error);
        return;
    }
    const Absence a = day.absences[i];
    const QString who = currentTeacherName(st, a.teacherId, a.teacherName);
    // The substitutions made for this teacher's lessons go with the mark, if the user wants.
    QList<Substitution> theirs;
    // A substitution belongs to this absence when its row is covered and its planned teachers
    // include the teacher under either the stored name or the current one.
    for (const Substitution &s : day.substitutions) {
        const QStringList planned = hintTeachers(s.teachersBefore);
        if (a.coversRow(s.row) && (planned.contains(a.teacherName) || planned.contains(who)))
            theirs << s;
    }
    bool withSubs = false;
    // "Yes" removes the substitutions as well, "Нет" removes only the mark, and any other answer
    // cancels the whole action.
    if (!theirs.isEmpty()) {
        const QString answer = m_w.Dial(QStringLiteral("На уроки учителя %1 записаны замены (%2). Убрать и их?")
                                            .arg(who)
                                            .arg(theirs.size()));
        if (Prompt::yes(answer))
            withSubs = true;
        else if (answer != QStringLiteral("Нет"))
            return;
    }
    QString error;
    bool found = false;
    // The absence and any chosen substitutions are removed in one transaction, and every failure
    // returns before commit.
    Database::Transaction tx(m_w.db());
    if (!tx.ok() || !raspedit::removeAbsence(m_w.db(), a.date, a.teacherId, a.teacherName, &found, &error)) {
        // When the transaction failed to start, error is still empty, so the database's last error
        // is shown instead.
        m_w.Rct_SoobPokaz(error.isEmpty() ? m_w.db().lastError() : error, Prompt::Error);
        return;
    }
    if (withSubs)
        for (const Substitution &s : theirs)
            if (!raspedit::removeSubstitution(m_w.db(), s.date, s.row, s.klass, &found, &error)) {
                m_w.Rct_SoobPokaz(error, Prompt::Error);
                return;
            }
    if (!tx.commit()) {
        m_w.Rct_SoobPokaz(QStringLiteral("Не удалось записать: %1").arg(m_w.db().lastError()), Prompt::Error);
        return;
    }
    // Cells are restored only after the commit succeeds, and only where the substitution changed
    // the subject and the cell still shows subjectAfter, so later hand edits stay.
    if (withSubs)
        for (const Substitution &s : theirs) {
            const int col = classColumnOf(st, s.klass);
            if (s.subjectAfter != s.subjectBefore && m_w.table().contains(s.row, col) &&
                m_w.table().cell(s.row, col).ur == s.subjectAfter)
                setCellSubject(s.row, col, s.subjectBefore, false);
        }
    m_note->setText(QStringLiteral("%1 на месте.").arg(who));
    m_page.reloadCover();
}

void SubstPanel::removeSubstitution()
{
    const int i = m_subsTable->currentRow();
    // m_shownSubs holds exactly the table's rows, so the current row indexes it directly.
    if (i < 0 || i >= m_shownSubs.size()) {
        m_w.Rct_SoobPokaz(QStringLiteral("Выберите замену в списке"), Prompt::Error);
        return;
    }
    const Substitution s = m_shownSubs[i];
    QString error;
    bool found = false;
    if (!raspedit::removeSubstitution(m_w.db(), s.date, s.row, s.klass, &found, &error)) {
        m_w.Rct_SoobPokaz(error, Prompt::Error);
        return;
    }
    // The cell gets back the lesson as planned when the substitution had changed it.
    const int col = classColumnOf(m_w.st(), s.klass);
    // contains() also guards a class that no longer maps to a valid column.
    if (s.subjectAfter != s.subjectBefore && m_w.table().contains(s.row, col) &&
        m_w.table().cell(s.row, col).ur == s.subjectAfter)
        setCellSubject(s.row, col, s.subjectBefore, false);
    m_note->setText(QStringLiteral("Замена убрана: %1-й урок, %2.").arg(s.row).arg(s.klass));
    m_page.reloadCover();
}

// Covers every open lesson at once. All substitutions are saved in one transaction first, then the
// cells are changed, and what changed is kept in m_lastAuto for undo.
void SubstPanel::autoCoverAll()
{
    const ProgramState &st = m_w.st();
    DayTable &t = m_w.table();
    QHash<QString, int> month;
    if (!monthCounts(month))
        return;
    const AutoCover ac = autoCover(st, t, m_w.cover().day(), m_w.cover().applied(), month);
    // With no items, an empty left list means nothing was open, shown as information; otherwise
    // every open lesson failed, shown as an error.
    if (ac.items.isEmpty()) {
        m_w.Rct_SoobPokaz(ac.left.isEmpty() ? QStringLiteral("Все уроки отсутствующих учителей уже закрыты")
                                            : QStringLiteral("Подобрать замену не удалось ни для одного урока"),
                          ac.left.isEmpty() ? Prompt::Info : Prompt::Error);
        return;
    }
    AutoStep step;
    step.date = date();
    Database::Transaction tx(m_w.db());
    QString error;
    if (!tx.ok()) {
        m_w.Rct_SoobPokaz(m_w.db().lastError(), Prompt::Error);
        return;
    }
    for (const AutoCoverItem &it : ac.items) {
        const Substitution s =
            substitutionFor(step.date, it.lesson.row, it.lesson.klass, it.lesson.subject, it.lesson.teachers, it.choice);
        if (!saveSubstitution(m_w.db(), s, &error)) {
            m_w.Rct_SoobPokaz(error, Prompt::Error);
            return; // rolled back; the table is untouched so far
        }
        step.added << s;
    }
    if (!tx.commit()) {
        m_w.Rct_SoobPokaz(QStringLiteral("Не удалось записать замены: %1").arg(m_w.db().lastError()), Prompt::Error);
        return;
    }
    // Runs only after a successful commit. A cancellation leaves the subject empty, and only the
    // cells actually rewritten are recorded, with their old subject and room.
    for (const AutoCoverItem &it : ac.items) {
        const DayCell &c = t.cell(it.lesson.row, it.lesson.col);
        const bool cancel = it.choice.kind == kVidSnyat;
        const QString after = cancel ? QString() : it.choice.subject;
        if (c.ur != after || (cancel && !c.kab.isEmpty())) {
            step.cells << AutoStep::Cell{it.lesson.row, it.lesson.col, c.ur, c.kab};
            setCellSubject(it.lesson.row, it.lesson.col, after, cancel);
        }
    }
    // Replaces any earlier step, so only the most recent automatic cover can be taken back.
    m_lastAuto = step;
    m_note->setText(ac.left.isEmpty()
                        ? QStringLiteral("Подобрано замен: %1. Проверьте список замен: любую можно убрать и назначить иначе.")
                              .arg(ac.items.size())
                        : QStringLiteral("Подобрано замен: %1, не удалось закрыть: %2.").arg(ac.items.size()).arg(ac.left.size()));
    m_page.reloadCover();
}

void SubstPanel::undoAutoCover()
{
    // Nothing happens unless the stored step belongs to the date now shown and the user confirms.
    if (!m_lastAuto || m_lastAuto->date != date())
        return;
    if (!Prompt::yes(m_w.Dial(QStringLiteral("Отменить подбор замен (%1)?").arg(m_lastAuto->added.size()))))
        return;
    const AutoStep step = *m_lastAuto;
    // Only what the automatic cover left as it was goes back: a substitution
    // changed by hand since stays.
    const DaySubstitutions &day = m_w.cover().day();
    Database::Transaction tx(m_w.db());
    QString error;
    bool found = false;
    if (!tx.ok()) {
        m_w.Rct_SoobPokaz(m_w.db().lastError(), Prompt::Error);
        return;
    }
    // A substitution is removed only if the day still holds an equal one, so a record replaced by
    // hand since then is left alone.
    for (const Substitution &s : step.added)
        if (day.substitutions.contains(s) && !raspedit::removeSubstitution(m_w.db(), s.date, s.row, s.klass, &found, &error)) {
            m_w.Rct_SoobPokaz(error, Prompt::Error);
            return;
        }
    if (!tx.commit()) {
        m_w.Rct_SoobPokaz(QStringLiteral("Не удалось записать: %1").arg(m_w.db().lastError()), Prompt::Error);
        return;
    }
    DayTable &t = m_w.table();
    for (const AutoStep::Cell &c : step.cells) {
        if (!t.contains(c.row, c.col))
            continue;
        const Substitution *s = nullptr;
        // Finds the added substitution for this cell by row and class column; if several match,
        // the last one wins.
        for (const Substitution &a : step.added)
            if (a.row == c.row && classColumnOf(m_w.st(), a.klass) == c.col)
                s = &a;
        // Restored only when that substitution is still recorded and the cell still shows its
        // subjectAfter. setCellSubject clears uch and leaves the room, so the old room is set back
        // afterwards.
        if (s && day.substitutions.contains(*s) && t.cell(c.row, c.col).ur == s->subjectAfter) {
            setCellSubject(c.row, c.col, c.ur, false);
            t.cell(c.row, c.col).kab = c.kab;
        }
    }
    // Cleared after a successful undo so the same step cannot be taken back twice.
    m_lastAuto.reset();
    m_note->setText(QStringLiteral("Подбор замен отменён."));
    m_page.reloadCover();
}

void SubstPanel::exportSheet(ExportFormat f)
{
    QStringList skipped;
    // sheetLines builds the sheet's lines from the state, the table and the day's records, and
    // collects the entries it left out in skipped.
    const QList<SheetLine> lines = sheetLines(m_w.st(), m_w.table(), m_w.cover().day(), &skipped);
    const ExportResult r = exportSubstSheet(m_w.st(), date(), lines, f);
    if (!r.ok) {
        m_w.Rct_SoobPokaz(r.error, Prompt::Error);
        return;
    }
    // Left-out entries are reported only after a successful export; the saved file is then opened.
    if (!skipped.isEmpty())
        m_note->setText(QStringLiteral("Не вошли в лист: ") + skipped.join(QStringLiteral("; ")));
    m_w.openSaved(r.path);
}

} // namespace raspedit::ui

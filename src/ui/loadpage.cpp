/*
 * Builds and drives the "Нагрузка" tab. It has a bar of round action buttons with the import
 * button at its right end, a list of teachers on the left, and a one-row grid on the right whose
 * columns are classes and whose cells hold the chosen teacher's subjects. Choosing a teacher goes
 * from refreshTeachers to SGPedFIOCellClick to fillLoadRow. The teacher's id is stored in the
 * hidden Label40, which the menu handlers read, and that teacher's row is read from the Nagruzka
 * table. Edits open AddPanel or SubjectsPanel with the window disabled. Their save signals call
 * the refdata editing functions, and afterEdit refreshes pages and reselects the teacher and
 * column the result reports.
 */
#include "loadpage.h"

#include "core/helpers.h"
#include "fetimportui.h"
#include "icons.h"
#include "loadpanels.h"
#include "messagepanels.h"
#include "schedulepage.h"
#include "mainwindow.h"
#include "refdata/database.h"
#include "refdata/editing.h"
#include "refdata/loading.h"
#include "style.h"
#include "widgets.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace raspedit::ui {

namespace {

// Lowest height of a teacher row; a row with a wrapped name grows past it.
constexpr int kTeacherRowHeight = 24;

// Grey centred text shown in place of a list or grid that has no rows.
QLabel *emptyLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(calibri(14));
    l->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    return l;
}

} // namespace

LoadPage::LoadPage(MainWindow &w) : QWidget(&w), m_w(w)
{
    setObjectName(QStringLiteral("Tab_2"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Rectangle64"));
    m_bar->setMouseTracking(true);
    // Over the bar or the load grid every action button gets its plain outline.
    auto *plainOutlines = new MouseMoveFilter(this, [this] { resetActionOutlines(); });
    m_bar->installEventFilter(plainOutlines);
    // The order matters: m_actions[0], [1] and [2] are wired to Rectangle68Click, Rectangle66Click
    // and Rectangle72Click below.
    const struct
    {
        const char *name, *hint;
        QPixmap (*icon)(int);
    } actions[3] = {{"Rectangle68", "Добавить учителя", icons::addTeacher},
                    {"Rectangle66", "Добавить класс", icons::addClass},
                    {"Rectangle72", "Удалить ВСЁ", icons::deleteAll}};
    for (int i = 0; i < 3; ++i) {
        auto *b = new RectButton(QString(), m_bar);
        b->setObjectName(QLatin1String(actions[i].name));
        b->setToolTip(QString::fromUtf8(actions[i].hint));
        // 40-wide buttons, 50 apart, at x 10, 60 and 110.
        b->setGeometry(10 + 50 * i, 6, 40, 40);
        b->setRadius(20);
        b->setFill(0xFFFFFFFF);
        b->setStroke(kActionOutline, 2);
        b->setIcon(actions[i].icon(24));
        // Hovering one button highlights it and returns the other two to the plain outline.
        connect(b, &RectButton::hovered, this, [this, b] { hoverAction(b); });
        m_actions[i] = b;
    }
    connect(m_actions[0], &RectButton::clicked, this, &LoadPage::Rectangle68Click);
    connect(m_actions[1], &RectButton::clicked, this, &LoadPage::Rectangle66Click);
    connect(m_actions[2], &RectButton::clicked, this, &LoadPage::Rectangle72Click);
    m_loadCaption = new QLabel(QStringLiteral("Нагрузка"), m_bar);
    m_loadCaption->setFont(calibri(16, true));
    m_loadCaption->setStyleSheet(QStringLiteral("color:#2D2D2D;"));
    m_loadCaption->setGeometry(176, 14, 400, 24);
    // A school and its timetable from FET (fetimportui.cpp), at the bar's right end.
    auto *fet = new RectButton(QStringLiteral("Импорт из FET..."), m_bar);
    fet->setObjectName(QStringLiteral("RectFetImport"));
    fet->resize(150, 28);
    fet->setRadius(14);
    fet->setFill(0xFFFFFFFF);
    fet->setStroke(kActionOutline, 2);
    // Only the size is set here; resizeEvent places the button, finding it by object name.
    connect(fet, &RectButton::clicked, this, [this] { importFromFet(m_w, *this); });

    m_teachers = new QWidget(this);
    m_teachers->setObjectName(QStringLiteral("Rectangle77"));
    addShadow(m_teachers);
    auto *caption = new QLabel(QStringLiteral("Учителя"), m_teachers);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(calibri(13, true));
    caption->setStyleSheet(QStringLiteral("background:#E0E0E0;color:#2D2D2D;"));
    caption->setGeometry(0, 0, 162, 26);
    m_noTeachers = emptyLabel(QStringLiteral("Список учителей пуст"), m_teachers);
    // Column 0 holds the teacher id and is hidden; column 1 shows the name. refreshTeachers and
    // SGPedFIOCellClick read the id from column 0.
    m_sgPed = new QTableWidget(0, 2, m_teachers);
    m_sgPed->setObjectName(QStringLiteral("SGPedFIO"));
    m_sgPed->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("fio")});
    m_sgPed->horizontalHeader()->hide();
    m_sgPed->verticalHeader()->hide();
    m_sgPed->setColumnHidden(0, true);
    m_sgPed->setColumnWidth(1, 140);
    // The name column takes the viewport's width, and the rows their names'
    // height, whenever that width changes (a vertical scroll bar comes or goes).
    m_sgPed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sgPed->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The page watches the viewport's resize events in eventFilter to re-fit the name column and
    // row heights.
    m_sgPed->viewport()->installEventFilter(this);
    m_sgPed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgPed->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sgPed->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgPed->setFont(calibri(13));
    m_sgPed->setShowGrid(false);
    m_sgPed->setAlternatingRowColors(true); // where one wrapped name ends and the next begins
    m_sgPed->setWordWrap(true);
    m_sgPed->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_sgPed, &QTableWidget::cellClicked, this, [this] { SGPedFIOCellClick(); });
    // Also reacts to keyboard moves; a change of column only within the same row does not reload
    // the load row.
    connect(m_sgPed, &QTableWidget::currentCellChanged, this, [this](int row, int, int prev, int) {
        if (row != prev)
            SGPedFIOCellClick();
    });

    // Never shown: it holds the chosen teacher's id, which selectedTeacherId and the menu handlers
    // read.
    m_label40 = new QLabel(this);
    m_label40->setObjectName(QStringLiteral("Label40"));
    m_label40->hide();

    m_noClasses = emptyLabel(QStringLiteral("Список классов пуст"), this);
    m_sgPredmet = new QTableWidget(0, 1, this);
    m_sgPredmet->setObjectName(QStringLiteral("SGPredmet"));
    // The header is painted with the background and text colours kept in the program state.
    m_sgPredmet->setHorizontalHeader(new DrawnHeader(m_w.st().SG_zagol_fon, m_w.st().SG_zagol_text, m_sgPredmet));
    m_sgPredmet->verticalHeader()->hide();
    m_sgPredmet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sgPredmet->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sgPredmet->setFont(calibri(13));
    // One line per subject: a subject too long for the column is cut with "…"
    // (the cell's hint lists them whole) rather than wrapped below the row.
    m_sgPredmet->setWordWrap(false);
    m_sgPredmet->setTextElideMode(Qt::ElideRight);
    m_sgPredmet->setContextMenuPolicy(Qt::CustomContextMenu);
    m_sgPredmet->setMouseTracking(true);
    m_sgPredmet->viewport()->setMouseTracking(true);
    // The same filter as the bar's, so moving over the grid also clears the action buttons' hover
    // outlines.
    m_sgPredmet->viewport()->installEventFilter(plainOutlines);
    m_sgPredmet->hide();
    connect(m_sgPredmet, &QTableWidget::cellClicked, this, [this](int, int c) { SGPredmetClick(c); });
    connect(m_sgPredmet, &QTableWidget::cellDoubleClicked, this, [this](int, int c) { SGPredmetDblCl(c); });

    m_teacherMenu = new QMenu(this);
    m_teacherMenu->setObjectName(QStringLiteral("PopupMenuPed"));
    // Each action gets an object name so it can be found by that name.
    const auto item = [](QMenu *m, const char *name, const QString &text) {
        QAction *a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(item(m_teacherMenu, "MenuItem26", QStringLiteral("Изменить ФИО")), &QAction::triggered, this,
            &LoadPage::MenuItem26Click);
    connect(item(m_teacherMenu, "MenuItem27", QStringLiteral("Удалить из нагрузки")), &QAction::triggered, this,
            &LoadPage::MenuItem27Click);
    m_teacherMenu->addSeparator();
    connect(item(m_teacherMenu, "MenuItem28", QStringLiteral("Очистить нагрузку учителя")), &QAction::triggered,
            this, &LoadPage::MenuItem28Click);
    connect(item(m_teacherMenu, "MenuItem29", QStringLiteral("Очистить нагрузку у ВСЕХ учителей")),
            &QAction::triggered, this, &LoadPage::MenuItem29Click);
    // A right click first selects the row under the pointer so the menu acts on it; a click below
    // the last row keeps the current selection.
    connect(m_sgPed, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int row = m_sgPed->rowAt(p.y());
        if (row >= 0)
            m_sgPed->setCurrentCell(row, 1);
        m_teacherMenu->popup(m_sgPed->viewport()->mapToGlobal(p));
    });

    m_classMenu = new QMenu(this);
    m_classMenu->setObjectName(QStringLiteral("PopupMenuKlass"));
    QAction *titleAction = item(m_classMenu, "MenuItem30", QStringLiteral("Действия с классом"));
    // A disabled first item that serves as the menu's heading.
    titleAction->setEnabled(false);
    connect(item(m_classMenu, "MenuItem31", QStringLiteral("Удалить")), &QAction::triggered, this,
            &LoadPage::MenuItem31Click);
    connect(item(m_classMenu, "MenuItem32", QStringLiteral("Переименовать")), &QAction::triggered, this,
            &LoadPage::MenuItem32Click);
    connect(item(m_classMenu, "MenuItem33", QStringLiteral("Указать предметы")), &QAction::triggered, this,
            &LoadPage::MenuItem33Click);
    m_moveLeft = item(m_classMenu, "MenuItem35", QStringLiteral("Сдвинуть ←"));
    connect(m_moveLeft, &QAction::triggered, this, &LoadPage::MenuItem35Click);
    m_moveRight = item(m_classMenu, "MenuItem34", QStringLiteral("Сдвинуть →"));
    connect(m_moveRight, &QAction::triggered, this, &LoadPage::MenuItem34Click);
    // Column 0 is the hidden id column, so only c >= 1 is selected. SGPredmetClick updates the
    // move actions' enabled state before the menu opens.
    connect(m_sgPredmet, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const int c = m_sgPredmet->columnAt(p.x());
        if (c >= 1 && m_sgPredmet->rowCount() > 0) {
            m_sgPredmet->setCurrentCell(0, c);
            SGPredmetClick(c);
        }
        m_classMenu->popup(m_sgPredmet->viewport()->mapToGlobal(p));
    });

    // Both panels are children of the main window, not of the page, so they float over the whole
    // window.
    m_add = new AddPanel(&w);
    connect(m_add, &AddPanel::saveClicked, this, &LoadPage::Button8Click);
    connect(m_add, &AddPanel::closeClicked, this, &LoadPage::closeAddPanel);
    m_subjects = new SubjectsPanel(&w);
    connect(m_subjects, &SubjectsPanel::saveClicked, this, &LoadPage::Button9Click);
    connect(m_subjects, &SubjectsPanel::closeClicked, this, [this] {
        m_subjects->hide();
        m_w.FormEnable(true);
    });
}

// Lays everything out from the page size.
void LoadPage::resizeEvent(QResizeEvent *)
{
    m_bar->setGeometry(10, 8, width() - 20, 52);
    if (auto *fet = m_bar->findChild<QWidget *>(QStringLiteral("RectFetImport"))) {
        // The import button sits 160 from the bar's right end but never left of x 590: a 1000-wide
        // bar puts it at 840, a 700-wide bar at 590.
        fet->move(std::max(590, m_bar->width() - 160), 12);
        // The caption takes the bar up to the import button.
        m_loadCaption->resize(fet->x() - m_loadCaption->x() - 10, m_loadCaption->height());
        setLoadCaption(m_loadCaptionText);
    }
    const int top = 70;
    // Lists start below the 52-high bar at y 70 and are at least 60 high.
    const int h = std::max(60, height() - top - 10);
    m_teachers->setGeometry(10, top, 162, h);
    m_sgPed->setGeometry(0, 26, 162, h - 26);
    m_noTeachers->setGeometry(0, 60, 162, 40);
    // The grid starts right of the teacher list (10 to 172) at x 184 and is at least 100 wide.
    m_sgPredmet->setGeometry(184, top, std::max(100, width() - 194), h);
    m_noClasses->setGeometry(184, top + 60, std::max(100, width() - 194), 40);
}

// Empty when no teacher is chosen or the list is empty.
QString LoadPage::selectedTeacherId() const
{
    return m_label40->text();
}

// Reads the shown name of the current row, or returns an empty string when no row is current.
QString LoadPage::selectedTeacherName() const
{
    const int r = m_sgPed->currentRow();
    if (r < 0 || !m_sgPed->item(r, 1))
        return QString();
    return m_sgPed->item(r, 1)->text();
}

void LoadPage::refreshTeachers(const QString &selectId)
{
    ProgramState &st = m_w.st();
    QString keep = selectId;
    // With no id requested, the current teacher's id is kept so the same teacher is chosen again
    // after the list is rebuilt and re-sorted.
    if (keep.isEmpty() && m_sgPed->currentRow() >= 0 && m_sgPed->item(m_sgPed->currentRow(), 0))
        keep = m_sgPed->item(m_sgPed->currentRow(), 0)->text();
    bool ok = true;
    TMasRecord2 rows =
        m_w.db().select(QStringLiteral("SELECT [id], [fio] FROM [Nagruzka] ORDER BY [fio] ASC"), {}, &ok);
    if (!ok) {
        m_w.Rct_SoobPokaz(QStringLiteral("Ошибка базы данных: ") + m_w.db().lastError(), Prompt::Error);
        return;
    }
    // The SQL order is refined by refLess on the names; stable_sort keeps the SQL order for names
    // refLess treats as equal.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QStringList &a, const QStringList &b) { return refLess(a.value(1), b.value(1)); });
    {
        // Signals are blocked while rows and the current cell are set, so SGPedFIOCellClick is not
        // fired per row; it runs once at the end.
        const QSignalBlocker block(m_sgPed);
        m_sgPed->setRowCount(int(rows.size()));
        // Falls back to the first row when the kept id is no longer in the table.
        int select = rows.isEmpty() ? -1 : 0;
        for (int r = 0; r < rows.size(); ++r) {
            m_sgPed->setItem(r, 0, new QTableWidgetItem(rows[r].value(0)));
            auto *name = new QTableWidgetItem(rows[r].value(1));
            name->setToolTip(rows[r].value(1));
            m_sgPed->setItem(r, 1, name);
            if (!keep.isEmpty() && rows[r].value(0) == keep)
                select = r;
        }
        sizeTeacherRows();
        if (select >= 0)
            m_sgPed->setCurrentCell(select, 1);
    }
    // The list and its empty label show opposite states.
    m_sgPed->setVisible(!rows.isEmpty());
    m_noTeachers->setVisible(rows.isEmpty());
    setLoadCaption(QStringLiteral("Нагрузка"));
    // With no teachers the stored id is cleared and the grid hidden; the "no classes" label still
    // shows only when there are no classes.
    if (rows.isEmpty()) {
        m_label40->clear();
        m_sgPredmet->setVisible(false);
        m_noClasses->setVisible(st.classCount() == 0);
        return;
    }
    // Loads the chosen teacher's row into the grid and the caption.
    SGPedFIOCellClick();
}

void LoadPage::SGPedFIOCellClick()
{
    const ProgramState &st = m_w.st();
    const int r = m_sgPed->currentRow();
    if (r < 0 || m_sgPed->rowCount() == 0 || !m_sgPed->item(r, 0))
        return;
    // Stores the id that the menu handlers and Button8Click use.
    m_label40->setText(m_sgPed->item(r, 0)->text());
    setLoadCaption(QStringLiteral("Нагрузка: ") + m_sgPed->item(r, 1)->text());
    // The grid is filled only when teachers and classes both exist; otherwise it is hidden.
    if (!st.mas_Ped.isEmpty() && st.classCount() > 0) {
        fillLoadRow(m_label40->text());
    } else {
        m_sgPredmet->hide();
    }
    // The "no classes" label follows the class count whatever the branch above.
    m_noClasses->setVisible(st.classCount() == 0);
}

void LoadPage::fillLoadRow(const QString &teacherId)
{
    ProgramState &st = m_w.st();
    const int n = st.classCount();
    // The query selects the id, then one column per class in mas_Klass order, so values.value(c)
    // is class c's cell and grid column c matches mas_Klass entry c-1.
    QStringList cols{QStringLiteral("[id]")};
    for (const QStringList &k : st.mas_Klass)
        cols << Database::quoted(Database::classColumn(k.value(0)));
    bool ok = true;
    const TMasRecord2 row = m_w.db().select(
        QStringLiteral("SELECT %1 FROM [Nagruzka] WHERE [id]=?").arg(cols.join(u',')), {teacherId}, &ok);
    if (!ok) {
        m_w.Rct_SoobPokaz(QStringLiteral("Ошибка базы данных: ") + m_w.db().lastError(), Prompt::Error);
        return;
    }
    // The current column is saved before the columns are rebuilt and restored only while it is
    // still in range.
    const int currentColumn = m_sgPredmet->currentColumn();
    m_sgPredmet->setColumnCount(n + 1);
    m_sgPredmet->setRowCount(1);
    QStringList headers{QStringLiteral("id")};
    for (const QStringList &k : st.mas_Klass)
        headers << NamKlass(k.value(1), st.settings.RadioButton10);
    m_sgPredmet->setHorizontalHeaderLabels(headers);
    m_sgPredmet->setColumnHidden(0, true);
    // When the teacher has no row, value(0) is an empty list and every cell becomes empty.
    const QStringList values = row.value(0);
    m_sgPredmet->setItem(0, 0, new QTableWidgetItem(teacherId));
    for (int c = 1; c <= n; ++c) {
        auto *it = new QTableWidgetItem();
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_sgPredmet->setItem(0, c, it);
        // Every class column takes the width from the TrackBar3 setting.
        m_sgPredmet->setColumnWidth(c, st.settings.TrackBar3);
        setLoadCell(c, values.value(c));
    }
    // The row is as high as MaxStrokTablNagruz asks, but never lower than the fullest cell needs.
    setLoadRowHeight(MaxStrokTablNagruz(st, m_w.db(), teacherId));
    if (currentColumn >= 1 && currentColumn <= n)
        m_sgPredmet->setCurrentCell(0, currentColumn);
    m_sgPredmet->show();
}

void LoadPage::setLoadCaption(const QString &text)
{
    // The full text is kept so resizeEvent can elide it again for a new width.
    m_loadCaptionText = text;
    const QString shown = m_loadCaption->fontMetrics().elidedText(text, Qt::ElideRight, m_loadCaption->width());
    m_loadCaption->setText(shown);
    // A hint is set only when the shown text was cut.
    m_loadCaption->setToolTip(shown == text ? QString() : text);
}

void LoadPage::setLoadCell(int column, const QString &stored)
{
    QTableWidgetItem *it = m_sgPredmet->item(0, column);
    if (!it)
        return;
    const QString text = loadCellDisplay(stored);
    it->setText(text);
    // The stored value, not the display text, goes in UserRole; SGPredmetDblCl passes it to the
    // subjects panel.
    it->setData(Qt::UserRole, stored);
    // The text's room in the cell: the column less the item view's margins.
    const int margin = m_sgPredmet->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_sgPredmet) + 1;
    const int room = m_sgPredmet->columnWidth(column) - 2 * margin;
    const QFontMetrics fm(m_sgPredmet->font());
    const QStringList lines = text.split(u'\n');
    // The hint shows the whole text only when some line is wider than the room, since such a line
    // is elided.
    const bool cut = std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &l) { return fm.horizontalAdvance(l) > room; });
    it->setToolTip(cut ? text : QString());
}

void LoadPage::setLoadRowHeight(int height)
{
    // At least as high as the lines of the fullest cell need.
    int most = 1;
    // Counts lines as newlines plus one, across all class columns.
    for (int c = 1; c < m_sgPredmet->columnCount(); ++c)
        if (const QTableWidgetItem *it = m_sgPredmet->item(0, c))
            most = std::max(most, int(it->text().count(u'\n')) + 1);
    // Three lines with a line spacing of 17 need 51; a requested height of 40 then becomes 51.
    const int need = most * QFontMetrics(m_sgPredmet->font()).lineSpacing();
    m_sgPredmet->setRowHeight(0, std::max(height, need));
}

void LoadPage::sizeTeacherRows()
{
    QWidget *vp = m_sgPed->viewport();
    // The name column takes the viewport's whole width. The rows below are measured through the
    // QAbstractItemView base, where sizeHintForRow is public, and each is given 4 units of air,
    // with kTeacherRowHeight as a floor.
    m_sgPed->setColumnWidth(1, vp->width());
    // Every name whole, wrapped within the column: a row per name as high as
    // its lines, with a little air so that two wrapped names stay apart.
    for (int r = 0; r < m_sgPed->rowCount(); ++r)
        m_sgPed->setRowHeight(
            r, std::max(kTeacherRowHeight, static_cast<QAbstractItemView *>(m_sgPed)->sizeHintForRow(r) + 4));
    // The width is remembered so eventFilter re-sizes only when the width really changes, not on
    // every resize of the viewport.
    m_pedWidth = vp->width();
}

bool LoadPage::eventFilter(QObject *o, QEvent *e)
{
    // The event is always passed on; this filter never consumes it.
    if (o == m_sgPed->viewport() && e->type() == QEvent::Resize && m_sgPed->viewport()->width() != m_pedWidth)
        sizeTeacherRows();
    return QWidget::eventFilter(o, e);
}

void LoadPage::SGPredmetClick(int column)
{
    ProgramState &st = m_w.st();
    if (column < 1 || column >= m_sgPredmet->columnCount())
        return;
    // A missing header item gives an empty name.
    const QString header = m_sgPredmet->horizontalHeaderItem(column) ? m_sgPredmet->horizontalHeaderItem(column)->text()
                                                                     : QString();
    // The qualified name calls the free function in raspedit rather than this member, which would
    // otherwise hide it.
    const MoveEnabling e = raspedit::SGPredmetClick(st, column, header);
    m_moveLeft->setEnabled(e.left);
    m_moveRight->setEnabled(e.right);
}

void LoadPage::SGPredmetDblCl(int column)
{
    ProgramState &st = m_w.st();
    if (column < 1 || column >= m_sgPredmet->columnCount() || m_sgPredmet->rowCount() == 0)
        return;
    SGPredmetClick(column);
    // The class name is read from the state only after the SGPredmetClick call above.
    const QString name = st.zagol_SGPredmet;
    // Looks up the class id by name in the Klass table; an unknown name opens nothing.
    const QString classId = m_w.db().ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), name);
    if (classId.isEmpty())
        return;
    const QTableWidgetItem *it = m_sgPredmet->item(0, column);
    const QString teacherId = m_sgPredmet->item(0, 0) ? m_sgPredmet->item(0, 0)->text() : QString();
    m_w.FormEnable(false);
    // The panel gets a caption, the teacher, the class's database column, the grid column and the
    // stored cell text. The window stays disabled until the panel's save or close.
    m_subjects->openFor(name + QStringLiteral(" класс"), teacherId, Database::classColumn(classId), column,
                        it ? it->data(Qt::UserRole).toString() : QString());
}

void LoadPage::Button9Click()
{
    ProgramState &st = m_w.st();
    // The panel holds the database column name of the class, not the bare id.
    QString classId = m_subjects->classColumn();
    classId.chop(3); // "{id}_kl"
    QString text = m_subjects->memoText();
    const QStringList lines = text.split(u'\n');
    // Each line of the memo is one subject entry.
    const EditResult r = saveLoadCell(st, m_w.db(), m_w, m_subjects->teacherId(), classId, lines);
    if (!r.done())
        return;
    const int column = m_subjects->column();
    // Only the edited cell is updated locally; the row is not read again from the database.
    setLoadCell(column, loadCellText(lines));
    if (r.rowHeight > 0)
        setLoadRowHeight(r.rowHeight);
    m_subjects->hide();
    m_w.FormEnable(true);
}

void LoadPage::hoverAction(RectButton *b)
{
    // Only the hovered button gets the hover outline.
    for (RectButton *a : m_actions)
        a->setStroke(a == b ? kHoverOutline : kPlainOutline, 2);
}

void LoadPage::resetActionOutlines()
{
    for (RectButton *a : m_actions)
        a->setStroke(kPlainOutline, 2);
}

bool LoadPage::panelOpen() const
{
    // True while either editing panel is on screen.
    return m_add->isVisible() || m_subjects->isVisible();
}

void LoadPage::setPanelsEnabled(bool on)
{
    // Enables or disables both editing panels together.
    m_add->setEnabled(on);
    m_subjects->setEnabled(on);
}

void LoadPage::closeAddPanel()
{
    m_add->hide();
    m_w.FormEnable(true);
}

// Opens the add panel in teacher mode with an empty name.
void LoadPage::Rectangle68Click()
{
    m_w.FormEnable(false);
    resetActionOutlines();
    m_add->openForName(QStringLiteral("Добавить учителя"), QString());
}

void LoadPage::Rectangle66Click()
{
    // A refusal returns before the window is disabled, so nothing needs undoing.
    const EditResult r = canAddClass(m_w.st(), m_w);
    if (r.status == EditResult::Refused)
        return;
    m_w.FormEnable(false);
    resetActionOutlines();
    m_add->openForClass(QStringLiteral("Добавить класс"));
}

void LoadPage::MenuItem26Click()
{
    // Needs both a current row and a stored id.
    if (m_sgPed->currentRow() < 0 || m_label40->text().isEmpty())
        return;
    m_w.FormEnable(false);
    m_add->openForName(QStringLiteral("Изменить ФИО"), selectedTeacherName());
}

void LoadPage::MenuItem32Click()
{
    ProgramState &st = m_w.st();
    if (checkClassChosen(st, m_w).status == EditResult::Refused)
        return;
    m_w.FormEnable(false);
    m_add->openForClass(QStringLiteral("Переименовать ") + st.zagol_SGPredmet + QStringLiteral(" класс"));
}

void LoadPage::Button8Click()
{
    ProgramState &st = m_w.st();
    Database &db = m_w.db();
    // The panel's mode caption decides the operation; a rename caption is matched by its prefix
    // and suffix because it contains the class name.
    const QString mode = m_add->mode();
    // zapret is 1 during the edit and set to 0 once it returns.
    st.zapret = 1;
    EditResult r;
    if (mode == QStringLiteral("Добавить учителя"))
        r = addTeacher(st, db, m_w, m_add->name());
    else if (mode == QStringLiteral("Добавить класс"))
        r = addClass(st, db, m_w, m_add->number(), m_add->letter());
    else if (mode == QStringLiteral("Изменить ФИО"))
        r = renameTeacher(st, db, m_w, m_label40->text(), m_add->name());
    else if (mode.startsWith(QStringLiteral("Переименовать ")) && mode.endsWith(QStringLiteral(" класс")))
        r = renameClass(st, db, m_w, m_add->number(), m_add->letter());
    // On failure the panel stays open and the window disabled, so the entry can be corrected.
    st.zapret = 0;
    if (!r.done())
        return;
    afterEdit(r);
    m_add->hide();
    // While the info panel is visible the window is left disabled.
    if (!m_w.infoPanel()->isVisible())
        m_w.FormEnable(true);
}

void LoadPage::afterEdit(const EditResult &r)
{
    // The refresh flags are bits: RefreshPages rebuilds the offered pages, RefreshShift the
    // schedule table.
    if (r.refresh & RefreshPages)
        m_w.offerPages();
    if (r.refresh & RefreshShift)
        m_w.schedulePage()->rebuildTable();
    // An empty id in the result keeps the current teacher chosen.
    refreshTeachers(r.teacherId);
    // The reported column is chosen again and its move actions updated only when it still exists.
    if (r.column > 0 && r.column < m_sgPredmet->columnCount()) {
        m_sgPredmet->setCurrentCell(0, r.column);
        SGPredmetClick(r.column);
        m_sgPredmet->setFocus();
    }
}

void LoadPage::MenuItem27Click()
{
    if (m_sgPed->currentRow() < 0 || m_label40->text().isEmpty())
        return;
    // Deletes the teacher whose id Label40 holds.
    const EditResult r = deleteTeacher(m_w.st(), m_w.db(), m_w, m_label40->text());
    if (!r.done())
        return;
    afterEdit(r);
    // An open add panel may refer to the deleted teacher, so it is closed, which also re-enables
    // the window.
    if (m_add->isVisible())
        closeAddPanel();
}

void LoadPage::MenuItem28Click()
{
    if (m_sgPed->currentRow() < 0 || m_label40->text().isEmpty())
        return;
    const EditResult r = clearTeacherLoad(m_w.st(), m_w.db(), m_w, m_label40->text());
    if (r.done())
        afterEdit(r);
}

void LoadPage::MenuItem29Click()
{
    // Clears the load of every teacher, not only the chosen one.
    const EditResult r = ClearNagruz(m_w.st(), m_w.db(), m_w);
    if (r.done())
        afterEdit(r);
}

void LoadPage::MenuItem31Click()
{
    const EditResult r = deleteClass(m_w.st(), m_w.db(), m_w);
    if (r.done())
        afterEdit(r);
}

void LoadPage::MenuItem33Click()
{
    const int c = m_sgPredmet->currentColumn();
    if (c >= 1)
        SGPredmetDblCl(c);
}

void LoadPage::MenuItem35Click()
{
    // -1 moves the chosen class one column left, +1 (below) one column right.
    const EditResult r = Mov_KLass_SGPredmet(m_w.st(), m_w.db(), m_w, -1);
    if (r.done())
        afterEdit(r);
}

void LoadPage::MenuItem34Click()
{
    const EditResult r = Mov_KLass_SGPredmet(m_w.st(), m_w.db(), m_w, +1);
    if (r.done())
        afterEdit(r);
}

void LoadPage::Rectangle72Click()
{
    const EditResult r = deleteAll(m_w.st(), m_w.db(), m_w);
    if (!r.done())
        return;
    // Both grids and the schedule page are hidden; refreshTeachers with no id then shows the empty
    // labels.
    m_sgPed->hide();
    m_sgPredmet->hide();
    m_w.offerPages();
    m_w.schedulePage()->hide();
    refreshTeachers();
}

} // namespace raspedit::ui

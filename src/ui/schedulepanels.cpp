/*
 * Builds the schedule page's floating panels and the SchedulePanels object that ties the page's
 * controls to the day table and to the auto-arrangement run. The constructor finds the page's
 * controls by object name, adds weekday badges and a callout to the page, and creates panels
 * parented to the main window. When ScheduleView emits modelChanged, syncFromModel copies the
 * table into the controls. It sets m_syncing while it does so, and the control handlers check that
 * flag so they do not write back into the table. A panel is opened with showCentred after
 * FormEnable(false), and its close handler calls FormEnable(true). During a run, iteration
 * repaints at most every 40 ms and pumps events, and several handlers return early while
 * m_arrange.running() is true.
 */
#include "schedulepanels.h"

#include "analysis/dayengine.h"
#include "analysis/gaps.h"
#include "analysis/locks.h"
#include "analysis/grid.h"
#include "analysis/teachers.h"
#include "clipboard.h"
#include "core/helpers.h"
#include "icons.h"
#include "mainwindow.h"
#include "messagepanels.h"
#include "schedulepage.h"
#include "scheduleview.h"
#include "style.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

namespace raspedit::ui {

namespace {

// Makes the 18x18 close button for a panel's top right corner at x = panelWidth - 26. For a
// 300-wide panel that is 274..292, which leaves 8 px to the edge. Panels that change width later
// (HoursPanel::fill, TeacherChoicePanel::present) move it with the same 26 px offset.
ImageButton *closeIcon(const char *name, QWidget *parent, int panelWidth)
{
    auto *c = new ImageButton(icons::close(16), parent);
    c->setObjectName(QLatin1String(name));
    c->setToolTip(QStringLiteral("Закрыть"));
    c->setGeometry(panelWidth - 26, 8, 18, 18);
    return c;
}

// Builds a read-only, single-selection table with 22 px rows and no row numbers. Its header is
// drawn in the header colours taken from the given state. Callers set its geometry and columns.
QTableWidget *textGrid(const char *name, QWidget *parent, const ProgramState &st)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setFont(calibri(12));
    g->setHorizontalHeader(new DrawnHeader(st.SG_zagol_fon, st.SG_zagol_text, g));
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// The red counter that hangs over the lower edge of a weekday button.
class Badge : public QWidget
{
public:
    // Mouse events pass through the badge, so a click on the part overlapping the weekday button
    // still reaches that button.
    explicit Badge(QWidget *parent) : QWidget(parent)
    {
        resize(kBadgeSize, kBadgeSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Paints only the filled circle; the count is a QLabel child laid over it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(kBadgeFill));
        p.drawEllipse(rect());
    }
};

// A rounded box with a tail at its lower left corner (OblKolUr, Suda).
class Callout : public QWidget
{
public:
    // Transparent to the mouse so that, laid over a grid or cell, it does not take the clicks
    // meant for what lies beneath.
    explicit Callout(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // Height kept free at the bottom for the tail. Labels inside a callout are kTail shorter than
    // it, so their text centres in the box and not over the tail.
    static constexpr int kTail = 8;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px pen on whole pixels. A 120x34 callout gives a box 119
        // wide and 25 high, with the tail below.
        const QRectF box(0.5, 0.5, width() - 1, height() - 1 - kTail);
        QPainterPath path;
        path.addRoundedRect(box, 4, 4);
        // The tail runs from 4 px above the box's bottom on the left edge, down to the widget's
        // bottom, and back to x = 12 on the box's bottom. It is united with the box so the outline
        // is drawn as one shape without a seam.
        QPainterPath tail;
        tail.moveTo(0.5, box.bottom() - 4);
        tail.lineTo(0.5, height() - 0.5);
        tail.lineTo(12, box.bottom());
        tail.closeSubpath();
        path = path.united(tail);
        p.setPen(QPen(argb(kActiveTab), 1));
        p.setBrush(argb(0xFFFFFDE7));
        p.drawPath(path);
    }
};

// A lesson of the teacher's week as shown: "Subject ( 5а )" may break before
// its bracket, never inside it, so that no ")" or class stands alone on a line.
QString weekCellDisplay(QString text)
{
    // The spaces inside the brackets become non-breaking, so "Math ( 5a )" can wrap only at the
    // space before "(".
    text.replace(QStringLiteral("( "), QStringLiteral("(\u00A0"));
    text.replace(QStringLiteral(" )"), QStringLiteral("\u00A0)"));
    return text;
}

} // namespace

// ---------------------------------------------------------------- panels

HoursPanel::HoursPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Количество часов в день"), 300, 400, parent)
{
    setObjectName(QStringLiteral("Rct_KolUrUch"));
    m_close = closeIcon("Image10", this, width());
    connect(m_close, &ImageButton::clicked, this, &HoursPanel::closeClicked);
    // The parent must be the MainWindow, whose state supplies the grid's header colours.
    auto *w = qobject_cast<MainWindow *>(parent);
    m_grid = textGrid("StringGrid2", this, w->st());
    // 280 is the narrowest the grid gets; fill widens it and the panel to fit long names.
    m_grid->setGeometry(10, 38, 280, 352);
}

void HoursPanel::fill(const QList<UchHours> &rows)
{
    // clear() also drops the header labels, so they are set again every time.
    m_grid->clear();
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Учитель"), QStringLiteral("Кол-во часов")});
    // The teacher column is 170 wide, or as wide as the longest name needs
    // up to kHoursNameMax (a longer name is cut and whole in its hint); the
    // panel grows with it.
    const int margin = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 4;
    int widest = 0;
    for (const UchHours &h : rows)
        widest = std::max(widest, m_grid->fontMetrics().horizontalAdvance(h.uchitel) + margin);
    // The name width is clamped to kHoursNameMin..kHoursNameMax; an empty list gives widest 0,
    // which clamps to the minimum.
    const int nameWidth = std::clamp(widest, kHoursNameMin, kHoursNameMax);
    m_grid->setColumnWidth(0, nameWidth);
    m_grid->setColumnWidth(1, 90);
    // The grid needs the name column, the 90 px count column, a vertical scrollbar's width and
    // both frames. For example 200 + 90 + 17 + 2 = 309 makes a 309 grid in a 329 panel; anything
    // under 280 stays 280.
    const int gridWidth = nameWidth + 90 + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                          2 * m_grid->frameWidth();
    m_grid->resize(std::max(280, gridWidth), m_grid->height());
    resize(m_grid->width() + 20, height());
    // The title strip and close button follow the new panel width, keeping the 26 px offset from
    // closeIcon.
    title()->resize(width(), title()->height());
    m_close->move(width() - 26, m_close->y());
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *name = new QTableWidgetItem(rows[r].uchitel);
        // Only names wider than their column get a hint, which can happen only when the column was
        // clamped at kHoursNameMax.
        if (m_grid->fontMetrics().horizontalAdvance(rows[r].uchitel) + margin > nameWidth)
            name->setToolTip(rows[r].uchitel);
        m_grid->setItem(r, 0, name);
        auto *n = new QTableWidgetItem(QString::number(rows[r].hours));
        n->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(r, 1, n);
    }
}

NetUchPanel::NetUchPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Не указаны учителя"), 300, 360, parent)
{
    setObjectName(QStringLiteral("Rct_NetUch"));
    // Not draggable; its only way out is the button, which emits closeClicked.
    setDraggable(false);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setFont(calibri(13));
    m_memo->setReadOnly(true);
    m_memo->setGeometry(12, 38, 276, 264);
    m_button = new QPushButton(QStringLiteral("Я все исправлю"), this);
    m_button->setObjectName(QStringLiteral("Button3"));
    m_button->setGeometry(75, 314, 150, 32);
    stylePanelButton(m_button);
    connect(m_button, &QPushButton::clicked, this, &NetUchPanel::closeClicked);
}

void NetUchPanel::present(const QStringList &memo, const QString &caption)
{
    QStringList lines;
    for (const QString &entry : memo) {
        QString e = entry;
        // A trailing carriage return is dropped, so joining with "\n" leaves no stray "\r" at line
        // ends.
        if (e.endsWith(u'\r'))
            e.chop(1);
        lines << displayText(e);
    }
    m_memo->setPlainText(lines.join(u'\n'));
    // The button caption is replaced on every call with the one the caller supplies.
    m_button->setText(caption);
}

ProgressPanel::ProgressPanel(QWidget *parent) : FloatingPanel(QStringLiteral("Автоподбор"), 320, 110, parent)
{
    setObjectName(QStringLiteral("Rct_PrBar2"));
    setDraggable(false);
    auto *close = closeIcon("Image2", this, width());
    connect(close, &ImageButton::clicked, this, &ProgressPanel::closeClicked);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar2"));
    m_bar->setTextVisible(false);
    m_bar->setGeometry(20, 44, 280, 18);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label25"));
    m_label->setFont(calibri(13));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(20, 70, 280, 24);
}

void ProgressPanel::setProgress(int value, int maximum, const QString &text)
{
    // A maximum of 0 or less becomes 1, so the range is never empty. The value is clamped into it:
    // setProgress(5, 0, ...) gives range 0..1 at 1, a full bar.
    m_bar->setRange(0, std::max(1, maximum));
    m_bar->setValue(std::clamp(value, 0, std::max(1, maximum)));
    m_label->setText(text);
}

// The width kWeekGridWidth + 24 leaves 12 px on each side of the grid.
TeacherWeekPanel::TeacherWeekPanel(QWidget *parent) : FloatingPanel(weekTitle(), kWeekGridWidth + 24, 300, parent)
{
    setObjectName(QStringLiteral("Rct_rasp_ucitelya"));
    title()->setObjectName(QStringLiteral("Label32"));
    auto *close = closeIcon("Image12", this, width());
    connect(close, &ImageButton::clicked, this, &TeacherWeekPanel::closeClicked);
    m_copy = new ImageButton(icons::copy(22), this);
    m_copy->setObjectName(QStringLiteral("Image14"));
    m_copy->setToolTip(QStringLiteral("Копировать в буфер обмена"));
    m_copy->setGeometry(12, 6, 22, 22);
    connect(m_copy, &ImageButton::clicked, this, &TeacherWeekPanel::copyClicked);
    m_label33 = new QLabel(this);
    m_label33->setObjectName(QStringLiteral("Label33"));
    m_label33->setFont(calibri(14));
    m_label33->setAlignment(Qt::AlignCenter);
    m_label33->setGeometry(0, 30, width(), 22);
    auto *w = qobject_cast<MainWindow *>(parent);
    m_grid = textGrid("StringGrid3", this, w->st());
    m_grid->setWordWrap(true);
    m_grid->setGeometry(12, 56, kWeekGridWidth, 200);
    // The signal is re-emitted column first, the order StringGrid3CellClick takes in the wiring
    // below.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int col) { emit cellClicked(col, row); });
    m_do = new RectButton(QStringLiteral("Выполнить"), this);
    m_do->setObjectName(QStringLiteral("Rectangle44"));
    m_do->setFill(kActiveTab);
    m_do->setTextColor(0xFFFFFFFF);
    m_do->setRadius(4);
    m_do->setFont(calibri(14));
    // Only sized here; present places it under the grid and shows or hides it.
    m_do->resize(130, 30);
    connect(m_do, &RectButton::clicked, this, &TeacherWeekPanel::doClicked);
    m_suda = new Callout(this);
    m_suda->setObjectName(QStringLiteral("Suda"));
    m_suda->resize(120, 34);
    m_label65 = new QLabel(m_suda);
    m_label65->setObjectName(QStringLiteral("Label65"));
    m_label65->setFont(calibri(13, true));
    m_label65->setAlignment(Qt::AlignCenter);
    m_label65->setGeometry(0, 0, 120, 34 - Callout::kTail);
    // The callout over the selected cell stays hidden until showSuda has a selection to point at.
    m_suda->hide();
}

void TeacherWeekPanel::present(const TeacherWeek &w)
{
    title()->setText(w.Label32);
    m_label33->setText(w.Label33);
    // clear() removes items and header labels; both are rebuilt from the TeacherWeek.
    m_grid->clear();
    m_grid->setColumnCount(int(w.header.size()));
    m_grid->setHorizontalHeaderLabels(w.header);
    m_grid->setRowCount(w.rows());
    for (int c = 0; c < w.header.size(); ++c)
        m_grid->setColumnWidth(c, c == 0 ? kWeekNumWidth : kWeekDayWidth);
    for (int r = 0; r < w.rows(); ++r) {
        m_grid->setRowHeight(r, w.rowHeight);
        const QStringList &row = w.cells[r];
        for (int c = 0; c < row.size(); ++c) {
            // displayText runs first, then weekCellDisplay ties the brackets to the class.
            auto *item = new QTableWidgetItem(weekCellDisplay(displayText(row[c])));
            item->setTextAlignment(Qt::AlignCenter);
            item->setToolTip(item->text()); // the 85 px columns cut long lessons short
            m_grid->setItem(r, c, item);
        }
    }
    // A lesson too long for its column wraps onto a second line of its row.
    int rowsHeight = 0;
    for (int r = 0; r < w.rows(); ++r) {
        // The cast reaches sizeHintForRow through QAbstractItemView's public declaration, and the
        // call still dispatches to the table's own version. With word wrap on, that hint counts
        // wrapped lines, and w.rowHeight is the floor.
        m_grid->setRowHeight(r, std::max(w.rowHeight, static_cast<QAbstractItemView *>(m_grid)->sizeHintForRow(r)));
        rowsHeight += m_grid->rowHeight(r);
    }
    // As high as the lessons need, within the window.
    const int header = m_grid->horizontalHeader()->height();
    const int want = header + rowsHeight + 4;
    // The cap is the parent's height minus 150, but never below 120. In a 700-high window the grid
    // stops at 550 and scrolls. Without a parent the grid takes exactly what it wants.
    const int maxGrid = parentWidget() ? std::max(120, parentWidget()->height() - 150) : want;
    const int gridH = std::min(want, maxGrid);
    m_grid->resize(kWeekGridWidth, gridH);
    const int bottom = m_grid->y() + gridH + 10;
    m_do->setVisible(w.Rectangle44);
    m_do->move((width() - m_do->width()) / 2, bottom);
    m_copy->setVisible(w.Image14);
    // The panel ends 10 px below the grid, plus the button's height and another 10 when the button
    // is shown.
    resize(width(), bottom + (w.Rectangle44 ? m_do->height() + 10 : 0));
    // The stored selection is restored only when its row exists in the new grid.
    if (w.selRow >= 0 && w.selCol >= 0 && w.selRow < w.rows())
        m_grid->setCurrentCell(w.selRow, w.selCol);
    // The callout is placed after the layout above, since its position comes from the final cell
    // rectangle.
    showSuda(w);
}

void TeacherWeekPanel::showSuda(const TeacherWeek &w)
{
    // No callout without the Suda flag or without a selected row and column.
    if (!w.Suda || w.selRow < 0 || w.selCol < 0) {
        m_suda->hide();
        return;
    }
    m_label65->setText(w.Label65);
    QTableWidgetItem *item = m_grid->item(w.selRow, w.selCol);
    // A missing item gives an empty rectangle, so the callout is placed from that rectangle's
    // values.
    const QRect cell = item ? m_grid->visualItemRect(item) : QRect();
    // The cell's bottom centre is mapped from viewport to panel coordinates. The callout's left
    // edge goes 6 px left of it, and raise keeps it above the grid.
    const QPoint at = m_grid->viewport()->mapTo(this, QPoint(cell.center().x(), cell.bottom()));
    m_suda->move(at.x() - 6, at.y());
    m_suda->show();
    m_suda->raise();
}

TeacherChoicePanel::TeacherChoicePanel(QWidget *parent)
    : FloatingPanel(teacherChoiceTitle(), 340, 180, parent)
{
    setObjectName(QStringLiteral("Rct_uch_rasp_set"));
    m_close = closeIcon("Image13", this, width());
    connect(m_close, &ImageButton::clicked, this, &TeacherChoicePanel::closeClicked);
    m_question = new QLabel(teacherChoiceQuestion(), this);
    auto *q = m_question;
    q->setFont(calibri(13));
    q->setAlignment(Qt::AlignCenter);
    q->setGeometry(0, 34, width(), 22);
    m_r7 = new QRadioButton(this);
    m_r7->setObjectName(QStringLiteral("RadioButton7"));
    m_r7->setFont(calibri(13));
    m_r7->setGeometry(30, 64, 290, 22);
    m_r8 = new QRadioButton(this);
    m_r8->setObjectName(QStringLiteral("RadioButton8"));
    m_r8->setFont(calibri(13));
    m_r8->setGeometry(30, 92, 290, 22);
    m_label67 = new QLabel(this);
    m_label67->setObjectName(QStringLiteral("Label67"));
    // Never shown; it only carries Label67's text.
    m_label67->hide();
    m_button = new QPushButton(QStringLiteral("Продолжить"), this);
    m_button->setObjectName(QStringLiteral("Button7"));
    m_button->setGeometry(110, 132, 120, 32);
    stylePanelButton(m_button);
    connect(m_button, &QPushButton::clicked, this, &TeacherChoicePanel::continueClicked);
}

void TeacherChoicePanel::present(const TeacherChoice &ch)
{
    m_r7->setText(ch.RadioButton7);
    m_r8->setText(ch.RadioButton8);
    (ch.RadioButton7Checked ? m_r7 : m_r8)->setChecked(true);
    m_label67->setText(ch.Label67);
    // Wide enough for both names whole (within the window).
    const int names = std::max(m_r7->sizeHint().width(), m_r8->sizeHint().width());
    // The upper bound is the parent's width less 40, but never below 340, so the clamp below
    // always has a valid range.
    const int most = parentWidget() ? std::max(340, parentWidget()->width() - 40) : 340;
    // Buttons whose widest text is 350 px give 410. Short names keep 340, and the window bounds
    // the widest.
    const int w = std::clamp(names + 60, 340, most);
    resize(w, height());
    title()->resize(w, title()->height());
    m_question->resize(w, m_question->height());
    m_close->move(w - 26, m_close->y());
    // The radios, title, question, close button and Continue button all follow the new width w.
    for (QRadioButton *r : {m_r7, m_r8})
        r->resize(w - 50, r->height());
    m_button->move((w - m_button->width()) / 2, m_button->y());
}

bool TeacherChoicePanel::firstChecked() const
{
    // The answer is read from the first radio only; the two are exclusive, so unchecked means the
    // second.
    return m_r7->isChecked();
}

// ---------------------------------------------------------------- wiring

SchedulePanels::SchedulePanels(MainWindow &w, SchedulePage &page)
    : QObject(&page), m_w(w), m_page(page), m_arrange(w.st(), w.table(), w.analysis(), w),
      m_rng(QRandomGenerator::securelySeeded())
{
    // All these named widgets must exist on the page. Only the img_SB3, img_SB9 and Img_Migan
    // connections are skipped when the widget is absent.
    const auto find = [&page](const char *name) { return page.findChild<QWidget *>(QLatin1String(name)); };
    const char *radios[3] = {"sRadioButton2", "sRadioButton3", "sRadioButton4"};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = qobject_cast<QRadioButton *>(find(radios[i]));
        // toggled fires for the button switched off as well as the one switched on. Only the one
        // turning on acts, and not while syncFromModel sets it.
        connect(m_radio[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !m_syncing)
                regimChosen(i);
        });
    }
    m_checkBox4 = qobject_cast<QCheckBox *>(find("CheckBox4"));
    connect(m_checkBox4, &QCheckBox::toggled, this, [this](bool on) {
        if (m_syncing)
            return;
        // The tick goes through CheckBox4Change into the table, and repaint then refreshes all
        // controls from it.
        CheckBox4Change(m_w.st(), m_w.table(), on);
        repaint();
    });

    const char *boxes[4] = {"CBox11", "CBox12", "CBox21", "CBox22"};
    for (int i = 0; i < 4; ++i)
        m_cbox[i] = qobject_cast<QComboBox *>(find(boxes[i]));
    // The last-row presets live in the table (MaxUrVsego); a choice by hand goes there too.
    connect(m_cbox[1], &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1, which a combo box reports when it is emptied, is never stored.
        if (!m_syncing && i >= 0)
            m_w.table().CBox12 = i;
    });
    connect(m_cbox[3], &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_syncing && i >= 0)
            m_w.table().CBox22 = i;
    });
    const char *circles[3] = {"Circle1", "Circle2", "Circle3"};
    for (int i = 0; i < 3; ++i)
        m_circle[i] = qobject_cast<RectButton *>(find(circles[i]));
    connect(m_circle[0], &RectButton::clicked, this, &SchedulePanels::Circle1Click);
    connect(m_circle[1], &RectButton::clicked, this, &SchedulePanels::Circle2Click);
    connect(m_circle[2], &RectButton::clicked, this, &SchedulePanels::Circle3Click);

    m_lockList = qobject_cast<QListWidget *>(find("sCheckListBox1"));
    // itemChanged also fires for text edits and programmatic ticks; lockItemChanged keeps only
    // real changes of state.
    connect(m_lockList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_syncing)
            lockItemChanged(m_lockList->row(item), item->checkState() == Qt::Checked);
    });
    // The menu is owned by the list, so it lives and dies with it.
    auto *menu = new QMenu(m_lockList);
    menu->setObjectName(QStringLiteral("PopupMenuBlokPredm"));
    m_n2 = menu->addAction(QStringLiteral("Снять все блокировки"));
    m_n2->setObjectName(QStringLiteral("N2"));
    connect(m_n2, &QAction::triggered, this, &SchedulePanels::N2Click);
    m_lockList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is in viewport coordinates, hence the mapping through the viewport to
    // place the popup.
    connect(m_lockList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(m_lockList->viewport()->mapToGlobal(p)); });

    if (auto *sb3 = qobject_cast<ImageButton *>(find("img_SB3")))
        connect(sb3, &ImageButton::clicked, this, &SchedulePanels::img_SB3Click);
    if (auto *sb9 = qobject_cast<ImageButton *>(find("img_SB9")))
        connect(sb9, &ImageButton::clicked, this, &SchedulePanels::img_SB9Click);
    m_migan = find("Img_Migan");
    if (auto *img = qobject_cast<ImageButton *>(m_migan))
        connect(img, &ImageButton::clicked, this, &SchedulePanels::Img_MiganClick);
    // The tab bar is looked up on the main window, not the page, and may be absent; syncButtons
    // checks for null.
    m_tabBar = w.findChild<QWidget *>(QStringLiteral("Rct_Tab"));

    // The weekday bar's badges hang below the 30-high buttons, so they belong
    // to the page, not to the buttons or the bar, which would clip them.
    for (int d = 1; d <= kWeekdays; ++d) {
        // These three arrays are indexed by weekday from 1 to kWeekdays.
        m_setMas[size_t(d)] = page.findChild<RectButton *>(QStringLiteral("RctSetMas%1").arg(d));
        auto *b = new Badge(&page);
        b->setObjectName(QStringLiteral("Rct_Set_schet%1").arg(d));
        auto *l = new QLabel(QStringLiteral("0"), b);
        l->setObjectName(QStringLiteral("LabSet%1").arg(d));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(calibri(12));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        // White text over the badge's red fill, set through the palette's WindowText role.
        l->setPalette(pal);
        l->setGeometry(0, 0, kBadgeSize, kBadgeSize);
        // Each badge stays hidden until syncWeekBar finds a count for its day in grid mode.
        b->hide();
        m_badge[size_t(d)] = b;
        m_labSet[size_t(d)] = l;
    }
    m_callout = new Callout(&page);
    m_callout->setObjectName(QStringLiteral("OblKolUr"));
    // 90 is the narrowest width; syncWeekBar widens the callout for longer text.
    m_callout->resize(90, 34);
    m_label11 = new QLabel(m_callout);
    m_label11->setObjectName(QStringLiteral("Label11"));
    m_label11->setFont(calibri(13, true));
    m_label11->setAlignment(Qt::AlignCenter);
    m_label11->setGeometry(0, 0, 90, 34 - Callout::kTail);
    m_callout->hide();

    // The panels are children of the main window, so they float over the whole window. Each close
    // handler re-enables the window that opening disabled.
    m_hours = new HoursPanel(&w);
    connect(m_hours, &HoursPanel::closeClicked, this, [this] {
        m_hours->hide();
        m_w.FormEnable(true);
    });
    m_netUch = new NetUchPanel(&w);
    connect(m_netUch, &NetUchPanel::closeClicked, this, [this] {
        m_netUch->hide();
        m_w.FormEnable(true);
    });
    m_progress = new ProgressPanel(&w);
    connect(m_progress, &ProgressPanel::closeClicked, this, &SchedulePanels::Image2Click);
    m_weekPanel = new TeacherWeekPanel(&w);
    connect(m_weekPanel, &TeacherWeekPanel::closeClicked, this, &SchedulePanels::Image12Click);
    connect(m_weekPanel, &TeacherWeekPanel::copyClicked, this, &SchedulePanels::Image14Click);
    connect(m_weekPanel, &TeacherWeekPanel::doClicked, this, &SchedulePanels::Rectangle44Click);
    connect(m_weekPanel, &TeacherWeekPanel::cellClicked, this, [this](int col, int row) {
        // The click updates m_week (selection and callout text) before the callout is redrawn from
        // it.
        StringGrid3CellClick(m_w.st(), m_week, col, row, m_rng);
        m_weekPanel->showSuda(m_week);
    });
    m_choicePanel = new TeacherChoicePanel(&w);
    connect(m_choicePanel, &TeacherChoicePanel::continueClicked, this, &SchedulePanels::Button7Click);
    connect(m_choicePanel, &TeacherChoicePanel::closeClicked, this, &SchedulePanels::Image13Click);

    view(); // follows the view's repaints from now on
}

SchedulePanels::~SchedulePanels() = default;

ScheduleView *SchedulePanels::view()
{
    // The page may not have its view yet, so this retries on every call until it gets one. The
    // connections are made exactly once, on the first non-null view.
    if (!m_view) {
        m_view = m_page.view();
        if (m_view) {
            connect(m_view, &ScheduleView::modelChanged, this, &SchedulePanels::syncFromModel);
            connect(m_view, &ScheduleView::gridCountersChanged, this, &SchedulePanels::syncWeekBar);
            connect(m_view, &ScheduleView::teacherWeekRequested, this,
                    [this](int row, int col, const QString &caption) { MenuItem25Click(caption, row, col); });
        }
    }
    return m_view;
}

void SchedulePanels::repaint()
{
    if (ScheduleView *v = view())
        v->refresh(); // emits modelChanged, which syncs these controls
    else
        syncFromModel();
}

void SchedulePanels::syncFromModel()
{
    // Re-entry guard: setting controls here could lead back to repaint and this slot.
    if (m_syncing)
        return;
    // While the flag is set, the handlers connected in the constructor ignore the signals these
    // setters emit, so the table is not written back.
    m_syncing = true;
    const DayTable &t = m_w.table();
    const int r = int(t.regim);
    // A regim outside 0..2 leaves the radios alone, and an already checked radio is not set again.
    if (r >= 0 && r < 3 && !m_radio[r]->isChecked())
        m_radio[r]->setChecked(true);
    m_checkBox4->setChecked(t.CheckBox4);
    m_page.showTeacher();
    // Stored indices apply only when the combo box has that many entries.
    if (t.CBox12 >= 0 && t.CBox12 < m_cbox[1]->count())
        m_cbox[1]->setCurrentIndex(t.CBox12);
    if (t.CBox22 >= 0 && t.CBox22 < m_cbox[3]->count())
        m_cbox[3]->setCurrentIndex(t.CBox22);
    // The flag is cleared before the rest: syncLockList sets it itself, and the attention icon and
    // week bar raise no control signals.
    m_syncing = false;

    const bool blink = m_w.engine().Img_Migan;
    // showAttention and hideAttention run only on a change between the engine flag and the icon's
    // visibility.
    if (blink && m_migan->isHidden())
        m_page.showAttention();
    else if (!blink && !m_migan->isHidden())
        m_page.hideAttention();
    syncLockList();
    syncWeekBar();
}

void SchedulePanels::syncLockList()
{
    const QList<LockListEntry> &list = m_w.st().sCheckListBox1;
    // A different number of entries means a full refill by the page, done under the flag so the
    // new items' ticks are not taken as user changes.
    if (m_lockList->count() != list.size()) {
        m_syncing = true;
        m_page.fillLockList();
        m_syncing = false;
        return;
    }
    m_syncing = true;
    for (int i = 0; i < list.size(); ++i) {
        QListWidgetItem *item = m_lockList->item(i);
        // Only differing text or tick state is touched, so unchanged items raise no itemChanged.
        if (item->text() != list[i].name)
            item->setText(list[i].name);
        const Qt::CheckState want = list[i].checked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != want)
            item->setCheckState(want);
    }
    m_syncing = false;
}

void SchedulePanels::syncWeekBar()
{
    const ProgramState &s = m_w.st();
    const GridBar &bar = m_w.gridBar();
    const bool grid = m_page.gridMode();
    for (int d = 1; d <= kWeekdays; ++d) {
        RectButton *b = m_setMas[size_t(d)];
        if (!b)
            continue;
        b->setFill(dayButtonFill(s, d));
        b->setTextColor(dayButtonCaption(s, d));
        QWidget *badge = m_badge[size_t(d)];
        // A badge is shown only in grid mode, when the bar flags that day and its button is
        // visible within the page.
        const bool on = grid && bar.Rct_Set_schet[size_t(d)] && b->isVisibleTo(&m_page);
        m_labSet[size_t(d)]->setText(bar.LabSet[size_t(d)]);
        if (on) {
            // The badge is centred horizontally on its button, with its top 7 px above the
            // button's bottom, mapped into page coordinates.
            badge->move(b->mapTo(&m_page, QPoint((b->width() - kBadgeSize) / 2, b->height() - 7)));
            badge->raise();
        }
        badge->setVisible(on);
    }
    bool callout = grid && bar.OblKolUr;
    if (callout) {
        m_label11->setText(bar.Label11);
        // The callout is the text width plus 16, never under 90 wide.
        const int w = std::max(90, m_label11->fontMetrics().horizontalAdvance(bar.Label11) + 16);
        m_callout->resize(w, m_callout->height());
        m_label11->resize(w, m_label11->height());
        ScheduleView *v = view();
        const QRect cell = v ? v->cellRect(bar.calloutRow, bar.calloutCol) : QRect();
        // With no valid cell rectangle the callout keeps its previous position.
        if (cell.isValid()) {
            const QPoint top = v->mapTo(&m_page, QPoint(cell.center().x(), cell.top()));
            // The box's bottom sits on the cell's top edge, with its left side at the cell's
            // centre, so the tail at the lower left points into the cell.
            m_callout->move(top.x(), top.y() - m_callout->height());
        }
        m_callout->raise();
    }
    m_callout->setVisible(callout);
}

void SchedulePanels::regimChosen(int button)
{
    // The index follows the order of the radios in the constructor: 0, 1, 2 map to sRadioButton2,
    // sRadioButton3, sRadioButton4.
    const DayTable::Regim r[3] = {DayTable::Regim::sRadioButton2, DayTable::Regim::sRadioButton3,
                                  DayTable::Regim::sRadioButton4};
    setRegim(m_w.st(), m_w.table(), r[button]);
    repaint();
}

void SchedulePanels::lockItemChanged(int item, bool checked)
{
    // Only a tick the user changed counts: while the page (re)fills the list
    // its items follow the state already, and the list must not be touched.
    const QList<LockListEntry> &list = m_w.st().sCheckListBox1;
    // Ignored while the list and state differ in size, for an index out of range, or when the
    // state already holds this tick, as it does for echoes of a sync.
    if (m_lockList->count() != list.size() || item < 0 || item >= list.size() || list[item].checked == checked)
        return;
    setLockListCheck(m_w.st(), m_w.table(), m_w, item, checked);
    repaint();
    syncLockList(); // a refused lock unticks the item again
}

void SchedulePanels::N2Click()
{
    // Refused during a run, like every handler here that would change the table.
    if (m_arrange.running())
        return;
    raspedit::N2Click(m_w.st(), m_w.table(), m_w);
    repaint();
    syncLockList();
}

void SchedulePanels::img_SB3Click()
{
    // Rectangle105 is hidden, if the page has one, before the window is disabled.
    if (QWidget *hover = m_page.findChild<QWidget *>(QStringLiteral("Rectangle105")))
        hover->hide();
    m_w.FormEnable(false);
    const QList<UchHours> rows = raspedit::img_SB3Click(m_w.table(), m_w);
    if (rows.isEmpty())
        return; // the toast "Ничего не найдено" enables the window again
    // The rows are filled first, since fill sets the panel width that showCentred centres.
    m_hours->fill(rows);
    m_hours->showCentred();
}

void SchedulePanels::Img_MiganClick()
{
    // The page's own handler has hidden the icon and stopped its timer.
    m_w.engine().Img_Migan = false;
    // The memo lines come from the table, and the button caption is drawn at random through m_rng.
    m_netUch->present(m_w.table().Memo1, Rct_NetUchitCaption(m_rng));
    m_w.FormEnable(false);
    m_netUch->showCentred();
    // Focus goes to the button so that Enter closes the panel.
    m_netUch->button()->setFocus();
}

// ---------------------------------------------------------------- auto-arrangement

void SchedulePanels::syncButtons()
{
    // Each Circle button and the N2 action follow the run's flags; N2 shares Circle1's flag.
    m_circle[0]->setEnabled(m_arrange.Circle1);
    m_page.EnabledKomponent();
    m_circle[1]->setEnabled(m_arrange.Circle2);
    m_circle[2]->setEnabled(m_arrange.Circle3);
    m_n2->setEnabled(m_arrange.Circle1);
    // While a run goes on the table keeps its size: no page switch meanwhile.
    if (m_tabBar)
        m_tabBar->setEnabled(!m_arrange.running() && m_page.isEnabled());
}

void SchedulePanels::runningTick()
{
    // The first call of a run, or a question answered meanwhile that enabled
    // the window again: bring the buttons and the tab bar to the run's state.
    if (ownEnabled(m_circle[0]) != m_arrange.Circle1 || (m_tabBar && ownEnabled(m_tabBar))) {
        syncButtons();
        syncProgress();
    }
}

void SchedulePanels::syncProgress()
{
    m_progress->setProgress(m_arrange.ProgressBar2, m_arrange.ProgressBar2Max, m_arrange.Label25);
    // The panel is shown only while the flag is set and the run goes on. showCentred is called
    // only when the panel is hidden, so it is not re-centred on every pass.
    if (m_arrange.Rct_PrBar2 && m_arrange.running()) {
        if (m_progress->isHidden())
            m_progress->showCentred();
    } else {
        m_progress->hide();
    }
}

void SchedulePanels::Circle1Click()
{
    // The button's enabled state is checked too.
    if (m_arrange.running() || !m_circle[0]->isEnabled())
        return;
    ArrangeOptions opt;
    // An empty combo box (-1) counts as index 0.
    opt.limits.CBox11 = std::max(0, m_cbox[0]->currentIndex());
    opt.limits.CBox12 = std::max(0, m_cbox[1]->currentIndex());
    opt.limits.CBox21 = std::max(0, m_cbox[2]->currentIndex());
    opt.limits.CBox22 = std::max(0, m_cbox[3]->currentIndex());
    opt.seed = m_seed;
    opt.optimizeSeconds = m_w.st().settings.SpinOptimize;
    if (ScheduleView *v = view())
        v->hidePickLists();
    // Invalidating the timer makes the first iteration of the run paint at once.
    m_shown.invalidate();
    m_arrange.Circle1Click(opt, this);
    // The calls after the run bring buttons, progress and view to whatever state the run left.
    syncButtons();
    syncProgress();
    repaint();
}

bool SchedulePanels::iteration(const ArrangeStep &step)
{
    runningTick();
    // Every iteration rewrites the table; painting is paced so a fast search
    // is not held up by the screen.
    if (!m_shown.isValid() || m_shown.elapsed() >= 40) {
        // Painting happens at most every 40 ms. Iterations at 0, 15, 30 and 45 ms paint at 0 and
        // 45; each paint copies the step's sost_rasp into the table, calls PoiskUchit with an
        // empty string and 0, and repaints.
        fromItog(m_w.table(), step.sost_rasp);
        m_w.engine().PoiskUchit(QString(), 0);
        repaint();
        m_shown.start();
    }
    // Pumping events keeps the window live during the run, so clicks on Circle2 or the progress
    // panel's close button arrive mid-run.
    QCoreApplication::processEvents();
    // Always false.
    return false;
}

void SchedulePanels::pass(const ArrangeStep &)
{
    runningTick();
    syncProgress();
    repaint();
    // Restarting the timer makes the next iteration wait a full 40 ms after this repaint.
    m_shown.start();
    QCoreApplication::processEvents();
}

void SchedulePanels::Circle2Click()
{
    // Only meaningful while a run goes on.
    if (!m_arrange.running())
        return;
    m_arrange.Circle2Click();
    syncButtons();
    repaint();
}

void SchedulePanels::Image2Click()
{
    // Closing the progress panel goes through m_arrange.Image2Click, then the panel hides and the
    // buttons resync.
    m_arrange.Image2Click();
    m_progress->hide();
    syncButtons();
}

void SchedulePanels::Circle3Click()
{
    if (m_arrange.running())
        return;
    // The view repaints only when Circle3Click reports true; the buttons resync in either case.
    if (m_arrange.Circle3Click())
        repaint();
    syncButtons();
}

// ---------------------------------------------------------------- grid

void SchedulePanels::rctSetClick(int den)
{
    // A running arrangement owns the table: no other day is put into it meanwhile.
    if (den < 1 || den > kWeekdays || m_arrange.running())
        return;
    // The window stays disabled for the length of the call and is enabled again afterwards.
    m_w.FormEnable(false);
    raspedit::rctSetClick(m_w.st(), m_w.table(), m_w.analysis(), m_w.gridBar(), den);
    m_w.FormEnable(true);
    repaint();
}

void SchedulePanels::img_SB9Click()
{
    if (m_arrange.running())
        return;
    if (QWidget *hover = m_page.findChild<QWidget *>(QStringLiteral("Rectangle105")))
        hover->hide();
    if (ScheduleView *v = view())
        v->hidePickLists();
    // The page's schedule date is passed along, and the view repaints only when the call reports
    // true.
    if (raspedit::img_SB9Click(m_w.st(), m_w.table(), m_w.analysis(), m_w, m_page.scheduleDate()))
        repaint();
}

WeekOpen SchedulePanels::MenuItem25Click(const QString &caption, int row, int col)
{
    if (m_arrange.running())
        return WeekOpen::Refused; // the move would change the table under the run
    // The clicked cell travels as "row;col": row 3, column 5 gives "3;5".
    const QString hint = QString::number(row) + u';' + QString::number(col);
    const WeekOpen r = raspedit::MenuItem25Click(m_w.st(), m_w.table(), m_w, caption, hint, m_week, m_choice);
    // Choice opens the two-way question first, Shown opens the week at once, and any other result
    // opens nothing here.
    if (r == WeekOpen::Choice) {
        m_choicePanel->present(m_choice);
        m_w.FormEnable(false);
        m_choicePanel->showCentred();
        m_choicePanel->button()->setFocus();
    } else if (r == WeekOpen::Shown) {
        presentWeek();
    }
    return r;
}

void SchedulePanels::presentWeek()
{
    m_weekPanel->present(m_week);
    m_w.FormEnable(false);
    // The panel is enabled again after the window is disabled, so its own controls stay usable.
    m_weekPanel->setEnabled(true);
    m_weekPanel->showCentred();
    // The grid gets focus only when there is a row to move in.
    if (m_week.rows() > 0)
        m_weekPanel->grid()->setFocus();
}

void SchedulePanels::Button7Click()
{
    m_choicePanel->hide();
    m_choice.visible = false;
    m_w.FormEnable(true);
    // The radio answer is stored in m_choice before raspedit::Button7Click builds m_week from it.
    m_choice.RadioButton7Checked = m_choicePanel->firstChecked();
    raspedit::Button7Click(m_w.st(), m_w.table(), m_choice, m_week);
    presentWeek();
}

void SchedulePanels::Rectangle44Click()
{
    EditContext c{m_w.st(), m_w.table(), m_w.analysis(), true, {}};
    // On success the panel closes and the window is enabled again.
    if (!completeMove(c, m_week, m_w.gridBar(), m_w))
        return; // the message says why; the timetable stays open
    m_weekPanel->hide();
    m_w.FormEnable(true);
    repaint();
}

void SchedulePanels::Image14Click()
{
    // The same three flavours as the reports: HTML, "HTML Format" and a
    // tab-separated table for editors that take only text.
    QList<QStringList> rows{m_week.header};
    rows += m_week.cells;
    setClipboardTable(clipboardTable(raspedit::Image14Click(m_week), rows));
}

void SchedulePanels::Image12Click()
{
    m_weekPanel->hide();
    // The week's visible flag is cleared along with the panel, so the state matches what is shown.
    m_week.visible = false;
    m_w.FormEnable(true);
}

void SchedulePanels::Image13Click()
{
    m_choicePanel->hide();
    // Re-centred on close, ready for the next opening.
    m_choicePanel->centre();
    m_choice.visible = false;
    m_w.FormEnable(true);
}

bool SchedulePanels::teacherPanelOpen() const
{
    // True when either teacher panel is showing.
    return m_weekPanel->isVisible() || m_choicePanel->isVisible();
}

void SchedulePanels::setTeacherPanelsEnabled(bool on)
{
    m_weekPanel->setEnabled(on);
    m_choicePanel->setEnabled(on);
    // On enabling, focus returns to the week grid if that panel is open.
    if (on && m_weekPanel->isVisible())
        m_weekPanel->grid()->setFocus();
}

bool SchedulePanels::modalPanelOpen() const
{
    // The progress panel is not counted here.
    return teacherPanelOpen() || m_hours->isVisible() || m_netUch->isVisible();
}

} // namespace raspedit::ui

/*
 * Builds the schedule tab and keeps its fixed-geometry layout. From top to bottom it stacks the
 * tool-panel toggle caption, the collapsible tool panel and the header bar, then the white panel
 * that holds the ScheduleView. The tool panel has four groups: arrangement, display, actions and
 * notes. The header shows either the date being prepared, the focused teacher and the
 * substitutions box, or the seven weekday buttons of the weekly grid. setGridMode switches between
 * the two modes, hides the controls that belong to a date, repacks the toolbar icons and rewrites
 * their hints through TextKnop. resizeEvent, layoutRow and layoutHeader recompute every position
 * whenever the size or the mode changes.
 */
#include "schedulepage.h"

#include "core/helpers.h"
#include "icons.h"
#include "mainwindow.h"
#include "messagepanels.h"
#include "refdata/loading.h"
#include "scheduleview.h"
#include "substpanel.h"
#include "schedulepanels.h"
#include "style.h"
#include "widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

namespace raspedit::ui {

namespace {

// The subject lock list is wider than designed (98) so that subjects such as
// "Обществознание" show whole; its group and the row grow by as much.
constexpr int kLockListExtra = 50;
// kRowWidth is the tool row's width with the notes group shown: 1295 + 50 = 1345. Without the
// notes group, layoutRow takes kNotesWidth off and the row is 1000.
constexpr int kRowWidth = 1295 + kLockListExtra;
constexpr int kNotesWidth = 345;
// kPanelHeight is both the height of the tool row and the amount LabPanInstrClick adds to or takes
// from the main window's height.
constexpr int kPanelHeight = 151;
// The header's substitutions box: the button and "не закрыто: N".
constexpr int kZamBoxWidth = 230;

// The index into this array is shared with m_icons, with the hints array in TextKnop and with
// hiddenInGrid, so the order of the names fixes which hint and which grid rule each icon gets.
const char *const kIconNames[10] = {"img_SB8",  "img_SB3", "img_SB9",  "img_SB10", "img_SB11",
                                    "img_SB12", "img_SB2", "img_SB13", "img_SB14", "img_SB1"};

// Index in kIconNames of the icons the grid mode hides.
bool hiddenInGrid(int i)
{
    // By TextKnop's hints, indices 2, 7 and 8 are loading the day from the grid, publishing and
    // unpublishing, all of which only make sense for a date.
    return i == 2 || i == 7 || i == 8;
}

// Creates a Calibri label of the given pixel size and weight, owned by parent.
QLabel *label(const QString &text, QWidget *parent, int px = 12, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setFont(calibri(px, bold));
    return l;
}

// Creates a date picker with an object name and a 13 px Calibri font, owned by parent.
DatePicker *picker(const char *name, QWidget *parent)
{
    auto *d = new DatePicker(parent);
    d->setObjectName(QLatin1String(name));
    d->setFont(calibri(13));
    return d;
}

} // namespace

// The build order matters: the tool panel and the header create the three pickers and m_hover, and
// the view must exist before wireActions and the panels use them.
SchedulePage::SchedulePage(MainWindow &w) : QWidget(&w), m_w(w)
{
    setObjectName(QStringLiteral("Tab_1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);

    m_labPanInstr = new RectButton(QStringLiteral("▽ Панель инструментов"), this);
    m_labPanInstr->setObjectName(QStringLiteral("LabPanInstr"));
    m_labPanInstr->setFont(calibri(13));
    m_labPanInstr->setFill(0x00000000);
    m_labPanInstr->setTextColor(kActiveTab);
    connect(m_labPanInstr, &RectButton::clicked, this, &SchedulePage::LabPanInstrClick);

    buildToolPanel();
    buildHeaderBar();

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setAutoFillBackground(true);
    QPalette white = m_panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_panel1->setPalette(white);
    auto *corner = new QWidget(m_panel1);
    corner->setObjectName(QStringLiteral("Rectangle42"));
    corner->setGeometry(0, 0, 70, 30);
    m_migan_img = new ImageButton(icons::attention(22), corner);
    m_migan_img->setObjectName(QStringLiteral("Img_Migan"));
    m_migan_img->setToolTip(QStringLiteral("Нажми меня"));
    m_migan_img->setGeometry(21, 1, 28, 28);
    // The attention icon stays hidden until showAttention, and clicking it stops the blinking
    // again.
    m_migan_img->hide();
    connect(m_migan_img, &ImageButton::clicked, this, [this] { hideAttention(); });
    m_timer4 = new QTimer(this);
    m_timer4->setObjectName(QStringLiteral("Timer4"));
    // The timer fires every 10 ms, and Timer4Timer moves the glow by 10 on each tick.
    m_timer4->setInterval(10);
    connect(m_timer4, &QTimer::timeout, this, &SchedulePage::Timer4Timer);
    m_emptyTable = label(QString(), m_panel1, 14);
    m_emptyTable->setAlignment(Qt::AlignCenter);
    QPalette grey = m_emptyTable->palette();
    grey.setColor(QPalette::WindowText, argb(0xFF9E9E9E));
    m_emptyTable->setPalette(grey);
    m_view = new ScheduleView(m_w, m_panel1);
    m_memo1 = m_view->memo();
    // The corner is raised because the view, created after it as a sibling inside m_panel1, would
    // otherwise cover the attention icon.
    corner->raise();
    // wireActions connects m_picker1 to m_picker3, the toolbar buttons and the view, so it can
    // only run after both builds and the view's creation.
    wireActions();
    wireExport();

    // The tool panel starts closed.
    m_panel8->hide();

    // The groups' controls and the floating panels wired to the engine.
    m_panels = new SchedulePanels(w, *this);
    // The modelChanged handler below calls m_subst, so the panel must exist before the connection
    // can fire.
    m_subst = new SubstPanel(w, *this);
    connect(m_view, &ScheduleView::coverRequested, this, [this](int row, int col) { openSubstitutions(row, col); });
    // On every model change the open-substitutions count is recounted and the side panel reloads.
    // wireActions adds showTeacher to the same signal.
    connect(m_view, &ScheduleView::modelChanged, this, [this] {
        showCoverCount();
        m_subst->reload();
    });
}

void SchedulePage::buildToolPanel()
{
    m_panel8 = new QWidget(this);
    m_panel8->setObjectName(QStringLiteral("sPanel8"));
    m_row = new QWidget(m_panel8);
    m_row->setObjectName(QStringLiteral("Rectangle100"));
    m_group3 = new GroupPanel(QStringLiteral("Автоподбор"), m_row);
    m_group3->setObjectName(QStringLiteral("sGroupBox3"));
    m_group1 = new GroupPanel(QStringLiteral("Показывать"), m_row);
    m_group1->setObjectName(QStringLiteral("sGroupBox1"));
    m_group4 = new GroupPanel(QStringLiteral("Действия"), m_row);
    m_group4->setObjectName(QStringLiteral("sGroupBox4"));
    m_group9 = new GroupPanel(QStringLiteral("Заметки"), m_row);
    m_group9->setObjectName(QStringLiteral("sGroupBox9"));
    buildArrangementGroup(m_group3);
    buildDisplayGroup(m_group1);
    buildActionGroup(m_group4);
    buildNotesGroup(m_group9);
    // The widths are 404 (354 plus the lock list's extra), 152, 410 and 345, which layoutRow
    // spaces ten pixels apart.
    m_group3->resize(354 + kLockListExtra, 140);
    m_group1->resize(152, 140);
    m_group4->resize(410, 140);
    m_group9->resize(kNotesWidth, 140);

    // One shared filter hides the hover mark when the mouse moves over the display, arrangement or
    // action group, so the mark does not stay behind after the pointer leaves an icon.
    auto *hideHover = new MouseMoveFilter(this, [this] { m_hover->hide(); });
    for (QWidget *g : {static_cast<QWidget *>(m_group1), static_cast<QWidget *>(m_group3),
                       static_cast<QWidget *>(m_group4)}) {
        g->setMouseTracking(true);
        g->installEventFilter(hideHover);
    }
    layoutRow();
}

void SchedulePage::buildArrangementGroup(GroupPanel *g)
{
    auto *l1 = label(QStringLiteral("отсутствие первых уроков"), g, 12);
    l1->setGeometry(10, 52, 140, 18);
    auto *l2 = label(QStringLiteral("максимум уроков"), g, 12);
    l2->setGeometry(10, 80, 140, 18);
    m_shiftLabel1 = label(QStringLiteral("1 смена"), g, 12, true);
    m_shiftLabel1->setGeometry(146, 28, 46, 18);
    m_shiftLabel2 = label(QStringLiteral("2 смена"), g, 12, true);
    m_shiftLabel2->setGeometry(196, 28, 46, 18);
    // Indices 0 and 1 are the first shift's lists and 2 and 3 the second's. Even indices sit in
    // the first-lessons row (y 50) and odd ones in the maximum row (y 78). For example, index 3
    // lands at x 198, y 78.
    const char *names[4] = {"CBox11", "CBox12", "CBox21", "CBox22"};
    for (int i = 0; i < 4; ++i) {
        m_cbox[i] = new QComboBox(g);
        m_cbox[i]->setObjectName(QLatin1String(names[i]));
        m_cbox[i]->setFont(calibri(12));
        m_cbox[i]->setGeometry(i < 2 ? 148 : 198, i % 2 == 0 ? 50 : 78, 44, 22);
        wheelOnlyWhenFocused(m_cbox[i]);
    }
    const struct
    {
        const char *name, *text, *hint;
    } circles[3] = {{"Circle1", "▷", "Старт"}, {"Circle2", "◼", "Стоп"}, {"Circle3", "🠔", "Венуть предыдущий вариант"}};
    for (int i = 0; i < 3; ++i) {
        auto *c = new RectButton(QString::fromUtf8(circles[i].text), g);
        c->setObjectName(QLatin1String(circles[i].name));
        c->setToolTip(QString::fromUtf8(circles[i].hint));
        c->setRadius(15);
        // Only Start is filled with the active colour. EnabledKomponent later reads Start's own
        // enabled state as "idle".
        c->setFill(i == 0 ? kActiveTab : kInactiveTab);
        c->setTextColor(i == 0 ? 0xFFFFFFFF : 0xFF2D2D2D);
        c->setFont(calibri(15, true));
        // Fonts without the wide arrow get the plain one.
        if (i == 2 && !QFontMetrics(c->font()).inFontUcs4(0x1F814))
            c->setCaption(QStringLiteral("←"));
        // The circles step 44 px apart, which puts them at x 16, 60 and 104.
        c->setGeometry(16 + 44 * i, 104, 30, 30);
        m_circle[i] = c;
    }
    auto *lockCaption = label(QStringLiteral("Заблокировать"), g, 12, true);
    lockCaption->setGeometry(248, 28, 100, 18);
    m_lockList = new QListWidget(g);
    m_lockList->setObjectName(QStringLiteral("sCheckListBox1"));
    m_lockList->setFont(calibri(12));
    m_lockList->setGeometry(248, 48, 98 + kLockListExtra, 86);
    m_lockList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // a longer subject has its hint
    // The second shift's caption and lists start hidden until setSecondShift(true) is called.
    setSecondShift(false);
}

void SchedulePage::buildDisplayGroup(GroupPanel *g)
{
    const struct
    {
        const char *name, *text, *hint;
    } radios[3] = {{"sRadioButton2", "совпадения", "Показать совпадения уроков (F8)"},
                   {"sRadioButton3", "не выделять цветом", ""},
                   {"sRadioButton4", "выбранного учителя", "Показать предметы выбранного учителя (F9)"}};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(radios[i].text), g);
        r->setObjectName(QLatin1String(radios[i].name));
        r->setToolTip(QString::fromUtf8(radios[i].hint));
        r->setFont(calibri(12));
        // The radios step 24 px from y 32, which gives y 32, 56 and 80. The check box below them
        // sits at y 108.
        r->setGeometry(10, 32 + 24 * i, 138, 20);
        if (i == 0)
            r->setChecked(true);
    }
    auto *okna = new QCheckBox(QStringLiteral("окна"), g);
    okna->setObjectName(QStringLiteral("CheckBox4"));
    okna->setFont(calibri(12));
    okna->setGeometry(10, 108, 138, 20);
}

void SchedulePage::buildActionGroup(GroupPanel *g)
{
    // m_hover is a 40×40 mark for the 30×30 icons. Moving it 5 px up and left of an icon centres
    // it, and stackUnder keeps it behind that icon.
    m_hover = new QWidget(g);
    m_hover->setObjectName(QStringLiteral("Rectangle105"));
    m_hover->setAutoFillBackground(true);
    QPalette hp = m_hover->palette();
    hp.setColor(QPalette::Window, argb(kHoverMark));
    m_hover->setPalette(hp);
    m_hover->resize(40, 40);
    m_hover->hide();
    for (int i = 0; i < 10; ++i) {
        const QString name = QLatin1String(kIconNames[i]);
        auto *b = new ImageButton(icons::toolbar(name), g);
        b->setObjectName(name);
        b->resize(30, 30);
        connect(b, &ImageButton::hovered, this, [this, b] {
            m_hover->move(b->x() - 5, b->y() - 5);
            m_hover->show();
            m_hover->stackUnder(b);
        });
        m_icons[i] = b;
    }
    m_sLabel3 = label(QStringLiteral("Редактировать расписание на"), g, 13);
    m_sLabel3->setObjectName(QStringLiteral("sLabel3"));
    m_sLabel3->setGeometry(12, 74, 220, 22);
    m_picker2 = picker("sDateTimePicker2", g);
    m_picker2->setGeometry(240, 73, 130, 24);
    m_sLabel4 = label(QStringLiteral("Копировать расписание за"), g, 13);
    m_sLabel4->setObjectName(QStringLiteral("sLabel4"));
    m_sLabel4->setGeometry(12, 104, 220, 22);
    m_picker1 = picker("sDateTimePicker1", g);
    m_picker1->setGeometry(240, 103, 130, 24);
    // The icons are created without a position; layoutToolbar places them according to the current
    // mode.
    layoutToolbar();
}

void SchedulePage::buildNotesGroup(GroupPanel *g)
{
    m_labZamet = label(QStringLiteral("Пусто"), g, 12);
    m_labZamet->setObjectName(QStringLiteral("Lab_zamet"));
    m_labZamet->setAlignment(Qt::AlignCenter);
    m_labZamet->setGeometry(10, 60, kNotesWidth - 20, 20);
    m_labZamet->hide();
    // Only the button is created here; nothing in this file connects its click.
    auto *refresh = new ImageButton(icons::refresh(18), g);
    refresh->setObjectName(QStringLiteral("Image22"));
    refresh->setToolTip(QStringLiteral("Обновить"));
    refresh->setGeometry(kNotesWidth - 30, 6, 20, 20);
}

void SchedulePage::buildHeaderBar()
{
    m_panel5 = new QWidget(this);
    m_panel5->setObjectName(QStringLiteral("Panel5"));
    m_panel5->setAutoFillBackground(true);
    QPalette pal = m_panel5->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_panel5->setPalette(pal);

    m_rect13 = new QWidget(m_panel5);
    m_rect13->setObjectName(QStringLiteral("Rectangle13"));
    m_rect13->resize(420, 30);
    auto *l = label(QStringLiteral("Будет создано расписание на"), m_rect13, 14);
    l->setGeometry(8, 4, 190, 22);
    m_picker3 = picker("sDateTimePicker3", m_rect13);
    m_picker3->setGeometry(200, 3, 126, 24);
    m_sLabel2 = label(QString(), m_rect13, 14, true);
    m_sLabel2->setObjectName(QStringLiteral("sLabel2"));
    m_sLabel2->setGeometry(334, 4, 86, 22);
    // Any change of the header date rewrites the toolbar hints and the weekday label, including
    // changes made without a pick.
    connect(m_picker3, &QDateEdit::dateChanged, this, [this] { TextKnop(); });

    m_rect15 = new QWidget(m_panel5);
    m_rect15->setObjectName(QStringLiteral("Rectangle15"));
    m_rect15->resize(300, 30);
    auto *t = label(QStringLiteral("Учитель: "), m_rect15, 14);
    t->setGeometry(8, 4, 62, 22);
    m_sLabel7 = label(QString(), m_rect15, 14, true);
    m_sLabel7->setObjectName(QStringLiteral("sLabel7"));
    m_sLabel7->setGeometry(70, 4, 226, 22);

    // The substitutions of the date: a button to the side panel and what is still open.
    m_rectZam = new QWidget(m_panel5);
    m_rectZam->setObjectName(QStringLiteral("RectZameny"));
    m_rectZam->resize(kZamBoxWidth, 30);
    m_zamButton = new RectButton(QStringLiteral("Замены"), m_rectZam);
    m_zamButton->setObjectName(QStringLiteral("RctZameny"));
    m_zamButton->setGeometry(0, 3, 84, 24);
    m_zamButton->setStroke(0xFF7A7A7A);
    m_zamButton->setFill(kInactiveTab);
    m_zamButton->setFont(calibri(12));
    m_zamButton->setToolTip(QStringLiteral("Отсутствующие учителя и замены на этот день"));
    m_zamCount = label(QString(), m_rectZam, 14, true);
    m_zamCount->setObjectName(QStringLiteral("LabNeZakryto"));
    m_zamCount->setGeometry(92, 4, kZamBoxWidth - 92, 22);
    connect(m_zamButton, &RectButton::clicked, this, [this] { openSubstitutions(); });

    m_rctSet = new QWidget(m_panel5);
    m_rctSet->setObjectName(QStringLiteral("RctSet"));
    m_rctSet->resize(560, 30);
    // The seven weekday buttons are kept in m_setMas at indices 1 to 7 and are 80 px wide each, so
    // 7 × 80 = 560 matches m_rctSet's width. Button 1 starts out as the active one.
    for (int i = 1; i <= 7; ++i) {
        auto *b = new RectButton(daySet(i), m_rctSet);
        b->setObjectName(QStringLiteral("RctSetMas%1").arg(i));
        b->setGeometry(80 * (i - 1), 0, 80, 30);
        b->setStroke(0xFF7A7A7A);
        b->setFill(i == 1 ? kActiveTab : kInactiveTab);
        b->setTextColor(i == 1 ? 0xFFFFFFFF : 0xFF000000);
        b->setFont(calibri(12));
        connect(b, &RectButton::clicked, this, [this, i] { weekdayClicked(i); });
        m_setMas[i] = b;
    }
    // The weekday bar stays hidden until setGridMode(true) shows it.
    m_rctSet->hide();
    layoutHeader();
}

void SchedulePage::weekdayClicked(int d)
{
    m_panels->rctSetClick(d);
}

// Visible icons are packed left to right in 40 px steps, so hidden ones leave no gap. In grid mode
// the seven remaining icons run from x 10 to x 250, which fits the narrowed 290 px group.
void SchedulePage::layoutToolbar()
{
    int slot = 0;
    for (int i = 0; i < 10; ++i) {
        if (m_grid && hiddenInGrid(i)) {
            m_icons[i]->hide();
            continue;
        }
        m_icons[i]->move(10 + 40 * slot, 30);
        m_icons[i]->show();
        ++slot;
    }
    // The icons may have moved under the mark, so the hover mark is dropped.
    m_hover->hide();
}

void SchedulePage::layoutRow()
{
    // isVisibleTo(m_row) reports the group's own visibility even while the whole tool panel is
    // closed, which plain isVisible would not.
    const bool notes = m_group9->isVisibleTo(m_row);
    const int rowW = notes ? kRowWidth : kRowWidth - kNotesWidth;
    m_row->resize(rowW, kPanelHeight);
    // The groups keep their designed gaps: 354 (and the lock list's extra) + 152 + 415 + 345
    // and ten pixels between them.
    m_group3->move(0, 5);
    // These offsets give group3 at 0 to 404, group1 at 414 to 566, group4 at 576 to 986 and group9
    // at 1000 to 1345, which is exactly kRowWidth.
    m_group1->move(364 + kLockListExtra, 5);
    m_group4->move(526 + kLockListExtra, 5);
    m_group9->move(950 + kLockListExtra, 5);
    // The row is centred on the page and pinned to the left edge when the page is narrower than
    // the row.
    m_row->move(std::max(0, (width() - rowW) / 2), 0);
}

void SchedulePage::layoutHeader()
{
    // The teacher box takes what the bar leaves, so two full names fit.
    if (m_grid) {
        // Grid mode: the 560 px weekday bar sits first, and the teacher box takes the rest from x
        // 570 to ten pixels before the edge, but never less than 300 px.
        m_rctSet->move(0, 0);
        m_rect15->move(m_rctSet->width() + 10, 0);
        m_rect15->resize(std::max(300, m_panel5->width() - m_rect15->x() - 10), 30);
    } else {
        // Day mode: with a 1400 px panel, the teacher box starts at 430 and is 1400 − 430 − 20 −
        // 230 = 720 wide. The substitutions box then starts at 1160 and ends at 1390. The hidden
        // weekday bar is parked after it.
        m_rect13->move(0, 0);
        m_rect15->move(m_rect13->width() + 10, 0);
        m_rect15->resize(std::max(300, m_panel5->width() - m_rect15->x() - 20 - kZamBoxWidth), 30);
        m_rectZam->move(m_rect15->x() + m_rect15->width() + 10, 0);
        m_rctSet->move(m_rectZam->x() + m_rectZam->width() + 10, 0);
    }
    // The name label starts at x 70 inside the box, and the remaining 4 px leave a right margin.
    m_sLabel7->resize(m_rect15->width() - 74, 22);
    showTeacher();
}

void SchedulePage::showTeacher()
{
    const DayTable &t = m_w.table();
    const DayFocus f = t.focus;
    // The name is taken only when the focus exists and points inside the table; otherwise the
    // label is cleared.
    const QString full = f.kind != DayFocus::None && t.contains(f.row, f.col) ? t.cell(f.row, f.col).uch : QString();
    const QString shown = m_sLabel7->fontMetrics().elidedText(full, Qt::ElideRight, m_sLabel7->width());
    m_sLabel7->setText(shown);
    // The full name goes into the tooltip only when eliding actually shortened it.
    m_sLabel7->setToolTip(shown == full ? QString() : full);
}

// The rows are stacked as follows: 25 px caption, 151 px tool panel if open, 30 px header, then
// the table panel takes the rest. At a height of 800 with the panel open, the table panel starts
// at 206 and is 594 high.
void SchedulePage::resizeEvent(QResizeEvent *)
{
    int y = 0;
    m_labPanInstr->setGeometry(0, y, width(), 25);
    y += 25;
    if (!m_panel8->isHidden()) {
        m_panel8->setGeometry(0, y, width(), kPanelHeight);
        y += kPanelHeight;
    }
    m_panel5->setGeometry(0, y, width(), 30);
    layoutHeader();
    y += 30;
    m_panel1->setGeometry(0, y, width(), std::max(0, height() - y));
    layoutSubstPanel();
    layoutRow();
}

bool SchedulePage::toolPanelOpen() const
{
    return !m_panel8->isHidden();
}

void SchedulePage::LabPanInstrClick()
{
    // When CheckBox6 is set, the window keeps its size and the table panel absorbs the change.
    // Otherwise the window itself grows or shrinks by kPanelHeight.
    const bool keepSize = m_w.st().settings.CheckBox6;
    m_view->hidePickLists(); // they would hang where the table was
    m_panel1->hide();
    if (toolPanelOpen()) {
        m_labPanInstr->setCaption(QStringLiteral("▽ Панель инструментов"));
        m_panel8->hide();
        if (!keepSize)
            m_w.resize(m_w.width(), m_w.height() - kPanelHeight);
    } else {
        // Reconnecting to the schedule server belongs to the server client.
        m_labPanInstr->setCaption(QStringLiteral("△ Панель инструментов"));
        if (!keepSize) {
            m_w.resize(m_w.width(), m_w.height() + kPanelHeight);
            m_w.keepOnScreen();
        }
        m_panel8->show();
        layoutRow();
    }
    m_panel1->show();
    // resizeEvent is called directly to restack the parts, because with keepSize the page may not
    // get a resize of its own. The event argument is never read.
    resizeEvent(nullptr);
}

int SchedulePage::leastWidth() const
{
    // The least width is the row plus ten: 1355 with notes and 1010 without.
    return m_row->width() + 10;
}

void SchedulePage::setNotesPanelVisible(bool on)
{
    m_group9->setVisible(on);
    layoutRow();
    m_w.layoutPages(); // the tool row's least width changed with it
}

bool SchedulePage::notesPanelVisible() const
{
    return m_group9->isVisibleTo(m_row);
}

// Each hint is stored raw in the "hint" property, and its displayText form becomes the tooltip.
// Every hint index follows kIconNames, and the date-bearing texts use the header picker's date.
void SchedulePage::TextKnop()
{
    const QDate date = m_picker3->date();
    const QString d = shortDate(date);
    const QString w = day2(date);
    const bool g = m_grid;
    const QString hints[10] = {
        g ? QStringLiteral("Рассчитать количество выданных часов за неделю")
          : QStringLiteral("Рассчитать количество выданных часов за указанный период"),
        QStringLiteral("Рассчитать количество часов каждого учителя за день"),
        QStringLiteral("Загрузить расписание на \r\n") + w + QStringLiteral("\r\n") + QStringLiteral("из сетки"),
        QStringLiteral("Очистить"),
        g ? QStringLiteral("Сохранить сетку") : QStringLiteral("Сохранить расписание на \r\n") + d,
        g ? QStringLiteral("Сохранить сетку\r\nв файл Word") : QStringLiteral("Сохранить расписание\r\nв файл Word на\r\n") + d,
        g ? QStringLiteral("Сохранить сетку\r\nв файл Excel")
          : QStringLiteral("Сохранить расписание\r\nв файл Excel на\r\n") + d,
        QStringLiteral("Опубликовать расписание\r\nна\r\n") + d,
        QStringLiteral("Отменить публикацию\r\nрасписания на\r\n") + d,
        QStringLiteral("Открыть папку с расписанием"),
    };
    for (int i = 0; i < 10; ++i) {
        m_icons[i]->setProperty("hint", hints[i]);
        m_icons[i]->setToolTip(displayText(hints[i]));
    }
    // sLabel2 beside the header picker shows the weekday that day() gives for the chosen date.
    m_sLabel2->setText(day(date));
}

// The mode is stored first, because layoutToolbar and TextKnop both read m_grid.
void SchedulePage::setGridMode(bool grid)
{
    m_grid = grid;
    layoutToolbar();
    m_rctSet->setVisible(grid);
    for (QWidget *wgt : {static_cast<QWidget *>(m_sLabel3), static_cast<QWidget *>(m_sLabel4),
                         static_cast<QWidget *>(m_picker1), static_cast<QWidget *>(m_picker2), m_rect13, m_rectZam})
        wgt->setVisible(!grid);
    // The substitution panel is only hidden once it exists; m_subst may still be null.
    if (grid && m_subst)
        m_subst->hide(); // absences belong to dates, not to the weekly grid
    layoutSubstPanel();
    m_view->setGridMode(grid);
    if (grid)
        m_memo1->hide();
    // In grid mode both picker rows and three icons are gone, so the action group narrows from 410
    // to 290.
    m_group4->resize(grid ? 290 : 410, m_group4->height());
    layoutHeader();
    TextKnop();
}

void SchedulePage::EnabledKomponent()
{
    // "Idle" means Start is enabled. Stop is then disabled and undo enabled, and the settings,
    // lock list, display and action groups, the memo and the header date are enabled only while
    // idle.
    const bool idle = ownEnabled(m_circle[0]);
    m_circle[1]->setEnabled(!idle);
    m_circle[2]->setEnabled(idle);
    for (QComboBox *c : m_cbox)
        c->setEnabled(idle);
    m_lockList->setEnabled(idle);
    m_group1->setEnabled(idle);
    m_group4->setEnabled(idle);
    m_memo1->setEnabled(idle);
    m_picker3->setEnabled(idle);
}

void SchedulePage::setUndoEnabled(bool on)
{
    m_circle[2]->setEnabled(on);
}

// Every list gets the items 0 to maxUr. The first-lessons lists (0 and 2) start at 0 and the
// maximum lists (1 and 3) at maxUr. With maxUr 7, they show "0" and "7".
void SchedulePage::fillArrangementLists(int maxUr)
{
    for (QComboBox *c : m_cbox) {
        c->clear();
        for (int i = 0; i <= maxUr; ++i)
            c->addItem(QString::number(i));
    }
    m_cbox[0]->setCurrentIndex(0);
    m_cbox[2]->setCurrentIndex(0);
    m_cbox[1]->setCurrentIndex(maxUr);
    m_cbox[3]->setCurrentIndex(maxUr);
}

void SchedulePage::setSecondShift(bool on)
{
    // "1 смена" names the first pair of lists whether or not a second shift exists.
    m_shiftLabel2->setVisible(on);
    m_cbox[2]->setVisible(on);
    m_cbox[3]->setVisible(on);
}

void SchedulePage::rebuildTable()
{
    m_view->rebuild();
}

// The list mirrors the sCheckListBox1 entries of the state, one checkable item each, with the
// check state copied from the entry.
void SchedulePage::fillLockList()
{
    m_lockList->clear();
    for (const LockListEntry &e : m_w.st().sCheckListBox1) {
        auto *item = new QListWidgetItem(e.name, m_lockList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Room for the text beside the check box: what the viewport leaves when the scroll bar shows.
    const int room = m_lockList->width() - 2 * m_lockList->frameWidth() -
                     m_lockList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 28;
    for (int i = 0; i < m_lockList->count(); ++i) {
        QListWidgetItem *item = m_lockList->item(i);
        if (m_lockList->fontMetrics().horizontalAdvance(item->text()) > room)
            item->setToolTip(item->text());
    }
}

// Each start begins the glow at 0 and rising.
void SchedulePage::showAttention()
{
    m_migan = 0;
    m_miganMn = 10;
    m_migan_img->show();
    m_timer4->start();
}

void SchedulePage::hideAttention()
{
    m_migan_img->hide();
    m_timer4->stop();
}

// m_migan rises by 10 from 0 to 250. Once it is above 244 it falls by 10 back to 0, then rises
// again. One cycle is 50 ticks, about half a second at 10 ms.
void SchedulePage::Timer4Timer()
{
    if (m_migan > 244)
        m_miganMn = -10;
    if (m_migan <= 0)
        m_miganMn = 10;
    m_migan += m_miganMn;
    m_migan_img->setGlow(QColor::fromRgba(GenerateRandomColor(std::clamp(m_migan, 0, 255))));
}

// The header picker's date is the date the schedule table stands for.
QDate SchedulePage::scheduleDate() const
{
    return m_picker3->date();
}

int SchedulePage::memoHeight() const
{
    return 50;
}

} // namespace raspedit::ui

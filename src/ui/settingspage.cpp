/*
 * Builds the settings page from absolutely placed widgets and ties each control to one cell of the
 * settings store, given as a column name and a row, through writeSetting. The constructor gives
 * the controls their designed default states before wireControls connects any handler, so those
 * defaults are never written. showSettings later puts the stored values on the controls with every
 * signal blocked, so loading writes nothing; it then applies the network and second-shift effects
 * by hand and refills the grids. The room and subject grids keep a hidden id in column 0 and the
 * shown text in column 1, and the button handlers pass the selected cell to the editing functions
 * and refill the grid only when the edit is done. The lesson-count list is the one control that
 * asks before writing, because fewer rows remove lessons.
 */
#include "settingspage.h"

#include "mainwindow.h"
#include "opener.h"
#include "messagepanels.h"
#include "optimizeui.h"
#include "refdata/editing.h"
#include "refdata/loading.h"
#include "refdata/session.h"
#include "refdata/settings.h"
#include "schedulepage.h"
#include "scheduleview.h"
#include "icons.h"
#include "style.h"
#include "widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>

#include <memory>
#include <vector>

namespace raspedit::ui {

namespace {

// Makes a label owned by parent at a fixed height of 20; px is passed to calibri as a pixel size.
QLabel *plainLabel(const QString &text, QWidget *parent, int x, int y, int w, int px = 12, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setFont(calibri(px, bold));
    l->setGeometry(x, y, w, 20);
    return l;
}

// Makes the page's grey button with 4-pixel corners; the colours are ARGB values.
RectButton *smallButton(const char *name, const QString &text, QWidget *parent, int x, int y, int w, int h)
{
    auto *b = new RectButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    b->setRadius(4);
    b->setFill(0xFFE0E0E0);
    b->setTextColor(0xFF2D2D2D);
    return b;
}

// Refills a reference grid and keeps the same record selected: the id of the current row is saved
// first, and the row with that id is made current again afterwards. For example, if id "12" sat in
// row 3 and a row above it was deleted, row 2 becomes current. With no saved id, or an id that is
// no longer listed, nothing is selected.
void fillGrid(QTableWidget *g, const QList<RefRow> &rows)
{
    const QString selectedId = g->currentRow() >= 0 && g->item(g->currentRow(), 0)
                                   ? g->item(g->currentRow(), 0)->text()
                                   : QString();
    // The table takes ownership of each new item; setRowCount drops the rows beyond the new count.
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        g->setItem(r, 0, new QTableWidgetItem(rows[r].id));
        g->setItem(r, 1, new QTableWidgetItem(rows[r].text));
        g->setRowHeight(r, 22);
    }
    // The selection and current cell are reset first, so an old row index cannot stay pointing at
    // a different record.
    g->clearSelection();
    g->setCurrentCell(-1, -1);
    for (int r = 0; r < rows.size(); ++r)
        if (!selectedId.isEmpty() && rows[r].id == selectedId)
            g->setCurrentCell(r, 1);
}

// Returns the text of one column in the current row, or an empty string when there is no current
// row, no selection, or no item there. The empty string is passed on to the editing functions as
// it is.
QString selectedCell(QTableWidget *g, int column)
{
    const int r = g->currentRow();
    if (r < 0 || g->selectedItems().isEmpty() || !g->item(r, column))
        return QString();
    return g->item(r, column)->text();
}

} // namespace

QString SettingsPage::webPage()
{
    // The program's own description: installed beside it by the package, or
    // the repository's README when the program runs from its build folder.
    const QDir bin(QCoreApplication::applicationDirPath());
    // The installed location is tried before the build-folder one, and the first existing regular
    // file is returned; cleanPath folds the "..".
    for (const char *candidate : {"../share/doc/raspedit/README.md", "../../../README.md"}) {
        const QString path = QDir::cleanPath(bin.filePath(QLatin1String(candidate)));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// Every widget is created here with a fixed position inside its group, except the bottom strip,
// which resizeEvent places.
SettingsPage::SettingsPage(MainWindow &w) : QWidget(&w), m_w(w)
{
    setObjectName(QStringLiteral("Tab_4"));
    // Without autoFillBackground the Window colour set in the palette would not be painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);

    // Rooms
    GroupPanel *kab = group("Rectangle71", QStringLiteral("Кабинеты"), 8, 15, 177, 319);
    // A room number is limited to 10 characters.
    m_sEdit1 = edit("sEdit1", kab, 10, 32, 157);
    m_sEdit1->setMaxLength(10);
    auto *add = smallButton("Rectangle4", QStringLiteral("Добавить"), kab, 10, 62, 76, 26);
    auto *del = smallButton("Rectangle5", QStringLiteral("Удалить"), kab, 91, 62, 76, 26);
    m_sgKab = refGrid("SGKab", kab, 137);
    m_sgKab->setGeometry(10, 96, 157, 213);
    connect(add, &RectButton::clicked, this, &SettingsPage::Rectangle4Click);
    connect(del, &RectButton::clicked, this, &SettingsPage::Rectangle5Click);
    // Enter in the room field adds the room just as the button does.
    connect(m_sEdit1, &QLineEdit::returnPressed, this, &SettingsPage::Rectangle4Click);

    // Automatically locked subjects
    GroupPanel *block = group("Rectangle80", QStringLiteral("Автоматически блокировать"), 200, 15, 247, 319);
    plainLabel(QStringLiteral("Предметы"), block, 10, 32, 95, 12, true)->setAlignment(Qt::AlignCenter);
    plainLabel(QStringLiteral("Блокировать"), block, 142, 32, 95, 12, true)->setAlignment(Qt::AlignCenter);
    m_sgSpis = refGrid("SGSpisPredm", block, 73);
    m_sgSpis->setGeometry(10, 54, 95, 255);
    m_sgBlock = refGrid("SGBlockPredm", block, 73);
    m_sgBlock->setGeometry(142, 54, 95, 255);
    // The arrows move a subject between the two lists: ▶ blocks the subject selected on the left,
    // ◀ unblocks the one selected on the right.
    auto *right = smallButton("Label53", QStringLiteral("▶"), block, 110, 140, 27, 27);
    right->setToolTip(QStringLiteral("Добавить в блокируемые предметы"));
    auto *left = smallButton("Label54", QStringLiteral("◀"), block, 110, 175, 27, 27);
    left->setToolTip(QStringLiteral("Удалить из блокируемых предметов"));
    connect(right, &RectButton::clicked, this, &SettingsPage::Label53Click);
    connect(left, &RectButton::clicked, this, &SettingsPage::Label54Click);

    // Word and Excel output
    GroupPanel *print = group("Rectangle83", QStringLiteral("Параметры вывода на печать"), 462, 16, 192, 319);
    plainLabel(QStringLiteral("Ориентация листа в Word"), print, 12, 34, 170, 12, true);
    // All four radio buttons share the parent print, so without a separate group for each pair,
    // Qt's parent-wide exclusivity would let only one of the four be checked.
    auto *g1 = new QButtonGroup(this);
    g1->addButton(m_rb[1] = radio("RadioButton1", QStringLiteral("Книжная"), print, 20, 56, 160));
    g1->addButton(m_rb[2] = radio("RadioButton2", QStringLiteral("Альбомная"), print, 20, 78, 160));
    plainLabel(QStringLiteral("Названия классов"), print, 12, 110, 170, 12, true);
    auto *g2 = new QButtonGroup(this);
    g2->addButton(m_rb[3] = radio("RadioButton3", QStringLiteral("в строчку"), print, 20, 132, 160));
    g2->addButton(m_rb[4] = radio("RadioButton4", QStringLiteral("в столбец"), print, 20, 154, 160));
    m_cb3 = checkBox("CheckBox3", QStringLiteral("Вторая смена"), print, 12, 190, 170);
    m_cb3->setFont(calibri(12, true));
    // The two table-layout radios sit in their own container so that applySecondShift can enable
    // or disable them together.
    m_groupBox3 = new QWidget(print);
    m_groupBox3->setObjectName(QStringLiteral("GroupBox3"));
    m_groupBox3->setGeometry(12, 214, 170, 60);
    auto *g3 = new QButtonGroup(this);
    g3->addButton(m_rb[5] = radio("RadioButton5", QStringLiteral("в одной таблице"), m_groupBox3, 8, 4, 160));
    g3->addButton(m_rb[6] = radio("RadioButton6", QStringLiteral("две разные таблицы"), m_groupBox3, 8, 28, 160));

    // Network
    GroupPanel *net = group("Rectangle85", QStringLiteral("Настройки сети"), 669, 16, 237, 155);
    m_sCheckBox1 = checkBox("sCheckBox1", QStringLiteral("Использовать сервер"), net, 12, 30, 210);
    // IP, port, login and password share this container so that applyNetworkEnabled can enable or
    // disable them as one.
    m_rect87 = new QWidget(net);
    m_rect87->setObjectName(QStringLiteral("Rectangle87"));
    m_rect87->setGeometry(4, 52, 229, 100);
    plainLabel(QStringLiteral("IP"), m_rect87, 8, 4, 50);
    m_sEdit2 = edit("sEdit2", m_rect87, 60, 2, 110);
    plainLabel(QStringLiteral("Порт"), m_rect87, 8, 28, 50);
    m_sEdit5 = edit("sEdit5", m_rect87, 60, 26, 60);
    plainLabel(QStringLiteral("Логин"), m_rect87, 8, 52, 50);
    m_sEdit3 = edit("sEdit3", m_rect87, 60, 50, 140);
    plainLabel(QStringLiteral("Пароль"), m_rect87, 8, 76, 50);
    m_sEdit4 = edit("sEdit4", m_rect87, 60, 74, 140);
    m_sEdit4->setEchoMode(QLineEdit::Password);
    auto *eye = new ImageButton(icons::eye(20), m_rect87);
    eye->setObjectName(QStringLiteral("Image6"));
    eye->setGeometry(204, 75, 20, 20);
    // The password is shown as plain text only while the eye is held down.
    connect(eye, &ImageButton::pressed, this, [this] { m_sEdit4->setEchoMode(QLineEdit::Normal); });
    connect(eye, &ImageButton::released, this, [this] { m_sEdit4->setEchoMode(QLineEdit::Password); });

    // Rooms with the weekly grid
    GroupPanel *rooms = group("Rectangle88", QStringLiteral("Номера кабинетов ..."), 669, 182, 301, 73);
    m_cb1 = checkBox("CheckBox1", QStringLiteral("подгружать в расписание при загрузке из сетки"), rooms, 12, 28, 285);
    m_cb5 = checkBox("CheckBox5", QStringLiteral("выгружать в сетку"), rooms, 12, 49, 285);

    // Column width
    GroupPanel *width = group("Rectangle90", QStringLiteral("Ширина колонок в Расписании и Сетке"), 669, 263, 301, 72);
    // The slider moves in steps of 5 between kMinColumnWidth and kMaxColumnWidth, and its handler
    // snaps any other value to that step.
    m_trackBar3 = new QSlider(Qt::Horizontal, width);
    m_trackBar3->setObjectName(QStringLiteral("TrackBar3"));
    m_trackBar3->setToolTip(QStringLiteral("Ширина колонок"));
    m_trackBar3->setRange(kMinColumnWidth, kMaxColumnWidth);
    m_trackBar3->setSingleStep(5);
    m_trackBar3->setPageStep(5);
    m_trackBar3->setTickInterval(5);
    m_trackBar3->setTickPosition(QSlider::TicksBelow);
    m_trackBar3->setGeometry(16, 28, 269, 22);
    for (int i = 0; i < 6; ++i) {
        // Six marks numbered 1 to 6 are placed at x = 14 + 52·i, from 14 to 274, below the slider.
        auto *mark = plainLabel(QString::number(i + 1), width, 16 + 4 + i * 52 - 6, 48, 12, 11);
        mark->setAlignment(Qt::AlignCenter);
    }

    // Class letter
    GroupPanel *liter = group("Rectangle92", QStringLiteral("Литера классов"), 462, 348, 192, 44);
    // The heading is moved to the top edge to fit the group's 44-pixel height.
    liter->heading()->setGeometry(0, 1, 192, 18);
    liter->heading()->setFont(calibri(12, true));
    auto *g4 = new QButtonGroup(this);
    g4->addButton(m_rb[9] = radio("RadioButton9", QStringLiteral("Строчная"), liter, 12, 20, 84));
    g4->addButton(m_rb[10] = radio("RadioButton10", QStringLiteral("Заглавная"), liter, 98, 20, 90));

    // Other settings
    GroupPanel *other = group("Rectangle94", QStringLiteral("Прочее"), 8, 348, 439, 179);
    m_cb2 = checkBox("CheckBox2", QStringLiteral("Анимировать перетаскивание уроков"), other, 12, 30, 415);
    m_cb6 = checkBox("CheckBox6", QStringLiteral("Не изменять размер окна при показе (скрытии) панели инструментов"),
                     other, 12, 52, 420);
    plainLabel(QStringLiteral("Максимальное количество уроков: [1]+[2] смена"), other, 12, 80, 300);
    m_combo1 = new QComboBox(other);
    m_combo1->setObjectName(QStringLiteral("ComboBox1"));
    m_combo1->setFont(calibri(12));
    m_combo1->setGeometry(12, 100, 70, 24);
    // The items run from kMinUr to kMaxUrLimit, so an item's index is the count minus kMinUr;
    // showLessonCount and showSettings depend on this.
    for (int i = kMinUr; i <= kMaxUrLimit; ++i)
        m_combo1->addItem(QString::number(i));
    QLabel *l24 = plainLabel(QStringLiteral("Количество проходов при автоподборе"), other, 12, 128, 300);
    l24->setObjectName(QStringLiteral("Label24"));
    l24->setToolTip(displayText(QStringLiteral(
        "Программа подберет указанное количество вариантов расписания и\rвыведет в качестве итогового то "
        "расписание, в котором наименьшее количество окон.\rБольшее количество проходов требует большее "
        "количество времени.")));
    m_combo2 = new QComboBox(other);
    m_combo2->setObjectName(QStringLiteral("ComboBox2"));
    m_combo2->setFont(calibri(12));
    m_combo2->setGeometry(12, 148, 70, 24);
    // The items run from 1 to kMaxProhod, so an item's index is the count minus 1.
    for (int i = 1; i <= kMaxProhod; ++i)
        m_combo2->addItem(QString::number(i));
    m_spinOptimize = optimizeSpinBox(other, 88, 148);
    // The page scrolls in a small window: a wheel notch on the way must not
    // change the lesson count (which deletes grid rows) or the other counts.
    for (QWidget *box : std::initializer_list<QWidget *>{m_combo1, m_combo2, m_spinOptimize})
        wheelOnlyWhenFocused(box);
    // The delete button's work is done by MainWindow::Rectangle96Click.
    auto *red = new RectButton(QStringLiteral("Удалить старое расписание"), other);
    red->setObjectName(QStringLiteral("Rectangle96"));
    red->setGeometry(239, 140, 190, 30);
    red->setRadius(4);
    red->setFill(kDangerRed);
    red->setTextColor(0xFFFFFFFF);
    red->setFont(calibri(13, true));
    connect(red, &RectButton::clicked, &m_w, &MainWindow::Rectangle96Click);

    // Bottom strip with the web page
    m_rect70 = new QWidget(this);
    m_rect70->setObjectName(QStringLiteral("Rectangle70"));
    m_rect70->setAutoFillBackground(true);
    QPalette sp = m_rect70->palette();
    sp.setColor(QPalette::Window, Qt::white);
    m_rect70->setPalette(sp);
    auto *web = new RectButton(QStringLiteral("Редактор расписания — описание программы"), m_rect70);
    web->setObjectName(QStringLiteral("Label20"));
    web->setFill(0x00000000);
    web->setTextColor(kActiveTab);
    web->setFont(calibri(13));
    web->setGeometry(8, 10, 320, 25);
    // webPage is searched again each time it is called, so the tooltip, the visibility and every
    // click each check the disk anew; with no file found, the label is hidden.
    web->setToolTip(QDir::toNativeSeparators(webPage()));
    web->setVisible(!webPage().isEmpty());
    connect(web, &RectButton::clicked, this, [this] { m_w.opener()->open(webPage()); });

    // Designed states before any value is read; the handlers are connected after them.
    m_rb[1]->setChecked(true);
    m_rb[3]->setChecked(true);
    m_rb[5]->setChecked(true);
    m_rb[9]->setChecked(true);
    m_trackBar3->setValue(kMinColumnWidth);
    wireControls();
}

GroupPanel *SettingsPage::group(const char *name, const QString &heading, int x, int y, int w, int h)
{
    auto *g = new GroupPanel(heading, this);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, w, h);
    return g;
}

QCheckBox *SettingsPage::checkBox(const char *name, const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setFont(calibri(12));
    c->setGeometry(x, y, w, 20);
    return c;
}

QRadioButton *SettingsPage::radio(const char *name, const QString &text, QWidget *parent, int x, int y, int w)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    r->setFont(calibri(12));
    r->setGeometry(x, y, w, 20);
    return r;
}

QLineEdit *SettingsPage::edit(const char *name, QWidget *parent, int x, int y, int w)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFont(calibri(12));
    e->setGeometry(x, y, w, 22);
    return e;
}

// Makes a read-only grid with one selectable row at a time; column 0 holds the hidden id and
// column 1 the text. The header is drawn in the state's header colours but is kept hidden.
QTableWidget *SettingsPage::refGrid(const char *name, QWidget *parent, int textWidth)
{
    auto *g = new QTableWidget(0, 2, parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeader(new DrawnHeader(m_w.st().SG_zagol_fon, m_w.st().SG_zagol_text, g));
    g->setHorizontalHeaderLabels({QStringLiteral("id"), QString()});
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setColumnHidden(0, true);
    g->setColumnWidth(1, textWidth);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFont(calibri(12));
    g->setShowGrid(false);
    g->setAlternatingRowColors(true);
    return g;
}

// Writes one settings cell. A failure is shown as an error only when it carries a message; a
// failure without a message is silent.
void SettingsPage::write(const char *column, int row, const QString &value)
{
    const SettingResult r = writeSetting(m_w.st(), m_w.db(), QLatin1String(column), row, value);
    if (!r.ok && !r.message.isEmpty())
        m_w.Rct_SoobPokaz(r.message, Prompt::Error);
}

void SettingsPage::wireControls()
{
    // These fields are written from the event filter on each key release, and not through a text
    // signal.
    for (QLineEdit *e : {m_sEdit2, m_sEdit3, m_sEdit4, m_sEdit5})
        e->installEventFilter(this);

    // A check box writes "1" or "0" to its cell and then runs its effect, if it has one. The
    // column is a string literal, so capturing the pointer by value stays valid.
    const auto box = [this](QCheckBox *c, const char *column, int row, std::function<void(bool)> effect) {
        connect(c, &QCheckBox::toggled, this, [this, column, row, effect](bool on) {
            write(column, row, on ? QStringLiteral("1") : QStringLiteral("0"));
            if (effect)
                effect(on);
        });
    };
    box(m_sCheckBox1, "set_1", 7, [this](bool on) { applyNetworkEnabled(on); });
    box(m_cb1, "set_2", 1, {});
    box(m_cb2, "set_2", 2, {});
    box(m_cb3, "set_2", 6, [this](bool on) { applySecondShift(on); });
    box(m_cb5, "set_3", 1, {});
    box(m_cb6, "set_3", 2, {});

    // A radio pair writes only for the button that became checked.
    const auto pair = [this](int a, int b, const char *column, int row, const char *valueA, const char *valueB) {
        connect(m_rb[a], &QRadioButton::toggled, this, [this, column, row, valueA](bool on) {
            if (on)
                write(column, row, QLatin1String(valueA));
        });
        connect(m_rb[b], &QRadioButton::toggled, this, [this, column, row, valueB](bool on) {
            if (on)
                write(column, row, QLatin1String(valueB));
        });
    };
    pair(1, 2, "set_1", 8, "1", "0");
    pair(3, 4, "set_1", 9, "1", "0");
    pair(5, 6, "set_2", 7, "1", "0");
    // This pair is stored the other way round: Строчная writes "0" and Заглавная writes "1",
    // matching showSettings, which reads RadioButton10.
    pair(9, 10, "set_3", 5, "0", "1");

    connect(m_combo1, &QComboBox::currentIndexChanged, this, [this](int index) {
        ProgramState &st = m_w.st();
        // Nothing happens while st.zapret is nonzero or when the list has no selection (index -1).
        if (st.zapret != 0 || index < 0)
            return;
        const int lessons = m_combo1->currentText().toInt();
        // Fewer rows delete the grid's lessons in the rows that go: ask first,
        // and "Нет" puts the list back on the count in force.
        if (lessons < st.max_ur) {
            // A negative count means the database query failed; zero means nothing would be lost,
            // and the change goes ahead without a question. For example, with max_ur 8, choosing 6
            // and losing 3 lessons asks first, and "Нет" puts the list back on 8 without running
            // this handler again.
            const int lost = gridLessonsBeyond(st, m_w.db(), lessons);
            if (lost < 0) {
                m_w.Rct_SoobPokaz(QStringLiteral("Ошибка базы данных: ") + m_w.db().lastError(), Prompt::Error);
                showLessonCount(st.max_ur);
                return;
            }
            if (lost > 0 && !Prompt::yes(m_w.Dial(lessonCountQuestion(lessons, st.max_ur, lost)))) {
                showLessonCount(st.max_ur);
                return;
            }
        }
        // The window is disabled while the database change runs, and re-enabled whatever the
        // result.
        m_w.FormEnable(false);
        const SettingResult r = ComboBox1Change(st, m_w.db(), lessons);
        m_w.FormEnable(true);
        if (!r.ok) {
            m_w.Rct_SoobPokaz(r.message, Prompt::Error);
            showLessonCount(st.max_ur);
            return;
        }
        // After a successful change, st.max_ur is copied into max_ur_staroe, and the schedule
        // table and the arrangement lists are rebuilt for it.
        st.max_ur_staroe = st.max_ur;
        m_w.schedulePage()->rebuildTable();
        m_w.schedulePage()->fillArrangementLists(st.max_ur);
    });
    connect(m_combo2, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            write("set_2", 9, m_combo2->currentText());
    });
    connect(m_spinOptimize, &QSpinBox::valueChanged, this,
            [this](int v) { write("set_2", 10, QString::number(v)); });
    connect(m_trackBar3, &QSlider::valueChanged, this, [this](int v) {
        // Rounds to the nearest multiple of 5 above kMinColumnWidth: an offset of 12 becomes 10,
        // and 13 becomes 15. Setting the snapped value emits valueChanged again, and that second
        // call does the work, so this one returns.
        const int snapped = kMinColumnWidth + (v - kMinColumnWidth + 2) / 5 * 5;
        if (snapped != v) {
            m_trackBar3->setValue(snapped);
            return;
        }
        m_w.FormEnable(false);
        // The width is stored only while st.zapret is 0, but it is still applied to the view.
        if (m_w.st().zapret == 0)
            write("set_3", 4, QString::number(v));
        // Only the widths change: the cells and the frame stay where they are.
        if (m_w.st().classCount() > 0)
            m_w.schedulePage()->view()->RaspWidth(v);
        m_w.FormEnable(true);
    });
}

// On each key release in a network field, IP goes to row 3 and port to row 4 with no check. Login
// and password go through credentialRefusal first. The base filter's result is returned, so the
// keys are not swallowed.
bool SettingsPage::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease) {
        auto *ed = qobject_cast<QLineEdit *>(o);
        if (ed == m_sEdit2)
            write("set_1", 3, ed->text());
        else if (ed == m_sEdit5)
            write("set_1", 4, ed->text());
        else if (ed == m_sEdit3 || ed == m_sEdit4) {
            // A refused character is taken out again: the field keeps showing what is stored.
            const bool password = ed == m_sEdit4;
            const QString &stored = password ? m_w.st().settings.sEdit4 : m_w.st().settings.sEdit3;
            const QString refusal = credentialRefusal(ed->text(), password);
            if (refusal.isEmpty())
                write("set_1", password ? 6 : 5, ed->text());
            else {
                // A refused edit puts the field back on the value held in st.settings and shows
                // the refusal as an error.
                ed->setText(stored);
                m_w.Rct_SoobPokaz(refusal, Prompt::Error);
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void SettingsPage::resizeEvent(QResizeEvent *)
{
    // The strip is 45 pixels high across the full width at the page's bottom, so it follows every
    // resize.
    m_rect70->setGeometry(0, height() - 45, width(), 45);
}

void SettingsPage::applyNetworkEnabled(bool on)
{
    // Disconnecting from the schedule server first belongs to the server client.
    m_rect87->setEnabled(on);
    // ShirMenu is called on every change of the network setting.
    m_w.ShirMenu();
}

void SettingsPage::applySecondShift(bool on)
{
    m_groupBox3->setEnabled(on);
    m_w.schedulePage()->setSecondShift(on);
}

void SettingsPage::showLessonCount(int lessons)
{
    // The blocker keeps the change handler from running, so no write or question follows. A count
    // outside the list selects nothing.
    const QSignalBlocker quiet(m_combo1);
    const bool listed = lessons >= kMinUr && lessons <= kMaxUrLimit;
    m_combo1->setCurrentIndex(listed ? lessons - kMinUr : -1);
}

void SettingsPage::showSettings()
{
    const SettingsState &s = m_w.st().settings;
    // m_sEdit1 is left out because it is an entry field and holds no stored setting.
    const QList<QWidget *> controls = {m_sEdit2, m_sEdit3, m_sEdit4, m_sEdit5, m_sCheckBox1, m_cb1, m_cb2,
                                       m_cb3,    m_cb5,    m_cb6,    m_combo1, m_combo2,     m_trackBar3,
                                       m_spinOptimize};
    // Each blocker stays in force until blockers.clear(), so no value set below reaches a handler
    // or the store.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *c : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(c));
    // Only slots 1 to 6, 9 and 10 of m_rb hold buttons; the null check skips the others.
    for (QRadioButton *r : m_rb)
        if (r)
            blockers.push_back(std::make_unique<QSignalBlocker>(r));
    m_sEdit2->setText(s.sEdit2);
    m_sEdit5->setText(s.sEdit5);
    m_sEdit3->setText(s.sEdit3);
    m_sEdit4->setText(s.sEdit4);
    m_sCheckBox1->setChecked(s.sCheckBox1);
    (s.RadioButton1 ? m_rb[1] : m_rb[2])->setChecked(true);
    (s.RadioButton3 ? m_rb[3] : m_rb[4])->setChecked(true);
    (s.RadioButton5 ? m_rb[5] : m_rb[6])->setChecked(true);
    (s.RadioButton10 ? m_rb[10] : m_rb[9])->setChecked(true);
    m_cb1->setChecked(s.CheckBox1);
    m_cb2->setChecked(s.CheckBox2);
    m_cb3->setChecked(s.CheckBox3);
    m_cb5->setChecked(s.CheckBox5);
    m_cb6->setChecked(s.CheckBox6);
    // A value the list does not offer (0 from an empty cell) selects nothing, so
    // that choosing any item afterwards is a change that gets stored.
    const bool lessonsListed = s.ComboBox1 >= kMinUr && s.ComboBox1 <= kMaxUrLimit;
    // For example, a stored 0 gives index -1, so picking any item later is a real change.
    m_combo1->setCurrentIndex(lessonsListed ? s.ComboBox1 - kMinUr : -1);
    const bool passesListed = s.ComboBox2 >= 1 && s.ComboBox2 <= kMaxProhod;
    m_combo2->setCurrentIndex(passesListed ? s.ComboBox2 - 1 : -1);
    // Set while blocked, this value is neither snapped nor written; QSlider only clamps it to its
    // range.
    m_trackBar3->setValue(s.TrackBar3);
    m_spinOptimize->setValue(s.SpinOptimize);
    // The signals are restored before the effects are applied by hand, because the blocked toggles
    // did not run them.
    blockers.clear();
    applyNetworkEnabled(s.sCheckBox1);
    applySecondShift(s.CheckBox3);
    refreshRooms();
    refreshBlocked();
    refreshSubjects();
}

void SettingsPage::refreshRooms()
{
    fillGrid(m_sgKab, m_w.st().SGKab);
}

void SettingsPage::refreshBlocked()
{
    fillGrid(m_sgBlock, m_w.st().SGBlockPredm);
}

void SettingsPage::refreshSubjects()
{
    fillGrid(m_sgSpis, m_w.st().SGSpisPredm);
}

void SettingsPage::Rectangle4Click()
{
    // The room text is taken as typed. On success the grid is refilled and the field is cleared
    // and refocused for the next room; otherwise the text stays.
    const EditResult r = addRoom(m_w.st(), m_w.db(), m_w, m_sEdit1->text());
    if (r.done()) {
        refreshRooms();
        m_sEdit1->clear();
        m_sEdit1->setFocus();
    }
}

void SettingsPage::Rectangle5Click()
{
    // Deletes by the hidden id in column 0; with nothing selected, an empty id is passed.
    const EditResult r = deleteRoom(m_w.st(), m_w.db(), m_w, selectedCell(m_sgKab, 0));
    if (r.done())
        refreshRooms();
}

void SettingsPage::Label53Click()
{
    // A subject is blocked by its text in column 1, not by its id.
    const EditResult r = blockSubject(m_w.st(), m_w.db(), m_w, selectedCell(m_sgSpis, 1));
    if (r.done())
        refreshBlocked();
}

void SettingsPage::Label54Click()
{
    // A subject is unblocked by the id in column 0 of the blocked list.
    const EditResult r = unblockSubject(m_w.st(), m_w.db(), m_w, selectedCell(m_sgBlock, 0));
    if (r.done())
        refreshBlocked();
}

} // namespace raspedit::ui

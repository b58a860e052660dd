/*
 * Owns the main window: the session and its database, the day engine and analysis objects, the tab
 * bar, the scrolling pages, and the message and question panels. The constructor takes a
 * single-instance lock, creates the session and engines, builds the UI and runs startUp, which
 * loads settings and reference data and sizes the window. A tab change goes through tabClicked,
 * which may ask first, then SostMeuProg, which reloads data for the page being left and prepares
 * the new one. Rct_SoobPokaz and Dial disable the window while a message or question is shown.
 * Dial waits in a local event loop until an answer lands in resDial. A kind-1 message is fatal:
 * its button or closing the window ends the program.
 */
#include "mainwindow.h"

#include "delrasppanel.h"
#include "icons.h"
#include "loadpage.h"
#include "messagepanels.h"
#include "opener.h"
#include "analysis/dayengine.h"
#include "substitution/cover.h"
#include "analysis/grid.h"
#include "legacy/oldformat.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/session.h"
#include "schedulepage.h"
#include "schedulepanels.h"
#include "serverpanel.h"
#include "settingspage.h"
#include "style.h"
#include "widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLockFile>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QStandardPaths>

namespace raspedit::ui {

namespace {

const QString kTitle = QStringLiteral("Редактор расписания 1.5.8 (60112)");
const QString kLeaveQuestion = QStringLiteral("Все несохраненные изменения будут удалены.\r\nПродолжить?");
const QString kCloseQuestion = QStringLiteral("Несохраненные данные будут удалены.\r\nЗакрыть программу?");

// Tab values double as indexes 0..3 into m_tabs. Tab::None is never passed here, because tabButton
// checks for it first.
int tabIndex(MainWindow::Tab t)
{
    return static_cast<int>(t);
}

// Below this height a page scrolls instead of squeezing its controls.
constexpr int kLeastPageHeight = 460;

} // namespace

QString MainWindow::lockFileName()
{
    // The runtime folder is used, or the temp folder when the platform gives none. The name is
    // fixed, so every running copy tries the same file.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("Velmora_Rasp.lock"));
}

MainWindow::MainWindow(const QString &adr, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // The fatal exit ends the application's event loop with code 0. Button1Click calls it once a
    // fatal message is answered.
    m_fatalExit = [] { QCoreApplication::exit(0); };

    // One running copy: the lock is held for the window's whole life.
    m_lock = std::make_unique<QLockFile>(lockFileName());
    m_lock->setStaleLockTime(0); // stale only when its process is gone
    // tryLock waits at most 10 ms. When it fails, the lock object is dropped so this copy holds
    // nothing, and startUp shows this copy a fatal message.
    m_secondCopy = !m_lock->tryLock(10);
    if (m_secondCopy)
        m_lock.reset();

    m_session = std::make_unique<Session>(adr);
    // Statements that take visible time (a class in a large school) show the wait cursor.
    m_session->db().setBusyHandler([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    m_table = std::make_unique<DayTable>();
    // The engine and the cover analysis take references to the state and the table, so the session
    // and the table must exist first. The cover starts with no substitutions.
    m_engine = std::make_unique<DayEngine>(m_session->state(), *m_table, *this);
    m_cover = std::make_unique<SubstitutedAnalysis>(m_session->state(), *m_table, *m_engine, DaySubstitutions{});
    m_gridBar = std::make_unique<GridBar>();
    // The UI is built before the server panel and startUp, because startUp calls into the pages
    // and panels.
    buildUi();
    m_server = new ServerPanel(*this);
    startUp();
}

MainWindow::~MainWindow() = default;

ProgramState &MainWindow::st()
{
    return m_session->state();
}

Database &MainWindow::db()
{
    return m_session->db();
}

void MainWindow::openSaved(const QString &path)
{
    // If the window is destroyed before the opener reports a failure, the guard becomes null and
    // no message is shown.
    QPointer<MainWindow> w(this);
    m_opener->open(path, [w, path](const QString &why) {
        if (w)
            w->Rct_SoobPokaz(savedButNotOpened(path, why), Prompt::Error);
    });
}

DayAnalysis &MainWindow::analysis()
{
    return *m_cover;
}

void MainWindow::buildUi()
{
    setWindowIcon(icons::application(64));
    setFont(calibri(12));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, argb(kWindowBack));
    setPalette(pal);

    m_tabBar = new QWidget(this);
    m_tabBar->setObjectName(QStringLiteral("Rct_Tab"));
    m_tabBar->setAutoFillBackground(true);
    QPalette white = m_tabBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_tabBar->setPalette(white);
    const struct
    {
        const char *name;
        const char *caption;
        Tab tab;
    } tabs[4] = {{"Rct_Tab_1", "Расписание", Tab::Raspisanie},
                 {"Rct_Tab_5", "Сетка", Tab::Setka},
                 {"Rct_Tab_2", "Нагрузка", Tab::Nagruzka},
                 {"Rct_Tab_4", "Настройки", Tab::Nastroiki}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new RectButton(QString::fromUtf8(tabs[i].caption), m_tabBar);
        b->setObjectName(QLatin1String(tabs[i].name));
        // A button's position in the bar comes from i, but its slot in m_tabs comes from its Tab
        // value. So "Сетка" is second on screen whatever its enum value.
        b->setGeometry(100 * i, 0, 100, 25);
        b->setFont(calibri(13));
        const Tab t = tabs[i].tab;
        connect(b, &RectButton::clicked, this, [this, t] { tabClicked(t); });
        m_tabs[tabIndex(t)] = b;
    }

    // The pages sit in a scroll area, so a screen smaller than a page still
    // reaches every control of it.
    m_pageScroll = new QScrollArea(this);
    m_pageScroll->setObjectName(QStringLiteral("PageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    // The page container is not resized by the scroll area. layoutPages sizes it itself, so it can
    // be larger than the viewport and scroll.
    m_pageScroll->setWidgetResizable(false);
    m_pageScroll->viewport()->setAutoFillBackground(false);
    m_pages = new QWidget;
    m_pageScroll->setWidget(m_pages);
    m_tab1 = new SchedulePage(*this);
    m_tab2 = new LoadPage(*this);
    m_tab4 = new SettingsPage(*this);
    for (QWidget *page : {static_cast<QWidget *>(m_tab1), static_cast<QWidget *>(m_tab2), static_cast<QWidget *>(m_tab4)})
        page->setParent(m_pages);
    for (RectButton *b : m_tabs)
        connect(b, &RectButton::hovered, m_tab2, &LoadPage::resetActionOutlines);

    m_delRasp = new DelRaspPanel(*this);
    m_opener = new DesktopOpener(this);
    m_question = new QuestionPanel(this);
    m_info = new InfoPanel(this);
    connect(m_info, &InfoPanel::buttonPressed, this, &MainWindow::Button1Click);
    // A question's answer is stored in resDial, which Dial's loop checks.
    connect(m_question, &QuestionPanel::answered, this, [this](const QString &a) { st().resDial = a; });
}

RectButton *MainWindow::tabButton(Tab t) const
{
    return t == Tab::None ? nullptr : m_tabs[tabIndex(t)];
}

MainWindow::Tab MainWindow::activeTab() const
{
    // The active tab is recognised by its fill colour alone. After setTabLook(Tab::None) no button
    // has the active fill, so None is returned.
    for (int i = 0; i < 4; ++i)
        if (m_tabs[i]->fill() == kActiveTab)
            return static_cast<Tab>(i);
    return Tab::None;
}

void MainWindow::setTabLook(Tab active)
{
    for (int i = 0; i < 4; ++i) {
        const bool on = static_cast<Tab>(i) == active;
        m_tabs[i]->setFill(on ? kActiveTab : kInactiveTab);
        // Active tabs get white text on the active fill, the others black; both values are ARGB.
        m_tabs[i]->setTextColor(on ? 0xFFFFFFFF : 0xFF000000);
    }
}

void MainWindow::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void MainWindow::layoutPages()
{
    m_tabBar->setGeometry(0, 0, width(), 25);
    m_pageScroll->setGeometry(0, 25, width(), std::max(0, height() - 25));
    // Pages fill the window; below their least useful size they keep it and scroll.
    const QSize least(m_tab1->leastWidth(), kLeastPageHeight);
    const int bar = m_pageScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int w = width(), h = std::max(0, height() - 25);
    // Each scroll bar takes room from the other direction. With a 17 px bar, a least width of 1000
    // and a 1010x425 window, h = 400 < 460 takes 17 from w. That leaves 993 < 1000, so the third
    // check then takes 17 from h; the page becomes 1000x460.
    const bool across = w < least.width();
    if (across)
        h -= bar;
    if (h < least.height())
        w -= bar;
    if (!across && w < least.width())
        h -= bar;
    const QRect page(0, 0, std::max(w, least.width()), std::max(h, least.height()));
    m_pages->resize(page.size());
    m_tab1->setGeometry(page);
    m_tab2->setGeometry(page);
    m_tab4->setGeometry(page);
    // Only visible panels that are in centred mode are re-centred after a resize.
    for (FloatingPanel *p : findChildren<FloatingPanel *>(Qt::FindDirectChildrenOnly))
        if (p->isVisible() && p->centred())
            p->centre();
}

void MainWindow::startUp()
{
    ProgramState &s = st();
    if (m_secondCopy)
        Rct_SoobPokaz(QStringLiteral("Программа уже запущена"), 1);

    // Folders and the database (data.bcs from data.000 when missing).
    const bool dbOk = m_session->prepare();

    // NachSost hides every page and leaves only the settings tab enabled until data is known to be
    // loaded.
    NachSost();
    s.max_ur = 6;
    s.vibr_den_set = 1;
    s.chek_pderm = 0;
    s.tab1vis = 0;
    s.radio_but_click = 0;
    s.collor = 0;
    s.vibor_dat = 1;
    s.vt_sm_x = 0;
    s.vt_sm_y = 0;
    m_tab1->TextKnop();

    // Without a database the window only gets its title and a fixed size. A second copy already
    // shows its own fatal message, so the database error is not shown for it.
    if (!dbOk) {
        setWindowTitle(kTitle);
        resize(1320, 750);
        if (!m_secondCopy)
            Rct_SoobPokaz(QStringLiteral("Не удалось открыть базу данных.\r") + m_session->error(), 1);
        return;
    }

    // The older version's files, once: only while set_1 row 1 holds "0".
    FirstStartImport import = firstStartImportBegin(s, db(), *this);
    const bool importedClasses = import.pending && import.report.classes > 0;

    s.zapret = 1;
    bool ok = LoadSetDB(s, db());
    m_tab4->showSettings();
    s.zapret = 0;
    // The && chain stops at the first failing load, so later arrays are not loaded over a failed
    // one.
    ok = ok && loadMasPed(s, db()) && loadMasKlass(s, db()) && LoadNagruzkaBD(s, db());

    s.klassvis = -1;
    m_tab1->rebuildTable();
    ShirMenu();
    // The window's width is set here, once the table reflects the classes. Its height waits until
    // the import below has finished.
    sizeWindow(true, false, false);

    // The import's end runs even when ok is already false, because the call is on the left of &&.
    ok = firstStartImportEnd(s, db(), *this, import) && ok; // grid files, LoadSetkaDB, set_1 row 1 := "1"
    sizeWindow(false, true, importedClasses);

    m_tab1->fillArrangementLists(s.max_ur);
    m_tab1->fillLockList();
    m_tab4->refreshSubjects();
    m_tab4->refreshBlocked();

    m_tab1->startUpDay();
    if (!m_secondCopy)
        m_server->ServerConekt(); // when the server is in use and set up
    offerPages();
    if (s.classCount() > 0)
        m_tab1->show();
    setWindowTitle(kTitle);
    m_tab1->EnabledKomponent();
    m_tab1->setUndoEnabled(false); // nothing to go back to before the first arrangement
    s.chek_pderm = 1;
    if (!ok && !m_secondCopy)
        Rct_SoobPokaz(QStringLiteral("Ошибка базы данных: ") + db().lastError(), Error);
}

void MainWindow::sizeWindow(bool widthPart, bool heightPart, bool tab1Shown)
{
    const ProgramState &s = m_session->state();
    const QScreen *screen = this->screen();
    // Without a screen, a 1920x1080 area is assumed.
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    int w = width();
    int h = height();
    if (widthPart) {
        // Width starts at 1320, less 345 without the notes panel, then grows to fit every class
        // column. With TrackBar3 = 60 and 20 classes: lastHeaderX = 70 + 65·19 + 5 = 1310, so w =
        // max(1320, 70 + 1310 + 60) = 1440. That is then capped at the screen's width.
        w = m_tab1->notesPanelVisible() ? 1320 : 1320 - 345;
        const int n = s.classCount();
        if (n > 0) {
            const int col = s.settings.TrackBar3;
            const int panel7 = 70;
            const int lastHeaderX = panel7 + (col + 5) * (n - 1) + 5;
            w = std::max(w, panel7 + lastHeaderX + col);
        }
        w = std::min(w, avail.width());
    }
    if (heightPart) {
        if (s.max_ur == 0)
            h = 750;
        else
            h = m_tab1->memoHeight() + 42 * s.max_ur + m_tab1->headerHeight() + (tab1Shown ? 180 : 260);
        h = std::min(h, avail.height());
    }
    resize(w, h);
    move(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2);
    keepOnScreen();
}

void MainWindow::keepOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // extra is the frame's size beyond the client area. The client is shrunk so the whole frame
    // fits the available area, then the frame's corner is clamped inside it. std::max keeps
    // clamp's upper bound from falling below its lower one when the frame is still wider or
    // taller.
    const QSize extra = frame.size() - size();
    const int w = std::min(width(), avail.width() - extra.width());
    const int h = std::min(height(), avail.height() - extra.height());
    if (w != width() || h != height())
        resize(w, h);
    const int x = std::clamp(frame.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - w - extra.width()));
    const int y = std::clamp(frame.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - h - extra.height()));
    if (x != frame.x() || y != frame.y())
        move(x, y);
}

void MainWindow::NachSost()
{
    m_tab1->hide();
    m_tab2->hide();
    m_tab4->hide();
    m_tabs[tabIndex(Tab::Raspisanie)]->setEnabled(false);
    m_tabs[tabIndex(Tab::Nagruzka)]->setEnabled(false);
    m_tabs[tabIndex(Tab::Setka)]->setEnabled(false);
    m_tabs[tabIndex(Tab::Nastroiki)]->setEnabled(true);
    setTabLook(Tab::Raspisanie);
    m_tab1->setGridMode(false);
    m_tab1->setNotesPanelVisible(true);
    m_tab1->EnabledKomponent();
}

void MainWindow::offerPages()
{
    ProgramState &s = st();
    const bool classes = s.classCount() > 0;
    // The schedule page counts as showable only while at least one class exists; SostMeuProg reads
    // tab1vis.
    s.tab1vis = classes ? 1 : 0;
    // The class list changed: the table follows it (no stale columns of deleted classes).
    if (table().cols() != s.classCount())
        m_tab1->rebuildTable();
    m_tabs[tabIndex(Tab::Raspisanie)]->setEnabled(classes);
    m_tabs[tabIndex(Tab::Setka)]->setEnabled(classes);
    // The load tab is always enabled here, since it is where classes are added.
    m_tabs[tabIndex(Tab::Nagruzka)]->setEnabled(true);
    const Tab a = activeTab();
    if (a == Tab::Raspisanie || a == Tab::Setka)
        m_tab1->setVisible(classes);
}

bool MainWindow::reloadReference()
{
    ProgramState &s = st();
    // Teachers, classes and load are reloaded in order; the first failure stops the rest and
    // returns false.
    return loadMasPed(s, db()) && loadMasKlass(s, db()) && LoadNagruzkaBD(s, db());
}

void MainWindow::ShirMenu()
{
    const Tab a = activeTab();
    m_tab1->setNotesPanelVisible(a != Tab::Setka && st().settings.sCheckBox1);
}

void MainWindow::tabClicked(Tab t)
{
    const Tab a = activeTab();
    if (t == a)
        return; // the page is open already: reloading it would drop its edits
    // Asking happens only when leaving the schedule or grid page for a different page. Leaving the
    // load or settings page never asks.
    bool ask = false;
    switch (t) {
    case Tab::Raspisanie: ask = a == Tab::Setka; break;
    case Tab::Nagruzka:
    case Tab::Nastroiki: ask = a == Tab::Raspisanie || a == Tab::Setka; break;
    case Tab::Setka: ask = a == Tab::Raspisanie; break;
    case Tab::None: return;
    }
    // Dial answers "Нет" when a question is already open or the program is ending, so the switch
    // is then cancelled.
    if (ask && !Prompt::yes(Dial(kLeaveQuestion)))
        return;
    SostMeuProg(t == Tab::Raspisanie, t == Tab::Nagruzka, false, t == Tab::Nastroiki, t == Tab::Setka);
}

void MainWindow::SostMeuProg(bool r1, bool r2, bool /*r3*/, bool r4, bool r5)
{
    ProgramState &s = st();
    const Tab a = activeTab();
    bool ok = true;
    if (a == Tab::Nagruzka)
        ok = reloadReference();
    // Leaving "Сетка": the shown weekday's cells go back into Setka.
    if (a == Tab::Setka)
        m_tab1->leaveGridTab();

    m_tab1->hide();
    m_tab2->hide();
    m_tab4->hide();
    m_tab1->hideAttention();
    // With Tab::None no tab looks active, so activeTab returns None until one of the branches
    // below sets a page.
    setTabLook(Tab::None);

    // The schedule and grid tabs share one page; setGridMode tells them apart.
    if (r1 || r5) {
        m_tab1->rebuildTable();
        ok = LoadSetkaDB(s, db()) && ok;
        setTabLook(r1 ? Tab::Raspisanie : Tab::Setka);
        m_tab1->setGridMode(r5);
        ShirMenu();
        if (r1) {
            // chek_pderm is 0 only while blocked subjects are ticked and the lock list is
            // refilled, and it is set back to 1 before afterLockList.
            s.chek_pderm = 0;
            m_tab1->enterScheduleTab();
            tickBlockedSubjects(s);
            m_tab1->fillLockList();
            s.chek_pderm = 1;
            m_tab1->afterLockList();
        } else {
            m_tab1->enterGridTab();
        }
        // The page is shown only when offerPages found classes.
        if (s.tab1vis == 1)
            m_tab1->show();
    } else if (r2) {
        setTabLook(Tab::Nagruzka);
        m_tab2->show();
        m_tab2->refreshTeachers();
    } else if (r4) {
        setTabLook(Tab::Nastroiki);
        m_tab4->refreshSubjects();
        m_tab4->refreshBlocked();
        m_tab4->refreshRooms();
        m_tab4->show();
    }
    if (!ok)
        Rct_SoobPokaz(QStringLiteral("Ошибка базы данных: ") + db().lastError(), Error);
}

void MainWindow::FormEnable(bool on)
{
    // A message or question on screen keeps the window disabled until it is closed.
    if (on && (m_info->isVisible() || m_question->isVisible()))
        return;
    m_tabBar->setEnabled(on);
    m_tab1->setEnabled(on);
    m_tab2->setEnabled(on);
    m_tab4->setEnabled(on);
}

bool MainWindow::modalPanelOpen() const
{
    // Open load-page panels, the delete-schedule panel or the schedule page's modal panels all
    // count. While any is open, closing a message leaves the window disabled.
    return m_tab2->panelOpen() || m_delRasp->isVisible() || m_tab1->panels()->modalPanelOpen();
}

void MainWindow::Rct_SoobPokaz(const QString &text, int kind)
{
    if (m_fatal)
        return; // the fatal message stays until the program ends
    // Once fatal, every later call returns at the check above, so a fatal message is never
    // replaced.
    m_fatal = kind == 1;
    m_info->present(text, kind);
    FormEnable(false);
    m_tab2->setPanelsEnabled(false);
    m_tab1->panels()->setTeacherPanelsEnabled(false);
    m_info->showCentred();
    // The button gets focus so Enter closes the message.
    m_info->button()->setFocus();
}

void MainWindow::Button1Click(const QString &caption)
{
    Q_UNUSED(caption);
    // An error message wears the same caption but only closes; what ends the
    // program is the kind of message shown, not its button's word.
    if (m_fatal) {
        m_ending = true;
        st().RecExit = 1;
        m_info->hide();
        m_fatalExit();
        return;
    }
    m_info->hide();
    // The window is re-enabled only if no modal panel is still open; the panels' own controls are
    // always re-enabled.
    if (!modalPanelOpen())
        FormEnable(true);
    m_tab2->setPanelsEnabled(true);
    m_tab1->panels()->setTeacherPanelsEnabled(true);
}

QString MainWindow::Dial(const QString &question)
{
    ProgramState &s = st();
    if (m_dialOpen || m_ending || m_fatal)
        return QStringLiteral("Нет"); // one question at a time, none after a fatal start
    m_dialOpen = true;
    s.resDial.clear();
    FormEnable(false);
    m_tab2->setPanelsEnabled(false);
    m_tab1->panels()->setTeacherPanelsEnabled(false);
    m_question->present(question);
    m_question->showCentred();
    m_question->yes()->setFocus();
    // The nested loop lets the question panel run while the caller waits. Each answered signal
    // quits one pass, and the loop repeats until resDial is filled. If a fatal message is answered
    // meanwhile, m_ending stops the loop.
    QEventLoop loop;
    const auto c = connect(m_question, &QuestionPanel::answered, &loop, &QEventLoop::quit);
    while (s.resDial.isEmpty() && !m_ending)
        loop.exec();
    disconnect(c);
    m_question->hide();
    if (!modalPanelOpen())
        FormEnable(true);
    m_tab2->setPanelsEnabled(true);
    m_tab1->panels()->setTeacherPanelsEnabled(true);
    m_dialOpen = false;
    // An empty answer counts as "Нет".
    const QString answer = s.resDial.isEmpty() ? QStringLiteral("Нет") : s.resDial;
    return answer;
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (m_ending) {
        e->accept();
        return;
    }
    // A fatal start's close is accepted; clicking its button sets m_ending and ends the program.
    if (m_fatal) {
        // Closing the window of a fatal start ends the program as its button does.
        e->accept();
        m_info->button()->click();
        return;
    }
    // A close request while a question is open is refused, so Dial's loop is never left without an
    // answer.
    if (m_dialOpen) {
        e->ignore();
        return;
    }
    // Any message on screen is hidden before the close question is asked.
    m_info->hide();
    if (Prompt::yes(Dial(kCloseQuestion))) {
        st().RecExit = 1;
        e->accept();
    } else {
        e->ignore();
    }
}

void MainWindow::Rectangle96Click()
{
    // The window stays disabled while the delete-schedule panel is open, since modalPanelOpen
    // counts that panel.
    FormEnable(false);
    m_delRasp->open();
}

} // namespace raspedit::ui

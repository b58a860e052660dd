// The program's one window: start-up in its fixed order, the tab bar and the
// page switch, the information and question panels (the window is the Prompt
// the engine talks through), the disabling of the window around panels, and
// the closing question. The pages and panels live in their own files.
#pragma once

#include "core/prompt.h"
#include "core/state.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLockFile;
class QCloseEvent;
class QScrollArea;

namespace raspedit {
class Session;
class Database;
class DayTable;
class DayEngine;
class DayAnalysis;
class SubstitutedAnalysis;
struct GridBar;
}

namespace raspedit::ui {

class RectButton;
class InfoPanel;
class QuestionPanel;
class SchedulePage;
class LoadPage;
class SettingsPage;
class DelRaspPanel;
class ServerPanel;
class DesktopOpener;

class MainWindow : public QWidget, public Prompt
{
    Q_OBJECT
public:
    enum class Tab { Raspisanie, Setka, Nagruzka, Nastroiki, None };

    // adr: the base folder (the working folder when the program starts).
    explicit MainWindow(const QString &adr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Prompt: the question panel (nested event loop) and the information panel.
    QString Dial(const QString &question) override;
    void Rct_SoobPokaz(const QString &text, int kind = Info) override;

    void FormEnable(bool on);
    void SostMeuProg(bool r1, bool r2, bool r3, bool r4, bool r5);
    void NachSost();
    void ShirMenu();
    // Brings the window inside the screen's available area (smaller, then moved).
    void keepOnScreen();
    // Tab bar and pages to the window's size; a page below its least size scrolls.
    void layoutPages();
    // Tabs "Расписание" and "Сетка" and the schedule page follow whether classes exist.
    void offerPages();
    // mas_Ped, mas_Klass and the load, as after leaving the "Нагрузка" page.
    bool reloadReference();
    // The active tab, told by the fill of its header.
    Tab activeTab() const;
    RectButton *tabButton(Tab t) const;
    // True when this window found another running copy at start-up.
    bool secondCopy() const { return m_secondCopy; }
    // What pressing "Какая жаль" of a fatal message does (default: end the program).
    void setFatalExitHandler(std::function<void()> fn) { m_fatalExit = std::move(fn); }
    // Whether a floating panel that keeps the window disabled is open.
    bool modalPanelOpen() const;

    ProgramState &st();
    Database &db();
    // The day table shown on "Расписание" / "Сетка", its analyses and the grid's weekday bar state.
    DayTable &table() { return *m_table; }
    DayEngine &engine() { return *m_engine; }
    // What loading and editing go through: the engine with the absences and
    // substitutions of the date being prepared applied after every derivation
    // of teachers (none on the grid page: the engine alone, in effect).
    DayAnalysis &analysis();
    SubstitutedAnalysis &cover() { return *m_cover; }
    GridBar &gridBar() { return *m_gridBar; }
    Session &session() { return *m_session; }
    SchedulePage *schedulePage() const { return m_tab1; }
    LoadPage *loadPage() const { return m_tab2; }
    SettingsPage *settingsPage() const { return m_tab4; }
    InfoPanel *infoPanel() const { return m_info; }
    QuestionPanel *questionPanel() const { return m_question; }
    DelRaspPanel *delRaspPanel() const { return m_delRasp; }
    ServerPanel *serverPanel() const { return m_server; }
    // Opens exported files and folders with the desktop's programs.
    DesktopOpener *opener() const { return m_opener; }
    // Opens a file just saved; a failure to open it is told as an error.
    void openSaved(const QString &path);

    // Shows the panel for removing old day files ("Удалить старое расписание").
    void Rectangle96Click();

    static QString lockFileName(); // the single-instance lock of "Velmora_Rasp"

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildUi();
    void startUp();
    void setTabLook(Tab active);
    void tabClicked(Tab t);
    void Button1Click(const QString &caption);
    void sizeWindow(bool widthPart, bool heightPart, bool tab1Shown);

    std::unique_ptr<Session> m_session;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<DayTable> m_table;
    std::unique_ptr<DayEngine> m_engine;
    std::unique_ptr<SubstitutedAnalysis> m_cover;
    std::unique_ptr<GridBar> m_gridBar;
    bool m_secondCopy = false;
    bool m_ending = false;
    bool m_fatal = false; // a fatal message is shown: the program can only end
    bool m_dialOpen = false;
    std::function<void()> m_fatalExit;

    QWidget *m_tabBar = nullptr; // Rct_Tab
    RectButton *m_tabs[4] = {};  // Rct_Tab_1, Rct_Tab_5, Rct_Tab_2, Rct_Tab_4
    QScrollArea *m_pageScroll = nullptr;
    QWidget *m_pages = nullptr; // holds the three pages inside m_pageScroll
    SchedulePage *m_tab1 = nullptr;
    LoadPage *m_tab2 = nullptr;
    SettingsPage *m_tab4 = nullptr;
    InfoPanel *m_info = nullptr;
    QuestionPanel *m_question = nullptr;
    DelRaspPanel *m_delRasp = nullptr;
    ServerPanel *m_server = nullptr;
    DesktopOpener *m_opener = nullptr;
};

} // namespace raspedit::ui

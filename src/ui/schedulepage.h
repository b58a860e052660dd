// Page Tab_1, shared by the tabs "Расписание" and "Сетка": the tool-panel
// switch, the tool panel with its four groups (auto-arrangement, display,
// actions with the toolbar, notes), the header bar with the dates, the teacher
// and the weekday bar, and the area of the schedule table.
#pragma once

#include <QDate>
#include <QWidget>
#include <array>

class QLabel;
class QComboBox;
class QDateEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QCheckBox;
class QTimer;

namespace raspedit::ui {

class MainWindow;
class DatePicker;
class RectButton;
class ImageButton;
class GroupPanel;
class SchedulePanels;
class ReportWindow;
class ScheduleView;
class SubstPanel;

class SchedulePage : public QWidget
{
    Q_OBJECT
public:
    explicit SchedulePage(MainWindow &w);

    // Toolbar hints for the active mode and the date of sDateTimePicker3; sLabel2.
    void TextKnop();
    // Schedule layout (ten icons) or grid layout (seven icons, no dates, weekday bar).
    void setGridMode(bool grid);
    bool gridMode() const { return m_grid; }
    void EnabledKomponent();
    // The undo button Circle3 (disabled from start-up until a first arrangement has ended).
    void setUndoEnabled(bool on);
    void LabPanInstrClick();
    bool toolPanelOpen() const;
    // Notes panel shown or not; the tool row re-centred (ShirMenu).
    void setNotesPanelVisible(bool on);
    bool notesPanelVisible() const;
    // Lists "0".."max_ur" of the auto-arrangement, presets as at start-up.
    void fillArrangementLists(int maxUr);
    // Second-shift captions and lists shown with "Вторая смена".
    void setSecondShift(bool on);
    // Brings the table area to the current classes and rows.
    void rebuildTable();
    // The schedule table on screen (paints the window's DayTable).
    ScheduleView *view() const { return m_view; }
    // The day's actions and the table at start-up and on page switches (scheduleactions.cpp).
    void img_SB11Click(); // save the day (or the grid)
    void img_SB10Click(); // clear
    void img_SB1Click();  // open the exports folder
    void pickerClPicker(int n); // after a date was picked: 1 copy, 2 edit, 3 the date being prepared
    void startUpDay();       // today's day file, or a cleared table with the frame on [1][1]
    void enterScheduleTab(); // the day of sDateTimePicker3, or "Пусто" and a cleared table
    void afterLockList();    // the subject locks over the whole table, then a repaint
    bool enterGridTab();     // the grid's shown weekday in the table
    void leaveGridTab();     // the table's texts back into the shown weekday
    QDateEdit *datePicker(int n) const; // sDateTimePicker1..3
    // sLabel7: the whole teacher text of the focused cell (elided, with the
    // full text as its hint, only when the bar is too narrow).
    void showTeacher();
    // The Word and Excel documents of the day or of the grid (exportactions.cpp).
    void img_SB8Click();  // the hours report window
    void img_SB12Click();
    void img_SB2Click();
    // Ticks of the subject lock list from the program state.
    void fillLockList();

    // The blinking attention icon (Img_Migan, Timer4).
    void showAttention();
    void hideAttention();
    void Timer4Timer();

    // The tool panel's groups wired to the engine, and the page's floating panels.
    SchedulePanels *panels() const { return m_panels; }

    // Absences and substitutions of the date being prepared (coveractions.cpp).
    // The table is derived with those of `d` from the next derivation on (an
    // invalid date: none, as on the grid page).
    void setCoverDate(QDate d);
    // After they changed: read again for the date being prepared, the table
    // re-derived as a load derives it, the marks and the panel repainted.
    void reloadCover();
    // The side panel "Замены", with the lesson or teacher of a cell chosen.
    void openSubstitutions(int row = 0, int col = 0);
    SubstPanel *substPanel() const { return m_subst; }
    // The table area and the side panel share the page's width.
    void layoutSubstPanel();
    // "не закрыто: N" in the header bar, from the view's marks.
    void showCoverCount();

    QDate scheduleDate() const;
    int toolPanelHeight() const { return 151; }
    // The narrowest width that shows the whole tool row; the window scrolls below it.
    int leastWidth() const;
    int headerHeight() const { return 30; }
    int memoHeight() const;

signals:
    // A date was chosen: the schedule server is asked again (ServerConekt).
    void serverConektWanted();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void buildToolPanel();
    void buildArrangementGroup(GroupPanel *g);
    void buildDisplayGroup(GroupPanel *g);
    void buildActionGroup(GroupPanel *g);
    void buildNotesGroup(GroupPanel *g);
    void buildHeaderBar();
    void layoutToolbar();
    void layoutRow();
    void layoutHeader();
    void weekdayClicked(int day);
    void wireActions();
    void wireExport();
    void exportDocument(bool word);
    bool loadDayOf(QDate d);
    bool arrangementEnding() const; // a stopped run is still finishing

    MainWindow &m_w;
    bool m_grid = false;
    int m_migan = 0;
    int m_miganMn = 10;

    RectButton *m_labPanInstr = nullptr;
    QWidget *m_panel8 = nullptr;       // sPanel8
    QWidget *m_row = nullptr;          // Rectangle100
    GroupPanel *m_group3 = nullptr;    // sGroupBox3
    GroupPanel *m_group1 = nullptr;    // sGroupBox1
    GroupPanel *m_group4 = nullptr;    // sGroupBox4
    GroupPanel *m_group9 = nullptr;    // sGroupBox9
    QWidget *m_hover = nullptr;        // Rectangle105
    std::array<ImageButton *, 10> m_icons{};
    QLabel *m_sLabel3 = nullptr, *m_sLabel4 = nullptr;
    DatePicker *m_picker1 = nullptr, *m_picker2 = nullptr, *m_picker3 = nullptr;
    QComboBox *m_cbox[4] = {};         // CBox11, CBox12, CBox21, CBox22
    QLabel *m_shiftLabel1 = nullptr, *m_shiftLabel2 = nullptr;
    RectButton *m_circle[3] = {};      // Circle1..3
    QListWidget *m_lockList = nullptr; // sCheckListBox1
    QWidget *m_panel5 = nullptr;
    QWidget *m_rect13 = nullptr, *m_rect15 = nullptr, *m_rctSet = nullptr;
    QLabel *m_sLabel2 = nullptr, *m_sLabel7 = nullptr;
    std::array<RectButton *, 8> m_setMas{};
    QWidget *m_panel1 = nullptr;       // table area
    QLabel *m_emptyTable = nullptr;
    ScheduleView *m_view = nullptr;
    ImageButton *m_migan_img = nullptr; // Img_Migan
    QTimer *m_timer4 = nullptr;
    QPlainTextEdit *m_memo1 = nullptr;  // sMemo1
    QLabel *m_labZamet = nullptr;
    SchedulePanels *m_panels = nullptr;
    ReportWindow *m_report = nullptr; // TForm3, made on first use
    SubstPanel *m_subst = nullptr;
    QWidget *m_rectZam = nullptr;     // the header's substitutions box
    RectButton *m_zamButton = nullptr;
    QLabel *m_zamCount = nullptr;
};

} // namespace raspedit::ui

// The floating panels of the schedule page and the wiring of its tool panel
// to the analysis engine: the display group "Показывать" (modes, gap markers,
// the teacher label), the hours table Rct_KolUrUch, the list of lessons
// without a teacher Rct_NetUch behind the blinking icon, the group
// "Автоподбор" (its lists, start / stop / undo, the lock list and its menu,
// the progress panel Rct_PrBar2), the grid's weekday bar with its counter
// badges and the callout OblKolUr, the fill from the grid img_SB9, and the
// teacher's week (Rct_rasp_ucitelya with the choice Rct_uch_rasp_set).
//
// The model (the window's DayTable, GridBar and the engine's flags) is the
// truth: every handler changes the model through the engine, repaints the
// schedule view, and syncFromModel() brings these controls to the model.
#pragma once

#include "analysis/arrange.h"
#include "analysis/teachers.h"
#include "analysis/teacherweek.h"
#include "widgets.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace raspedit::ui {

class MainWindow;
class SchedulePage;
class ScheduleView;
class RectButton;

// The teacher column of "Количество часов в день": 170 wide, wider for longer names up to the most.
inline constexpr int kHoursNameMin = 170;
inline constexpr int kHoursNameMax = 400;

// "Количество часов в день": the teachers of the day and their lessons.
class HoursPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit HoursPanel(QWidget *parent);
    // The rows; the teacher column and the panel widen to the longest name
    // (within kHoursNameMax; a longer name is cut with "…" and whole in its hint).
    void fill(const QList<UchHours> &rows);
    QTableWidget *grid() const { return m_grid; } // StringGrid2

signals:
    void closeClicked();

private:
    QTableWidget *m_grid;
    ImageButton *m_close;
};

// "Не указаны учителя": the lessons whose teacher the load does not name.
class NetUchPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit NetUchPanel(QWidget *parent);
    void present(const QStringList &memo, const QString &caption);
    QPlainTextEdit *memo() const { return m_memo; } // Memo1
    QPushButton *button() const { return m_button; } // Button3

signals:
    void closeClicked();

private:
    QPlainTextEdit *m_memo;
    QPushButton *m_button;
};

// The progress of a run of several passes; its close icon stops the run.
class ProgressPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget *parent);
    void setProgress(int value, int maximum, const QString &text);
    QProgressBar *bar() const { return m_bar; } // ProgressBar2
    QLabel *label() const { return m_label; }   // Label25

signals:
    void closeClicked();

private:
    QProgressBar *m_bar;
    QLabel *m_label;
};

// A teacher's week from the grid, in show or move mode.
class TeacherWeekPanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit TeacherWeekPanel(QWidget *parent);
    void present(const TeacherWeek &w);
    // The callout Suda under slot (column, row), or hidden.
    void showSuda(const TeacherWeek &w);
    QTableWidget *grid() const { return m_grid; } // StringGrid3
    QWidget *suda() const { return m_suda; }
    RectButton *doButton() const { return m_do; } // Rectangle44

signals:
    void cellClicked(int column, int row);
    void copyClicked();
    void closeClicked();
    void doClicked();

private:
    QLabel *m_label33;
    QTableWidget *m_grid;
    RectButton *m_do;
    ImageButton *m_copy;
    QWidget *m_suda;
    QLabel *m_label65;
};

// The choice between the two teachers of a lesson.
class TeacherChoicePanel : public FloatingPanel
{
    Q_OBJECT
public:
    explicit TeacherChoicePanel(QWidget *parent);
    // The two teachers as choices; the panel widens so that both names show whole.
    void present(const TeacherChoice &ch);
    bool firstChecked() const;
    QRadioButton *first() const { return m_r7; }
    QRadioButton *second() const { return m_r8; }
    QPushButton *button() const { return m_button; } // Button7

signals:
    void continueClicked();
    void closeClicked();

private:
    QRadioButton *m_r7, *m_r8;
    QLabel *m_question;
    ImageButton *m_close;
    QLabel *m_label67;
    QPushButton *m_button;
};

class SchedulePanels : public QObject, private ArrangeObserver
{
    Q_OBJECT
public:
    SchedulePanels(MainWindow &w, SchedulePage &page);
    ~SchedulePanels() override;

    // Brings the controls to the model after a repaint: mode buttons, "окна",
    // sLabel7, the attention icon, the lock list's ticks, the presets of the
    // lists, the weekday bar, its badges and the callout.
    void syncFromModel();

    // "Показывать".
    void img_SB3Click();
    void Img_MiganClick();
    // "Автоподбор".
    void Circle1Click();
    void Circle2Click();
    void Circle3Click();
    void Image2Click();
    void N2Click();
    bool arrangementRunning() const { return m_arrange.running(); }
    // The arrangement's random generator gets this seed (none: the clock).
    void setArrangeSeed(std::optional<quint32> seed) { m_seed = seed; }
    AutoArrange &arrange() { return m_arrange; }
    // Grid.
    void rctSetClick(int den);
    void img_SB9Click();
    // The context menu's "Расписание учителя" (show) or "Перенести" (move) on cell (row, col).
    WeekOpen MenuItem25Click(const QString &caption, int row, int col);
    void Button7Click();
    void Rectangle44Click();
    void Image14Click();
    void Image12Click();
    void Image13Click();

    // The two teacher-timetable panels: open, and their enabled state while
    // a message or a question is shown.
    bool teacherPanelOpen() const;
    void setTeacherPanelsEnabled(bool on);
    // A panel of this page that keeps the window disabled is open.
    bool modalPanelOpen() const;

    HoursPanel *hoursPanel() const { return m_hours; }
    NetUchPanel *netUchPanel() const { return m_netUch; }
    ProgressPanel *progressPanel() const { return m_progress; }
    TeacherWeekPanel *weekPanel() const { return m_weekPanel; }
    TeacherChoicePanel *choicePanel() const { return m_choicePanel; }
    const TeacherWeek &week() const { return m_week; }

private:
    // ArrangeObserver: the run shows its work and keeps the window responsive.
    bool iteration(const ArrangeStep &s) override;
    void pass(const ArrangeStep &s) override;
    void improving(const ImproveStep &s) override; // in optimizeui.cpp

    ScheduleView *view();
    void repaint();
    void syncButtons();
    void runningTick();
    void syncProgress();
    void syncLockList();
    void syncWeekBar();
    void lockItemChanged(int item, bool checked);
    void regimChosen(int button);
    void presentWeek();

    MainWindow &m_w;
    SchedulePage &m_page;
    QPointer<ScheduleView> m_view;
    AutoArrange m_arrange;
    std::optional<quint32> m_seed;
    QRandomGenerator m_rng;
    QElapsedTimer m_shown; // last repaint during a run
    bool m_syncing = false;

    TeacherWeek m_week;
    TeacherChoice m_choice;

    QRadioButton *m_radio[3] = {};
    QCheckBox *m_checkBox4 = nullptr;
    QComboBox *m_cbox[4] = {};
    RectButton *m_circle[3] = {};
    QListWidget *m_lockList = nullptr;
    QAction *m_n2 = nullptr;
    QWidget *m_tabBar = nullptr;
    QWidget *m_migan = nullptr;
    std::array<RectButton *, 8> m_setMas{};
    std::array<QWidget *, 8> m_badge{};
    std::array<QLabel *, 8> m_labSet{};
    QWidget *m_callout = nullptr; // OblKolUr
    QLabel *m_label11 = nullptr;

    HoursPanel *m_hours = nullptr;
    NetUchPanel *m_netUch = nullptr;
    ProgressPanel *m_progress = nullptr;
    TeacherWeekPanel *m_weekPanel = nullptr;
    TeacherChoicePanel *m_choicePanel = nullptr;
};

} // namespace raspedit::ui

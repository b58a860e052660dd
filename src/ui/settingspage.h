// Page Tab_4 ("Настройки"): rooms, the automatically locked subjects, and
// every settings control, each written to the store the moment it changes.
#pragma once

#include <QWidget>

class QLineEdit;
class QCheckBox;
class QRadioButton;
class QComboBox;
class QSlider;
class QSpinBox;
class QTableWidget;

namespace raspedit::ui {

class MainWindow;
class GroupPanel;
class RectButton;

class SettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsPage(MainWindow &w);

    // Puts the values of state.settings on the controls without writing them,
    // and applies their effects on the window (network group, notes panel,
    // second-shift controls).
    void showSettings();
    // Re-reads the rooms, the subjects and the locked subjects into the grids.
    void refreshRooms();
    void refreshBlocked();
    void refreshSubjects();

    // Handlers of the room and lock buttons.
    void Rectangle4Click();
    void Rectangle5Click();
    void Label53Click();
    void Label54Click();

    // The file the label at the page's bottom opens (the program's README), or "".
    static QString webPage();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    GroupPanel *group(const char *name, const QString &heading, int x, int y, int w, int h);
    QCheckBox *checkBox(const char *name, const QString &text, QWidget *parent, int x, int y, int w);
    QRadioButton *radio(const char *name, const QString &text, QWidget *parent, int x, int y, int w);
    QLineEdit *edit(const char *name, QWidget *parent, int x, int y, int w);
    QTableWidget *refGrid(const char *name, QWidget *parent, int textWidth);
    void write(const char *column, int row, const QString &value);
    // The lesson-count list on `lessons` without running its change handler.
    void showLessonCount(int lessons);
    void wireControls();
    void applyNetworkEnabled(bool on);
    void applySecondShift(bool on);

    MainWindow &m_w;
    QLineEdit *m_sEdit1, *m_sEdit2, *m_sEdit3, *m_sEdit4, *m_sEdit5;
    QCheckBox *m_sCheckBox1, *m_cb1, *m_cb2, *m_cb3, *m_cb5, *m_cb6;
    QRadioButton *m_rb[11] = {};
    QComboBox *m_combo1, *m_combo2;
    QSpinBox *m_spinOptimize; // seconds of gap improvement after the auto-arrangement
    QSlider *m_trackBar3;
    QTableWidget *m_sgKab, *m_sgSpis, *m_sgBlock;
    QWidget *m_rect87;
    QWidget *m_groupBox3;
    QWidget *m_rect70;
};

} // namespace raspedit::ui

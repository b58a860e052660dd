// The report window TForm3: lessons given per subject and class over a
// period ("Выполнение программы", opened from the schedule tab) or in a week
// of the weekly grid ("Соответствие часов учебному плану", other tabs), with
// the plan of the grid beside the given lessons when "сравнить с сеткой" is
// ticked, and the copy of the table to the clipboard. From the schedule tab
// the same period counts the substitutions instead ("Замены за период": per
// teacher the lessons missed by reason and covered by kind).
//
// The counting runs on the window's thread and hands control to the event
// loop after every date, so the progress bar and the date being counted
// repaint; closing the window stops it. While the window is open the main
// window is disabled; closing it enables the main window again.
#pragma once

#include "export/report.h"
#include "substitution/substreport.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTableWidget;

namespace raspedit::ui {

class DatePicker;
class ImageButton;
class MainWindow;
class RectButton;

class ReportWindow : public QWidget
{
    Q_OBJECT
public:
    ReportWindow(MainWindow &w, QWidget *parent);

    // img_SB8Click after the main window was disabled: the fulfilment report
    // (period panel shown) or the weekly grid's count at once.
    void open(bool fulfilment);

    void Rectangle45Click();            // "Выполнить"
    void sDateTimePicker4ClosePicker(); // a date of either picker was chosen
    void Image1Click();                 // copy
    void planToggled();                 // "сравнить с сеткой"

    const ReportTable &report() const { return m_report; }
    // The period's report chosen on the schedule tab.
    enum class PeriodReport { Fulfilment, Substitutions };
    void setPeriodReport(PeriodReport r);
    PeriodReport periodReport() const;
    const SubstReport &substReport() const { return m_subst; }
    // The texts the table shows (header first), as copied.
    QList<QStringList> shownTexts() const;
    bool counting() const { return m_counting; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void NachZapolSG();
    void RaschetVipProg(int reg);
    void showTable();
    void showSubstTable();
    void countSubstitutionsNow();
    bool substMode() const;
    void layoutBar();
    // "Выполнить" enabled or not, and looking it.
    void setRunEnabled(bool on);

    MainWindow &m_w;
    ReportTable m_report;
    SubstReport m_subst;
    bool m_substCounted = false;
    bool m_counting = false;
    bool m_stop = false;
    std::optional<std::pair<QDate, QDate>> m_counted; // the period the table holds, once counted

    QWidget *m_bar = nullptr;           // top bar
    QWidget *m_rect16 = nullptr;        // Rectangle16: the period controls
    DatePicker *m_from = nullptr;       // sDateTimePicker4
    DatePicker *m_to = nullptr;         // sDateTimePicker5
    RectButton *m_run = nullptr;        // Rectangle45
    QLabel *m_runLabel = nullptr;       // sSpeedButton19
    QCheckBox *m_plan = nullptr;        // "сравнить с сеткой"
    QComboBox *m_kind = nullptr;        // which report of the period
    QProgressBar *m_progress = nullptr; // sProgressBar1
    QLabel *m_label12 = nullptr;
    QLabel *m_label23 = nullptr;
    ImageButton *m_copy = nullptr;      // Image1
    QTableWidget *m_grid = nullptr;     // StringGrid1
};

} // namespace raspedit::ui

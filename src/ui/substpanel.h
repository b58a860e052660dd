// The side panel "Замены" of the "Расписание" page: the absent teachers of the date being prepared, the
// lessons nobody covers yet, the ranked ways to cover the chosen one, the
// substitutions recorded, the automatic cover of the whole day ("Подобрать
// замены", taken back as one step with "Отменить подбор") and the day's sheet of
// substitutions.
//
// Absences and substitutions are written to the database at once; a cell
// whose subject changes (another subject taught, a lesson cancelled) changes
// in the table and is saved with the day, as any edit. The table stays
// usable beside the panel: the lists follow every change of the table.
#pragma once

#include "export/schedexport.h"
#include "substitution/suggest.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace raspedit::ui {

class MainWindow;
class SchedulePage;

class SubstPanel : public QWidget
{
    Q_OBJECT
public:
    SubstPanel(MainWindow &w, SchedulePage &page);

    // Shows the panel for the date being prepared; with a cell, the lesson of
    // that cell is chosen (an open one) or its teacher offered as absent.
    void open(int row = 0, int col = 0);
    // The lists again from the table and the date's records.
    void reload();

    // The user's actions (public for the window tests).
    void closePanel();          // "✕"
    void addAbsence();          // "Отметить отсутствие"
    void removeAbsence();       // "Снять отметку" of the chosen absence
    void assign();              // "Назначить": the chosen way for the chosen lesson
    void removeSubstitution();  // "Убрать замену" of the chosen substitution
    void autoCoverAll();        // "Подобрать замены"
    void undoAutoCover();       // "Отменить подбор": the last automatic cover taken back
    void exportSheet(ExportFormat f);

    // What the lists hold now.
    const QList<OpenLesson> &openList() const { return m_open; }
    const QList<CoverOption> &options() const { return m_options; }
    QListWidget *lessonList() const { return m_lessons; }
    QListWidget *optionList() const { return m_cands; }
    QTableWidget *absenceTable() const { return m_absTable; }
    QTableWidget *substitutionTable() const { return m_subsTable; }
    QComboBox *teacherBox() const { return m_teacher; }
    QComboBox *reasonBox() const { return m_reason; }
    QSpinBox *fromBox() const { return m_from; }
    QSpinBox *toBox() const { return m_to; }
    QPushButton *undoButton() const { return m_undo; }

private:
    void build();
    void lessonChosen();
    // Records one way of covering `l`; false (and a message) when it fails.
    bool apply(const OpenLesson &l, const CoverOption &o);
    // The cell of (row, class) gets the subject actually taught.
    void setCellSubject(int row, int col, const QString &subject, bool freeRoom);
    bool monthCounts(QHash<QString, int> &out);
    QDate date() const;

    MainWindow &m_w;
    SchedulePage &m_page;
    QList<OpenLesson> m_open;
    QList<CoverOption> m_options;
    QList<Substitution> m_shownSubs; // the rows of m_subsTable
    QDate m_monthDate;               // the date m_month was counted for
    QHash<QString, int> m_month;     // substitutions per teacher in its month, the date left out

    // What "Подобрать замены" changed, for "🠔".
    struct AutoStep
    {
        QDate date;
        QList<Substitution> added;
        struct Cell
        {
            int row, col;
            QString ur, kab;
        };
        QList<Cell> cells; // before the change
    };
    std::optional<AutoStep> m_lastAuto;

    QLabel *m_title = nullptr;
    QLabel *m_openCount = nullptr;
    QTableWidget *m_absTable = nullptr;
    QComboBox *m_teacher = nullptr;
    QComboBox *m_reason = nullptr;
    QSpinBox *m_from = nullptr;
    QSpinBox *m_to = nullptr;
    QPushButton *m_addAbs = nullptr;
    QPushButton *m_delAbs = nullptr;
    QListWidget *m_lessons = nullptr;
    QListWidget *m_cands = nullptr;
    QPushButton *m_assign = nullptr;
    QTableWidget *m_subsTable = nullptr;
    QPushButton *m_delSub = nullptr;
    QPushButton *m_auto = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_docx = nullptr;
    QPushButton *m_xlsx = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace raspedit::ui

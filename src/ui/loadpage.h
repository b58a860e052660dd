// Page Tab_2 ("Нагрузка"): the teachers grid, the selected teacher's load with
// one column per class, the action bar, both context menus and the two panels.
// Every edit is one call of the reference-data editing engine; the page then
// redraws what the call's result names.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QTableWidget;

namespace raspedit {
struct EditResult;
}

namespace raspedit::ui {

class MainWindow;
class RectButton;
class AddPanel;
class SubjectsPanel;

class LoadPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoadPage(MainWindow &w);

    // Re-query "PedFIO", keep (or choose) the selected teacher and show its load.
    void refreshTeachers(const QString &selectId = QString());
    // Teacher click: Label40 and the load row of that teacher.
    void SGPedFIOCellClick();
    void SGPredmetClick(int column);
    void SGPredmetDblCl(int column);

    // Action bar
    void Rectangle68Click(); // "Добавить учителя"
    void Rectangle66Click(); // "Добавить класс"
    void Rectangle72Click(); // "Удалить ВСЁ"
    void Button8Click();
    void Button9Click();
    // Teacher menu
    void MenuItem26Click(); // "Изменить ФИО"
    void MenuItem27Click(); // "Удалить из нагрузки"
    void MenuItem28Click(); // "Очистить нагрузку учителя"
    void MenuItem29Click(); // "Очистить нагрузку у ВСЕХ учителей"
    // Class menu
    void MenuItem31Click(); // "Удалить"
    void MenuItem32Click(); // "Переименовать"
    void MenuItem33Click(); // "Указать предметы"
    void MenuItem35Click(); // "Сдвинуть ←"
    void MenuItem34Click(); // "Сдвинуть →"

    // Outlines of the three action buttons: the hovered one blue, or all plain.
    void hoverAction(RectButton *b);
    void resetActionOutlines();

    bool panelOpen() const;
    void setPanelsEnabled(bool on);
    AddPanel *addPanel() const { return m_add; }
    SubjectsPanel *subjectsPanel() const { return m_subjects; }
    QString selectedTeacherId() const; // Label40

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fillLoadRow(const QString &teacherId);
    // A load cell's stored text into column `column`, its hint the whole list
    // when a subject is too long for the column.
    void setLoadCell(int column, const QString &stored);
    // The load row's height: `height` (MaxStrokTablNagruz), or more if the lines need it.
    void setLoadRowHeight(int height);
    // "Нагрузка: " and the teacher, cut with "…" (and whole as the hint) where the bar is too short.
    void setLoadCaption(const QString &text);
    // The teacher names' column and row heights for the viewport's width now.
    void sizeTeacherRows();
    void closeAddPanel();
    void afterEdit(const EditResult &r);
    QString selectedTeacherName() const;

    MainWindow &m_w;
    QWidget *m_bar;                 // Rectangle64
    RectButton *m_actions[3] = {};  // Rectangle68, Rectangle66, Rectangle72
    QWidget *m_teachers;            // Rectangle77
    QTableWidget *m_sgPed;          // SGPedFIO
    QLabel *m_noTeachers;
    int m_pedWidth = -1; // viewport width the teacher rows were sized for
    QTableWidget *m_sgPredmet;      // SGPredmet
    QLabel *m_noClasses;
    QLabel *m_label40;
    QLabel *m_loadCaption;
    QString m_loadCaptionText = QStringLiteral("Нагрузка");
    QMenu *m_teacherMenu;
    QMenu *m_classMenu;
    QAction *m_moveLeft = nullptr;
    QAction *m_moveRight = nullptr;
    AddPanel *m_add;
    SubjectsPanel *m_subjects;
};

} // namespace raspedit::ui

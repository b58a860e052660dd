// The schedule view's pick lists (lessons of the class, free rooms) under a
// box, the padlock of a row and the cell menu with the lock commands.
#include "scheduleview.h"

#include "analysis/locks.h"
#include "mainwindow.h"
#include "refdata/editing.h"
#include "widgets.h"

#include <QListWidget>
#include <QMenu>

namespace raspedit::ui {

void ScheduleView::hidePickLists()
{
    table().ListBox1Visible = false;
    table().ListBox4Visible = false;
    m_listBox1->hide();
    m_listBox4->hide();
}

void ScheduleView::placePickList(QListWidget *l, int height, double boxX, double boxY)
{
    QWidget *win = window();
    const QPoint s = scrollPos();
    const int viewTop = mapTo(win, QPoint(0, 0)).y();
    const double boxTopWin = viewTop + geom::kHeaderHeight + boxY - s.y();
    const double top = pickListTop(boxTopWin, geom::kH, height, 0, win->height());
    l->setFixedHeight(height);
    l->move(int(geom::kPanel7Width + boxX - s.x()), int(top) - viewTop);
    l->raise();
}

// ListBox4 under a lesson box or ListBox1 under a room box; the other list closes.
void ScheduleView::openPickList(bool lesson, int row, int col)
{
    EditContext c = editContext();
    QListWidget *l = lesson ? m_listBox4 : m_listBox1;
    (lesson ? m_listBox1 : m_listBox4)->hide();
    PickList &pick = lesson ? m_pick4 : m_pick1;
    pick = lesson ? RaspUrDblClick(c, row, col) : RaspKabDblClick(c, row, col);
    if (!pick.visible) {
        l->hide();
        return;
    }
    l->clear();
    l->addItems(pick.items);
    const int W = columnWidth(m_w.st());
    if (lesson)
        placePickList(l, pick.height, geom::urX(W, col), geom::urY(row));
    else
        placePickList(l, pick.height, geom::kabX(W, col), geom::kabY(row));
    l->show();
}

void ScheduleView::takeFromList(bool lesson)
{
    QListWidget *l = lesson ? m_listBox4 : m_listBox1;
    const QListWidgetItem *it = l->currentItem();
    const QString item = it ? it->text() : QString();
    EditContext c = editContext();
    if (lesson)
        ListBox4DblClick(c, m_pick4, item);
    else
        ListBox1DblClick(c, m_pick1, item);
    refresh();
    focusEditor(); // the hidden list gave its focus away: back into the table
}

void ScheduleView::snegClick(int row)
{
    if (!arrangementIdle())
        return;
    m_w.FormEnable(false);
    Zamoroz(m_w.st(), table(), m_w, row, false);
    m_w.FormEnable(true);
    refresh();
}

void ScheduleView::showPopup(int row, int col, QPoint globalPos)
{
    m_popup->clear();
    DayTable &t = table();
    Prompt &pr = m_w;
    auto add = [this, row, col](QMenu *m, const char *name, const QString &text, std::function<void()> fn) {
        QAction *a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        // The lock commands; the teacher's one asks first, its question must not sit under the picture.
        const bool waits = m != m_popup && qstrcmp(name, "MenuItem19") != 0;
        connect(a, &QAction::triggered, this, [this, waits, fn = std::move(fn)] {
            // A region of a large table takes visible time: the window waits with it.
            if (waits) {
                m_w.FormEnable(false);
                showWaitPicture(m_w, true);
            }
            fn();
            if (waits) {
                showWaitPicture(m_w, false);
                m_w.FormEnable(true);
            }
            refresh();
            focusEditor();
        });
        Q_UNUSED(row);
        Q_UNUSED(col);
        return a;
    };
    QMenu *lock = m_popup->addMenu(QStringLiteral("Блокировать"));
    add(lock, "Z1", QStringLiteral("Ячейку                F4"), [&t, row, col] { Z1Click(t, row, col); });
    add(lock, "MenuItem11", QStringLiteral("Вправо и вверх"), [&t, row, col] { MenuItem11Click(t, row, col); });
    add(lock, "MenuItem12", QStringLiteral("Влево и вниз"), [&t, row, col] { MenuItem12Click(t, row, col); });
    add(lock, "MenuItem19", QStringLiteral("Учителя               F5"),
        [&t, &pr, row, col] { MenuItem19Click(t, pr, row, col); });
    QMenu *unlock = m_popup->addMenu(QStringLiteral("Разблокировать"));
    add(unlock, "N1", QStringLiteral("Ячейку                F4"), [&t, row, col] { N1Click(t, row, col); });
    add(unlock, "MenuItem14", QStringLiteral("Вправо и вверх"), [&t, row, col] { MenuItem14Click(t, row, col); });
    add(unlock, "MenuItem15", QStringLiteral("Влево и вниз"), [&t, row, col] { MenuItem15Click(t, row, col); });
    add(unlock, "MenuItem20", QStringLiteral("Учителя               F5"),
        [&t, row, col] { MenuItem20Click(t, row, col); });
    if (m_grid) {
        m_popup->addSeparator();
        add(m_popup, "MenuItem25", QStringLiteral("Расписание учителя"),
            [this, row, col] { emit teacherWeekRequested(row, col, QStringLiteral("Расписание учителя")); });
        add(m_popup, "MenuItem1", QStringLiteral("Перенести"),
            [this, row, col] { emit teacherWeekRequested(row, col, QStringLiteral("Перенести")); });
    }
    if (!m_grid) {
        m_popup->addSeparator();
        const CoverMark *mark = m_marks.at(row, col);
        add(m_popup, "MenuZameny",
            mark && mark->open ? QStringLiteral("Подобрать замену…") : QStringLiteral("Замены…"),
            [this, row, col] { emit coverRequested(row, col); });
    }
    m_popup->addSeparator();
    add(m_popup, "MenuItem2", QStringLiteral("Справка"), [this] { m_w.Rct_SoobPokaz(spravkaText(), 0); });
    m_popup->popup(globalPos);
}

} // namespace raspedit::ui

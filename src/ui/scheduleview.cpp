#include "scheduleview.h"

#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "mainwindow.h"

namespace raspedit::ui {

ScheduleView::ScheduleView(MainWindow &w, QWidget *parent) : QWidget(parent), m_w(w) {}
ScheduleView::~ScheduleView() = default;
DayTable &ScheduleView::table() { return m_w.table(); }
DayEngine &ScheduleView::engine() { return m_w.engine(); }
GridBar &ScheduleView::gridBar() { return m_w.gridBar(); }
EditContext ScheduleView::editContext() { return EditContext{m_w.st(), table(), engine(), m_grid}; }
void ScheduleView::rebuild() { KlassCreate(m_w.st(), table()); refresh(); }
void ScheduleView::refresh() { update(); emit modelChanged(); }
void ScheduleView::setGridMode(bool grid) { m_grid = grid; }
void ScheduleView::RaspWidth(int) { update(); }
void ScheduleView::VtorayaSmenaGranici() {}
void ScheduleView::memoToModel() {}
void ScheduleView::hidePickLists() {}
QRect ScheduleView::cellRect(int, int) const { return {}; }
QRect ScheduleView::kabRect(int, int) const { return {}; }
QRect ScheduleView::snegRect(int) const { return {}; }
QRect ScheduleView::headerRect(int) const { return {}; }
QPoint ScheduleView::scrollPos() const { return {}; }
void ScheduleView::scrollTo(QPoint) {}
QWidget *ScheduleView::body() const { return nullptr; }
QWidget *ScheduleView::header() const { return nullptr; }
QWidget *ScheduleView::numbers() const { return nullptr; }
bool ScheduleView::hasTable() const { return m_w.table().cols() > 0; }
void ScheduleView::resizeEvent(QResizeEvent *) {}
bool ScheduleView::eventFilter(QObject *o, QEvent *e) { return QWidget::eventFilter(o, e); }

} // namespace raspedit::ui

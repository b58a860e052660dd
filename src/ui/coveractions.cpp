// The schedule page's side of absences and substitutions: which date's
// records the table is derived with, the re-derivation after they change,
// the header's "не закрыто: N" and the side panel "Замены" beside the table.
#include "schedulepage.h"

#include "mainwindow.h"
#include "scheduleview.h"
#include "style.h"
#include "substitution/cover.h"
#include "substpanel.h"
#include "widgets.h"

#include <QLabel>

namespace raspedit::ui {

namespace {
constexpr int kSubstWidth = 470;
}

void SchedulePage::setCoverDate(QDate d)
{
    DaySubstitutions day;
    day.date = d;
    QString error;
    if (d.isValid() && !loadDaySubstitutions(m_w.db(), d, day, &error)) {
        m_w.Rct_SoobPokaz(error, Prompt::Error);
        day = DaySubstitutions{};
    }
    m_w.cover().setDay(day);
}

void SchedulePage::reloadCover()
{
    if (m_grid)
        return;
    DayTable &t = m_w.table();
    // The cells covered until now get their teachers from the load again.
    const SubstitutedAnalysis &cover = m_w.cover();
    for (const AppliedSubstitution &a : cover.applied()) {
        const int row = cover.day().substitutions.value(a.index).row;
        if (a.applied && t.contains(row, a.col))
            t.cell(row, a.col).uch.clear();
    }
    setCoverDate(scheduleDate());
    if (t.rows() > 0 && t.cols() > 0) {
        // As a load derives them: teachers (with the substitutions), rooms,
        // lessons without a teacher, the gap counters.
        DayAnalysis &an = m_w.analysis();
        an.PoiskUchit(QString(), 1);
        an.KabPoisk(1, 0, QString());
        an.NetUchit();
        if (t.CheckBox4)
            an.Okna(1, -1);
        if (t.focus.kind != DayFocus::None && t.contains(t.focus.row, t.focus.col))
            t.sLabel7 = t.cell(t.focus.row, t.focus.col).uch;
    }
    m_view->refresh();
}

void SchedulePage::openSubstitutions(int row, int col)
{
    if (m_grid)
        return;
    m_subst->open(row, col);
}

void SchedulePage::layoutSubstPanel()
{
    if (!m_subst || !m_panel1)
        return;
    const bool side = !m_subst->isHidden() && !m_grid;
    const int y = m_panel1->y();
    const int h = std::max(0, height() - y);
    const int sw = side ? std::min(kSubstWidth, width() / 2) : 0;
    m_panel1->setGeometry(0, y, width() - sw, h);
    m_emptyTable->setGeometry(0, 40, m_panel1->width(), 40);
    m_view->setGeometry(0, 0, m_panel1->width(), m_panel1->height());
    if (side) {
        m_subst->setGeometry(width() - sw, y, sw, h);
        m_subst->raise();
    }
    m_zamButton->setFill(side ? kActiveTab : kInactiveTab);
    m_zamButton->setTextColor(side ? 0xFFFFFFFF : 0xFF000000);
}

void SchedulePage::showCoverCount()
{
    const CoverMarks &m = m_view->coverMarks();
    if (m_grid || !m.hasAbsences) {
        m_zamCount->clear();
        m_zamCount->setToolTip(QString());
        return;
    }
    m_zamCount->setText(QStringLiteral("не закрыто: %1").arg(m.openCount));
    m_zamCount->setToolTip(m.openCount > 0 ? QStringLiteral("Уроки отсутствующих учителей без замены")
                                           : QStringLiteral("Все уроки отсутствующих учителей закрыты"));
    QPalette p = m_zamCount->palette();
    p.setColor(QPalette::WindowText, argb(m.openCount > 0 ? 0xFFC62828 : 0xFF2E7D32));
    m_zamCount->setPalette(p);
}

} // namespace raspedit::ui

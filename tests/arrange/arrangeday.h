// A day of a few classes built in memory for the arrangement and optimizer
// tests: classes "1а", "2а", ..., lessons given per column as
// "Subject:Teacher[:Room]" items ("" leaves a row empty).
#pragma once

#include "analysis/arrange.h"
#include "analysis/dayengine.h"

#include <QStringList>

namespace raspedit::testing {

struct ArrangeDay
{
    ProgramState st;
    DayTable t;
    ScriptedPrompt prompt;
    DayEngine engine{st, t, prompt};

    ArrangeDay(int cols, int rows)
    {
        for (int i = 1; i <= cols; ++i)
            st.mas_Klass << QStringList{QString::number(i), QStringLiteral("%1а").arg(i)};
        st.max_ur = rows;
        st.max_ur_staroe = rows;
        KlassCreate(st, t);
    }
    // Column c gets its lessons from row 1.
    void column(int c, const QStringList &cells)
    {
        for (int r = 1; r <= cells.size(); ++r) {
            const QStringList p = cells[r - 1].split(u':');
            t.cell(r, c).ur = p.value(0);
            t.cell(r, c).uch = p.value(1);
            t.cell(r, c).kab = p.value(2);
        }
    }
    void lock(int r, int c) { t.cell(r, c).styl = kStylLocked; }
    // Every row of the day open to both shifts, no missing first lessons.
    ArrangeLimits limits() const
    {
        ArrangeLimits l;
        l.CBox12 = st.max_ur;
        l.CBox22 = st.max_ur;
        return l;
    }
    TPodbor snap() const
    {
        TPodbor p;
        toItog(t, p);
        return p;
    }
};

} // namespace raspedit::testing

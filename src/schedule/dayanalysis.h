// The analyses and lock operations that loading and editing a day run, as one
// small interface. The day-file and editing code of this folder call it in
// their fixed orders; the analysis engine (src/analysis) supplies the real
// implementation (see schedule/dayengine.h), tests may record the calls.
#pragma once

#include <QString>

namespace raspedit {

class DayAnalysis
{
public:
    virtual ~DayAnalysis() = default;

    // Teachers and highlighting: reg 1 first derives missing teacher hints.
    virtual void PoiskUchit(const QString &uchitel, int reg) = 0;
    // Rooms: ind 1 marks coincidences (returns 0); ind 2 returns 1 when
    // `kabinet` is in use in row `strok` (also inside a combined "12/14").
    virtual int KabPoisk(int ind, int strok, const QString &kabinet) = 0;
    // Gap markers: rezim 0 hide, 1 show, 2 count into var_rasp[par].sum.
    virtual void Okna(int rezim, int par) = 0;
    // Lessons without a teacher (the warning list).
    virtual void NetUchit() = 0;

    // Subject lock list: ticks from the auto-locked subjects, then applying it
    // (ind 1 asks on a coincidence; rows y1..y2; item odna_stroka or -1 for all).
    virtual void sCheckListBox1Checked() = 0;
    virtual void CheckList(int ind, int y1, int odna_stroka, int y2) = 0;
    // Second-shift locks; ind 1 first clears every lock (and re-applies subjects).
    virtual void VtorayaSmenaBlok(int ind) = 0;

    // Lock keys of a cell: F4 / F5 in a lesson box, F4 / F5 in a room box.
    virtual void BlokUrYachejka(int i, int j) = 0;
    virtual void BlokUchNach(int i, int j) = 0;
    virtual void RazBlokUrYachejka(int i, int j) = 0;
    virtual void RazBlokUrUchitel(int i, int j) = 0;
    // Display mode keys F8 / F9 on a cell.
    virtual void RBut2Click(int i, int j) = 0;
    virtual void RBut4Click(int i, int j) = 0;
};

} // namespace raspedit

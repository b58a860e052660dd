// The analysis engine behind the day table: the DayAnalysis interface that
// loading and editing call, implemented with the routines of this folder on
// one state, one table and one prompt.
#pragma once

#include "core/prompt.h"
#include "core/state.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"

#include <QStringList>

namespace raspedit {

class DayEngine : public DayAnalysis
{
public:
    DayEngine(ProgramState &st, DayTable &t, Prompt &prompt) : m_st(st), m_t(t), m_prompt(prompt) {}

    void PoiskUchit(const QString &uchitel, int reg) override;
    int KabPoisk(int ind, int strok, const QString &kabinet) override;
    void Okna(int rezim, int par) override;
    void NetUchit() override;
    void sCheckListBox1Checked() override;
    void CheckList(int ind, int y1, int odna_stroka, int y2) override;
    void VtorayaSmenaBlok(int ind) override;
    void BlokUrYachejka(int i, int j) override;
    void BlokUchNach(int i, int j) override;
    void RazBlokUrYachejka(int i, int j) override;
    void RazBlokUrUchitel(int i, int j) override;
    void RBut2Click(int i, int j) override;
    void RBut4Click(int i, int j) override;

    // What the last NetUchit found: the lines of the list "Не указаны
    // учителя" (also put into the table's Memo1) and whether the warning
    // icon blinks.
    QStringList Memo1;
    bool Img_Migan = false;

private:
    ProgramState &m_st;
    DayTable &m_t;
    Prompt &m_prompt;
};

} // namespace raspedit

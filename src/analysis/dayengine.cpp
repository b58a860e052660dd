/*
 * Forwards each DayAnalysis call to the raspedit routine of the same name, passing whichever of
 * the stored state, table and prompt that routine takes. The references are held, not owned, so
 * all three must outlive the engine. Only NetUchit keeps a result: the list goes to Memo1 and the
 * table's Memo1, and Img_Migan is set when the list is not empty. The total that Okna returns is
 * dropped.
 */
#include "dayengine.h"

#include "gaps.h"
#include "locks.h"
#include "rooms.h"
#include "teachers.h"

namespace raspedit {

void DayEngine::PoiskUchit(const QString &uchitel, int reg)
{
    // The raspedit:: qualifier is needed because inside the class the bare name would find this
    // member instead of the free routine.
    raspedit::PoiskUchit(m_st, m_t, uchitel, reg);
}

int DayEngine::KabPoisk(int ind, int strok, const QString &kabinet)
{
    return raspedit::KabPoisk(m_t, ind, strok, kabinet);
}

void DayEngine::Okna(int rezim, int par)
{
    raspedit::Okna(m_st, m_t, rezim, par);
}

void DayEngine::NetUchit()
{
    Memo1 = raspedit::NetUchit(m_st, m_t);
    m_t.Memo1 = Memo1; // the table's model is what the window shows
    Img_Migan = !Memo1.isEmpty();
}

void DayEngine::sCheckListBox1Checked()
{
    raspedit::sCheckListBox1Checked(m_st, m_t, m_prompt);
}

void DayEngine::CheckList(int ind, int y1, int odna_stroka, int y2)
{
    raspedit::CheckList(m_st, m_t, m_prompt, ind, y1, odna_stroka, y2);
}

void DayEngine::VtorayaSmenaBlok(int ind)
{
    raspedit::VtorayaSmenaBlok(m_st, m_t, m_prompt, ind);
}

void DayEngine::BlokUrYachejka(int i, int j)
{
    raspedit::BlokUrYachejka(m_t, i, j);
}

void DayEngine::BlokUchNach(int i, int j)
{
    raspedit::BlokUchNach(m_t, m_prompt, i, j);
}

void DayEngine::RazBlokUrYachejka(int i, int j)
{
    raspedit::RazBlokUrYachejka(m_t, i, j);
}

void DayEngine::RazBlokUrUchitel(int i, int j)
{
    raspedit::RazBlokUrUchitel(m_t, i, j);
}

void DayEngine::RBut2Click(int i, int j)
{
    raspedit::RBut2Click(m_st, m_t, i, j);
}

void DayEngine::RBut4Click(int i, int j)
{
    raspedit::RBut4Click(m_st, m_t, i, j);
}

} // namespace raspedit

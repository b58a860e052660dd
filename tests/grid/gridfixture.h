// A working folder with classes, teachers and a grid, for the grid tests.
#pragma once

#include "../schedule/dayfixture.h"

#include "analysis/grid.h"
#include "refdata/loading.h"
#include "refdata/settings.h"

namespace raspedit::testing {

// Records the lock-list gate as it stood when the list was rebuilt.
class GateRecordingAnalysis : public RecordingAnalysis
{
public:
    explicit GateRecordingAnalysis(ProgramState &st) : m_st(st) {}
    void sCheckListBox1Checked() override
    {
        calls << QStringLiteral("sCheckListBox1Checked[chek_pderm=%1]").arg(m_st.chek_pderm);
    }

private:
    ProgramState &m_st;
};

struct GridFixture : DayFixture
{
    // Classes and maxUr (6..16) rows in the grid tables, grid mode entered.
    bool openGrid(const QStringList &classes, int maxUr)
    {
        if (!open(classes, maxUr))
            return false;
        if (!ComboBox1Change(st(), db(), maxUr).ok)
            return false;
        QString error;
        RecordingAnalysis an;
        GridBar bar;
        return dejstv(st(), db(), table, an, bar, &error);
    }
    QString addTeacher(const QString &fio, const QStringList &cellsPerClass)
    {
        db().Dob_v_Tabl_Stroku(QStringLiteral("Nagruzka"), fio, QStringLiteral("fio"));
        const QString id = db().lastInsertId();
        db().Zapolnit_Predmeti_Pust(st(), QStringLiteral("Nagruzka"), id);
        for (int k = 0; k < cellsPerClass.size(); ++k)
            db().ZapisDan(QStringLiteral("Nagruzka"), Database::classColumn(st().mas_Klass[k][0]), cellsPerClass[k], id);
        loadMasPed(st(), db());
        LoadNagruzkaBD(st(), db());
        return id;
    }
    // Grid cell straight from the database.
    QString stored(const QString &kind, int den, int row, int col)
    {
        const QString tbl = QStringLiteral("Setka%1_%2").arg(kind).arg(den);
        const TMasRecord2 rows = db().select(QStringLiteral("SELECT [%1] FROM [%2] ORDER BY id")
                                                 .arg(Database::classColumn(st().mas_Klass[col - 1][0]), tbl));
        return row - 1 < rows.size() ? rows[row - 1].value(0) : QStringLiteral("<no row>");
    }
    int storedRows(const QString &tbl)
    {
        return int(db().select(QStringLiteral("SELECT id FROM [%1]").arg(tbl)).size());
    }
};

} // namespace raspedit::testing

// A working folder in a temporary directory with a few classes, a table built
// for them, and an analysis stand-in that records what was run.
#pragma once

#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/session.h"
#include "schedule/dayanalysis.h"
#include "schedule/daytable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace raspedit::testing {

// Stands in for the analysis. Every override appends its name and arguments to calls in call
// order, so tests can compare the exact sequence an editing step produced. Only KabPoisk in mode 2
// is left out of the record.
class RecordingAnalysis : public DayAnalysis
{
public:
    QStringList calls;
    std::function<void()> onPoisk;                       // run by PoiskUchit
    std::function<int(int, const QString &)> roomInUse;  // answers KabPoisk mode 2
    void PoiskUchit(const QString &u, int reg) override
    {
        calls << QStringLiteral("PoiskUchit(%1,%2)").arg(u).arg(reg);
        if (onPoisk)
            onPoisk();
    }
    int KabPoisk(int ind, int strok, const QString &k) override
    {
        // Mode 2 asks whether a room is taken. It is answered by roomInUse, or by 0 when none is
        // set, and is not recorded. Every other mode is recorded and answers 0.
        if (ind == 2)
            return roomInUse ? roomInUse(strok, k) : 0;
        calls << QStringLiteral("KabPoisk(%1,%2,%3)").arg(ind).arg(strok).arg(k);
        return 0;
    }
    void Okna(int r, int p) override { calls << QStringLiteral("Okna(%1,%2)").arg(r).arg(p); }
    void NetUchit() override { calls << QStringLiteral("NetUchit"); }
    void sCheckListBox1Checked() override { calls << QStringLiteral("sCheckListBox1Checked"); }
    void CheckList(int ind, int y1, int o, int y2) override
    {
        calls << QStringLiteral("CheckList(%1,%2,%3,%4)").arg(ind).arg(y1).arg(o).arg(y2);
    }
    void VtorayaSmenaBlok(int ind) override { calls << QStringLiteral("VtorayaSmenaBlok(%1)").arg(ind); }
    void BlokUrYachejka(int i, int j) override { calls << QStringLiteral("BlokUrYachejka(%1,%2)").arg(i).arg(j); }
    void BlokUchNach(int i, int j) override { calls << QStringLiteral("BlokUchNach(%1,%2)").arg(i).arg(j); }
    void RazBlokUrYachejka(int i, int j) override { calls << QStringLiteral("RazBlokUrYachejka(%1,%2)").arg(i).arg(j); }
    void RazBlokUrUchitel(int i, int j) override { calls << QStringLiteral("RazBlokUrUchitel(%1,%2)").arg(i).arg(j); }
    void RBut2Click(int i, int j) override { calls << QStringLiteral("RBut2Click(%1,%2)").arg(i).arg(j); }
    void RBut4Click(int i, int j) override { calls << QStringLiteral("RBut4Click(%1,%2)").arg(i).arg(j); }
};

// Members are destroyed in reverse order of declaration, so table and session go before dir. The
// session therefore never outlives its folder.
struct DayFixture
{
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    DayTable table;

    // Opens a fresh folder with the given classes (in this order) and maxUr rows.
    bool open(const QStringList &classes, int maxUr)
    {
        // Each call starts a new Session on the same folder and replaces any earlier one. prepare
        // must succeed before load.
        session = std::make_unique<Session>(dir.path());
        if (!session->prepare() || !session->load())
            return false;
        for (const QString &k : classes)
            if (!addClass(k))
                return false;
        // The classes are added first, since addClass reloads mas_Klass. Both the lesson count and
        // its earlier value are then set to maxUr before KlassCreate receives the state and the
        // table.
        st().max_ur = maxUr;
        st().max_ur_staroe = maxUr;
        KlassCreate(st(), table);
        return true;
    }
    bool addClass(const QString &k)
    {
        // The && chain stops at the first failure. The class column is added to every table under
        // the new row's id, and mas_Klass is reloaded only if that worked.
        return db().Dob_v_Tabl_Stroku(QStringLiteral("Klass"), k, QStringLiteral("klass")) &&
               db().addClassColumnEverywhere(db().lastInsertId()) && loadMasKlass(st(), db());
    }
    bool deleteClass(const QString &k)
    {
        const QString id = db().ShitId(QStringLiteral("Klass"), QStringLiteral("klass"), k);
        // An unknown class name gives an empty id, so the function returns false before any column
        // is touched.
        return !id.isEmpty() && db().dropClassColumnEverywhere(id) && loadMasKlass(st(), db());
    }
    ProgramState &st() { return session->state(); }
    Database &db() { return session->db(); }
    QString path(const QString &rel) const { return dir.path() + u'/' + rel; }
    void write(const QString &rel, const QByteArray &bytes)
    {
        QFile f(path(rel));
        // QVERIFY inside a void helper returns from write only. The failure is logged, but the
        // calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(path(rel));
        // A missing file and an unreadable one both read as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

inline QByteArray readData(const QString &name)
{
    // Test data comes from the schedule folder under the compile-time RASPEDIT_TEST_DATA path. A
    // missing file gives an empty array.
    QFile f(QStringLiteral(RASPEDIT_TEST_DATA) + QStringLiteral("/schedule/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace raspedit::testing

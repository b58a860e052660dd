// Time of writing the whole weekly grid: 60 classes x 12 lesson rows x 7 days,
// two cells (lesson and room) each, one UPDATE per grid row, once inside one
// transaction (as the save command does) and once with every statement
// committed on its own. A fresh working folder with the real schema is made
// in a temporary directory for each run.
//
//   bench_grid [runs] [--tx-only]
// runs: of the transaction variant (default 3). The statement-by-statement
// variant runs once (every statement is its own commit, so it takes minutes
// on a disk that syncs); --tx-only leaves it out.
#include "analysis/grid.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "refdata/session.h"
#include "refdata/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace raspedit;

namespace {

constexpr int kClasses = 60;
constexpr int kRows = 12;

struct Folder
{
    QTemporaryDir dir;
    std::unique_ptr<Session> session;
    bool ok = false;

    Folder()
    {
        session = std::make_unique<Session>(dir.path());
        if (!session->prepare() || !session->load())
            return;
        ProgramState &st = session->state();
        Database &db = session->db();
        for (int k = 0; k < kClasses; ++k) {
            const QString name = QString::number(k % 11 + 1) + QChar(u'а' + k / 11);
            if (!db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), name, QStringLiteral("klass")) ||
                !db.addClassColumnEverywhere(db.lastInsertId()))
                return;
        }
        if (!loadMasKlass(st, db) || !ComboBox1Change(st, db, kRows).ok)
            return;
        DayTable t;
        QString error;
        if (!enterGridData(st, db, t, &error))
            return;
        for (int d = 1; d <= kWeekdays; ++d)
            for (int r = 1; r <= kRows; ++r)
                for (int c = 1; c <= kClasses; ++c) {
                    st.Setka[d].SetkaMasUr[r][c] = QStringLiteral("Предмет %1").arg((d * 31 + r * 7 + c) % 23);
                    st.Setka[d].SetkaMasKab[r][c] = QString::number((r * c) % 40 + 1);
                }
        ok = true;
    }
};

double timeSave(bool transaction)
{
    Folder f;
    if (!f.ok) {
        std::fprintf(stderr, "could not prepare the working folder\n");
        return -1;
    }
    QString error;
    QElapsedTimer timer;
    timer.start();
    const bool saved = writeSetka(f.session->state(), f.session->db(), transaction, &error);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!saved) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool txOnly = args.removeAll(QStringLiteral("--tx-only")) > 0;
    const int runs = args.isEmpty() ? 3 : std::max(1, args.first().toInt());
    const int cells = kWeekdays * kRows * kClasses * 2;
    std::printf("SetkaSave: %d classes x %d rows x %d days = %d cells (one UPDATE per grid row)\n", kClasses, kRows, kWeekdays,
                cells);
    std::vector<double> tx;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeSave(true);
        if (ms < 0)
            return 1;
        tx.push_back(ms);
    }
    std::sort(tx.begin(), tx.end());
    std::printf("  one transaction:        median %8.1f ms  (best %.1f, worst %.1f, %d runs)  target < 300 ms: %s\n",
                tx[tx.size() / 2], tx.front(), tx.back(), runs, tx[tx.size() / 2] < 300 ? "met" : "MISSED");
    if (txOnly)
        return 0;
    const double plain = timeSave(false);
    if (plain < 0)
        return 1;
    std::printf("  statement by statement: %8.1f ms  (%.1f x slower)\n", plain, plain / tx[tx.size() / 2]);
    return 0;
}

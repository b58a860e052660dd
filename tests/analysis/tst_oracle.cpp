// The engine's analyses against the straight transcription of their loops,
// on many random tables (fixed seeds): every cell must come out identical.
#include "analysis/gaps.h"
#include "analysis/rooms.h"
#include "analysis/teachers.h"
#include "fixture.h"
#include "oracle.h"

#include <QRandomGenerator>
#include <QTest>

using namespace raspedit;

namespace {

// Puts every field that the comparison checks on one line, so a failure shows both sides in full.
// Fill and the two colours are printed in hex, and the visibility of the gap text as a number.
QString describe(const DayCell &c)
{
    return QStringLiteral("ur=%1 kab=%2 uch=%3 fill=%4 urColor=%5 kabColor=%6 okna=%7/%8")
        .arg(c.ur, c.kab, c.uch, QString::number(c.fill, 16), QString::number(c.urColor, 16),
             QString::number(c.kabColor, 16), c.okna, QString::number(c.oknaVisible));
}

// First differing cell, or an empty string.
QString firstDifference(const DayTable &a, const DayTable &b)
{
    // Sizes are checked before any cell is read, so the loop below never indexes past the smaller
    // table.
    if (a.rows() != b.rows() || a.cols() != b.cols())
        return QStringLiteral("size");
    // Cells are 1-based, up to rows() and cols() inclusive. The scan goes row by row and stops at
    // the first cell where == fails.
    for (int i = 1; i <= a.rows(); ++i)
        for (int j = 1; j <= a.cols(); ++j)
            if (!(a.cell(i, j) == b.cell(i, j)))
                return QStringLiteral("[%1][%2] engine {%3} oracle {%4}")
                    .arg(i)
                    .arg(j)
                    .arg(describe(a.cell(i, j)), describe(b.cell(i, j)));
    return QString();
}

} // namespace

// Each private slot pair follows the Qt Test pattern: the _data slot adds rows, and the test slot
// runs once per row with those values.
class TestOracle : public QObject
{
    Q_OBJECT

private slots:
    void hostileTables_data();
    void hostileTables();
    void realisticTables_data();
    void realisticTables();
};

// Each row gives a class count and a row count, from one class of six rows up to 25 classes of 16
// rows.
void TestOracle::hostileTables_data()
{
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("rows");
    QTest::newRow("one class") << 1 << 6;
    QTest::newRow("3 x 6") << 3 << 6;
    QTest::newRow("7 x 8") << 7 << 8;
    QTest::newRow("25 x 16") << 25 << 16;
}

// Odd hints, names inside names, damaged load rows, combined rooms: teachers,
// both highlight modes, rooms (both modes) and gaps (both counting modes).
void TestOracle::hostileTables()
{
    QFETCH(int, classes);
    QFETCH(int, rows);
    // There are 150 seeds per data row. The fixture seed mixes in the class count, so data rows
    // with different class counts get different tables; seed 2 with 3 classes gives 2 * 7919 + 3 =
    // 15841.
    for (quint32 seed = 1; seed <= 150; ++seed) {
        ProgramState st;
        DayTable t;
        fixture::hostileDay(st, t, classes, rows, seed * 7919 + quint32(classes));
        // A second generator, seeded with the plain loop seed, picks the teacher and the mode
        // apart from the table's own randomness.
        QRandomGenerator rng(seed);
        // The choices are the empty name, a single name, a comma-joined pair and a short name;
        // bounded(4) picks an index from 0 to 3.
        const QStringList who{QString(), QStringLiteral("Ким"), QStringLiteral("Иванов, Петров"), QStringLiteral("Ли")};
        const QString uchitel = who[int(rng.bounded(4))];
        const int reg = int(rng.bounded(2));

        // The oracle's table is copied before the engine touches t, so both implementations start
        // from identical cells.
        DayTable o = t;
        PoiskUchit(st, t, uchitel, reg);
        oracle::PoiskUchit(st, o, uchitel, reg);
        QString diff = firstDifference(t, o);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("PoiskUchit seed %1: %2").arg(seed).arg(diff)));

        // Once more on the derived hints in each mode: the highlighting only.
        for (auto r : {DayTable::Regim::sRadioButton2, DayTable::Regim::sRadioButton4}) {
            // Both tables get the same mode before each call, so any difference comes from the
            // implementations and not from their inputs.
            t.regim = o.regim = r;
            PoiskUchit(st, t, uchitel, 0);
            oracle::PoiskUchit(st, o, uchitel, 0);
            diff = firstDifference(t, o);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("PoiskUchit(0) seed %1: %2").arg(seed).arg(diff)));
        }

        // In mode 1 the return values are compared first, then every cell, since both may have
        // been painted.
        QCOMPARE(KabPoisk(t, 1, 0, QString()), oracle::KabPoisk(o, 1, 0, QString()));
        diff = firstDifference(t, o);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("KabPoisk seed %1: %2").arg(seed).arg(diff)));
        // The room list includes the empty room and a combined "2/3". The row index runs from 0 to
        // rows + 1, one past each end of the table.
        for (const QString &room : {QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("2/3"),
                                    QStringLiteral("31"), QString(), QStringLiteral("20")})
            for (int i = 0; i <= rows + 1; ++i)
                QCOMPARE(KabPoisk(t, 2, i, room), oracle::KabPoisk(o, 2, i, room));

        Okna(st, t, 1, -1);
        oracle::Okna(st, o, 1, -1);
        diff = firstDifference(t, o);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("Okna seed %1: %2").arg(seed).arg(diff)));
        // A sentinel of -5 is written first. The engine's sum is saved before the oracle runs
        // because both write into the same ProgramState, and the second call would overwrite the
        // first result.
        st.var_rasp[1].sum = -5;
        Okna(st, t, 2, 1);
        const int engineSum = st.var_rasp[1].sum;
        oracle::Okna(st, o, 2, 1);
        QCOMPARE(engineSum, st.var_rasp[1].sum);
        // "Кимова" begins with "Ким" and "Петров" appears inside "Иванов, Петров", so whole-name
        // matching is exercised. The start row runs to rows + 1.
        for (const QString &n : {QStringLiteral("Ким"), QStringLiteral("Ли"), QStringLiteral("Петров"), QStringLiteral("Кимова")})
            for (int from = 1; from <= rows + 1; ++from)
                QCOMPARE(poiskur(t, from, n), oracle::poiskur(o, from, n));
    }
}

void TestOracle::realisticTables_data()
{
    QTest::addColumn<int>("classes");
    QTest::addColumn<int>("rows");
    QTest::newRow("40 x 8") << 40 << 8;
    QTest::newRow("200 x 16") << 200 << 16;
}

void TestOracle::realisticTables()
{
    QFETCH(int, classes);
    QFETCH(int, rows);
    // Only six seeds are used, as these tables reach 200 classes of 16 rows.
    for (quint32 seed = 1; seed <= 6; ++seed) {
        ProgramState st;
        DayTable t;
        fixture::realisticDay(st, t, classes, rows, seed);
        DayTable o = t;
        PoiskUchit(st, t, QString(), 1);
        oracle::PoiskUchit(st, o, QString(), 1);
        // firstDifference is computed a second time only to build the failure message.
        QVERIFY2(firstDifference(t, o).isEmpty(), qPrintable(firstDifference(t, o)));
        // These counts keep the comparison from passing on a trivial table. More than half the
        // cells must have a teacher (1600 for 200 x 16), and at least one cell must have a fill
        // other than white.
        int withTeacher = 0, highlighted = 0;
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= classes; ++j) {
                withTeacher += t.cell(i, j).uch.isEmpty() ? 0 : 1;
                highlighted += t.cell(i, j).fill != kFillWhite ? 1 : 0;
            }
        QVERIFY(withTeacher > rows * classes / 2); // the fixture really has teachers
        QVERIFY(highlighted > 0);                  // and coincidences
        // The return values are ignored here. Only the cells after KabPoisk and Okna have both run
        // are compared.
        KabPoisk(t, 1, 0, QString());
        oracle::KabPoisk(o, 1, 0, QString());
        Okna(st, t, 1, -1);
        oracle::Okna(st, o, 1, -1);
        QVERIFY2(firstDifference(t, o).isEmpty(), qPrintable(firstDifference(t, o)));
    }
}

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestOracle)
#include "tst_oracle.moc"

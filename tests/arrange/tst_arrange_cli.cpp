// raspedit-cli day arrange on the demonstration school: a fixed seed repeats
// a run exactly, --save writes the arranged day, --max-seconds ends each pass
// of a day that cannot be arranged, --optimize adds the gap optimizer (alone
// with --passes 0), an empty day is refused.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    // -1 stays here when the process does not finish within the wait, so a hung or unstarted run
    // fails every later comparison against 0, 1 or 2.
    int rc = -1;
    QByteArray out, err;
};

// Runs the executable at the RASPEDIT_CLI path with --base in front of the given arguments, so
// every call in a test reads and writes the same temporary data directory.
Run cli(const QString &base, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(RASPEDIT_CLI), QStringList{QStringLiteral("--base"), base} + args);
    Run r;
    // waitForFinished also returns false when the process never started; either way the empty Run
    // with rc -1 is returned and the output is not read.
    if (!p.waitForFinished(120000))
        return r;
    r.rc = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestArrangeCli : public QObject
{
    Q_OBJECT

private slots:
    // Each step depends on the ones before it: the demo data, the chosen date, the arranged output
    // and the rewritten day lines are all reused further down.
    void arrangeSavedDay()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The demo command fills r_data with day files, and the test takes the first one in name
        // order.
        QCOMPARE(cli(dir.path(), {QStringLiteral("demo")}).rc, 0);
        const QStringList days = QDir(dir.path() + QStringLiteral("/r_data")).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
        QVERIFY(!days.isEmpty());
        // chopped(4) strips ".ini", so a file named 01.01.2030.ini yields the argument 01.01.2030.
        const QString date = days.first().chopped(4);

        const QStringList args{QStringLiteral("day"), QStringLiteral("arrange"), date, QStringLiteral("--passes"),
                               QStringLiteral("3"), QStringLiteral("--seed"), QStringLiteral("5"),
                               QStringLiteral("--max-seconds"), QStringLiteral("5")};
        const Run a = cli(dir.path(), args);
        QCOMPARE(a.rc, 0);
        const QJsonObject o = QJsonDocument::fromJson(a.out).object();
        const QJsonArray passes = o.value(u"passes").toArray();
        // A run may end with fewer passes than the three asked for, but never more.
        QVERIFY(!passes.isEmpty() && passes.size() <= 3);
        QCOMPARE(passes.first().toObject().value(u"pass").toInt(), 1);
        const int chosen = o.value(u"chosen").toInt(-1);
        // Zero is accepted here because a run with no pass reports chosen 0, as the --passes 0
        // case below shows.
        QVERIFY(chosen >= 0 && chosen <= passes.size());
        QVERIFY(o.contains(u"stopped"));
        QVERIFY(o.value(u"cells").isArray());
        // The same seed repeats the run exactly.
        QCOMPARE(cli(dir.path(), args).out, a.out);

        // This is a separate run with the same seed, so it arranges the same day that run a
        // printed, and that day is what gets saved.
        const Run s = cli(dir.path(), args + QStringList{QStringLiteral("--save")});
        QCOMPARE(s.rc, 0);
        const Run show = cli(dir.path(), {QStringLiteral("day"), QStringLiteral("show"), date});
        QCOMPARE(show.rc, 0);
        // Only the "ur" of each cell is compared, with rows flattened in order, so the saved day
        // must match the arranged one cell for cell.
        QJsonArray shown, arranged;
        for (const auto &row : QJsonDocument::fromJson(show.out).object().value(u"cells").toArray())
            for (const auto &c : row.toArray())
                shown.append(c.toObject().value(u"ur"));
        for (const auto &row : o.value(u"cells").toArray())
            for (const auto &c : row.toArray())
                arranged.append(c.toObject().value(u"ur"));
        QCOMPARE(shown, arranged);

        // --optimize improves the chosen pass and reports it; an evaluation
        // budget repeats exactly with the same seed.
        const QStringList optArgs{QStringLiteral("day"), QStringLiteral("arrange"), date,
                                  QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--optimize"),
                                  QStringLiteral("30"), QStringLiteral("--optimize-evaluations"),
                                  QStringLiteral("200000")};
        const Run op = cli(dir.path(), optArgs);
        QCOMPARE(op.rc, 0);
        const QJsonObject oo = QJsonDocument::fromJson(op.out).object();
        const QJsonObject improved = oo.value(u"optimized").toObject();
        // QJsonObject keys come back sorted, so this checks that the report has exactly these four
        // fields and no others.
        QCOMPARE(improved.keys(), (QStringList{"after", "before", "evaluations", "seconds"}));
        // chosen is a 1-based pass number, so with chosen 2 the starting sum is read from
        // passes[1].
        const int chosenSum = oo.value(u"passes").toArray().at(oo.value(u"chosen").toInt() - 1).toObject()
                                  .value(u"sum").toInt(-1);
        QCOMPARE(improved.value(u"before").toInt(), chosenSum);
        QVERIFY(improved.value(u"after").toInt(-1) >= 0);
        QVERIFY(improved.value(u"after").toInt() <= chosenSum);
        // Read as a double because JSON numbers are doubles; the full budget of 200000 was used.
        QCOMPARE(improved.value(u"evaluations").toDouble(), 200000.0);
        QVERIFY(oo.value(u"solved").toBool());
        QCOMPARE(oo.value(u"message").toString(), QStringLiteral("Готово!"));
        // The "optimized" object also carries "seconds", a timing, so it is removed before
        // comparing; everything else must repeat exactly.
        QJsonObject a1 = oo, a2 = QJsonDocument::fromJson(cli(dir.path(), optArgs).out).object();
        a1.remove(u"optimized"_s);
        a2.remove(u"optimized"_s);
        QCOMPARE(a2, a1);
        // Without an optimizer budget no "optimized" is given.
        QVERIFY(!o.contains(u"optimized"));

        // --passes 0 --optimize: the loaded day alone, no pass run.
        const Run alone = cli(dir.path(), {QStringLiteral("day"), QStringLiteral("arrange"), date,
                                           QStringLiteral("--passes"), QStringLiteral("0"), QStringLiteral("--optimize"),
                                           QStringLiteral("0.3"), QStringLiteral("--seed"), QStringLiteral("1")});
        QCOMPARE(alone.rc, 0);
        const QJsonObject ao = QJsonDocument::fromJson(alone.out).object();
        QVERIFY(ao.value(u"passes").toArray().isEmpty());
        // With no pass run, chosen is 0 and the optimizer works on the loaded day itself.
        QCOMPARE(ao.value(u"chosen").toInt(-1), 0);
        QVERIFY(ao.value(u"optimized").toObject().value(u"after").toInt(-1)
                <= ao.value(u"optimized").toObject().value(u"before").toInt(-1));
        // --passes 0 without --optimize leaves nothing to do and exits with code 2.
        QCOMPARE(cli(dir.path(), {QStringLiteral("day"), QStringLiteral("arrange"), date, QStringLiteral("--passes"),
                                  QStringLiteral("0")})
                     .rc,
                 2);

        // 41 passes is refused with the same code, so the pass count has an upper bound below 41.
        QCOMPARE(cli(dir.path(), {QStringLiteral("day"), QStringLiteral("arrange"), date, QStringLiteral("--passes"),
                                  QStringLiteral("41")})
                     .rc,
                 2);

        // The same day without lessons.
        QFile f(dir.path() + QStringLiteral("/r_data/") + days.first());
        // The first demo day is read back so that altered copies of it can be written under new
        // names.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        // Line index 2 gives the separator count, and each line from index 3 on is replaced by
        // that many '#' characters, which empties every cell while keeping the field count.
        const int classes = int(lines.value(2).count('#'));
        // i + 1 < size leaves the last element alone, which is the text after the final newline; a
        // trailing '\r' is kept on each rewritten line.
        for (qsizetype i = 3; i + 1 < lines.size(); ++i)
            lines[i] = QByteArray(classes, '#') + (lines[i].endsWith('\r') ? "\r" : "");
        // The empty day goes to a new file, so the demo day stays intact for the clash case below.
        QFile g(dir.path() + QStringLiteral("/r_data/01.01.2030.ini"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(lines.join('\n'));
        g.close();
        const Run e = cli(dir.path(), {QStringLiteral("day"), QStringLiteral("arrange"), QStringLiteral("01.01.2030")});
        // Exit code 1 together with the stderr message marks a refused day, as opposed to code 2
        // for refused arguments.
        QCOMPARE(e.rc, 1);
        QVERIFY(QString::fromUtf8(e.err).contains(QStringLiteral("Заполните расписание")));

        // A day that cannot be arranged: the same teacher's "Русский" in 5а
        // and 6а, one lesson row allowed. --max-seconds ends each pass, the
        // next passes still run, and the day is not reported as done.
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The first '#'-separated field of line index 3 is the first class's lesson in that row.
        const QByteArray russian = f.readAll().split('\n').value(3).split('#').value(0);
        f.close();
        QFile h(dir.path() + QStringLiteral("/r_data/02.01.2030.ini"));
        QVERIFY(h.open(QIODevice::WriteOnly));
        QList<QByteArray> clash = lines;
        // The fields are russian, empty, russian, and then classes - 3 more separators, which
        // gives the same total of classes '#' characters as every other line, with class 1 and
        // class 3 holding the same lesson.
        clash[3] = russian + "##" + russian + "#" + QByteArray(classes - 3, '#') + "\r";
        h.write(clash.join('\n'));
        h.close();
        const Run lim = cli(dir.path(), {QStringLiteral("day"), QStringLiteral("arrange"), QStringLiteral("02.01.2030"),
                                         QStringLiteral("--passes"), QStringLiteral("3"), QStringLiteral("--cbox12"),
                                         QStringLiteral("1"), QStringLiteral("--max-seconds"), QStringLiteral("0.2"),
                                         QStringLiteral("--seed"), QStringLiteral("1")});
        QCOMPARE(lim.rc, 0);
        const QJsonObject lo = QJsonDocument::fromJson(lim.out).object();
        const QJsonArray lp = lo.value(u"passes").toArray();
        // All three requested passes appear even though the 0.2-second limit ends each of them.
        QCOMPARE(lp.size(), 3);
        for (const auto &p : lp) {
            QVERIFY(!p.toObject().value(u"solved").toBool(true));
            QVERIFY(p.toObject().value(u"sum").toInt(-1) >= 0);
        }
        // Passes ended by --max-seconds do not count as a stop, so stopped stays false while
        // solved is also false.
        QCOMPARE(lo.value(u"stopped").toBool(true), false);
        QCOMPARE(lo.value(u"solved").toBool(true), false);
        QCOMPARE(lo.value(u"message").toString(),
                 QStringLiteral("Сделайте несколько перестановок вручную и повторите автоподбор еще раз"));
    }
};

QTEST_GUILESS_MAIN(TestArrangeCli)
#include "tst_arrange_cli.moc"

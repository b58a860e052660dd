// The demonstration school's week of substitutions, seen through the
// command line.
#include "../cli/clirunner.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstSubstDemo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void demoWeekHasSubstitutions();

private:
    QTemporaryDir m_dir;
    QString m_base;
    QDate m_monday; // of this week
    static QString ds(QDate d) { return d.toString(u"dd.MM.yyyy"_s); }
};

void TstSubstDemo::initTestCase()
{
    m_base = m_dir.filePath(u"school"_s);
    QVERIFY(QDir().mkpath(m_base));
    const CliRun r = runCli(m_base, {u"demo"_s});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QDate today = QDate::currentDate();
    m_monday = today.addDays(1 - today.dayOfWeek());
}

// Two absences this week, each with recorded substitutions of both sorts,
// exactly one lesson left open, and the day files hold the lessons as taught.
void TstSubstDemo::demoWeekHasSubstitutions()
{
    QStringList kinds;
    int absences = 0, open = 0;
    for (int d = 0; d < 7; ++d) {
        const QString date = ds(m_monday.addDays(d));
        const QJsonArray abs = runCli(m_base, {u"absence"_s, u"list"_s, date}).json().array();
        const QJsonArray subs = runCli(m_base, {u"subst"_s, u"list"_s, date}).json().array();
        absences += int(abs.size());
        if (abs.isEmpty()) {
            QVERIFY(subs.isEmpty());
            continue;
        }
        QVERIFY2(d < 5, qPrintable(date));
        QVERIFY(!subs.isEmpty());
        const CliRun openRun = runCli(m_base, {u"subst"_s, u"open"_s, date});
        QCOMPARE(openRun.exitCode, 0);
        QVERIFY(!openRun.json().object().contains(u"stale"_s)); // every record still holds
        open += openRun.json()[u"count"_s].toInt();

        const QJsonObject show = runCli(m_base, {u"day"_s, u"show"_s, date}).json().object();
        const QJsonArray classes = show[u"classes"_s].toArray();
        const QJsonArray cells = show[u"cells"_s].toArray();
        for (const QJsonValue &v : subs) {
            kinds << v[u"kind"_s].toString();
            const int col = int(classes.toVariantList().indexOf(v[u"klass"_s].toString()));
            QVERIFY(col >= 0);
            const QJsonObject cell = cells[v[u"row"_s].toInt() - 1].toArray()[col].toObject();
            QCOMPARE(cell[u"ur"_s].toString(), v[u"subjectAfter"_s].toString());
            if (v[u"kind"_s].toString() == u"снят"_s)
                QVERIFY(cell[u"kab"_s].toString().isEmpty());
        }
    }
    QCOMPARE(absences, 2);
    QCOMPARE(open, 1);
    QVERIFY(kinds.contains(u"замена"_s));
    QVERIFY(kinds.contains(u"замена предметом"_s) || kinds.contains(u"снят"_s));

    // The week's report counts what was recorded.
    const CliRun rep = runCli(m_base, {u"report"_s, u"substitutions"_s, ds(m_monday), ds(m_monday.addDays(6))});
    QCOMPARE(rep.exitCode, 0);
    QVERIFY(!rep.json()[u"rows"_s].toArray().isEmpty());
}

QTEST_GUILESS_MAIN(TstSubstDemo)
#include "tst_substdemo.moc"

// "Импорт из FET..." in real widgets: the button of the "Нагрузка" page on an
// empty school, the summary panel and its button, the load and grid pages
// showing the result, the choice of days of a fortnight, the question before a
// school is replaced (answered "Нет" and "Да"), and a damaged file.
#include "fetimport/fetimport.h"
#include "schedule/daytable.h"
#include "ui/fetimportui.h"
#include "ui/loadpage.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "uitestutil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;
using namespace Qt::StringLiterals;

namespace {
const QString kData = QStringLiteral(RASPEDIT_TEST_DATA "/fet");
}

class TstFetImportUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void importIntoEmptySchool();
    void fortnightReplacesAfterQuestion();
    void damagedFileSaysWhy();

private:
    FetSummaryPanel *summary() { return m_w->findChild<FetSummaryPanel *>(u"Rct_FetImport"_s); }
    void closeSummary()
    {
        QVERIFY(summary() && summary()->isVisible());
        click(summary()->button());
        QVERIFY(!summary()->isVisible());
        QVERIFY(m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());
    }
    QStringList classHeaders()
    {
        auto *g = child<QTableWidget>(*m_w, "SGPredmet");
        QStringList l;
        for (int c = 1; c < g->columnCount(); ++c)
            l << g->horizontalHeaderItem(c)->text();
        return l;
    }

    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_school;
    std::unique_ptr<MainWindow> m_w;
};

void TstFetImportUi::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TstFetImportUi::init()
{
    m_school = std::make_unique<QTemporaryDir>();
    m_w = std::make_unique<MainWindow>(m_school->path());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    answerNext(*m_w, u"Да"_s); // leaving "Расписание" asks about unsaved changes
    click(m_w->tabButton(MainWindow::Tab::Nagruzka));
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Nagruzka);
    QVERIFY(child<QWidget>(*m_w, "RectFetImport"));
}

void TstFetImportUi::cleanup()
{
    m_w.reset();
    m_school.reset();
}

void TstFetImportUi::importIntoEmptySchool()
{
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
    importFromFet(*m_w, *m_w->loadPage(), kData + u"/school_data_and_timetable.fet"_s);
    QVERIFY(!m_w->questionPanel()->isVisible()); // nothing to replace: no question
    QVERIFY(summary()->text().startsWith(u"Из FET перенесено:\nклассов: 4\nучителей: 5\n"_s));
    QVERIFY(summary()->text().contains(u"учитель O'Neil → ONeil"_s));
    QVERIFY(summary()->text().contains(u"занятия, выключенные в FET: 1"_s));
    // Every rename is listed (the panel scrolls), and where the list is kept.
    QVERIFY(!summary()->text().contains(u"и ещё"_s));
    QVERIFY(summary()->text().contains(u"предмет English → English-2 (Anna: 5а)"_s));
    QVERIFY(summary()->text().contains(u"Эти итоги сохранены в файле "_s + m_school->path() + u"/fet-import.txt"_s));
    QVERIFY(summary()->findChild<QScrollArea *>());
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled()); // the window waits for the button
    closeSummary();

    // The file has seven lessons a day where the school had six: the
    // arrangement's "максимум уроков" offers 0..7 and stands at 7.
    auto *cbox12 = child<QComboBox>(*m_w, "CBox12");
    QCOMPARE(cbox12->count(), 8);
    QCOMPARE(cbox12->currentText(), u"7"_s);
    QCOMPARE(m_w->table().CBox12, 7);

    // The load page shows the school at once.
    QCOMPARE(child<QTableWidget>(*m_w, "SGPedFIO")->rowCount(), 5);
    QCOMPARE(classHeaders(), (QStringList{u"1а"_s, u"5а"_s, u"5б"_s, u"6а"_s}));
    // The grid page shows Monday's imported lessons.
    QVERIFY(m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
    answerNext(*m_w, u"Да"_s); // in case the page asks about unsaved changes
    click(m_w->tabButton(MainWindow::Tab::Setka));
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Setka);
    QCOMPARE(m_w->table().cell(1, 2).ur, u"Math"_s);
    QCOMPARE(m_w->table().cell(1, 2).kab, u"R1"_s);
    QCOMPARE(m_w->table().cell(2, 3).ur, u"English"_s);
    QCOMPARE(m_w->table().cell(1, 2).uch, u"Anna"_s);
}

void TstFetImportUi::fortnightReplacesAfterQuestion()
{
    importFromFet(*m_w, *m_w->loadPage(), kData + u"/school_data_and_timetable.fet"_s);
    closeSummary();
    const QString fortnight = kData + u"/fortnight_data_and_timetable.fet"_s;

    // Days 7..12 chosen in the panel, then "Нет" to the question: nothing changes.
    const auto chooseDays = [this](int firstIndex, bool ok) {
        auto *timer = new QTimer(m_w.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, m_w.get(), [this, timer, firstIndex, ok] {
            auto *p = m_w->findChild<FetDaysPanel *>(u"Rct_FetDays"_s);
            if (!p || !p->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            QCOMPARE(p->firstBox()->count(), 12);
            // Offered first: the six school days of week A, not B Mon on a Sunday.
            QCOMPARE(p->lastBox()->currentData().toInt(), 6);
            p->firstBox()->setCurrentIndex(firstIndex);
            QCOMPARE(p->lastBox()->currentData().toInt(), std::min(12, firstIndex + 6));
            // The last day never lies more than six days after the first.
            QCOMPARE(p->lastBox()->itemData(p->lastBox()->count() - 1).toInt(), std::min(12, firstIndex + 7));
            click(ok ? p->okButton() : p->cancelButton());
        });
        timer->start();
    };
    chooseDays(6, true);
    QString asked;
    answerNext(*m_w, u"Нет"_s, &asked);
    importFromFet(*m_w, *m_w->loadPage(), fortnight);
    QCOMPARE(asked, displayText(fetReplaceQuestion(m_w->st().adr)));
    QVERIFY(!summary()->isVisible());
    QCOMPARE(classHeaders().size(), 4);

    // "Отмена" in the days panel asks nothing more.
    chooseDays(0, false);
    importFromFet(*m_w, *m_w->loadPage(), fortnight);
    QVERIFY(!m_w->questionPanel()->isVisible());
    QCOMPARE(classHeaders().size(), 4);

    // A saved day of the old school is moved aside, as the question says.
    QDir(m_school->path()).mkpath(u"r_data"_s);
    QFile day(m_school->path() + u"/r_data/01.09.2026.ini"_s);
    QVERIFY(day.open(QIODevice::WriteOnly));
    day.close();
    chooseDays(6, true);
    answerNext(*m_w, u"Да"_s, &asked);
    importFromFet(*m_w, *m_w->loadPage(), fortnight);
    QVERIFY2(asked.contains(u"Сохраненные дни (1) и документы (0) будут перенесены в папку архива."_s), qPrintable(asked));
    QVERIFY(!QFile::exists(day.fileName()));
    QVERIFY(summary()->text().contains(u"перенесены в папку "_s + m_school->path() + u"/Архив до импорта FET "_s));
    QVERIFY(summary()->text().contains(u"классов: 1\n"_s));
    QVERIFY(summary()->text().contains(u"уроков в сетке: 2\n"_s));
    closeSummary();
    QCOMPARE(classHeaders(), QStringList{u"7а"_s});
    QCOMPARE(child<QTableWidget>(*m_w, "SGPedFIO")->rowCount(), 1);
}

void TstFetImportUi::damagedFileSaysWhy()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/cut.fet"_s;
    QFile in(kData + u"/school_data_and_timetable.fet"_s);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(in.readAll().left(3000));
    out.close();
    importFromFet(*m_w, *m_w->loadPage(), path);
    QVERIFY(infoText(*m_w).startsWith(u"Файл FET повреждён: файл обрывается"_s));
    QCOMPARE(m_w->infoPanel()->button()->text(), u"Какая жаль"_s); // a failure, not praise
    closeInfo(*m_w);
    QVERIFY(!summary() || !summary()->isVisible());
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Setka)->isEnabled());
}

QTEST_MAIN(TstFetImportUi)
#include "tst_fetimportui.moc"

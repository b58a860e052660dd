// The Word and Excel buttons of the toolbar in real widgets, on the
// demonstration school: the day's question and its file, the grid's file with
// the weekday on screen, the lesson count of the arrangement panel, the file
// opened afterwards, and a file that cannot be written.
#include "core/helpers.h"
#include "export/schedexport.h"
#include "schedule/daytable.h"
#include "ui/mainwindow.h"
#include "ui/messagepanels.h"
#include "ui/opener.h"
#include "ui/schedulepage.h"
#include "../export/readback.h"
#include "uitestutil.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

// Takes the place of the desktop's "open": records what would be opened.
struct OpenedFiles
{
    QList<QUrl> urls;
};

class TstExportButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dayToWordAndExcel();
    void gridToWordAndExcel();
    void failureIsReported();
    void openerFailureIsReported_data();
    void openerFailureIsReported();

private:
    void goTab(MainWindow::Tab tab)
    {
        answerNext(*m_w, u"Да"_s);
        click(m_w->tabButton(tab));
        if (m_w->infoPanel()->isVisible())
            closeInfo(*m_w);
    }
    QWidget *button(const char *name) { return child<QWidget>(*m_w, name); }
    QString dayPath(const char *ext)
    {
        return m_school.path() + u"/raspisanie/"_s + shortDate(m_date) + QLatin1String(ext);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_school;
    OpenedFiles m_opened;
    QDate m_date;
    std::unique_ptr<MainWindow> m_w;
};

void TstExportButtons::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    const QString error = makeDemoSchool(m_school.path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_date = QDate::currentDate();
}

void TstExportButtons::init()
{
    m_opened.urls.clear();
    m_w = std::make_unique<MainWindow>(m_school.path());
    m_w->opener()->setHandler([this](const QString &path) {
        m_opened.urls.append(QUrl::fromLocalFile(path));
        return true;
    });
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Raspisanie);
    child<QDateEdit>(*m_w, "sDateTimePicker3")->setDate(m_date);
}

void TstExportButtons::cleanup()
{
    m_w.reset();
}

void TstExportButtons::dayToWordAndExcel()
{
    QVERIFY(m_w->table().cols() > 1);
    QVERIFY(!m_w->table().cell(1, 1).ur.isEmpty()); // today's day is on the table

    // "Нет": nothing is written.
    QString asked;
    answerNext(*m_w, u"Нет"_s, &asked);
    click(button("img_SB12"));
    QCOMPARE(asked, exportQuestion(m_date, ExportFormat::Docx, QFile::exists(dayPath(".docx"))).replace(u"\r\n"_s, u"\n"_s));
    QVERIFY(!QFile::exists(dayPath(".docx")));
    QVERIFY(m_opened.urls.isEmpty());

    // The table as shown, with an unsaved edit and the lesson count of "максимум уроков".
    m_w->table().cell(1, 2).ur = u"Правка & <проверка>"_s;
    auto *cbox12 = child<QComboBox>(*m_w, "CBox12");
    cbox12->setCurrentIndex(4);
    answerNext(*m_w, u"Да"_s);
    click(button("img_SB12"));
    QVERIFY(QFile::exists(dayPath(".docx")));
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(dayPath(".docx"))});
    QVERIFY(m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());
    QVERIFY(!child<QLabel>(*m_w, "Img_zdite")->isVisible());
    // A portrait page too narrow for every class in whole words gets the classes in parts,
    // each with its own "№" column.
    const QJsonArray parts = readBack(dayPath(".docx"))[u"tables"_s].toArray();
    const QJsonObject tb = parts.at(0).toObject();
    QCOMPARE(tb[u"rows"_s].toInt(), 4 + 3);
    int classes = 0;
    for (const QJsonValue &p : parts)
        classes += p.toObject()[u"cols"_s].toInt() - 1;
    QCOMPARE(classes, m_w->table().cols());
    QCOMPARE(docText(tb, 2, 2), m_w->table().header(1));
    QCOMPARE(docText(tb, 3, 3), u"Правка & <проверка>\n"_s + m_w->table().cell(1, 2).kab);

    answerNext(*m_w, u"Да"_s, &asked);
    click(button("img_SB2"));
    QCOMPARE(asked, exportQuestion(m_date, ExportFormat::Xlsx, false).replace(u"\r\n"_s, u"\n"_s));
    QVERIFY(QFile::exists(dayPath(".xlsx")));
    QCOMPARE(m_opened.urls.size(), 2);
    const QJsonObject sh = readBack(dayPath(".xlsx"));
    QCOMPARE(sh[u"maxRow"_s].toInt(), 4 + 2);
    QCOMPARE(xlValue(sh, "C3").toString(), u"Правка & <проверка>\n"_s + m_w->table().cell(1, 2).kab);
}

// On "Сетка" no question is asked and the weekday on screen goes in with its edits.
void TstExportButtons::gridToWordAndExcel()
{
    goTab(MainWindow::Tab::Setka);
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Setka);
    const int den = m_w->st().vibr_den_set;
    m_w->table().cell(1, 1).ur = u"Правка сетки"_s;
    click(button("img_SB12"));
    QVERIFY(!m_w->questionPanel()->isVisible());
    const QString docx = m_school.path() + u"/setka/Сетка.docx"_s;
    QVERIFY(QFile::exists(docx));
    QCOMPARE(m_opened.urls, QList<QUrl>{QUrl::fromLocalFile(docx)});
    const QJsonObject tb = readBack(docx)[u"tables"_s].toArray().at(0).toObject();
    QCOMPARE(docText(tb, 1, 1), u"День"_s);
    // Rows of the weekdays before the shown one come first.
    const GridCounts g = gridCounts(m_w->st(), m_w->table());
    int row = 2;
    for (int k = 1; k < den; ++k)
        row += g.mas_stolb.mas_stolb[1][size_t(k)];
    QCOMPARE(docText(tb, row, 1), daySet(den));
    QVERIFY(docText(tb, row, 3).startsWith(u"Правка сетки"_s));

    click(button("img_SB2"));
    const QString xlsx = m_school.path() + u"/setka/Сетка.xlsx"_s;
    QVERIFY(QFile::exists(xlsx));
    QCOMPARE(readBack(xlsx)[u"title"_s].toString(), u"Сетка"_s);
    QCOMPARE(m_opened.urls.size(), 2);
    QVERIFY(m_w->tabButton(MainWindow::Tab::Raspisanie)->isEnabled());
}

// A file that cannot be written: a Russian message, nothing opened, the
// window enabled again once the message is closed.
void TstExportButtons::failureIsReported()
{
    QFile::remove(dayPath(".xlsx"));
    QVERIFY(QDir().mkpath(dayPath(".xlsx") + u"/blocked"_s));
    answerNext(*m_w, u"Да"_s);
    click(button("img_SB2"));
    QVERIFY(m_w->infoPanel()->isVisible());
    QVERIFY2(infoText(*m_w).startsWith(u"Не удалось сохранить файл"_s), qPrintable(infoText(*m_w)));
    QVERIFY(!m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());
    QVERIFY(m_opened.urls.isEmpty());
    closeInfo(*m_w);
    QVERIFY(m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());
    QVERIFY(QFileInfo(dayPath(".xlsx")).isDir());
    QVERIFY(QDir(dayPath(".xlsx")).removeRecursively());
}

// The desktop's opener that fails (xdg-open exits non-zero, or is missing):
// the file was saved, and the error message says where and that nothing
// opened it. The question warns of a file to delete only when there is one.
void TstExportButtons::openerFailureIsReported_data()
{
    QTest::addColumn<QString>("script"); // the opener's body; empty: no opener at all
    QTest::addColumn<QString>("says");
    QTest::newRow("opener exits 3") << u"#!/bin/sh\nexit 3\n"_s << u"ни одна программа не открыла его"_s;
    QTest::newRow("no opener") << QString() << u"не найдена программа"_s;
}

void TstExportButtons::openerFailureIsReported()
{
    QFETCH(QString, script);
    QFETCH(QString, says);
    QTemporaryDir bin;
    const QString program = bin.path() + u"/xdg-open"_s;
    if (!script.isEmpty()) {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    m_w->opener()->setHandler({});
    m_w->opener()->setProgram(program);
    QFile::remove(dayPath(".docx"));

    QString asked;
    answerNext(*m_w, u"Да"_s, &asked);
    click(button("img_SB12"));
    QCOMPARE(asked, exportQuestion(m_date, ExportFormat::Docx, false).replace(u"\r\n"_s, u"\n"_s));
    QVERIFY(!asked.contains(u"Ранее сохраненный файл"_s));
    QVERIFY(QFile::exists(dayPath(".docx")));
    QTRY_VERIFY_WITH_TIMEOUT(m_w->infoPanel()->isVisible(), 10000);
    const QString text = infoText(*m_w);
    QVERIFY2(text.startsWith(u"Файл сохранён: "_s + QDir::toNativeSeparators(dayPath(".docx"))), qPrintable(text));
    QVERIFY2(text.contains(says), qPrintable(text));
    QCOMPARE(m_w->infoPanel()->button()->text(), u"Какая жаль"_s);
    closeInfo(*m_w);
    QVERIFY(m_w->isVisible()); // an error message only closes
    QVERIFY(m_w->tabButton(MainWindow::Tab::Nagruzka)->isEnabled());

    // With the file there, the question warns that it will be deleted.
    answerNext(*m_w, u"Нет"_s, &asked);
    click(button("img_SB12"));
    QVERIFY(asked.contains(u"Ранее сохраненный файл будет удален."_s));
}

QTEST_MAIN(TstExportButtons)
#include "tst_exportbuttons.moc"

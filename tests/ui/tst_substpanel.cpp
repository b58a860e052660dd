// Absences and substitutions in the window, on the demonstration school's
// day with an absent teacher: the marks and "не закрыто: N", the side panel
// (a candidate assigned, a teacher marked absent, the automatic cover and its
// undo, a substitution taken away, the sheet written), the derived teachers
// after each step, a save and a load, the grid page without marks, and the
// report "Замены за период".
#include "refdata/database.h"
#include "schedule/dayfiles.h"
#include "substitution/cover.h"
#include "ui/mainwindow.h"
#include "ui/opener.h"
#include "ui/reportwindow.h"
#include "ui/schedulepage.h"
#include "ui/scheduleview.h"
#include "ui/substpanel.h"
#include "ui/widgets.h"
#include "uitestutil.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

using namespace raspedit;
using namespace raspedit::ui;
using namespace raspedit::ui::uitest;
using namespace Qt::StringLiterals;

class TstSubstPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void coverPath();
    void gridHasNoMarks();
    void substitutionReport();

private:
    // Loads `d` through "Редактировать расписание на", answering "Да".
    void editDate(QDate d)
    {
        SchedulePage *p = m_w->schedulePage();
        p->datePicker(2)->setDate(d);
        answerNext(*m_w, u"Да"_s);
        p->pickerClPicker(2);
        QCOMPARE(p->scheduleDate(), d);
    }
    // The date of the demonstration week whose absence leaves a lesson open.
    QDate dateWithOpenLesson()
    {
        for (int k = -7; k <= 7; ++k) {
            const QDate d = QDate::currentDate().addDays(k);
            DaySubstitutions day;
            QString error;
            if (loadDaySubstitutions(m_w->db(), d, day, &error) && day.absences.size() == 1 &&
                day.substitutions.size() == 2)
                return d;
        }
        return {};
    }
    int substitutionsOf(QDate d)
    {
        DaySubstitutions day;
        QString error;
        if (!loadDaySubstitutions(m_w->db(), d, day, &error))
            return -1;
        return int(day.substitutions.size());
    }
    struct Snap
    {
        QStringList ur, kab, uch;
        bool operator==(const Snap &) const = default;
    };
    Snap snap() const
    {
        Snap s;
        const DayTable &t = m_w->table();
        for (int i = 1; i <= t.rows(); ++i)
            for (int j = 1; j <= t.cols(); ++j) {
                s.ur << t.cell(i, j).ur;
                s.kab << t.cell(i, j).kab;
                s.uch << t.cell(i, j).uch;
            }
        return s;
    }
    QString zamCount() { return child<QLabel>(*m_w, "LabNeZakryto")->text(); }

    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_school;
    std::unique_ptr<MainWindow> m_w;
    QStringList m_opened;
};

void TstSubstPanel::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TstSubstPanel::init()
{
    // Each case on a school of its own: the cover path changes the records.
    m_school = std::make_unique<QTemporaryDir>();
    const QString error = makeDemoSchool(m_school->path(), true);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_w = std::make_unique<MainWindow>(m_school->path());
    m_w->opener()->setHandler([this](const QString &path) {
        m_opened << path;
        return true;
    });
    m_w->resize(1500, 950);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
}

void TstSubstPanel::cleanup()
{
    m_w.reset();
    m_school.reset();
}

void TstSubstPanel::coverPath()
{
    const QDate d = dateWithOpenLesson();
    QVERIFY2(d.isValid(), "the demonstration school has no day with an open lesson");
    editDate(d);
    SchedulePage *page = m_w->schedulePage();
    ScheduleView *view = page->view();
    DayTable &t = m_w->table();
    const DaySubstitutions day = m_w->cover().day();
    QCOMPARE(day.date, d);

    // The recorded substitutions are in the cells; the absent teacher's other lesson is open.
    QCOMPARE(view->coverMarks().openCount, 1);
    QCOMPARE(zamCount(), u"не закрыто: 1"_s);
    for (const Substitution &s : day.substitutions) {
        const int col = classColumnOf(m_w->st(), s.klass);
        QCOMPARE(t.cell(s.row, col).uch, s.teacherAfter);
        QVERIFY(view->coverMarks().at(s.row, col) && !view->coverMarks().at(s.row, col)->open);
    }
    QVERIFY(noCoincidence(t));

    // The panel from the header: the open lesson is listed with its candidates.
    click(child<QWidget>(*m_w, "RctZameny"));
    SubstPanel *panel = page->substPanel();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->lessonList()->count(), 1);
    QVERIFY(!panel->options().isEmpty());
    const OpenLesson open = panel->openList().first();
    QVERIFY(view->coverMarks().at(open.row, open.col)->open);
    QVERIFY(view->coverMarks().at(open.row, open.col)->hint.contains(open.absent));

    // The first candidate taken: the cell is taught by them, nothing is open.
    int k = 0;
    while (k < panel->options().size() && !(isSubstitutionKind(panel->options()[k].kind) && !panel->options()[k].teacher.isEmpty()))
        ++k;
    QVERIFY(k < panel->options().size());
    const CoverOption chosen = panel->options()[k];
    panel->optionList()->setCurrentRow(k);
    click(child<QPushButton>(*m_w, "ZamenyAssign"));
    QCOMPARE(t.cell(open.row, open.col).uch, chosen.teacher);
    QCOMPARE(t.cell(open.row, open.col).ur, chosen.subject);
    QCOMPARE(view->coverMarks().openCount, 0);
    QCOMPARE(zamCount(), u"не закрыто: 0"_s);
    QCOMPARE(substitutionsOf(d), 3);
    QVERIFY(noCoincidence(t));

    // Another teacher away all day: their lessons are open until the automatic cover.
    QString busiest;
    int most = 0;
    QHash<QString, int> lessons;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            for (const QString &n : hintTeachers(t.cell(i, j).uch))
                if (!view->coverMarks().at(i, j) && ++lessons[n] > most) {
                    most = lessons[n];
                    busiest = n;
                }
    QVERIFY(most >= 2);
    panel->teacherBox()->setCurrentIndex(panel->teacherBox()->findText(busiest));
    panel->reasonBox()->setEditText(u"болезнь"_s);
    click(child<QPushButton>(*m_w, "ZamenyAddAbsence"));
    QCOMPARE(m_w->cover().day().absences.size(), 2);
    QCOMPARE(view->coverMarks().openCount, most);
    QCOMPARE(zamCount(), u"не закрыто: %1"_s.arg(most));
    const Snap beforeAuto = snap();
    QVERIFY(!panel->undoButton()->isEnabled());
    click(child<QPushButton>(*m_w, "ZamenyAuto"));
    QVERIFY(view->coverMarks().openCount < most);
    QVERIFY(panel->undoButton()->isEnabled());
    QVERIFY(noCoincidence(t));
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j)
            QVERIFY(!hintTeachers(t.cell(i, j).uch).contains(busiest));
    // Taken back as one step: the table and the records as before.
    answerNext(*m_w, u"Да"_s);
    click(panel->undoButton());
    QCOMPARE(snap(), beforeAuto);
    QCOMPARE(substitutionsOf(d), 3);
    QCOMPARE(view->coverMarks().openCount, most);
    QVERIFY(!panel->undoButton()->isEnabled());
    click(child<QPushButton>(*m_w, "ZamenyAuto"));

    // A substitution that changed the subject taken away: the planned lesson is back, open.
    int row = -1;
    for (int i = 0; i < panel->substitutionTable()->rowCount(); ++i)
        if (panel->substitutionTable()->item(i, 4)->text() == kVidZamenaPredmetom)
            row = i;
    QVERIFY(row >= 0);
    const Substitution gone = m_w->cover().day().substitutions[row];
    const int goneCol = classColumnOf(m_w->st(), gone.klass);
    const int openBefore = view->coverMarks().openCount;
    panel->substitutionTable()->selectRow(row);
    click(child<QPushButton>(*m_w, "ZamenyRemove"));
    QCOMPARE(t.cell(gone.row, goneCol).ur, gone.subjectBefore);
    QCOMPARE(view->coverMarks().openCount, openBefore + 1);

    // The sheet of the day is written beside the day's documents and opened.
    click(child<QPushButton>(*m_w, "ZamenyDocx"));
    QCOMPARE(infoText(*m_w), QString());
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().endsWith(d.toString(u"dd.MM.yyyy"_s) + u"-zameny.docx"_s));
    QVERIFY(QFile::exists(m_opened.first()));

    // Saved and loaded again: the cells as they were, covered by the same teachers.
    const Snap saved = snap();
    answerNext(*m_w, u"Да"_s);
    page->img_SB11Click();
    if (m_w->infoPanel()->isVisible())
        closeInfo(*m_w);
    editDate(d);
    QCOMPARE(snap(), saved);
}

void TstSubstPanel::gridHasNoMarks()
{
    const QDate d = dateWithOpenLesson();
    QVERIFY(d.isValid());
    editDate(d);
    QCOMPARE(m_w->schedulePage()->view()->coverMarks().openCount, 1);
    answerNext(*m_w, u"Да"_s); // leaving the day asks about unsaved changes
    click(m_w->tabButton(MainWindow::Tab::Setka));
    QCOMPARE(m_w->activeTab(), MainWindow::Tab::Setka);
    QVERIFY(m_w->cover().day().isEmpty());
    QVERIFY(m_w->schedulePage()->view()->coverMarks().cells.isEmpty());
    QVERIFY(!child<QWidget>(*m_w, "RctZameny")->isVisible());
}

void TstSubstPanel::substitutionReport()
{
    const QDate d = dateWithOpenLesson();
    QVERIFY(d.isValid());
    click(child<QWidget>(*m_w, "img_SB8"));
    auto *r = m_w->findChild<ReportWindow *>(u"TForm3"_s);
    QVERIFY(r && r->isVisible());
    auto *kind = r->findChild<QComboBox *>(u"ComboReport"_s);
    QVERIFY(kind && kind->isVisible());
    kind->setCurrentIndex(1);
    QCOMPARE(r->windowTitle(), u"Замены за период"_s);
    r->findChild<QDateEdit *>(u"sDateTimePicker4"_s)->setDate(d.addDays(-6));
    r->findChild<QDateEdit *>(u"sDateTimePicker5"_s)->setDate(d.addDays(6));
    r->Rectangle45Click();
    auto *g = r->findChild<QTableWidget *>(u"StringGrid1"_s);
    QVERIFY(g->rowCount() >= 3); // two absent teachers of the week, their cover, the totals
    QCOMPARE(g->item(g->rowCount() - 1, 0)->text(), u"Итого"_s);
    QCOMPARE(r->shownTexts(), r->substReport().texts());
    r->Image1Click();
    const QMimeData *m = QApplication::clipboard()->mimeData();
    QVERIFY(m->html().contains(u"Замены за период с"_s));
    QVERIFY(m->text().contains(u"Итого"_s));
    r->close();
    QVERIFY(m_w->isEnabled());
}

QTEST_MAIN(TstSubstPanel)
#include "tst_substpanel.moc"

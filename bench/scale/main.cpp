// bench_scale: a large school, 200 classes, 600 teachers with load, 16 lessons,
// a full weekly grid and 180 saved days ending today, made in a temporary
// folder. Times start-up to a shown window (offscreen), loading a day, adding
// one class (and, for comparison, the former way of adding the columns: an
// ALTER TABLE and an UPDATE per table), the grid save and the fulfilment
// report over the 180 days with the grid's plan.
//   bench_scale [runs]      runs of each figure (default 5); prints medians
#include "analysis/dayengine.h"
#include "analysis/grid.h"
#include "export/report.h"
#include "refdata/editing.h"
#include "refdata/loading.h"
#include "refdata/session.h"
#include "refdata/settings.h"
#include "schedule/dayfiles.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include "../common/benchutil.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace raspedit;

namespace {

constexpr int kClasses = 200;
constexpr int kTeachers = 600;
constexpr int kRows = 16;
constexpr int kDays = 180;
// Holds 29 letters; class k is named k % 11 + 1 followed by kLetters[k / 11], and k / 11 is at
// most 18 for 200 classes.
const QString kLetters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщэюя");
const QStringList kSubjects{QStringLiteral("Математика"), QStringLiteral("Физика"), QStringLiteral("Химия"),
                            QStringLiteral("История"), QStringLiteral("Русский язык"), QStringLiteral("Биология"),
                            QStringLiteral("Литература"), QStringLiteral("Информатика")};

using raspedit::bench::die;
using raspedit::bench::median;
using raspedit::bench::ms;

void makeSchool(const QString &dir)
{
    Session s(dir);
    if (!s.prepare() || !s.load())
        die("folder", s.error());
    ProgramState &st = s.state();
    Database &db = s.db();
    {
        // All 200 inserts and their class columns form one transaction; any failure or a failed
        // commit calls die.
        Database::Transaction tx(db);
        for (int k = 0; k < kClasses; ++k) {
            const QString name = QString::number(k % 11 + 1) + kLetters[k / 11];
            if (!db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), name, QStringLiteral("klass")) ||
                !db.addClassColumnEverywhere(db.lastInsertId()))
                die("classes", db.lastError());
        }
        if (!tx.commit())
            die("classes", db.lastError());
    }
    // The classes are read back so that mas_Klass holds the ids whose columns the load update
    // names.
    if (!loadMasKlass(st, db))
        die("classes", db.lastError());
    {
        Database::Transaction tx(db);
        QStringList sets;
        for (const QStringList &k : st.mas_Klass)
            sets << QStringLiteral("[%1] = ?").arg(Database::classColumn(k.value(0)));
        // One UPDATE sets every class column in mas_Klass order and takes the teacher id last, so
        // each execution needs one value per class plus the id.
        const QString update = QStringLiteral("UPDATE [Nagruzka] SET %1 WHERE [id] = ?").arg(sets.join(u','));
        for (int p = 0; p < kTeachers; ++p) {
            if (!db.exec(QStringLiteral("INSERT INTO [Nagruzka] ([fio], [color]) VALUES (?, ?)"),
                         {QStringLiteral("Учитель %1").arg(p, 3, 10, QChar(u'0')), QString::number(p % 19)}))
                die("teachers", db.lastError());
            QVariantList values;
            for (int c = 0; c < kClasses; ++c)
                values << ((c + p) % 40 == 0 ? kSubjects[p % kSubjects.size()] + u'\r' : QString());
            values << db.lastInsertId().toLongLong();
            if (!db.exec(update, values))
                die("load", db.lastError());
        }
        if (!tx.commit())
            die("teachers", db.lastError());
    }
    if (!ComboBox1Change(st, db, kRows).ok || !LoadNagruzkaBD(st, db))
        die("lessons", db.lastError());
    DayTable t;
    QString error;
    if (!enterGridData(st, db, t, &error))
        die("grid", error);
    // klassvis is set to the class count before all 7 x 16 x 200 grid cells are filled and then
    // saved in one transaction.
    st.klassvis = st.classCount();
    for (int d = 1; d <= kWeekdays; ++d)
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kClasses; ++c) {
                st.Setka[d].SetkaMasUr[r][c] = kSubjects[(d * 31 + r * 7 + c) % kSubjects.size()];
                // Room numbers run from 1 to 90.
                st.Setka[d].SetkaMasKab[r][c] = QString::number((r * c) % 90 + 1);
            }
    if (!writeSetka(st, db, true, &error))
        die("grid", error);
    ScriptedPrompt prompt;
    DayEngine engine(st, t, prompt);
    const QDate today = QDate::currentDate();
    // Day files go backwards from today, 180 of them; on failure die gets the last prompt message,
    // or an empty string if there is none.
    for (int i = 0; i < kDays; ++i) {
        const QDate d = today.addDays(-i);
        if (!img_SB9Click(st, t, engine, prompt, d) ||
            !RaspSave(st, t, prompt, dayFileName(d), QStringLiteral("сохранено")))
            die("days", prompt.messages.value(prompt.messages.size() - 1));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is built, so the variable is set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); // the window's lock file
    QApplication app(argc, argv);
    // The count is at most 29, the length of kLetters, so the letters given to the classes added
    // below never repeat.
    const int runs = argc > 1 ? std::clamp(atoi(argv[1]), 1, 29) : 5;
    QElapsedTimer timer;
    timer.start();
    makeSchool(dir.path());
    std::printf("school: %d classes, %d teachers, %d lessons, full grid, %d day files (made in %.1f s)\n",
                kClasses, kTeachers, kRows, kDays, ms(timer) / 1000);

    std::vector<double> startUp;
    // Each window lives in its own scope and is destroyed before the next run; the time stops
    // after show and one event pass, and the second pass handles events posted while the window
    // was destroyed.
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        {
            ui::MainWindow w(dir.path());
            // The fatal exit handler is replaced by one that does nothing.
            w.setFatalExitHandler([] {});
            w.show();
            QApplication::processEvents();
            startUp.push_back(ms(timer));
        }
        QApplication::processEvents();
    }

    // A fresh session reads the folder that makeSchool left.
    Session s(dir.path());
    if (!s.prepare() || !s.load())
        die("session", s.error());
    ProgramState &st = s.state();
    Database &db = s.db();
    ScriptedPrompt prompt;
    DayTable t;
    DayEngine engine(st, t, prompt);
    KlassCreate(st, t);
    std::vector<double> loadDay;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        // The runs load today, yesterday and so on, all within the 180 written days.
        if (!RaspLoad(st, db, t, engine, prompt, dayFileName(QDate::currentDate().addDays(-i))))
            die("load day", prompt.messages.value(prompt.messages.size() - 1));
        loadDay.push_back(ms(timer));
    }

    std::vector<double> report;
    int counted = 0;
    for (int i = 0; i < runs; ++i) {
        ReportTable r = ReportTable::NachZapolSG(st);
        timer.restart();
        // The range from today minus 179 days to today holds exactly the 180 files, which the
        // check below requires.
        counted = countFulfilment(st, db, r, QDate::currentDate().addDays(-(kDays - 1)), QDate::currentDate()).files;
        report.push_back(ms(timer));
    }
    if (counted != kDays)
        die("report", QStringLiteral("%1 day files counted").arg(counted));

    const qsizetype classesAtStart = st.mas_Klass.size();
    std::vector<double> addClassNow, addClassFormer;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        // Each run adds a grade 12 class with the i-th letter.
        addClass(st, db, prompt, QStringLiteral("12"), kLetters.mid(i % kLetters.size(), 1)); // 12а, 12б, ...
        addClassNow.push_back(ms(timer));
    }
    // Every run must have added one class; otherwise the collected prompt messages are shown.
    if (st.mas_Klass.size() != classesAtStart + runs)
        die("add class", QStringLiteral("classes were not added: %1").arg(prompt.messages.join(u" | ")));
    // The time of the former way includes reloading the classes, the load and the grid; its
    // classes are named X0, X1 and so on.
    for (int i = 0; i < runs; ++i) {
        // The former way: an ALTER TABLE and an UPDATE per table.
        timer.restart();
        Database::Transaction tx(db);
        if (!db.Dob_v_Tabl_Stroku(QStringLiteral("Klass"), QStringLiteral("X%1").arg(i), QStringLiteral("klass")))
            die("former", db.lastError());
        const QString col = Database::classColumn(db.lastInsertId());
        for (const QString &tbl : QStringList{QStringLiteral("Nagruzka")} + Database::gridTables())
            if (!db.exec(QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] TEXT").arg(tbl, col)) ||
                !db.exec(QStringLiteral("UPDATE [%1] SET [%2] = ''").arg(tbl, col)))
                die("former", db.lastError());
        if (!tx.commit() || !loadMasKlass(st, db) || !readNagruzka(st, db) || !LoadSetkaDB(st, db))
            die("former", db.lastError());
        addClassFormer.push_back(ms(timer));
    }

    std::vector<double> gridSave;
    // The class count now includes the 2 x runs classes added above; klassvis is set to it and
    // normalizeSetka runs on the state before the timed saves.
    st.klassvis = st.classCount();
    normalizeSetka(st);
    for (int i = 0; i < runs; ++i) {
        QString error;
        timer.restart();
        if (!writeSetka(st, db, true, &error))
            die("grid save", error);
        gridSave.push_back(ms(timer));
    }

    std::printf("| figure | median ms | min ms | max ms |\n|---|---|---|---|\n");
    // Each figure is printed as one Markdown table row of median, min and max.
    const auto row = [](const char *name, const std::vector<double> &v) {
        std::printf("| %s | %.1f | %.1f | %.1f |\n", name, median(v), *std::min_element(v.begin(), v.end()),
                    *std::max_element(v.begin(), v.end()));
    };
    row("start-up to a shown window", startUp);
    row("loading a day", loadDay);
    row("adding one class", addClassNow);
    row("adding one class, former way (ALTER + UPDATE per table)", addClassFormer);
    row("grid save (all seven days)", gridSave);
    row("fulfilment report, 180 days with the grid's plan", report);
    return 0;
}

// The Word and Excel documents of the day and of the weekly grid, read back
// by python-docx and openpyxl: table sizes, merges, texts, bold, sizes, page,
// weekday cells, borders, for the layouts and shift forms the settings give;
// the files written in place or not at all; a real office suite opening them.
#include "../common/filesizelimit.h"
#include "core/helpers.h"
#include "export/schedexport.h"
#include "readback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace raspedit;
using namespace raspedit::testing;
using namespace Qt::StringLiterals;

namespace {

const QDate kDate(2026, 12, 14); // a Monday

// A school in memory: classes, lesson rows, every cell "П<row>.<class>" in
// room "<row><class>", the grid empty.
struct School
{
    QTemporaryDir dir;
    ProgramState st;
    DayTable t;

    School(const QStringList &classes, int maxUr)
    {
        st.adr = dir.path();
        st.max_ur = maxUr;
        for (int j = 0; j < classes.size(); ++j)
            st.mas_Klass.append({QString::number(j + 1), classes[j]});
        KlassCreate(st, t);
        for (int i = 1; i <= t.rows(); ++i)
            for (int j = 1; j <= t.cols(); ++j) {
                t.cell(i, j).ur = lesson(i, j);
                t.cell(i, j).kab = room(i, j);
            }
    }
    static QString lesson(int i, int j) { return u"П%1.%2"_s.arg(i).arg(j); }
    static QString room(int i, int j) { return u"%1%2"_s.arg(i).arg(j); }
    static QString both(int i, int j) { return lesson(i, j) + u'\n' + room(i, j); }
    // Two shifts: the first vt_x classes, the second from lesson row vt_y + 1.
    void twoShifts(int vt_x, int vt_y, bool oneTable)
    {
        st.settings.CheckBox3 = true;
        st.vt_sm_x = vt_x;
        st.vt_sm_y = vt_y;
        st.settings.RadioButton5 = oneTable;
    }
    void columns() { st.settings.RadioButton3 = false; }
    void setGrid(int den, int i, int j, const QString &ur, const QString &kab = QString())
    {
        st.Setka[size_t(den)].SetkaMasUr[i][j] = ur;
        st.Setka[size_t(den)].SetkaMasKab[i][j] = kab;
    }

    QJsonObject day(ExportFormat f, int cbox12, int cbox22)
    {
        return read(exportDay(st, t, kDate, cbox12, cbox22, f));
    }
    QJsonObject grid(ExportFormat f) { return read(exportGrid(st, t, f)); }

private:
    static QJsonObject read(const ExportResult &r)
    {
        if (!r.ok) {
            qWarning("export failed: %s", qPrintable(r.error));
            return {};
        }
        QString error;
        const QJsonObject o = readBack(r.path, &error);
        if (o.isEmpty())
            qWarning("reader failed on %s: %s", qPrintable(r.path), qPrintable(error));
        return o;
    }
};

QString title() { return u"Понедельник "_s + DataSlov(kDate); }

QJsonObject table(const QJsonObject &doc, int n) { return doc[u"tables"_s].toArray().at(n).toObject(); }
int rows(const QJsonObject &tb) { return tb[u"rows"_s].toInt(); }
int cols(const QJsonObject &tb) { return tb[u"cols"_s].toInt(); }

} // namespace

class TstExport : public QObject
{
    Q_OBJECT

private slots:
    void dayRowLayoutWord();
    void dayRowLayoutExcel();
    void bothShiftsInOneTable();
    void twoTables();
    void columnLayout();
    void columnLayoutShifts();
    void textsAreText();
    void coveredCellsMarked_data();
    void coveredCellsMarked();
    void noCoveredCellNoChange();
    void gridRowLayout();
    void gridColumnLayout();
    void gridTwoTables();
    void gridWithoutLessons();
    void failuresKeepTheOldFile();
    void lockedOldFile();
    void openInOfficeSuite();
};

// 3 classes x 6 lessons, one shift: one table of 9 rows x 4 columns.
void TstExport::dayRowLayoutWord()
{
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    s.t.sMemo1 = QStringList{u"Линейка в 8:00"_s, u"Дежурит 7в"_s};
    const QJsonObject doc = s.day(ExportFormat::Docx, 6, 6);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(doc[u"landscape"_s].toBool(), false);
    QCOMPARE(doc[u"leftMargin"_s].toDouble(), 20.0);
    QCOMPARE(doc[u"rightMargin"_s].toDouble(), 20.0);
    QCOMPARE(doc[u"tables"_s].toArray().size(), 1);
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 9);
    QCOMPARE(cols(tb), 4);
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        QCOMPARE(tb[u"borders"_s].toObject()[QLatin1String(side)].toString(), u"single"_s);

    // Merged title and note rows.
    QCOMPARE(docCellsInRow(tb, 1), 1);
    QCOMPARE(docCell(tb, 1, 1)[u"span"_s].toInt(), 4);
    QCOMPARE(docText(tb, 1, 1), title());
    QVERIFY(docCell(tb, 1, 1)[u"bold"_s].toBool());
    QCOMPARE(docCell(tb, 1, 1)[u"size"_s].toDouble(), 14.0);
    QCOMPARE(docCellsInRow(tb, 9), 1);
    QCOMPARE(docText(tb, 9, 1), u"Линейка в 8:00\nДежурит 7в"_s);
    QVERIFY(!docCell(tb, 9, 1)[u"bold"_s].toBool());

    const QStringList header = {u"№"_s, u"5а"_s, u"6б"_s, u"7в"_s};
    for (int c = 1; c <= 4; ++c) {
        QCOMPARE(docText(tb, 2, c), header[c - 1]);
        QVERIFY(docCell(tb, 2, c)[u"bold"_s].toBool());
    }
    for (int i = 1; i <= 6; ++i) {
        QCOMPARE(docText(tb, i + 2, 1), QString::number(i));
        QVERIFY(docCell(tb, i + 2, 1)[u"bold"_s].toBool());
        for (int j = 1; j <= 3; ++j) {
            const QJsonObject c = docCell(tb, i + 2, j + 1);
            QCOMPARE(c[u"text"_s].toString(), School::both(i, j));
            QVERIFY(!c[u"bold"_s].toBool());
            QCOMPARE(c[u"size"_s].toDouble(), 11.0);
            QCOMPARE(c[u"font"_s].toString(), u"Times New Roman"_s);
            QVERIFY(c[u"centred"_s].toBool());
            QVERIFY(c[u"single"_s].toBool());
        }
    }

    // Landscape when "Альбомная" is chosen; fewer lessons than rows in use cut the table.
    s.st.settings.RadioButton1 = false;
    const QJsonObject wide = s.day(ExportFormat::Docx, 4, 6);
    QCOMPARE(wide[u"landscape"_s].toBool(), true);
    QVERIFY(wide[u"pageWidth"_s].toDouble() > wide[u"pageHeight"_s].toDouble());
    QCOMPARE(rows(table(wide, 0)), 7);
}

void TstExport::dayRowLayoutExcel()
{
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    s.t.sMemo1 = QStringList{u"не печатается в Excel"_s};
    const QJsonObject sh = s.day(ExportFormat::Xlsx, 6, 6);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(sh[u"title"_s].toString(), u"Понедельник 14.12.2026"_s);
    QCOMPARE(xlMerges(sh), QStringList{u"A1:D1"_s});
    QCOMPARE(xlValue(sh, "A1").toString(), title());
    QVERIFY(xlCell(sh, "A1")[u"bold"_s].toBool());
    QCOMPARE(xlValue(sh, "A2").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "B2").toString(), u"5а"_s);
    QCOMPARE(xlValue(sh, "D2").toString(), u"7в"_s);
    QVERIFY(xlCell(sh, "D2")[u"bold"_s].toBool());
    QCOMPARE(xlCell(sh, "D2")[u"h"_s].toString(), u"center"_s);
    for (int i = 1; i <= 6; ++i) {
        const QByteArray a = "A" + QByteArray::number(i + 2);
        QCOMPARE(xlValue(sh, a.constData()).toInt(), i);
        QVERIFY(xlCell(sh, a.constData())[u"bold"_s].toBool());
    }
    const QJsonObject b3 = xlCell(sh, "B3");
    QCOMPARE(b3[u"value"_s].toString(), School::both(1, 1));
    QVERIFY(!b3[u"bold"_s].toBool());
    QCOMPARE(b3[u"h"_s].toString(), u"center"_s);
    QVERIFY(b3[u"wrap"_s].toBool());
    QCOMPARE(xlValue(sh, "D8").toString(), School::both(6, 3));
    QVERIFY(xlBordered(sh, 1, 1, 8, 4));
    QCOMPARE(sh[u"maxRow"_s].toInt(), 8); // no note row
    QCOMPARE(sh[u"maxColumn"_s].toString(), u"D"_s);
}

// Both shifts in one table: the second shift's classes stand behind their own
// "№" column and their lesson i is the table's row i + vt_sm_y; a lesson row
// beyond max_ur stays empty.
void TstExport::bothShiftsInOneTable()
{
    School s({u"5а"_s, u"6а"_s, u"7а"_s, u"8а"_s}, 8);
    s.twoShifts(2, 3, true);
    QCOMPARE(MaxStrokRasp(s.st, 6, 4).max_strok, 6);
    QCOMPARE(MaxStrokRasp(s.st, 6, 4).dop, 1);

    const QJsonObject doc = s.day(ExportFormat::Docx, 6, 4);
    QVERIFY(!doc.isEmpty());
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 9);
    QCOMPARE(cols(tb), 6);
    const QStringList header = {u"№"_s, u"5а"_s, u"6а"_s, u"№"_s, u"7а"_s, u"8а"_s};
    for (int c = 1; c <= 6; ++c)
        QCOMPARE(docText(tb, 2, c), header[c - 1]);
    QCOMPARE(docText(tb, 3, 4), u"1"_s);
    QCOMPARE(docText(tb, 8, 4), u"6"_s);
    QCOMPARE(docText(tb, 3, 2), School::both(1, 1));
    QCOMPARE(docText(tb, 3, 5), School::both(4, 3)); // lesson 1 of the second shift: row 4
    QCOMPARE(docText(tb, 7, 6), School::both(8, 4));
    QCOMPARE(docText(tb, 8, 5), QString()); // row 9 does not exist
    QCOMPARE(docText(tb, 8, 3), School::both(6, 2));

    const QJsonObject sh = s.day(ExportFormat::Xlsx, 6, 4);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlMerges(sh), QStringList{u"A1:F1"_s});
    QCOMPARE(xlValue(sh, "D2").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "E2").toString(), u"7а"_s);
    QCOMPARE(xlValue(sh, "D3").toInt(), 1);
    QCOMPARE(xlValue(sh, "E3").toString(), School::both(4, 3));
    QCOMPARE(xlValue(sh, "C8").toString(), School::both(6, 2));
    QVERIFY(xlValue(sh, "E8").isNull()); // bordered, empty
    QVERIFY(xlBordered(sh, 1, 1, 8, 6));
}

// One table per shift: the second table's lesson numbers restart at 1 with
// the table's row vt_sm_y + 1; in Word two paragraphs lie between the tables,
// in Excel three empty rows.
void TstExport::twoTables()
{
    School s({u"5а"_s, u"6а"_s, u"7а"_s, u"8а"_s}, 8);
    s.twoShifts(2, 3, false);
    const QJsonObject doc = s.day(ExportFormat::Docx, 4, 3);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(doc[u"body"_s].toArray(), (QJsonArray{u"tbl"_s, u"p"_s, u"p"_s, u"tbl"_s, u"p"_s}));
    const QJsonObject first = table(doc, 0), second = table(doc, 1);
    QCOMPARE(rows(first), 7);
    QCOMPARE(cols(first), 3);
    QCOMPARE(rows(second), 6);
    QCOMPARE(cols(second), 3);
    QCOMPARE(docText(first, 2, 3), u"6а"_s);
    QCOMPARE(docText(second, 1, 1), title());
    QCOMPARE(docText(second, 2, 2), u"7а"_s);
    QCOMPARE(docText(second, 3, 1), u"1"_s);
    QCOMPARE(docText(second, 3, 2), School::both(4, 3));
    QCOMPARE(docText(second, 5, 3), School::both(6, 4));

    const QJsonObject sh = s.day(ExportFormat::Xlsx, 4, 3);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlMerges(sh), (QStringList{u"A10:C10"_s, u"A1:C1"_s}));
    QVERIFY(xlBordered(sh, 1, 1, 6, 3));
    for (const char *empty : {"A7", "A8", "A9"})
        QVERIFY(xlCell(sh, empty).isEmpty());
    QCOMPARE(xlValue(sh, "A10").toString(), title());
    QCOMPARE(xlValue(sh, "B11").toString(), u"7а"_s);
    QCOMPARE(xlValue(sh, "A12").toInt(), 1);
    QCOMPARE(xlValue(sh, "B12").toString(), School::both(4, 3));
    QVERIFY(xlBordered(sh, 10, 1, 14, 3));
}

// Classes in a column: class names in column 1 under "№", lesson numbers
// across row 2; the one-shift title is one line.
void TstExport::columnLayout()
{
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    s.columns();
    s.t.sMemo1 = QStringList{u"Заметка"_s};
    const QJsonObject doc = s.day(ExportFormat::Docx, 6, 6);
    QVERIFY(!doc.isEmpty());
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 6);
    QCOMPARE(cols(tb), 7);
    QCOMPARE(docCell(tb, 1, 1)[u"span"_s].toInt(), 7);
    QCOMPARE(docText(tb, 1, 1), title());
    QCOMPARE(docText(tb, 2, 1), u"№"_s);
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(docText(tb, 2, i + 1), QString::number(i));
    QCOMPARE(docText(tb, 3, 1), u"5а"_s);
    QCOMPARE(docText(tb, 5, 1), u"7в"_s);
    QCOMPARE(docText(tb, 4, 3), School::both(2, 2));
    QCOMPARE(docText(tb, 6, 1), u"Заметка"_s);
    QCOMPARE(docCell(tb, 6, 1)[u"span"_s].toInt(), 7);

    const QJsonObject sh = s.day(ExportFormat::Xlsx, 6, 6);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlMerges(sh), QStringList{u"B1:G1"_s});
    QCOMPARE(xlValue(sh, "B1").toString(), title());
    QVERIFY(!xlCell(sh, "B1")[u"wrap"_s].toBool());
    QCOMPARE(xlValue(sh, "A2").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "G2").toInt(), 6);
    QCOMPARE(xlValue(sh, "A5").toString(), u"7в"_s);
    QCOMPARE(xlValue(sh, "C4").toString(), School::both(2, 2));
    QVERIFY(xlBordered(sh, 1, 1, 5, 7));
    QCOMPARE(sh[u"maxRow"_s].toInt(), 5);
    QVERIFY(!sh[u"heights"_s].toObject().contains(u"1"_s)); // a one-line title keeps its height
    QCOMPARE(sh[u"heights"_s].toObject()[u"3"_s].toDouble(), 30.0); // lesson and room: two lines
}

// Column layout with two shifts: one table with a title row per shift (30
// points high in Excel), or two tables that never overlap.
void TstExport::columnLayoutShifts()
{
    School s({u"5а"_s, u"6а"_s, u"7а"_s, u"8а"_s}, 8);
    s.columns();
    s.twoShifts(2, 3, true);
    const QJsonObject doc = s.day(ExportFormat::Docx, 5, 4);
    QVERIFY(!doc.isEmpty());
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 8);
    QCOMPARE(cols(tb), 6);
    QCOMPARE(docText(tb, 1, 1), title() + u"\nПервая смена"_s);
    QCOMPARE(docText(tb, 4, 1), u"6а"_s);
    QCOMPARE(docCell(tb, 5, 1)[u"span"_s].toInt(), 6);
    QCOMPARE(docText(tb, 5, 1), title() + u"\nВторая смена"_s);
    QCOMPARE(docCell(tb, 5, 1)[u"size"_s].toDouble(), 14.0);
    QCOMPARE(docText(tb, 6, 1), u"7а"_s);
    QCOMPARE(docText(tb, 6, 2), School::both(4, 3));
    QCOMPARE(docText(tb, 7, 6), School::both(8, 4));

    const QJsonObject sh = s.day(ExportFormat::Xlsx, 5, 4);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlMerges(sh), (QStringList{u"B1:F1"_s, u"B5:F5"_s}));
    QCOMPARE(xlValue(sh, "B1").toString(), title() + u"\nПервая смена"_s);
    QVERIFY(xlCell(sh, "B1")[u"wrap"_s].toBool());
    QCOMPARE(xlValue(sh, "B5").toString(), title() + u"\nВторая смена"_s);
    QCOMPARE(sh[u"heights"_s].toObject()[u"1"_s].toDouble(), 30.0);
    QCOMPARE(sh[u"heights"_s].toObject()[u"5"_s].toDouble(), 30.0);
    QVERIFY(!sh[u"heights"_s].toObject().contains(u"2"_s));
    QCOMPARE(xlValue(sh, "A6").toString(), u"7а"_s);
    QCOMPARE(xlValue(sh, "B6").toString(), School::both(4, 3));
    QVERIFY(xlBordered(sh, 1, 1, 7, 6));

    // Two tables: the second starts three empty rows under the first (vt_sm_x + 2 rows high).
    s.st.settings.RadioButton5 = false;
    const QJsonObject doc2 = s.day(ExportFormat::Docx, 5, 4);
    QCOMPARE(rows(table(doc2, 1)), 5);
    QCOMPARE(cols(table(doc2, 1)), 5);
    QCOMPARE(docText(table(doc2, 1), 3, 2), School::both(4, 3));
    const QJsonObject two = s.day(ExportFormat::Xlsx, 5, 4);
    QVERIFY(!two.isEmpty());
    QCOMPARE(xlMerges(two), (QStringList{u"B1:F1"_s, u"B8:E8"_s}));
    QVERIFY(xlBordered(two, 1, 1, 4, 6));
    for (const char *empty : {"A5", "A6", "A7"})
        QVERIFY(xlCell(two, empty).isEmpty());
    QCOMPARE(xlValue(two, "A9").toString(), u"№"_s);
    QCOMPARE(xlValue(two, "A10").toString(), u"7а"_s);
    QCOMPARE(xlValue(two, "B10").toString(), School::both(4, 3));
    QCOMPARE(xlValue(two, "A11").toString(), u"8а"_s);
    QVERIFY(xlBordered(two, 8, 1, 11, 5));
    QCOMPARE(two[u"maxRow"_s].toInt(), 11);
}

// Lesson texts are written as typed, whatever characters they hold.
void TstExport::textsAreText()
{
    School s({u"5а"_s, u"6б"_s}, 6);
    const QString odd = u"Р&Д <b>\"англ\" 'нем' =1+1"_s;
    s.t.cell(1, 1).ur = odd;
    s.t.cell(1, 1).kab = u"<каб>"_s;
    s.t.cell(2, 2).ur = u"Физика\u0001"_s; // a control character cannot travel in XML: dropped
    s.t.header(2) = u"6б & \"в\""_s;
    const QJsonObject doc = s.day(ExportFormat::Docx, 6, 6);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(docText(table(doc, 0), 3, 2), odd + u"\n<каб>"_s);
    QCOMPARE(docText(table(doc, 0), 4, 3), u"Физика\n22"_s);
    QCOMPARE(docText(table(doc, 0), 2, 3), u"6б & \"в\""_s);
    const QJsonObject sh = s.day(ExportFormat::Xlsx, 6, 6);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlValue(sh, "B3").toString(), odd + u"\n<каб>"_s);
    QCOMPARE(xlValue(sh, "C2").toString(), u"6б & \"в\""_s);
}

// Covered cells carry their mark as an italic, smaller line under the
// subject, in both layouts and both formats; a cancelled lesson shows the
// mark alone; marks outside the printed table are ignored.
void TstExport::coveredCellsMarked_data()
{
    QTest::addColumn<bool>("rowLayout");
    QTest::addColumn<bool>("word");
    QTest::newRow("rows, Word") << true << true;
    QTest::newRow("rows, Excel") << true << false;
    QTest::newRow("columns, Word") << false << true;
    QTest::newRow("columns, Excel") << false << false;
}

void TstExport::coveredCellsMarked()
{
    QFETCH(bool, rowLayout);
    QFETCH(bool, word);
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    if (!rowLayout)
        s.columns();
    s.t.cell(3, 2).ur.clear();
    s.t.cell(3, 2).kab.clear();
    const QList<CoveredCell> covered{{2, 1, u"замена"_s, u"Кузнецова А.П."_s, u"Кузнецова"_s},
                                     {3, 2, u"снят"_s, {}, u"снят"_s},
                                     {1, 3, u"объединение"_s, u"Сидоров С.С."_s, u"объединение Сидоров"_s},
                                     {6, 1, u"замена"_s, u"Петров П.П."_s, u"Петров"_s}, // not printed: 5 rows
                                     {1, 9, u"замена"_s, u"Петров П.П."_s, u"Петров"_s}}; // no such class
    const ExportResult done = exportDay(s.st, s.t, kDate, 5, 5, word ? ExportFormat::Docx : ExportFormat::Xlsx, &covered);
    QVERIFY2(done.ok, qPrintable(done.error));
    QString error;
    const QJsonObject o = readBack(done.path, &error);
    QVERIFY2(!o.isEmpty(), qPrintable(error));
    // Lesson (i, j) stands in table row i + 2, column j + 1 (rows) or the other way round.
    const auto at = [&](int i, int j) { return rowLayout ? std::pair{i + 2, j + 1} : std::pair{j + 2, i + 1}; };
    const QList<std::tuple<int, int, QString, QString>> expected{
        {2, 1, u"П2.1\nКузнецова\n21"_s, u"Кузнецова"_s},
        {3, 2, u"\nснят\n"_s, u"снят"_s},
        {1, 3, u"П1.3\nобъединение Сидоров\n13"_s, u"объединение Сидоров"_s},
    };
    int marked = 0;
    if (word) {
        const QJsonObject tb = table(o, 0);
        for (const auto &[i, j, text, note] : expected) {
            const auto [r, c] = at(i, j);
            QCOMPARE(docText(tb, r, c), text);
            QCOMPARE(docCell(tb, r, c)[u"italic"_s].toArray(), QJsonArray{note});
        }
        for (const QJsonValue &row : tb[u"cells"_s].toArray())
            for (const QJsonValue &c : row.toArray())
                marked += int(c[u"italic"_s].toArray().size());
        QCOMPARE(docText(tb, at(5, 1).first, at(5, 1).second), u"П5.1\n51"_s);
    } else {
        const QJsonObject italic = o[u"italic"_s].toObject();
        for (const auto &[i, j, text, note] : expected) {
            const auto [r, c] = at(i, j);
            const QByteArray ref = QString(QChar(u'A' + c - 1)).toLatin1() + QByteArray::number(r);
            // A cancelled lesson has no first line: its text starts with the mark.
            QCOMPARE(xlValue(o, ref.constData()).toString(), i == 3 ? note + u'\n' : text);
            QCOMPARE(italic[QString::fromLatin1(ref)].toArray(), QJsonArray{note});
            QVERIFY(xlCell(o, ref.constData())[u"wrap"_s].toBool());
        }
        marked = int(italic.size());
    }
    QCOMPARE(marked, 3);
}

// Without covered cells (none given, none in the list, or none printed) the
// documents are the same to the byte, part by part (the workbook's creation
// time aside).
void TstExport::noCoveredCellNoChange()
{
    School s({u"5а"_s, u"6б"_s}, 6);
    const QList<CoveredCell> none;
    const QList<CoveredCell> unprinted{{6, 1, u"замена"_s, u"Петров П.П."_s, u"Петров"_s},
                                       {2, 2, u"замена"_s, u"Петров П.П."_s, QString()}};
    for (ExportFormat f : {ExportFormat::Docx, ExportFormat::Xlsx}) {
        QList<QJsonObject> parts;
        for (const QList<CoveredCell> *c : {static_cast<const QList<CoveredCell> *>(nullptr), &none, &unprinted}) {
            const ExportResult r = exportDay(s.st, s.t, kDate, 5, 5, f, c);
            QVERIFY2(r.ok, qPrintable(r.error));
            QJsonObject p = readParts(r.path);
            QVERIFY(p.contains(f == ExportFormat::Docx ? u"word/document.xml"_s : u"xl/worksheets/sheet1.xml"_s));
            p.remove(u"docProps/core.xml"_s);
            parts << p;
        }
        QCOMPARE(parts[1], parts[0]);
        QCOMPARE(parts[2], parts[0]);
    }
}

// The grid in rows: every weekday with lessons takes its rows under a merged,
// upward-running day name; a weekday without lessons takes none.
void TstExport::gridRowLayout()
{
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    s.st.settings.CheckBox5 = true; // rooms under the lessons
    s.setGrid(1, 1, 1, u"Алгебра"_s, u"12"_s);
    s.setGrid(1, 4, 3, u"Химия"_s, u"31"_s); // Monday: 4 rows
    s.setGrid(3, 2, 2, u"Музыка"_s);        // Wednesday: 2 rows (row 1 empty)
    s.setGrid(7, 1, 1, QString(), u"5"_s);  // a room alone is no lesson

    const QJsonObject doc = s.grid(ExportFormat::Docx);
    QVERIFY(!doc.isEmpty());
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 7);
    QCOMPARE(cols(tb), 5);
    const QStringList header = {u"День"_s, u"№"_s, u"5а"_s, u"6б"_s, u"7в"_s};
    for (int c = 1; c <= 5; ++c) {
        QCOMPARE(docText(tb, 1, c), header[c - 1]);
        QVERIFY(docCell(tb, 1, c)[u"bold"_s].toBool());
    }
    const QJsonObject mon = docCell(tb, 2, 1);
    QCOMPARE(mon[u"text"_s].toString(), u"Понедельник"_s);
    QCOMPARE(mon[u"vmerge"_s].toString(), u"restart"_s);
    QCOMPARE(mon[u"direction"_s].toString(), u"btLr"_s);
    QCOMPARE(mon[u"size"_s].toDouble(), 12.0);
    QVERIFY(mon[u"bold"_s].toBool());
    for (int r = 3; r <= 5; ++r)
        QCOMPARE(docCell(tb, r, 1)[u"vmerge"_s].toString(), u"continue"_s);
    QCOMPARE(docText(tb, 6, 1), u"Среда"_s);
    QCOMPARE(docCell(tb, 7, 1)[u"vmerge"_s].toString(), u"continue"_s);
    QCOMPARE(docText(tb, 2, 2), u"1"_s);
    QCOMPARE(docText(tb, 5, 2), u"4"_s);
    QCOMPARE(docText(tb, 2, 3), u"Алгебра\n12"_s);
    QCOMPARE(docCell(tb, 2, 3)[u"size"_s].toDouble(), 8.0);
    QVERIFY(!docCell(tb, 2, 3)[u"bold"_s].toBool());
    QCOMPARE(docText(tb, 5, 5), u"Химия\n31"_s);
    QCOMPARE(docText(tb, 7, 2), u"2"_s);
    QCOMPARE(docText(tb, 7, 4), u"Музыка\n"_s);
    QCOMPARE(tb[u"borders"_s].toObject()[u"insideH"_s].toString(), u"single"_s);

    const QJsonObject sh = s.grid(ExportFormat::Xlsx);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(sh[u"title"_s].toString(), u"Сетка"_s);
    QCOMPARE(xlMerges(sh), (QStringList{u"A2:A5"_s, u"A6:A7"_s}));
    QVERIFY(xlValue(sh, "A1").isNull()); // no "День" in the sheet
    QCOMPARE(xlValue(sh, "B1").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "C1").toString(), u"5а"_s);
    QCOMPARE(xlValue(sh, "A2").toString(), u"Понедельник"_s);
    QCOMPARE(xlCell(sh, "A2")[u"rotation"_s].toInt(), 90);
    QVERIFY(xlCell(sh, "A2")[u"bold"_s].toBool());
    QCOMPARE(xlValue(sh, "B5").toInt(), 4);
    QCOMPARE(xlValue(sh, "C2").toString(), u"Алгебра\n12"_s);
    QCOMPARE(xlValue(sh, "A6").toString(), u"Среда"_s);
    QCOMPARE(xlValue(sh, "D7").toString(), u"Музыка\n"_s);
    QVERIFY(xlBordered(sh, 1, 1, 7, 5));
    QCOMPARE(sh[u"maxRow"_s].toInt(), 7);
}

// The grid in columns: one row per class and weekday, lessons across.
void TstExport::gridColumnLayout()
{
    School s({u"5а"_s, u"6б"_s}, 6);
    s.columns();
    s.setGrid(2, 3, 2, u"Химия"_s);
    s.setGrid(5, 1, 1, u"Труд"_s);
    const QJsonObject doc = s.grid(ExportFormat::Docx);
    QVERIFY(!doc.isEmpty());
    const QJsonObject tb = table(doc, 0);
    QCOMPARE(rows(tb), 5);
    QCOMPARE(cols(tb), 5);
    QCOMPARE(docText(tb, 1, 1), u"День"_s);
    QCOMPARE(docText(tb, 1, 5), u"3"_s);
    QCOMPARE(docText(tb, 2, 1), u"Вторник"_s);
    QCOMPARE(docCell(tb, 2, 1)[u"direction"_s].toString(), u"btLr"_s);
    QCOMPARE(docCell(tb, 3, 1)[u"vmerge"_s].toString(), u"continue"_s);
    QCOMPARE(docText(tb, 2, 2), u"5а"_s);
    QCOMPARE(docText(tb, 3, 2), u"6б"_s);
    QCOMPARE(docText(tb, 3, 5), u"Химия"_s);
    QCOMPARE(docText(tb, 4, 1), u"Пятница"_s);
    QCOMPARE(docText(tb, 4, 3), u"Труд"_s);

    const QJsonObject sh = s.grid(ExportFormat::Xlsx);
    QVERIFY(!sh.isEmpty());
    QCOMPARE(xlMerges(sh), (QStringList{u"A2:A3"_s, u"A4:A5"_s}));
    QCOMPARE(xlValue(sh, "B1").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "E1").toInt(), 3);
    QCOMPARE(xlValue(sh, "A4").toString(), u"Пятница"_s);
    QCOMPARE(xlValue(sh, "B3").toString(), u"6б"_s);
    QCOMPARE(xlValue(sh, "E3").toString(), u"Химия"_s);
    QVERIFY(xlBordered(sh, 1, 1, 5, 5));
}

// Two shifts in two tables: the second table counts its rows from the second
// shift's first lesson and stands below the first, in both layouts.
void TstExport::gridTwoTables()
{
    School s({u"5а"_s, u"6а"_s, u"7а"_s}, 7);
    s.twoShifts(1, 3, false);
    s.setGrid(1, 2, 1, u"Чтение"_s);  // first shift, Monday: 2 rows
    s.setGrid(1, 5, 3, u"Физика"_s);  // second shift, Monday: rows 4..5 -> 2 rows
    s.setGrid(2, 2, 2, u"Пение"_s);   // second shift but above its first lesson: not counted
    const GridCounts g = gridCounts(s.st, s.t);
    QVERIFY(g.twoTables);
    QCOMPARE(g.mas_stolb.mas_stolb[1][1], 2);
    QCOMPARE(g.mas_stolb2.mas_stolb[1][1], 2);
    QCOMPARE(g.mas_stolb2.mas_stolb[1][2], 0);
    QCOMPARE(g.mas_stolb2.mas_stolb[2][8], 2);

    const QJsonObject doc = s.grid(ExportFormat::Docx);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(doc[u"body"_s].toArray(), (QJsonArray{u"tbl"_s, u"p"_s, u"p"_s, u"tbl"_s, u"p"_s}));
    const QJsonObject second = table(doc, 1);
    QCOMPARE(rows(second), 3);
    QCOMPARE(cols(second), 4);
    QCOMPARE(docText(second, 1, 3), u"6а"_s);
    QCOMPARE(docText(second, 2, 2), u"1"_s);
    QCOMPARE(docText(second, 3, 4), u"Физика"_s);

    const QJsonObject sh = s.grid(ExportFormat::Xlsx);
    QVERIFY(!sh.isEmpty());
    // First table rows 1..3, four empty rows, the second from row 8.
    QCOMPARE(xlMerges(sh), (QStringList{u"A2:A3"_s, u"A9:A10"_s}));
    QCOMPARE(xlValue(sh, "C3").toString(), u"Чтение"_s);
    QCOMPARE(xlValue(sh, "B8").toString(), u"№"_s);
    QCOMPARE(xlValue(sh, "D8").toString(), u"7а"_s);
    QCOMPARE(xlValue(sh, "D10").toString(), u"Физика"_s);
    QVERIFY(xlBordered(sh, 8, 1, 10, 4));

    s.columns();
    const QJsonObject cols2 = s.grid(ExportFormat::Xlsx);
    // First table: header and one class row, four empty rows, then the second.
    QCOMPARE(xlMerges(cols2), (QStringList{u"A8:A9"_s}));
    QCOMPARE(xlValue(cols2, "A2").toString(), u"Понедельник"_s);
    QCOMPARE(xlValue(cols2, "B7").toString(), u"№"_s);
    QCOMPARE(xlValue(cols2, "B9").toString(), u"7а"_s);
    QCOMPARE(xlValue(cols2, "D9").toString(), u"Физика"_s);
}

// A grid without lessons: the header row alone.
void TstExport::gridWithoutLessons()
{
    School s({u"5а"_s, u"6б"_s}, 6);
    const QJsonObject doc = s.grid(ExportFormat::Docx);
    QVERIFY(!doc.isEmpty());
    QCOMPARE(rows(table(doc, 0)), 1);
    QCOMPARE(cols(table(doc, 0)), 4);
    QCOMPARE(docText(table(doc, 0), 1, 4), u"6б"_s);
    s.columns();
    QCOMPARE(cols(table(s.grid(ExportFormat::Docx), 0)), 2);
    s.st.settings.RadioButton3 = true;
    const QJsonObject sh = s.grid(ExportFormat::Xlsx);
    QCOMPARE(sh[u"maxRow"_s].toInt(), 1);
    QVERIFY(xlMerges(sh).isEmpty());
}

// A file that cannot be written is reported, never replaced halfway.
void TstExport::failuresKeepTheOldFile()
{
    School s({u"5а"_s}, 6);
    const ExportResult ok = exportDay(s.st, s.t, kDate, 6, 6, ExportFormat::Docx);
    QVERIFY2(ok.ok, qPrintable(ok.error));
    QCOMPARE(ok.path, s.dir.path() + u"/raspisanie/14.12.2026.docx"_s);
    QFile old(ok.path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // The disk fills up while the new file is written.
    s.t.cell(1, 1).ur = u"Другой урок"_s;
    ExportResult full;
    {
        const FileSizeLimit limit(before.size() / 2);
        QVERIFY(limit.ok());
        full = exportDay(s.st, s.t, kDate, 6, 6, ExportFormat::Docx);
    }
    QVERIFY(!full.ok);
    QVERIFY2(full.error.startsWith(u"Не удалось сохранить файл "_s), qPrintable(full.error));
    QVERIFY(full.error.contains(u"Прежний файл не изменён"_s));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
    old.close();
    QCOMPARE(QDir(s.dir.path() + u"/raspisanie"_s).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The folder's place is taken by a file; the file's place by a folder.
    QVERIFY(QDir(s.dir.path()).mkpath(u"setka/Сетка.xlsx"_s));
    const ExportResult dirInPlace = exportGrid(s.st, s.t, ExportFormat::Xlsx);
    QVERIFY(!dirInPlace.ok);
    QVERIFY2(dirInPlace.error.contains(u"на месте файла находится папка"_s), qPrintable(dirInPlace.error));
    QVERIFY(QDir(s.dir.path()).rmdir(u"setka/Сетка.xlsx"_s));
    QVERIFY(QDir(s.dir.path() + u"/setka"_s).removeRecursively());
    QFile blocker(s.dir.path() + u"/setka"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ExportResult noFolder = exportGrid(s.st, s.t, ExportFormat::Docx);
    QVERIFY(!noFolder.ok);
    QVERIFY2(noFolder.error.contains(u"отсутствует и не может быть создана"_s), qPrintable(noFolder.error));

    // A missing folder that can be made is made.
    QVERIFY(QDir(s.dir.path() + u"/raspisanie"_s).removeRecursively());
    QVERIFY(exportDay(s.st, s.t, kDate, 6, 6, ExportFormat::Xlsx).ok);
    QVERIFY(QFile::exists(s.dir.path() + u"/raspisanie/14.12.2026.xlsx"_s));
}

// An old file that may not be changed (immutable, which binds root too) is
// reported as read-only and stays as it was.
void TstExport::lockedOldFile()
{
    School s({u"5а"_s}, 6);
    const ExportResult first = exportDay(s.st, s.t, kDate, 6, 6, ExportFormat::Xlsx);
    QVERIFY(first.ok);
    struct Immutable
    {
        QString path;
        bool on = false;
        bool set(bool v)
        {
            const int rc = QProcess::execute(u"chattr"_s, {v ? u"+i"_s : u"-i"_s, path});
            on = v && rc == 0;
            return rc == 0;
        }
        ~Immutable()
        {
            if (on)
                set(false);
        }
    } lock{first.path};
    if (!lock.set(true))
        QSKIP("this file system cannot make a file immutable");
    QFile f(first.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    s.t.cell(1, 1).ur = u"Другой урок"_s;
    const ExportResult second = exportDay(s.st, s.t, kDate, 6, 6, ExportFormat::Xlsx);
    QVERIFY(!second.ok);
    QVERIFY2(second.error.contains(u"только для чтения"_s) || second.error.contains(u"занят"_s),
             qPrintable(second.error));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// LibreOffice opens both kinds of files: each converts to a PDF holding the texts.
void TstExport::openInOfficeSuite()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    QVERIFY2(!soffice.isEmpty() && !pdftotext.isEmpty(), "scripts/bootstrap installs LibreOffice and poppler-utils");
    School s({u"5а"_s, u"6б"_s, u"7в"_s}, 6);
    s.twoShifts(1, 2, false);
    s.setGrid(1, 1, 1, u"Алгебра"_s);
    const ExportResult day = exportDay(s.st, s.t, kDate, 6, 4, ExportFormat::Docx);
    const ExportResult grid = exportGrid(s.st, s.t, ExportFormat::Xlsx);
    QVERIFY(day.ok && grid.ok);
    QTemporaryDir out;
    QProcess p;
    p.start(soffice, {u"-env:UserInstallation=file://"_s + out.path() + u"/profile"_s, u"--headless"_s,
                      u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, out.path(), day.path, grid.path});
    QVERIFY(p.waitForFinished(180000));
    QCOMPARE(p.exitCode(), 0);
    auto pdfText = [&](const QString &name) {
        QProcess t;
        t.start(pdftotext, {out.filePath(name), u"-"_s});
        t.waitForFinished(60000);
        return QString::fromUtf8(t.readAllStandardOutput());
    };
    const QString dayText = pdfText(u"14.12.2026.pdf"_s);
    QVERIFY2(dayText.contains(u"Понедельник"_s) && dayText.contains(School::lesson(3, 2)), qPrintable(dayText));
    const QString gridText = pdfText(u"Сетка.pdf"_s);
    QVERIFY2(gridText.contains(u"Алгебра"_s) && gridText.contains(u"7в"_s), qPrintable(gridText));
}

QTEST_GUILESS_MAIN(TstExport)
#include "tst_export.moc"

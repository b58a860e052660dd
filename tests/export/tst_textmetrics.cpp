// The built-in font widths against the fonts themselves, as Qt measures them
// (the same files LibreOffice prints with): a stale or mis-read table would
// make the exports cut words they meant to keep whole.
#include "export/textmetrics.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>

using namespace raspedit;
namespace tx = raspedit::textmetrics;

// Checks the built-in text widths against the font files themselves, and checks how cell text is
// split into lines and words. The data rows pair each Liberation Serif or Carlito file with the
// family and style whose table it should match. againstTheFonts skips a row when its file is
// missing, opens the file at 100 pt, and compares each sample string's table width with the sum of
// its glyph advances. linesAndWords checks line splitting, widest line and word, the fallback for
// unknown characters and the line height at 12 pt.
class TstTextMetrics : public QObject
{
    Q_OBJECT
private slots:
    void againstTheFonts_data();
    void againstTheFonts();
    void linesAndWords();
};

void TstTextMetrics::againstTheFonts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    const QString lib = QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSerif-");
    const QString car = QStringLiteral("/usr/share/fonts/truetype/crosextra/Carlito-");
    QTest::newRow("Times") << lib + "Regular.ttf" << int(tx::Family::TimesNewRoman) << false << false;
    QTest::newRow("Times bold") << lib + "Bold.ttf" << int(tx::Family::TimesNewRoman) << true << false;
    QTest::newRow("Times italic") << lib + "Italic.ttf" << int(tx::Family::TimesNewRoman) << false << true;
    QTest::newRow("Calibri") << car + "Regular.ttf" << int(tx::Family::Calibri) << false << false;
    QTest::newRow("Calibri bold") << car + "Bold.ttf" << int(tx::Family::Calibri) << true << false;
}

void TstTextMetrics::againstTheFonts()
{
    QFETCH(QString, file);
    QFETCH(int, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    if (!QFile::exists(file))
        QSKIP("the font is not installed (scripts/bootstrap installs it)");
    // The raw font and the Font below both use 100 pt, so the table width and the summed advances
    // are in the same units without scaling.
    const QRawFont raw(file, 100);
    QVERIFY(raw.isValid());
    const tx::Font f{tx::Family(family), 100, bold, italic};
    for (const QString &s : {QStringLiteral("Физическая культура"), QStringLiteral("Изобразительное искусство"),
                             QStringLiteral("ОБЖ 107 Спортзал"), QStringLiteral("Понедельник №5 «Ёж» — 10а"),
                             QStringLiteral("Информатика и ИКТ (гр. 2)")}) {
        double qt = 0;
        const QList<quint32> glyphs = raw.glyphIndexesForString(s);
        for (const QPointF &a : raw.advancesForGlyphIndexes(glyphs))
            qt += a.x();
        // The tolerance is 0.5% plus half a point: an 800 pt string may differ by up to 4.5 pt.
        QVERIFY2(qAbs(tx::width(s, f) - qt) <= qt * 0.005 + 0.5,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(s).arg(tx::width(s, f)).arg(qt)));
    }
}

void TstTextMetrics::linesAndWords()
{
    const tx::Font f{tx::Family::TimesNewRoman, 12, false, false};
    const QString cell = QStringLiteral("Физическая культура\r\nСпортзал");
    // "\r\n" counts as a single break, so two lines and not three.
    QCOMPARE(tx::lines(cell).size(), 2);
    QCOMPARE(tx::widestLine(cell, f), tx::width(QStringLiteral("Физическая культура"), f));
    // "Физическая" is expected to be wider than "культура" and "Спортзал".
    QCOMPARE(tx::widestWord(cell, f), tx::width(QStringLiteral("Физическая"), f));
    QVERIFY(tx::width(QStringLiteral("\u4e2d"), f) >= tx::width(QStringLiteral("Ш"), f)); // unknown: as wide as the widest
    // At 12 pt the line height must fall strictly between 12 and 15.
    QVERIFY(tx::lineHeight(f) > 12 && tx::lineHeight(f) < 15);
}

QTEST_MAIN(TstTextMetrics)
#include "tst_textmetrics.moc"

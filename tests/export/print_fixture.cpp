// raspedit-print-fixture BASE [--landscape] [--columns] [--two-tables] [--no-rooms]:
// writes the large school's day (largeschool.h) and weekly grid as Word and
// Excel documents under BASE (BASE/raspisanie, BASE/setka) with the given
// printing options (default: portrait, classes in a row, both shifts in one
// table, rooms under the grid's lessons) and prints the four paths, day .docx, day .xlsx, grid .docx, grid
// .xlsx, one a line. Used by scripts/export-pictures.
#include "export/schedexport.h"
#include "largeschool.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace raspedit;
using namespace raspedit::testing;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: raspedit-print-fixture BASE [--landscape] [--columns] [--two-tables] [--no-rooms]\n");
        return 2;
    }
    ProgramState st;
    DayTable t;
    LargeSchool::build(st, t);
    st.adr = QDir(args.takeFirst()).absolutePath();
    for (const QString &a : std::as_const(args)) {
        if (a == QLatin1String("--landscape")) {
            st.settings.RadioButton1 = false;
        } else if (a == QLatin1String("--columns")) {
            st.settings.RadioButton3 = false;
        } else if (a == QLatin1String("--two-tables")) {
            st.settings.RadioButton5 = false;
        } else if (a == QLatin1String("--no-rooms")) {
            st.settings.CheckBox5 = false;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    const ExportResult results[] = {
        exportDay(st, t, LargeSchool::date(), LargeSchool::kCBox12, LargeSchool::kCBox22, ExportFormat::Docx),
        exportDay(st, t, LargeSchool::date(), LargeSchool::kCBox12, LargeSchool::kCBox22, ExportFormat::Xlsx),
        exportGrid(st, t, ExportFormat::Docx),
        exportGrid(st, t, ExportFormat::Xlsx),
    };
    for (const ExportResult &r : results) {
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            return 1;
        }
        std::printf("%s\n", qPrintable(r.path));
    }
    return 0;
}

// FET files: every input is read and, when it is a sound FET file, mapped to
// an import plan whose shape is checked; one plan in 32 (RASPEDIT_FUZZ_SLOW_EVERY)
// of at most 12 classes and 40 teachers is also imported into an empty school
// and rolled back (a whole school's import takes longer than the one second
// that counts as a hang). The first byte chooses the FET days brought in.
#include "fetimport/fetimport.h"
#include "fetimport/fetnames.h"
#include "schoolfuzz.h"

#include <QSet>

using namespace raspedit;
using namespace raspedit::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    application();
    if (size < 1)
        return 0;
    const QByteArray xml = bytesOf(data + 1, size - 1);
    FetSchool fet;
    QString error;
    if (!readFetXml(xml, &fet, &error)) {
        check(!error.isEmpty(), "a refused file without a reason");
        return 0;
    }
    FetImportOptions opt;
    opt.firstDay = 1 + data[0] % 4;
    opt.lastDay = data[0] / 4 % 8; // 0: as many as fit
    int first = 0, last = 0;
    if (!fetDayRange(fet, opt, &first, &last, &error)) {
        check(!error.isEmpty(), "a refused day range without a reason");
        return 0;
    }
    check(first >= 1 && first <= last && last - first < kWeekdays && last <= fet.days.size(), "the day range");
    const FetImportPlan plan = planFetImport(fet, first, last);
    check(QSet<QString>(plan.classes.cbegin(), plan.classes.cend()).size() == plan.classes.size(), "unique class names");
    for (const QString &c : plan.classes)
        check(!c.trimmed().isEmpty(), "an empty class name");
    check(QSet<QString>(plan.teachers.cbegin(), plan.teachers.cend()).size() == plan.teachers.size(), "unique teacher names");
    // A name inside another would make the program see one teacher in the other's lessons.
    if (plan.teachers.size() <= 200)
        for (const QString &a : plan.teachers)
            for (const QString &b : plan.teachers)
                check(a == b || !b.contains(a), "a teacher name inside another");
    check(plan.load.size() <= plan.teachers.size(), "load rows of teachers");
    for (const auto &row : plan.load)
        check(row.size() <= plan.classes.size(), "load cells of classes");
    check(plan.grid.size() == kWeekdays && plan.rowsUsed >= 0 && plan.rowsUsed <= kMaxUrLimit, "the grid's size");
    for (const auto &day : plan.grid) {
        check(day.size() == kMaxUrLimit, "rows of a grid day");
        for (const auto &row : day) {
            check(row.size() == plan.classes.size(), "cells of a grid row");
            for (const FetCell &cell : row)
                check(cell.subject.size() <= kFetSubjectLength && cell.room.size() <= kFetRoomLength, "a cell's length");
        }
    }
    if (plan.classes.size() <= 12 && plan.teachers.size() <= 40 && slowPathFor(xml, 32)) {
        opt.replace = true;
        school().undone([&](ProgramState &st, Database &db, Prompt &prompt) {
            const FetImportResult r = importFet(st, db, prompt, fet, opt);
            check(r.status != FetImportResult::Failed, "the database refused a plan");
            check(!r.done() || st.mas_Klass.size() == plan.classes.size(), "the classes imported");
        });
    }
    return 0;
}

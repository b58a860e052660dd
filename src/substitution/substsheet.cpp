/*
 * Builds the staff-room sheet of a day's substitutions and writes it as a Word document or an
 * Excel sheet. sheetLines applies the day's substitutions to a copy of the table and turns each
 * one that still holds into a SheetLine. Both writers lay those lines under the same two header
 * rows, where "Было" and "Стало" each span a subject column and a teacher column. exportSubstSheet
 * picks the writer by format and saves the bytes under substSheetPath.
 */
#include "substsheet.h"

#include "core/helpers.h"
#include "cover.h"

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

// The two header rows; each empty entry is a cell hidden by a merge, from the left in the top row
// and from above in the second.
const QStringList kTop{u"Урок"_s, u"Класс"_s, u"Было"_s, {}, u"Стало"_s, {}, u"Кабинет"_s, u"Вид замены"_s};
const QStringList kSub{{}, {}, u"Предмет"_s, u"Учитель"_s, u"Предмет"_s, u"Учитель"_s, {}, {}};
// Both header lists and lineTexts have exactly this many entries, in the same column order.
constexpr int kCols = 8;

QStringList lineTexts(const SheetLine &l)
{
    // A cancelled lesson has both "now" fields empty and shows a dash in each.
    const bool cancelled = l.nowSubject.isEmpty() && l.nowTeacher.isEmpty();
    return {QString::number(l.row), l.klass, l.wasSubject, l.wasTeacher,
            cancelled ? u"—"_s : l.nowSubject, cancelled ? u"—"_s : l.nowTeacher, l.room, l.kind};
}

} // namespace

QList<SheetLine> sheetLines(const ProgramState &st, const DayTable &t, const DaySubstitutions &day, QStringList *skipped)
{
    // Working on a copy leaves the caller's table uncovered; the class name and room are read from
    // the covered copy.
    DayTable covered = t;
    const QList<AppliedSubstitution> applied = applySubstitutions(st, covered, day);
    QList<SheetLine> out;
    for (const AppliedSubstitution &ap : applied) {
        const Substitution &z = day.substitutions[ap.index];
        // A substitution that was not applied, or has no column, goes only into *skipped, and only
        // when skipped is given.
        if (!ap.applied || ap.col <= 0) {
            if (skipped)
                skipped->append(u"Урок %1, класс %2: %3"_s.arg(z.row).arg(z.klass, ap.reason));
            continue;
        }
        SheetLine l;
        l.row = z.row;
        l.klass = covered.header(ap.col);
        l.wasSubject = z.subjectBefore;
        // Recorded under the names of that time: an absent teacher renamed
        // since is shown under today's name, as in the "now" column.
        QStringList was = hintTeachers(z.teachersBefore);
        // Only a planned teacher whose name matches a stored absence is mapped to today's name;
        // any other planned teacher stays as recorded.
        for (QString &n : was)
            for (const Absence &a : day.absences)
                if (a.teacherName == n)
                    n = currentTeacherName(st, a.teacherId, a.teacherName);
        l.wasTeacher = was.join(u", "_s);
        // For a cancelled lesson both "now" fields stay empty, which lineTexts prints as dashes.
        if (z.kind != kVidSnyat) {
            l.nowSubject = z.subjectAfter;
            l.nowTeacher = currentTeacherName(st, z.teacherId, z.teacherAfter);
        }
        l.room = covered.cell(z.row, ap.col).kab;
        l.kind = z.note.isEmpty() ? z.kind : z.kind + u"\n"_s + z.note;
        out << l;
    }
    // The stable sort by lesson keeps the order applySubstitutions gave to the classes of one row.
    std::stable_sort(out.begin(), out.end(), [](const SheetLine &a, const SheetLine &b) { return a.row < b.row; });
    return out;
}

QString substSheetTitle(QDate date) { return u"Замены на "_s + shortDate(date); }

docx::Document wordSubstDocument(QDate date, const QList<SheetLine> &lines)
{
    docx::Document doc;
    // Landscape, so that full names and long subjects keep whole words.
    doc.landscape = true;
    doc.leftMargin = doc.rightMargin = 40;
    doc.fontSize = 12;
    doc.body.emplace_back(docx::Paragraph{substSheetTitle(date), true, 16, true});
    doc.body.emplace_back(docx::Paragraph{});
    // Two header rows plus one row per line.
    docx::Table t(int(lines.size()) + 2, kCols);
    t.fontSize = 12;
    for (int c = 1; c <= kCols; ++c) {
        t.cell(1, c) = docx::Cell{kTop[c - 1], true};
        t.cell(2, c) = docx::Cell{kSub[c - 1], true};
    }
    // Lesson, class, room and kind each span both header rows; "Было" and "Стало" each span their
    // subject and teacher columns.
    for (int c : {1, 2, 7, 8})
        t.merge(1, c, 2, c);
    t.merge(1, 3, 1, 4);
    t.merge(1, 5, 1, 6);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList texts = lineTexts(lines[i]);
        for (int c = 1; c <= kCols; ++c)
            t.cell(int(i) + 3, c).text = texts[c - 1];
    }
    // Columns as wide as their texts, the spare width to the teachers; a long
    // sheet repeats its two header rows on every page and keeps rows whole.
    // Should even the least widths not fit, the font shrinks, not below 9 pt.
    t.headerRows = 2;
    t.keepRows = true;
    // Shrinks by half a point per try: starting from 12 pt there are at most six shrinks, and 9 pt
    // is kept even if the table still does not fit.
    while (!docx::fitColumns(t, docx::textWidth(doc), {4, 6}) && t.fontSize > 9)
        t.fontSize -= 0.5;
    doc.body.emplace_back(std::move(t));
    return doc;
}

xlsx::Sheet excelSubstSheet(QDate date, const QList<SheetLine> &lines)
{
    xlsx::Sheet s;
    s.name = substSheetTitle(date);
    // A4, columns as wide as the names, the two header rows over every page.
    s.print.floorPt = 9;
    // Rows 3 and 4 are the header rows, because row 1 holds the title merged across all columns
    // and row 2 stays empty.
    s.print.repeatRows = {3, 4};
    s.setText(1, 1, substSheetTitle(date), xlsx::Look::Heading);
    s.merge(1, 1, 1, kCols);
    for (int c = 1; c <= kCols; ++c) {
        s.setText(3, c, kTop[c - 1], xlsx::Look::Heading);
        s.setText(4, c, kSub[c - 1], xlsx::Look::Heading);
    }
    for (int c : {1, 2, 7, 8})
        s.merge(3, c, 4, c);
    s.merge(3, 3, 3, 4);
    s.merge(3, 5, 3, 6);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList texts = lineTexts(lines[i]);
        // The lesson is written as a number, so the first text of lineTexts goes unused here.
        s.setNumber(int(i) + 5, 1, lines[i].row, xlsx::Look::Plain);
        for (int c = 2; c <= kCols; ++c)
            s.setText(int(i) + 5, c, texts[c - 1], xlsx::Look::Plain);
    }
    // The border frames the header and data rows, from row 3 to the last line at row lines.size()
    // + 4.
    s.border(3, 1, int(lines.size()) + 4, kCols);
    return s;
}

QString substSheetPath(const ProgramState &st, QDate date, ExportFormat f)
{
    return st.adr + u"/raspisanie/"_s + shortDate(date) + (f == ExportFormat::Docx ? u"-zameny.docx"_s : u"-zameny.xlsx"_s);
}

ExportResult exportSubstSheet(const ProgramState &st, QDate date, const QList<SheetLine> &lines, ExportFormat f)
{
    ExportResult r;
    r.path = substSheetPath(st, date, f);
    // r.path is set even when the sheet is refused.
    if (lines.isEmpty()) {
        r.error = u"На %1 замен нет"_s.arg(shortDate(date));
        return r;
    }
    const QByteArray bytes = f == ExportFormat::Docx ? docx::toDocx(wordSubstDocument(date, lines), &r.error)
                                                     : xlsx::toXlsx(excelSubstSheet(date, lines), &r.error);
    // An empty byte array means the builder failed and has set r.error; the file is written only
    // otherwise.
    r.ok = !bytes.isEmpty() && saveExportFile(r.path, bytes, &r.error);
    return r;
}

} // namespace raspedit

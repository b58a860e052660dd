// HTML of the school server.
#include "webpages.h"

#include "core/helpers.h"
#include "markup.h"

#include <QCollator>
#include <QLocale>
#include <QStringBuilder>
#include <QUrl>

#include <algorithm>

namespace raspedit::web {

namespace {

// Every text taken from the schedule, the notes or the filter goes through here before it enters
// HTML. toHtmlEscaped also replaces the double quote, so the result can sit inside double-quoted
// attributes.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// page() inserts this into every page through fromLatin1, so it must stay ASCII. The class names
// it styles (n, zam, snyat, zt, okno, k, who, filter) are the ones emitted by lessonCell,
// teacherLessons and dayPage.
const char *kStyle = R"(
:root{--blue:#0061b0;--line:#d5dae1;--soft:#f4f6f9;--text:#1d2733;--muted:#606a78}
*{box-sizing:border-box}
body{margin:0;font-family:Carlito,Calibri,"Liberation Sans",Arial,sans-serif;color:var(--text);background:#fff;font-size:16px}
header{background:var(--blue);color:#fff;padding:12px 16px}
header a{color:#fff;text-decoration:none}
header h1{margin:0;font-size:22px;font-weight:600;overflow-wrap:anywhere}
header p{margin:4px 0 0;font-size:14px;opacity:.85}
main{padding:12px 16px;max-width:1400px}
ul.dates{list-style:none;padding:0;margin:0}
ul.dates li a{display:block;padding:12px 14px;margin:6px 0;border:1px solid var(--line);border-radius:8px;background:var(--soft);color:var(--text);text-decoration:none}
ul.dates li a b{color:var(--blue)}
nav.classes{display:flex;flex-wrap:wrap;gap:6px;margin:4px 0 12px}
nav.classes a{padding:6px 10px;border:1px solid var(--line);border-radius:16px;text-decoration:none;color:var(--blue);font-size:15px}
nav.classes a.on{background:var(--blue);color:#fff;border-color:var(--blue)}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch;border:1px solid var(--line);border-radius:8px}
table{border-collapse:collapse;min-width:100%}
th,td{border-bottom:1px solid var(--line);border-right:1px solid var(--line);padding:6px 8px;vertical-align:top;text-align:left}
thead th{background:var(--blue);color:#fff;position:sticky;top:0;font-weight:600;white-space:nowrap}
th.n,td.n{position:sticky;left:0;background:var(--soft);color:var(--muted);text-align:center;font-weight:600;width:2.2em}
thead th.n{background:#004f91;color:#fff}
td .ur{font-weight:600;white-space:nowrap}
td .kab{font-size:13px;color:var(--blue)}
td .uch{font-size:13px;color:var(--muted)}
section.notes{margin-top:20px}
.note{border:1px solid var(--line);border-radius:8px;background:var(--soft);padding:6px 8px;margin:8px 0;max-width:640px;min-width:0;overflow-wrap:anywhere;word-break:break-word}
.note .who{font-size:14px;color:var(--muted)}
.note .who b{color:var(--text)}
.note .text{margin-top:4px;padding:6px 10px;border-radius:6px;color:#fff}
.note .text a{color:#fff}
form{max-width:640px;border:1px solid var(--line);border-radius:8px;padding:10px}
textarea{width:100%;min-height:90px;font:inherit;padding:6px}
select,button{font:inherit;padding:6px 10px;margin-top:8px}
button{background:var(--blue);color:#fff;border:0;border-radius:6px}
.muted{color:var(--muted);font-size:14px}
form.filter{display:flex;flex-wrap:wrap;gap:8px 12px;align-items:flex-end;max-width:none;border:0;padding:0;margin:0 0 8px}
form.filter label{display:flex;flex-direction:column;font-size:14px;color:var(--muted);min-width:0;max-width:100%}
form.filter select{margin-top:2px;max-width:100%;min-width:9em}
form.filter button{margin-top:0}
td.zam{background:#fff4e5;box-shadow:inset 3px 0 0 #ef6c00}
td.zam.snyat{background:#fdecea;box-shadow:inset 3px 0 0 #c62828}
td .zt{font-size:12px;color:#a04800;margin-top:2px}
td.snyat .zt{color:#c62828}
th.k{position:static;background:#fff;color:var(--text);white-space:nowrap}
tr.okno td{color:var(--muted);font-size:14px;background:#fafbfc}
p.who{margin:4px 0 8px}
@media (max-width:700px){nav.classes{flex-wrap:nowrap;overflow-x:auto;-webkit-overflow-scrolling:touch;padding-bottom:6px}nav.classes a{flex:none}}
)";

// title, heading and sub are escaped here, but body is inserted as it stands, so every caller
// escapes its own parts. The heading links back to "/". The sub paragraph is left out when sub is
// empty. The result is UTF-8, matching the meta charset.
QByteArray page(const QString &title, const QString &heading, const QString &sub, const QString &body)
{
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                        "<title>") %
                         esc(title) % QStringLiteral("</title><style>") % QString::fromLatin1(kStyle) %
                         QStringLiteral("</style></head><body><header><h1><a href=\"/\">") % esc(heading) %
                         QStringLiteral("</a></h1>") %
                         (sub.isEmpty() ? QString() : QStringLiteral("<p>") % esc(sub) % QStringLiteral("</p>")) %
                         QStringLiteral("</header><main>") % body % QStringLiteral("</main></body></html>\n");
    return html.toUtf8();
}

// "пятницу, 11.12.2026": the weekday as it stands after "Расписание на".
QString dayTitle(QDate d)
{
    return day2(d) + QStringLiteral(", ") + shortDate(d);
}

// One cell may name several teachers separated by commas. Each name is trimmed, and empty names
// and repeats are dropped while first-seen order is kept: "a, b,,a" gives [a, b].
QStringList teachersOf(const PublishedDay::Cell &c)
{
    QStringList out;
    for (const QString &n : c.uch.split(u','))
        if (const QString t = n.trimmed(); !t.isEmpty() && !out.contains(t))
            out.append(t);
    return out;
}

// The visible label and the submitted value are the same escaped text; selected marks the filter's
// current choice, so the form reopens with it.
QString option(const QString &value, bool selected)
{
    return QStringLiteral("<option value=\"") % esc(value) % u'"' %
           (selected ? QStringLiteral(" selected") : QString()) % u'>' % esc(value) % QStringLiteral("</option>");
}

// A value for a link's query: everything but letters and digits escaped.
QString queryValue(const QString &v)
{
    // Percent-encoding yields only ASCII bytes (UTF-8 underneath), so reading them as Latin-1 is
    // exact.
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// One lesson as a table cell (row i and class j from 0), marked when its
// teacher is not the grid's.
QString lessonCell(const PublishedDay &day, int i, int j)
{
    // rows is indexed [row][class] from 0, while markAt takes positions from 1, hence the +1 on
    // both.
    const PublishedDay::Cell &c = day.rows[i][j];
    const PublMark *m = day.markAt(i + 1, j + 1);
    QString td = QStringLiteral("<td>");
    // A mark turns the cell into class "zam", plus "snyat" for the kind "снят". Its text is shown
    // twice: as the tooltip and as a small line under the lesson.
    if (m) {
        const QString text = esc(markText(*m, c.ur));
        td = QStringLiteral("<td class=\"zam") % (m->kind == u"снят" ? QStringLiteral(" snyat") : QString()) %
             QStringLiteral("\" title=\"") % text % QStringLiteral("\">");
    }
    // Empty parts are left out, so a cell with no lesson and no mark is just an empty <td></td>.
    if (!c.ur.isEmpty())
        td += QStringLiteral("<div class=\"ur\">") % esc(c.ur) % QStringLiteral("</div>");
    if (!c.kab.isEmpty())
        td += QStringLiteral("<div class=\"kab\">каб. ") % esc(c.kab) % QStringLiteral("</div>");
    if (!c.uch.isEmpty())
        td += QStringLiteral("<div class=\"uch\">") % esc(c.uch) % QStringLiteral("</div>");
    if (m)
        td += QStringLiteral("<div class=\"zt\">") % esc(markText(*m, c.ur)) % QStringLiteral("</div>");
    return td + QStringLiteral("</td>");
}

// The lessons of one teacher, row by row, each with its class; the rows
// between the first and the last lesson without one are the teacher's gaps.
// klass >= 0: only that class (no gaps then).
QString teacherLessons(const PublishedDay &day, const QString &teacher, qsizetype klass)
{
    // Cells are scanned row by row, so lessons come sorted by row and then by class; the gap rows
    // below rely on that order. Only cells with a lesson name count.
    QList<QPair<int, int>> lessons; // row, class (from 0)
    for (int i = 0; i < day.rows.size(); ++i)
        for (int j = 0; j < day.classes.size(); ++j)
            if ((klass < 0 || klass == j) && !day.rows[i][j].ur.isEmpty() && teachersOf(day.rows[i][j]).contains(teacher))
                lessons.append({i, j});
    QString body = QStringLiteral("<p class=\"who\">Уроки учителя <b>") % esc(teacher) % QStringLiteral("</b>") %
                   (klass >= 0 ? QStringLiteral(" в классе <b>") % esc(day.classes[klass]) % QStringLiteral("</b>") : QString()) %
                   QStringLiteral("</p>");
    if (lessons.isEmpty())
        return body + QStringLiteral("<p class=\"muted\">Уроков нет.</p>");
    body += QStringLiteral("<div class=\"scroll\"><table class=\"lessons\"><thead><tr><th class=\"n\">№</th>"
                           "<th>Класс</th><th>Урок</th></tr></thead><tbody>");
    // next is the first row not yet written. Starting it at the first lesson's row means no gaps
    // appear before the first lesson. After lessons in rows 1 and 4 (from 0), rows 2 and 3 become
    // "окно" rows numbered 3 and 4. Two lessons in one row (two classes) give two rows with no gap
    // between them. With a class chosen, the gap loop never runs.
    int next = lessons.first().first;
    for (const auto &[i, j] : lessons) {
        for (; klass < 0 && next < i; ++next)
            body += QStringLiteral("<tr class=\"okno\"><td class=\"n\">") % QString::number(next + 1) %
                    QStringLiteral("</td><td colspan=\"2\">окно</td></tr>");
        next = i + 1;
        body += QStringLiteral("<tr><td class=\"n\">") % QString::number(i + 1) % QStringLiteral("</td><th class=\"k\">") %
                esc(day.classes[j]) % QStringLiteral("</th>") % lessonCell(day, i, j) % QStringLiteral("</tr>");
    }
    return body + QStringLiteral("</tbody></table></div>");
}

} // namespace

// The colours are built once and kept in this order; the note form lists them in the same order,
// so the first is the browser's default choice.
const QList<NoteColour> &noteColours()
{
    static const QList<NoteColour> l = {{"$FF0061B0", "Синий"},
                                        {"$FF2E7D32", "Зелёный"},
                                        {"$FFC62828", "Красный"},
                                        {"$FFEF6C00", "Оранжевый"},
                                        {"$FF6A1B9A", "Фиолетовый"},
                                        {"$FF455A64", "Серый"}};
    return l;
}

// Each date gets one link, in the order given. The path and the shown date both come from
// shortDate, and the weekday name is escaped. An empty list shows a placeholder instead of an
// empty list.
QByteArray indexPage(const QList<QDate> &dates)
{
    QString body;
    if (dates.isEmpty()) {
        body = QStringLiteral("<p class=\"muted\">Опубликованных расписаний пока нет.</p>");
    } else {
        body = QStringLiteral("<ul class=\"dates\">");
        for (QDate d : dates)
            body += QStringLiteral("<li><a href=\"/day/") % shortDate(d) % QStringLiteral("\"><b>") % esc(day(d)) %
                    QStringLiteral("</b>, ") % shortDate(d) % QStringLiteral("</a></li>");
        body += QStringLiteral("</ul>");
    }
    return page(QStringLiteral("Расписание"), QStringLiteral("Расписание уроков"),
                QStringLiteral("Опубликованные дни"), body);
}

// Every distinct name across all cells is collected, then sorted with Russian collation. Numeric
// mode makes digits inside names compare by value, so "2" sorts before "10".
QStringList dayTeachers(const PublishedDay &day)
{
    QStringList names;
    for (const QList<PublishedDay::Cell> &row : day.rows)
        for (const PublishedDay::Cell &c : row)
            for (const QString &n : teachersOf(c))
                if (!names.contains(n))
                    names.append(n);
    QCollator order{QLocale(QLocale::Russian, QLocale::Russia)};
    order.setNumericMode(true);
    std::sort(names.begin(), names.end(), order);
    return names;
}

// The kind alone is returned when nothing was planned. The planned subject is shown when the
// lesson was removed or when it differs from the one taught. For example, kind "снят", subject X,
// teachers [T] gives "снят (было: X, T)"; any other kind with subject X and taught Y gives "…
// (вместо X, T)".
QString markText(const PublMark &m, const QString &taught)
{
    QStringList planned;
    if (!m.subject.isEmpty() && (m.kind == u"снят" || m.subject != taught))
        planned << m.subject;
    if (!m.teachers.isEmpty())
        planned << m.teachers;
    if (planned.isEmpty())
        return m.kind;
    return m.kind + (m.kind == u"снят" ? QStringLiteral(" (было: ") : QStringLiteral(" (вместо ")) +
           planned.join(QStringLiteral(", ")) + u')';
}

QByteArray dayPage(QDate d, const PublishedDay &day, const QList<Note> &notes, const DayFilter &filter)
{
    const QString href = QStringLiteral("/day/") + shortDate(d);
    const QStringList teachers = dayTeachers(day);
    // -1 means all classes. A class name that is not in the day also gives -1, which badClass
    // tells apart from no filter at all.
    const qsizetype klass = filter.klass.isEmpty() ? -1 : day.classes.indexOf(filter.klass);
    const bool badClass = !filter.klass.isEmpty() && klass < 0;
    const bool badTeacher = !filter.teacher.isEmpty() && !teachers.contains(filter.teacher);

    // The form narrows by class and by teacher at once; the chips by class.
    QString body = QStringLiteral("<form class=\"filter\" method=\"get\" action=\"") % href %
                   QStringLiteral("\"><label>Класс<select name=\"class\"><option value=\"\">Все классы</option>");
    for (const QString &c : day.classes)
        body += option(c, c == filter.klass);
    body += QStringLiteral("</select></label><label>Учитель<select name=\"teacher\"><option value=\"\">Все учителя</option>");
    for (const QString &t : teachers)
        body += option(t, t == filter.teacher);
    body += QStringLiteral("</select></label><button type=\"submit\">Показать</button></form>");
    body += QStringLiteral("<nav class=\"classes\"><a href=\"") % href % QStringLiteral("\"") %
            (klass < 0 && filter.teacher.isEmpty() ? QStringLiteral(" class=\"on\"") : QString()) %
            QStringLiteral(">Все классы</a>");
    for (qsizetype j = 0; j < day.classes.size(); ++j)
        body += QStringLiteral("<a href=\"") % href % QStringLiteral("?class=") % queryValue(day.classes[j]) %
                QStringLiteral("\"") % (klass == j && filter.teacher.isEmpty() ? QStringLiteral(" class=\"on\"") : QString()) %
                QStringLiteral(">") % esc(day.classes[j]) % QStringLiteral("</a>");
    body += QStringLiteral("</nav>");

    // A filter value unknown to this day shows only the message and a link back, with no table.
    // Both messages can appear together.
    if (badClass || badTeacher) {
        body += QStringLiteral("<p class=\"muted\">");
        if (badClass)
            body += QStringLiteral("Класса «") % esc(filter.klass) % QStringLiteral("» в этом расписании нет. ");
        if (badTeacher)
            body += QStringLiteral("У учителя «") % esc(filter.teacher) % QStringLiteral("» в этот день уроков нет. ");
        body += QStringLiteral("<a href=\"") % href % QStringLiteral("\">Всё расписание</a></p>");
    } else if (!filter.teacher.isEmpty()) {
        body += teacherLessons(day, filter.teacher, klass);
    } else {
        // cols holds every class index, or only the chosen one; it is empty when the day has no
        // classes.
        QList<qsizetype> cols;
        for (qsizetype j = 0; j < day.classes.size(); ++j)
            if (klass < 0 || klass == j)
                cols.append(j);
        if (cols.isEmpty() || day.rows.isEmpty()) {
            body += QStringLiteral("<p class=\"muted\">В этот день уроков нет.</p>");
        } else {
            body += QStringLiteral("<div class=\"scroll\"><table><thead><tr><th class=\"n\">№</th>");
            for (qsizetype j : cols)
                body += QStringLiteral("<th>") % esc(day.classes[j]) % QStringLiteral("</th>");
            body += QStringLiteral("</tr></thead><tbody>");
            for (qsizetype i = 0; i < day.rows.size(); ++i) {
                body += QStringLiteral("<tr><td class=\"n\">") % QString::number(i + 1) % QStringLiteral("</td>");
                for (qsizetype j : cols)
                    body += lessonCell(day, int(i), int(j));
                body += QStringLiteral("</tr>");
            }
            body += QStringLiteral("</tbody></table></div>");
        }
    }

    // Notes are listed whatever the filter; the new-note form posts to the day's path plus
    // "/zametka".
    body += QStringLiteral("<section class=\"notes\" id=\"zametki\"><h2>Заметки</h2>");
    if (notes.isEmpty())
        body += QStringLiteral("<p class=\"muted\">Заметок на этот день нет.</p>");
    for (const Note &n : notes)
        body += QStringLiteral("<div class=\"note\"><div class=\"who\"><b>") % esc(n.im) % QStringLiteral("</b> ") %
                esc(n.dolgn) % QStringLiteral(" · ") % esc(n.tim) % QStringLiteral("</div><div class=\"text\" style=\"background:") %
                noteColourCss(n.colour()) % QStringLiteral("\">") % noteLabelHtml(n.message) % QStringLiteral("</div></div>");
    body += QStringLiteral("<form method=\"post\" action=\"") % href %
            QStringLiteral("/zametka\"><label for=\"text\">Новая заметка на этот день</label>"
                           "<textarea id=\"text\" name=\"text\" maxlength=\"1000\" required "
                           "placeholder=\"*жирный*, _курсив_, адреса http://...\"></textarea>"
                           "<input type=\"hidden\" name=\"token\" value=\"\"><select name=\"cvet\">");
    // The option value is the colour string taken as Latin-1; the caption is decoded from UTF-8.
    for (const NoteColour &c : noteColours())
        body += QStringLiteral("<option value=\"") % QLatin1String(c.cvet) % QStringLiteral("\">") %
                QString::fromUtf8(c.caption) % QStringLiteral("</option>");
    body += QStringLiteral("</select> <button type=\"submit\">Добавить заметку</button>"
                           "<p class=\"muted\">Заметки добавляют сотрудники: браузер спросит логин и пароль "
                           "учётной записи сервера.</p></form></section>");
    // The subtitle appears only when a valid publishing time is known, formatted as dd.MM.yyyy
    // HH:mm.
    QString sub;
    if (day.published.isValid())
        sub = QStringLiteral("Опубликовано ") + day.published.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    return page(QStringLiteral("Расписание на ") + shortDate(d), QStringLiteral("Расписание на ") + dayTitle(d), sub, body);
}

// The title appears both in <title> and as the h2. backHref is escaped because it sits inside an
// href attribute.
QByteArray messagePage(const QString &title, const QString &text, const QString &backHref)
{
    return page(title, QStringLiteral("Расписание уроков"), QString(),
                QStringLiteral("<h2>") % esc(title) % QStringLiteral("</h2><p>") % esc(text) %
                    QStringLiteral("</p><p><a href=\"") % esc(backHref) % QStringLiteral("\">Назад</a></p>"));
}

} // namespace raspedit::web

// A teacher's week from the weekly grid; the move of a grid lesson through it.
#include "analysis/teacherweek.h"

#include "core/helpers.h"

#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace raspedit {

QString weekTitle() { return u"Расписание уроков на неделю"_s; }
QString teacherChoiceTitle() { return u"По данному предмету указано два учителя"_s; }
QString teacherChoiceQuestion() { return u"Для какого учителя вывести расписание?"_s; }

// The mode is read from the title. RaspUchSetki sets Label32 to weekTitle() only when reg is 0, so
// any other title (the move question) means move mode.
bool TeacherWeek::moveMode() const { return Label32 != weekTitle(); }

QString TeacherWeek::cell(int col, int row) const
{
    // Both indices are checked against the row actually stored, so a row shorter than the header
    // still gives an empty text and is never read past its end.
    if (row < 0 || row >= cells.size() || col < 0 || col >= cells[row].size())
        return {};
    return cells[row][col];
}

QStringList TeacherWeek::dayTexts(int row) const
{
    QStringList out;
    // Starts at column 1, so the row number in column 0 is not included.
    for (int d = 1; d <= kWeekdays; ++d)
        out << cell(d, row);
    return out;
}

namespace {

// "row;col" of a cell hint; false when either part is not a number.
bool parseHint(const QString &s, int *row, int *col)
{
    // The split is at the first ';': "3;5" gives row 3 and col 5, while "3;x" or "35" is refused.
    // Row and col are written even when the result is false.
    const qsizetype p = s.indexOf(u';');
    if (p < 0)
        return false;
    bool ok1 = false, ok2 = false;
    *row = s.left(p).trimmed().toInt(&ok1);
    *col = s.mid(p + 1).trimmed().toInt(&ok2);
    return ok1 && ok2;
}

// Rebuilds StringGrid3: the header and max_ur rows numbered 1..max_ur.
void resetGrid(const ProgramState &st, TeacherWeek &w)
{
    // Column 0 is "№", followed by one daySet(d) name per weekday.
    w.header = QStringList{u"№"_s};
    for (int d = 1; d <= kWeekdays; ++d)
        w.header << daySet(d);
    w.cells.clear();
    // The row count is clamped to 0..kMaxUrLimit. Each row holds kWeekdays+1 empty texts, and
    // column 0 carries the 1-based number, so max_ur 6 gives rows "1".."6".
    const int R = std::clamp(st.max_ur, 0, kMaxUrLimit);
    for (int r = 0; r < R; ++r) {
        QStringList row(kWeekdays + 1);
        row[0] = QString::number(r + 1);
        w.cells << row;
    }
}

// Load row of teacher `uch`: searched over the rows both tables have.
const QStringList *loadRow(const ProgramState &st, const QString &uch)
{
    // A load row whose index lies beyond mas_Ped is never matched. Column 1 holds the teacher, and
    // the first match wins. The pointer refers into st.mas_Nagruzka.
    const qsizetype n = std::min(st.mas_Ped.size(), st.mas_Nagruzka.size());
    for (qsizetype r = 0; r < n; ++r)
        if (st.mas_Nagruzka[r].value(1) == uch)
            return &st.mas_Nagruzka[r];
    return nullptr;
}

// A grid cell of one blank is an empty cell: the class is free there.
bool hasGridLesson(const QString &cell) { return !cell.isEmpty() && cell != u" "_s; }

bool teaches(const QString &loadCell, const QString &subject)
{
    // A load cell may list several subjects separated by '\r', and only a whole piece matches.
    // "Алгебра\rГеометрия" teaches "Геометрия" but not "Гео".
    const QStringList pieces = loadCell.split(u'\r');
    return std::any_of(pieces.cbegin(), pieces.cend(), [&](const QString &p) { return p == subject; });
}

} // namespace

WeekOpen RaspisanieUcitelya(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &s, int reg,
                            TeacherWeek &w, TeacherChoice &ch)
{
    int row = 0, col = 0;
    if (!parseHint(s, &row, &col) || !t.contains(row, col))
        return WeekOpen::Refused;
    // The start cell is stored before anything else, because RaspUchSetki and completeMove read it
    // back from the state.
    st.vibr_ur_y_star = row;
    st.vibr_ur_x = col;
    const QString teachers = t.cell(row, col).uch;
    if (teachers.isEmpty()) {
        // The text says whether the subject itself is missing or only its teacher.
        prompt.Rct_SoobPokaz(t.cell(row, col).ur.isEmpty()
                                 ? u"Шутите?\r\nПредмет не указан."_s
                                 : u"По данному предмету в данном классе\r\nне указан учитель в нагрузке"_s,
                             0);
        return WeekOpen::Refused;
    }
    resetGrid(st, w);
    // Two teachers are split at the first ", ", so "A, B" gives A and B. The mode travels as text
    // in Label67 and is turned back into a number by ChisloInt in Button7Click.
    const qsizetype p = teachers.indexOf(u", "_s);
    if (p >= 0) {
        ch.RadioButton7 = teachers.left(p);
        ch.RadioButton8 = teachers.mid(p + 2);
        ch.RadioButton7Checked = true;
        ch.Label67 = reg ? u"1"_s : u"0"_s;
        ch.visible = true;
        return WeekOpen::Choice;
    }
    w.Label33 = u"Учитель "_s + teachers;
    RaspUchSetki(st, t, teachers, reg, w);
    return WeekOpen::Shown;
}

WeekOpen MenuItem25Click(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &caption,
                         const QString &hint, TeacherWeek &w, TeacherChoice &ch)
{
    // Only the exact caption "Расписание учителя" opens show mode; any other caption opens move
    // mode.
    const int reg = caption == u"Расписание учителя"_s ? 0 : 1;
    return RaspisanieUcitelya(st, t, prompt, hint, reg, w, ch);
}

void Button7Click(ProgramState &st, const DayTable &t, TeacherChoice &ch, TeacherWeek &w)
{
    ch.visible = false;
    const QString teacher = ch.RadioButton7Checked ? ch.RadioButton7 : ch.RadioButton8;
    w.Label33 = u"Учитель "_s + teacher;
    RaspUchSetki(st, t, teacher, ChisloInt(ch.Label67), w);
}

WeekOpen openTeacherWeek(ProgramState &st, const DayTable &t, Prompt &prompt, const QString &s, int reg,
                         TeacherWeek &w)
{
    TeacherChoice ch;
    const WeekOpen r = RaspisanieUcitelya(st, t, prompt, s, reg, w, ch);
    if (r != WeekOpen::Choice)
        return r;
    // The question is put on separate lines: title, question, then both names.
    const QString answer = prompt.Dial(teacherChoiceTitle() + u"\r\n"_s + teacherChoiceQuestion() + u"\r\n"_s +
                                       ch.RadioButton7 + u"\r\n"_s + ch.RadioButton8);
    if (Prompt::yes(answer) || answer == ch.RadioButton7)
        ch.RadioButton7Checked = true;
    else if (answer == ch.RadioButton8)
        ch.RadioButton7Checked = false;
    else {
        ch.visible = false; // closed without a choice
        return WeekOpen::Refused;
    }
    Button7Click(st, t, ch, w);
    return WeekOpen::Shown;
}

void RaspUchSetki(ProgramState &st, const DayTable &t, const QString &uch, int reg, TeacherWeek &w)
{
    // The callout, the execute button and the copy icon are all cleared first; only the one
    // belonging to the mode is switched back on.
    w.teacher = uch;
    w.reg = reg;
    w.Suda = false;
    w.Rectangle44 = false;
    w.Image14 = false;
    const int x = st.vibr_ur_x;
    if (reg == 0) {
        w.Image14 = true;
        w.Label32 = weekTitle();
    } else {
        // The start cell is checked against the table before it is read, so an out-of-range
        // vibr_ur_y_star or vibr_ur_x gives an empty lesson. The class name comes from header
        // column x.
        const QString lesson = t.contains(st.vibr_ur_y_star, x) ? t.cell(st.vibr_ur_y_star, x).ur : QString();
        const QString klass = x >= 1 && x <= t.cols() ? t.header(x) : QString();
        w.Label32 = u"На какой день перенести "_s + lesson.toUpper() + u" для "_s + klass + u" класса ?"_s;
        w.Rectangle44 = true;
    }
    resetGrid(st, w);

    // When no load row carries the name, load is null and the class loop never runs, so every slot
    // stays empty.
    const QStringList *load = loadRow(st, uch);
    const int R = w.rows();
    const int C = std::clamp(st.klassvis, 0, st.classCount());
    int lines = 1;
    for (int i = 1; i <= kWeekdays; ++i)
        for (int r = 1; r <= R; ++r) {
            QString text;
            int n = 0;
            for (int k = 1; load && k <= C; ++k) {
                // A slot keeps class k's subject only if the teacher's load cell for k (column
                // k+2) lists it. Each kept subject adds one line of the form "subject ( class )".
                const QString subject = setkaUr(st, i, r, k);
                if (subject.isEmpty() || !teaches(load->value(k + 2), subject))
                    continue;
                text += subject + u" ( "_s + NamKlass(st.mas_Klass[k - 1].value(1), st.settings.RadioButton10) +
                        u" )"_s + u'\r';
                ++n;
            }
            // lines is the largest number of classes in any one slot and is at least 1. Two
            // classes in one slot give a rowHeight of 2*21 = 42.
            lines = std::max(lines, n);
            if (!text.isEmpty())
                text.chop(1);
            w.cells[r - 1][i] = text;
        }
    w.rowHeight = lines * kWeekRowLine;

    // In move mode, every slot of the current day gets a cross. So does every slot where class x
    // already has a lesson in the grid but the teacher has none. The teacher's own lessons keep
    // their text, which also makes those slots non-empty.
    if (reg == 1)
        for (int m = 1; m <= kWeekdays; ++m)
            for (int r = 1; r <= R; ++r)
                if (m == st.vibr_den_set || (hasGridLesson(setkaUr(st, m, r, x)) && w.cells[r - 1][m].isEmpty()))
                    w.cells[r - 1][m] = kWeekCross;

    w.visible = true;
    w.selCol = -1;
    w.selRow = -1;
    // A selection, and the target vibr_den_nov/vibr_ur_y_nov, exist only when the grid has rows.
    if (R > 0) {
        w.selCol = 1;
        w.selRow = 0;
        st.vibr_den_nov = 1;
        st.vibr_ur_y_nov = 1;
    }
}

void StringGrid3CellClick(ProgramState &st, TeacherWeek &w, int column, int row, QRandomGenerator &rng)
{
    if (w.rows() == 0 || !w.moveMode())
        return;
    if (column < 0 || column > kWeekdays || row < 0 || row >= w.rows())
        return;
    w.selCol = column;
    w.selRow = row;
    static const char16_t *const kWords[] = {u"Вот сюда хочу", u"А может сюда?", u"Вот тут будет",
                                             u"Тут хорошо бы", u"Давайте сюда?"};
    // bounded(1, 6) yields 1..5, which indexes the five phrases. A slot holding a cross or a
    // lesson gives "Нельзя" instead.
    const int n = int(rng.bounded(1, 6));
    w.Label65 = w.cell(column, row).isEmpty() ? QString::fromUtf16(kWords[n - 1]) : u"Нельзя"_s;
    w.Suda = true;
    st.vibr_den_nov = column;
    // The grid row is 0-based, while vibr_ur_y_nov is 1-based.
    st.vibr_ur_y_nov = row + 1;
}

WeekPoint sudaPos(const TeacherWeek &w, int column, int row, double gridX, double gridY, double scrollY)
{
    // Columns are laid out with a 2-pixel gap, and the callout is centred on its column. For
    // column 2 with gridX 0: 87*2 - 42.5 = 131.5.
    const double cw = column == 0 ? kWeekNumWidth : kWeekDayWidth;
    return {(cw + 2) * column + gridX - cw / 2, double(row) * w.rowHeight + gridY - scrollY + 18};
}

bool completeMove(EditContext &c, TeacherWeek &w, GridBar &bar, Prompt &prompt)
{
    // After each edit, the grid context recounts lessons into the bar through PodshetKolUr.
    EditContext grid{c.st, c.t, c.an, true, [&](const QString &s, int ii, int jj) { PodshetKolUr(c.st, bar, s, ii, jj); }};
    const bool selected = w.rows() > 0 && w.selRow >= 0;
    const int y = c.st.vibr_ur_y_star, x = c.st.vibr_ur_x;
    // vibr_ur_y_nov is 1-based, so 1 is subtracted to reach the grid row. A non-empty message
    // means the move was refused and the dialog stays open.
    const QString message = Rectangle44Click(grid, selected, w.cell(c.st.vibr_den_nov, c.st.vibr_ur_y_nov - 1));
    if (!message.isEmpty()) {
        prompt.Rct_SoobPokaz(message, 0);
        return false;
    }
    // The emptied cell has no lesson and so no teacher.
    if (c.t.contains(y, x))
        c.t.cell(y, x).uch.clear();
    w.visible = false;
    w.Suda = false;
    return true;
}

QString Image14Click(const TeacherWeek &w)
{
    const QString kLine = u"\r\n"_s; // one line per table row
    QString h = u"<b>"_s + w.Label33.toHtmlEscaped() +
                u"<br><table border=\"1\" style=\"border-collapse: collapse;\"></b><br>"_s + kLine;
    h += u"<tr>"_s;
    for (const QString &head : w.header)
        h += u"<td><b>"_s + head.toHtmlEscaped() + u"</b></td>"_s;
    h += u"</tr>"_s + kLine;
    for (const QStringList &row : w.cells) {
        h += u"<tr>"_s;
        // Column 0 is bold, the same as the header cells.
        for (int c = 0; c < row.size(); ++c)
            h += c == 0 ? u"<td><b>"_s + row[c].toHtmlEscaped() + u"</b></td>"_s
                        : u"<td>"_s + row[c].toHtmlEscaped() + u"</td>"_s;
        h += u"</tr>"_s + kLine;
    }
    h += u"</table>"_s;
    return h;
}

} // namespace raspedit

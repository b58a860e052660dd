/*
 * Recomputes the day-table analyses in plain loops over 1-based cells: PoiskUchit fills in and
 * colours teacher matches, KabPoisk marks or looks up shared rooms, and Okna counts the free
 * lessons between a teacher's lessons through poiskur. A teacher field holds one or two names,
 * which Razdel splits at the first comma. Colours come from the teacher's load row through
 * UchCvet. Each function reads the table's size from t.rows() and t.cols().
 */
#include "oracle.h"

using namespace raspedit;

namespace oracle {

namespace {

// 1-based Pos / Copy as the loops use them.
qsizetype Pos(const QString &sub, const QString &s)
{
    // indexOf gives -1 when the text is absent, so Pos returns 0 for absent and the 1-based
    // position otherwise.
    return s.indexOf(sub) + 1;
}
QString Copy(const QString &s, qsizetype from, qsizetype count)
{
    // A start below 1 is clamped to 1. A non-positive count or a start past the end gives an empty
    // string.
    if (from < 1)
        from = 1;
    if (count <= 0 || from > s.size())
        return QString();
    return s.mid(from - 1, count);
}

void Razdel(const QString &h, QString &first, QString &second)
{
    const qsizetype c = Pos(QStringLiteral(","), h);
    // m is 1 when ", " occurs, which also skips the space after the comma. For "Иванов, Петров"
    // the comma is at 7, giving first "Иванов" and second from 9, "Петров". Without a comma c is
    // 0, so first is empty and the whole text lands in second, as with "Ким".
    const qsizetype m = Pos(QStringLiteral(", "), h) > 0 ? 1 : 0;
    first = Copy(h, 1, c - m);
    second = Copy(h, c + m + 1, h.size());
}

int colourOfRow(const QStringList &row)
{
    bool ok = false;
    const int n = row.size() > 2 ? row[2].trimmed().toInt(&ok) : 0;
    // The trimmed field must parse as a number in 0..kTeacherColours, otherwise the colour is 0.
    // So " 5" gives 5, while "x" and "-1" give 0.
    return ok && n >= 0 && n <= kTeacherColours ? n : 0;
}

int UchCvet(const ProgramState &st, const QString &u)
{
    // Only the first mas_Ped.size() load rows are searched, and the first row with that name
    // decides the colour. An unknown name gives 0.
    for (int r = 0; r < st.mas_Ped.size(); ++r)
        if (r < st.mas_Nagruzka.size() && st.mas_Nagruzka[r].size() > 1 && st.mas_Nagruzka[r][1] == u)
            return colourOfRow(st.mas_Nagruzka[r]);
    return 0;
}

bool occurs(const QString &name, const QString &in)
{
    // Matching is by substring, so "Ким" occurs in "Кимова". An empty name never matches.
    return !name.isEmpty() && in.contains(name);
}

} // namespace

void PoiskUchit(const ProgramState &st, DayTable &t, const QString &uchitel0, int reg)
{
    const int max_ur = t.rows(), klassvis = t.cols();
    for (int i = 1; i <= max_ur; i++)
        for (int j = 1; j <= klassvis; j++) {
            // Every cell's colours are reset first, so results from an earlier run never remain.
            t.cell(i, j).urColor = kFontBlack;
            t.cell(i, j).fill = kFillWhite;
        }
    if (reg == 1) {
        for (int i = 1; i <= max_ur; i++)
            for (int j = 1; j <= klassvis; j++) {
                DayCell &c = t.cell(i, j);
                // Only lessons with no teacher yet are filled in.
                if (c.ur.isEmpty() || !c.uch.isEmpty())
                    continue;
                int k = -1;
                for (int q = 0; q < st.RaspUrPredm.Count; q++)
                    if (q < st.RaspUrPredm.predmet.size() && q < st.RaspUrPredm.uchitel.size()
                        && st.RaspUrPredm.predmet[q] == c.ur) {
                        k = q;
                        break;
                    }
                if (k < 0)
                    continue;
                QString s = st.RaspUrPredm.uchitel[k];
                // The teacher list is comma-terminated, so each pass takes the text before the
                // next comma. A final name without a comma is never taken.
                while (Pos(QStringLiteral(","), s) > 0) {
                    const QString name = Copy(s, 1, Pos(QStringLiteral(","), s) - 1);
                    s.remove(0, Pos(QStringLiteral(","), s));
                    for (int r = 0; r < st.mas_Ped.size(); r++) {
                        if (r >= st.mas_Nagruzka.size() || st.mas_Nagruzka[r].size() < 2)
                            continue;
                        if (st.mas_Nagruzka[r][1] != name)
                            continue;
                        // A class's load cell sits at column j+2. Entries count only when followed
                        // by a carriage return, and the name is added once at the first match.
                        QString x = j + 2 < st.mas_Nagruzka[r].size() ? st.mas_Nagruzka[r][j + 2] : QString();
                        while (Pos(QStringLiteral("\r"), x) > 0) {
                            const QString entry = Copy(x, 1, Pos(QStringLiteral("\r"), x) - 1);
                            x.remove(0, Pos(QStringLiteral("\r"), x));
                            if (entry == c.ur) {
                                c.uch = c.uch.isEmpty() ? name : c.uch + QStringLiteral(", ") + name;
                                break;
                            }
                        }
                        // The search stops at the first row that carries the name, whether or not
                        // it matched.
                        break;
                    }
                }
            }
    }
    if (t.regim == DayTable::Regim::sRadioButton2) {
        for (int b = 1; b <= max_ur; b++)
            for (int a = 1; a <= klassvis; a++) {
                // Cells already coloured are skipped as the starting cell, but a partner cell in
                // the same row is recoloured even if it was coloured before.
                if (t.cell(b, a).ur.isEmpty() || t.cell(b, a).fill != kFillWhite)
                    continue;
                QString first, second;
                Razdel(t.cell(b, a).uch, first, second);
                for (int i = 1; i <= klassvis; i++) {
                    if (i == a)
                        continue;
                    if (occurs(first, t.cell(b, i).uch) || occurs(second, t.cell(b, i).uch)) {
                        if (!first.isEmpty()) {
                            // When both names are present, the second name's colour is written
                            // last and wins.
                            t.cell(b, a).fill = colorr[UchCvet(st, first)];
                            t.cell(b, i).fill = colorr[UchCvet(st, first)];
                        }
                        if (!second.isEmpty()) {
                            t.cell(b, a).fill = colorr[UchCvet(st, second)];
                            t.cell(b, i).fill = colorr[UchCvet(st, second)];
                        }
                        t.cell(b, a).urColor = kFontWhite;
                        t.cell(b, i).urColor = kFontWhite;
                    }
                }
            }
    } else if (t.regim == DayTable::Regim::sRadioButton4) {
        QString uchitel = uchitel0;
        if (uchitel.isEmpty()) {
            // With no name given, the teacher of the focused lesson is used. Without a lesson
            // focus inside the table, nothing is coloured.
            if (t.focus.kind != DayFocus::Lesson || !t.contains(t.focus.row, t.focus.col))
                return;
            uchitel = t.cell(t.focus.row, t.focus.col).uch;
        }
        for (int i = 1; i <= max_ur; i++)
            for (int j = 1; j <= klassvis; j++) {
                DayCell &c = t.cell(i, j);
                if (c.uch.isEmpty() || c.fill != kFillWhite)
                    continue;
                QString first, second;
                Razdel(c.uch, first, second);
                if (occurs(first, uchitel) || occurs(second, uchitel)) {
                    if (!first.isEmpty())
                        c.fill = colorr[UchCvet(st, first)];
                    if (!second.isEmpty())
                        c.fill = colorr[UchCvet(st, second)];
                    c.urColor = kFontWhite;
                }
            }
    }
}

int KabPoisk(DayTable &t, int ind, int strok, const QString &kabinet)
{
    const int max_ur = t.rows(), klassvis = t.cols();
    // Turns the first backslash into a slash, then adds the two sides of the first slash as
    // separate rooms, skipping empty sides. Text without a slash is added whole, so "12/14" gives
    // 12 and 14, and "/20" gives only 20.
    auto rooms = [](QString x, QString *list, int &n) {
        const qsizetype p = x.indexOf(u'\\');
        if (p >= 0)
            x[p] = u'/';
        if (Pos(QStringLiteral("/"), x) > 0) {
            const QString a = Copy(x, 1, Pos(QStringLiteral("/"), x) - 1);
            const QString b = Copy(x, Pos(QStringLiteral("/"), x) + 1, x.size());
            if (!a.isEmpty())
                list[n++] = a;
            if (!b.isEmpty())
                list[n++] = b;
        } else {
            list[n++] = x;
        }
    };
    if (ind == 1) {
        for (int i = 1; i <= max_ur; i++)
            for (int j = 1; j <= klassvis; j++)
                t.cell(i, j).kabColor = kFontBlack;
        for (int i = 1; i <= max_ur; i++)
            for (int j = 1; j <= klassvis; j++) {
                if (t.cell(i, j).kab.isEmpty())
                    continue;
                for (int k = j + 1; k <= klassvis; k++) {
                    if (t.cell(i, k).kab.isEmpty())
                        continue;
                    QString list[10];
                    int n = 0;
                    // Both cells' rooms go into one list, each call adding at most two, and any
                    // equal pair in that list marks both cells red.
                    rooms(t.cell(i, j).kab, list, n);
                    rooms(t.cell(i, k).kab, list, n);
                    bool same = false;
                    for (int x = 0; x < n; x++)
                        for (int y = x + 1; y < n; y++)
                            if (list[x] == list[y])
                                same = true;
                    if (same) {
                        t.cell(i, j).kabColor = kFontRed;
                        t.cell(i, k).kabColor = kFontRed;
                    }
                }
            }
        return 0;
    }
    if (ind == 2) {
        // A row outside the table gives 0.
        if (strok < 1 || strok > max_ur)
            return 0;
        int rez = 0;
        for (int j = 1; j <= klassvis; j++) {
            QString x = t.cell(strok, j).kab;
            if (x.isEmpty())
                continue;
            const qsizetype p = x.indexOf(u'\\');
            if (p >= 0)
                x[p] = u'/';
            // Padding with spaces lets a room be matched whole by its bordering characters. "
            // 12/14 " matches room 12 through " 12/" and room 14 through "/14 ", while "12а" does
            // not match 12.
            x = QStringLiteral(" ") + x + QStringLiteral(" ");
            if (Pos(QStringLiteral("/"), x) > 0) {
                if (Pos(QStringLiteral(" ") + kabinet + QStringLiteral("/"), x) > 0
                    || Pos(QStringLiteral("/") + kabinet + QStringLiteral(" "), x) > 0)
                    rez = 1;
            } else if (Pos(QStringLiteral(" ") + kabinet + QStringLiteral(" "), x) > 0) {
                rez = 1;
            }
        }
        return rez;
    }
    return 0;
}

int poiskur(const DayTable &t, int n, const QString &uch)
{
    // The scan starts at row n and stops at the first row where any cell names the teacher exactly
    // as first or second. Okna passes n = i+1, so a match at row i+3 returns 2 free rows, and a
    // match right at row n returns -1 like no match.
    for (int b = n; b <= t.rows(); b++)
        for (int a = 1; a <= t.cols(); a++) {
            QString first, second;
            Razdel(t.cell(b, a).uch, first, second);
            if (first == uch || second == uch) {
                if (b == n)
                    return -1;
                return b - n;
            }
        }
    return -1;
}

void Okna(ProgramState &st, DayTable &t, int rezim, int par)
{
    // Mode 0 only clears every cell's text and visibility.
    if (rezim == 0) {
        for (int i = 1; i <= t.rows(); i++)
            for (int j = 1; j <= t.cols(); j++) {
                t.cell(i, j).okna.clear();
                t.cell(i, j).oknaVisible = false;
            }
        return;
    }
    int sum = 0;
    for (int i = 1; i <= t.rows(); i++)
        for (int j = 1; j <= t.cols(); j++) {
            QString s;
            int c = -1, e = -1;
            if (!t.cell(i, j).uch.isEmpty()) {
                QString first, second;
                Razdel(t.cell(i, j).uch, first, second);
                if (!first.isEmpty())
                    c = poiskur(t, i + 1, first);
                if (!second.isEmpty())
                    e = poiskur(t, i + 1, second);
            }
            // Each found gap adds to the day's total. The text shows both gaps as "c,e" when the
            // cell has two teachers.
            if (c != -1)
                sum += c;
            if (e != -1)
                sum += e;
            if (c != -1 && e != -1)
                s = QString::number(c) + QStringLiteral(",") + QString::number(e);
            else if (c != -1)
                s = QString::number(c);
            else if (e != -1)
                s = QString::number(e);
            // Mode 1 writes the text into the cells. Mode 2 leaves the cells alone and stores only
            // the total in var_rasp at index par.
            if (rezim == 1) {
                t.cell(i, j).okna = s;
                t.cell(i, j).oknaVisible = !s.isEmpty();
            }
        }
    if (rezim == 2)
        st.var_rasp[par].sum = sum;
}

} // namespace oracle

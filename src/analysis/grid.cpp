// The weekly grid in the schedule table: filling, switching days, saving,
// filling a dated day, and the per-weekday lesson counters.
#include "analysis/grid.h"

#include "core/helpers.h"
#include "refdata/database.h"
#include "refdata/loading.h"
#include "schedule/dayfiles.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

bool validDay(int den) { return den >= 1 && den <= kWeekdays; }

// The table area a grid day occupies is max_ur rows by klassvis class columns, never past the
// table's own size, and 0 for negative counts.
int usedRows(const ProgramState &st, const DayTable &t) { return std::clamp(st.max_ur, 0, t.rows()); }
int usedCols(const ProgramState &st, const DayTable &t) { return std::clamp(st.klassvis, 0, t.cols()); }

QString cellOf(const TMasRecord2 &m, int i, int j)
{
    // The bounds check makes a grid with fewer or shorter rows than the table read as empty text
    // instead of indexing out of range.
    if (i < 0 || i >= m.size() || j < 0 || j >= m[i].size())
        return {};
    return m[i][j];
}

// Grows m so that [i][j] exists and returns it.
QString &entry(TMasRecord2 &m, int i, int j)
{
    if (m.size() <= i)
        m.resize(i + 1);
    if (m[i].size() <= j)
        m[i].resize(j + 1);
    return m[i][j];
}

void pad(TMasRecord2 &m, int rows, int cols)
{
    if (m.size() < rows)
        m.resize(rows);
    for (QStringList &r : m)
        if (r.size() < cols)
            r.resize(cols);
}

} // namespace

std::uint32_t dayButtonFill(const ProgramState &st, int d)
{
    return d == st.vibr_den_set ? kDayButtonSelected : kDayButtonIdle;
}

std::uint32_t dayButtonCaption(const ProgramState &st, int d)
{
    return d == st.vibr_den_set ? kFontWhite : kFontBlack;
}

QString setkaUr(const ProgramState &st, int den, int i, int j)
{
    return validDay(den) ? cellOf(st.Setka[den].SetkaMasUr, i, j) : QString();
}

QString setkaKab(const ProgramState &st, int den, int i, int j)
{
    return validDay(den) ? cellOf(st.Setka[den].SetkaMasKab, i, j) : QString();
}

void normalizeSetka(ProgramState &st)
{
    // The count is one more because index 0 is kept: row 0 is unused and column 0 holds the record
    // id. Example: max_ur 7 with 20 classes pads each day to 8 rows of 21 cells.
    const int rows = std::clamp(st.max_ur, 0, kMaxUrLimit) + 1;
    const int cols = st.classCount() + 1;
    for (int d = 1; d <= kWeekdays; ++d) {
        pad(st.Setka[d].SetkaMasUr, rows, cols);
        pad(st.Setka[d].SetkaMasKab, rows, cols);
    }
}

void SetkaZapol(ProgramState &st, DayTable &t, DayAnalysis &an, int den, int kab)
{
    if (!validDay(den))
        return;
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    // Only the used area is written; cells beyond max_ur or klassvis keep what they showed.
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j) {
            DayCell &c = t.cell(i, j);
            c.urColor = kFontBlack;
            c.ur = setkaUr(st, den, i, j);
            c.kab = kab == 1 ? setkaKab(st, den, i, j) : QString();
            c.uch.clear();
            c.urVisible = true;
            c.kabVisible = true;
        }
    // Runs after the copy, so unlocking everything and reapplying the lock list sees the new
    // lesson texts.
    an.VtorayaSmenaBlok(1);
}

void screenToSetka(ProgramState &st, const DayTable &t)
{
    if (!validDay(st.vibr_den_set))
        return;
    TSetkaMas &g = st.Setka[st.vibr_den_set];
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j) {
            // entry grows the grid as needed, so a day shorter than the table gains rows instead
            // of dropping the table's text.
            entry(g.SetkaMasUr, i, j) = t.cell(i, j).ur;
            entry(g.SetkaMasKab, i, j) = t.cell(i, j).kab;
        }
}

void leaveGridMode(ProgramState &st, DayTable &t)
{
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    if (R <= 0 || C <= 0)
        return;
    // Only a text of exactly one blank is cleared; longer runs of blanks stay.
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j)
            if (t.cell(i, j).ur == u" "_s)
                t.cell(i, j).ur.clear();
    screenToSetka(st, t);
}

namespace {

// Record id of grid row k of table tbl. A row whose id the grid does not
// know takes the id of the table's k-th row; a row the table lacks is
// appended (cells empty). The id is noted in the grid's column 0.
bool rowId(ProgramState &st, Database &db, const QString &tbl, TMasRecord2 &m, int k, QString *id)
{
    // A non-blank column 0 is the id already known for this row. It is a reference, so an id found
    // below is remembered in the grid.
    QString &cell = entry(m, k, 0);
    if (!cell.trimmed().isEmpty()) {
        *id = cell;
        return true;
    }
    bool ok = false;
    // OFFSET k - 1 in id order picks the table's k-th record, which pairs grid row k with the k-th
    // stored row.
    const TMasRecord2 rows =
        db.select(u"SELECT [id] FROM %1 ORDER BY [id] LIMIT 1 OFFSET ?"_s.arg(Database::quoted(tbl)), {k - 1}, &ok);
    if (!ok)
        return false;
    if (!rows.isEmpty()) {
        cell = rows[0].value(0);
    } else {
        // The table has fewer than k rows, so a row is appended and its id is taken from
        // lastInsertId. An empty id or a failing Zapolnit_Predmeti_Pust fails the write.
        if (!db.Dob_v_Tabl_Stroku(tbl, u"."_s, u"nam"_s))
            return false;
        const QString newId = db.lastInsertId();
        if (newId.isEmpty() || !db.Zapolnit_Predmeti_Pust(st, tbl, newId))
            return false;
        cell = newId;
    }
    *id = cell;
    return true;
}

} // namespace

bool writeSetka(ProgramState &st, Database &db, bool transaction, QString *error)
{
    const int R = std::clamp(st.max_ur, 0, kMaxUrLimit);
    const int C = std::clamp(st.klassvis, 0, st.classCount());
    QStringList columns;
    for (int l = 1; l <= C; ++l)
        columns << Database::classColumn(st.mas_Klass[l - 1].value(0));

    // Ids noted for appended rows stay valid only when the writing commits.
    const std::array<TSetkaMas, kWeekdays + 1> before = st.Setka;
    // Every failure restores the whole grid, including ids that rowId noted in column 0, and
    // stores the reason. It returns false so callers can write return failed(...).
    auto failed = [&](const QString &why) {
        st.Setka = before;
        if (error)
            *error = why;
        return false;
    };

    // The optional opens a transaction only when one is asked for, and its ok() is checked before
    // any statement runs.
    std::optional<Database::Transaction> tx;
    if (transaction) {
        tx.emplace(db);
        if (!tx->ok())
            return failed(db.lastError());
    }
    // Every row needs its record id; the one-blank lessons become empty.
    std::array<std::array<std::vector<qlonglong>, 2>, kWeekdays + 1> ids;
    for (int d = 1; d <= kWeekdays; ++d) {
        TSetkaMas &g = st.Setka[d];
        for (int kind = 0; kind < 2; ++kind) {
            TMasRecord2 &m = kind == 0 ? g.SetkaMasUr : g.SetkaMasKab;
            const QString tbl = (kind == 0 ? u"SetkaUr_%1"_s : u"SetkaKab_%1"_s).arg(d);
            for (int k = 1; k <= R; ++k) {
                QString id;
                if (!rowId(st, db, tbl, m, k, &id))
                    return failed(db.lastError());
                bool isNum = false;
                // Ids are parsed here so the UPDATE binds a number. A non-numeric id fails before
                // any row is updated.
                ids[d][kind].push_back(id.trimmed().toLongLong(&isNum));
                if (!isNum)
                    return failed(u"Неверный номер записи: %1"_s.arg(id));
                // Makes sure cells 1..C exist, so m[k][l] below and in the UPDATE loop never index
                // past a short row.
                for (int l = 1; l <= C; ++l)
                    entry(m, k, l);
            }
        }
        // Blank-only subjects are emptied in Setka itself, so the cleared text is kept in memory
        // as well as written.
        for (int k = 1; k <= R; ++k)
            for (int l = 1; l <= C; ++l)
                if (g.SetkaMasUr[k][l] == u" "_s)
                    g.SetkaMasUr[k][l].clear();
    }

    // One UPDATE per row, writing every class cell of the row: the same cells
    // as a statement per cell, but a large school's row of two hundred
    // columns is rewritten once instead of two hundred times.
    QStringList sets;
    for (const QString &c : columns) {
        // Column names go into the SQL text rather than bound parameters, so each must pass
        // isIdentifier before it is quoted.
        if (!Database::isIdentifier(c))
            return failed(u"Недопустимое имя столбца: %1"_s.arg(c));
        // COALESCE stores '' when the bound value arrives as SQL NULL.
        sets << u"%1 = COALESCE(?, '')"_s.arg(Database::quoted(c));
    }
    QSqlQuery q(db.connection());
    // With no class columns the SET list would be empty and the statement invalid, so no day is
    // written.
    for (int d = 1; d <= kWeekdays && C > 0; ++d)
        for (int kind = 0; kind < 2; ++kind) {
            const TMasRecord2 &m = kind == 0 ? st.Setka[d].SetkaMasUr : st.Setka[d].SetkaMasKab;
            const QString tbl = (kind == 0 ? u"SetkaUr_%1"_s : u"SetkaKab_%1"_s).arg(d);
            if (!q.prepare(u"UPDATE %1 SET %2 WHERE [id] = ?"_s.arg(Database::quoted(tbl), sets.join(u", "_s))))
                return failed(q.lastError().text());
            for (int k = 1; k <= R; ++k) {
                // Positional binding: the cells take indexes 0..C-1 and the id takes C. Example: C
                // = 3 binds the cells at 0, 1 and 2 and the id at 3; one prepared statement serves
                // all R rows of a table.
                for (int l = 1; l <= C; ++l)
                    q.bindValue(l - 1, m[k][l]);
                q.bindValue(C, ids[d][kind][size_t(k - 1)]);
                if (!q.exec())
                    return failed(q.lastError().text());
            }
        }
    // The query is finished before the commit, so no statement is still active on the connection.
    q.finish();
    if (tx && !tx->commit())
        return failed(db.lastError());
    return true;
}

bool SetkaSave(ProgramState &st, Database &db, const DayTable &t, Prompt &prompt)
{
    // The shown day is stored first, so edits on the table are part of what gets written.
    screenToSetka(st, t);
    QString error;
    if (!writeSetka(st, db, true, &error)) {
        prompt.Rct_SoobPokaz(u"Не удалось сохранить сетку: %1"_s.arg(error), Prompt::Error);
        return false;
    }
    prompt.Rct_SoobPokaz(u"Данные сохранены"_s, 0);
    return true;
}

namespace {

// Weekdays left with their edits kept are written by the save too, so they
// pass the same check as the day on the table.
bool refuseForbiddenInSetka(const ProgramState &st, Prompt &prompt)
{
    for (int d = 1; d <= kWeekdays && d < int(st.Setka.size()); ++d) {
        if (d == st.vibr_den_set)
            continue; // the table replaces it
        for (const TMasRecord2 *m : {&st.Setka[d].SetkaMasUr, &st.Setka[d].SetkaMasKab})
            for (const auto &row : *m)
                for (const QString &text : row)
                    if (ZapretSimv(text)) {
                        prompt.Rct_SoobPokaz(forbiddenMessage(st, text), Prompt::Error);
                        return true;
                    }
    }
    return false;
}

} // namespace

SaveResult askAndSaveGrid(ProgramState &st, Database &db, const DayTable &t, Prompt &prompt)
{
    // Both checks run before the question, so nothing is asked while a forbidden character remains
    // anywhere in the grid. Only the first one found is shown.
    if (refuseForbidden(st, t, prompt) || refuseForbiddenInSetka(st, prompt))
        return SaveResult::Forbidden;
    if (!Prompt::yes(prompt.Dial(u"Сохранить сетку?"_s)))
        return SaveResult::Cancelled;
    return SetkaSave(st, db, t, prompt) ? SaveResult::Saved : SaveResult::Failed;
}

void gridRefresh(ProgramState &st, DayTable &t, DayAnalysis &an, GridBar &bar, GridEntry entry)
{
    // The teacher search runs with an empty name in mode 1. The room search runs for every entry
    // except rctSetClick.
    an.PoiskUchit(QString(), 1);
    if (entry != GridEntry::rctSetClick)
        an.KabPoisk(1, 0, QString());
    if (entry == GridEntry::img_SB9Click) {
        an.sCheckListBox1Checked();
    } else {
        // chek_pderm 0 stops each setLockListCheck from running CheckList item by item, and the
        // single CheckList below then applies the whole list over rows 1..max_ur. For img_SB9Click
        // the flag is left as it is and set to 1 only afterwards.
        st.chek_pderm = 0;
        an.sCheckListBox1Checked();
        st.chek_pderm = 1;
    }
    an.CheckList(0, 1, -1, st.max_ur);
    applyMaxUrVsego(st, t);
    if (entry == GridEntry::img_SB9Click)
        st.chek_pderm = 1;
    an.NetUchit();
    // Gap counters are redrawn only when the check box is on, after all the other analyses.
    if (t.CheckBox4)
        an.Okna(1, -1);
    if (entry != GridEntry::img_SB9Click)
        bar.hideBadges();
}

void rctSetClick(ProgramState &st, DayTable &t, DayAnalysis &an, GridBar &bar, int den)
{
    if (!validDay(den))
        return;
    // Must come before the assignment, because screenToSetka writes into the day in vibr_den_set,
    // so the old day gets the table's edits.
    screenToSetka(st, t);
    st.vibr_den_set = den;
    RaspClear(st, t, an);
    SetkaZapol(st, t, an, st.vibr_den_set, 1);
    gridRefresh(st, t, an, bar, GridEntry::rctSetClick);
}

bool enterGridData(ProgramState &st, Database &db, DayTable &t, QString *error)
{
    std::array<TSetkaMas, kWeekdays + 1> before = st.Setka;
    KlassCreate(st, t);
    // A failed load restores the copy taken before KlassCreate. Both paths pad the grid to the
    // current class list and lesson count.
    if (!LoadSetkaDB(st, db)) {
        st.Setka = before;
        normalizeSetka(st);
        if (error)
            *error = u"Не удалось прочитать сетку: %1"_s.arg(db.lastError());
        return false;
    }
    normalizeSetka(st);
    return true;
}

bool dejstv(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, GridBar &bar, QString *error)
{
    if (!enterGridData(st, db, t, error))
        return false;
    if (!validDay(st.vibr_den_set))
        st.vibr_den_set = 1;
    RaspClear(st, t, an);
    SetkaZapol(st, t, an, st.vibr_den_set, 1);
    gridRefresh(st, t, an, bar, GridEntry::dejstv);
    return true;
}

QString gridFillQuestion(QDate date)
{
    return u"Загрузить расписание на "_s + day2(date) + u" из сетки?"_s + u"\r\n"_s +
           u"Несохраненные данные будут удалены."_s;
}

bool img_SB9Click(ProgramState &st, DayTable &t, DayAnalysis &an, Prompt &prompt, QDate date)
{
    if (!Prompt::yes(prompt.Dial(gridFillQuestion(date))))
        return false;
    // The weekday comes from the date through day and NumDnya. A value outside 1..7 stops here,
    // after the question was already answered.
    const int den = NumDnya(day(date));
    if (!validDay(den))
        return false;
    SetkaZapol(st, t, an, den, st.settings.CheckBox1 ? 1 : 0);
    t.sMemo1.clear();
    // gridRefresh does not touch the bar for img_SB9Click, so a local bar is enough.
    GridBar unused;
    gridRefresh(st, t, an, unused, GridEntry::img_SB9Click);
    return true;
}

KolUr countLesson(const ProgramState &st, const QString &s, int jj)
{
    KolUr k;
    const int R = std::clamp(st.max_ur, 0, kMaxUrLimit);
    for (int d = 1; d <= kWeekdays; ++d) {
        int c = 0;
        // Counts exact matches of s in column jj over rows 1..R of day d; missing cells read as
        // empty.
        for (int r = 1; r <= R; ++r)
            if (setkaUr(st, d, r, jj) == s)
                ++c;
        k.perDay[d] = c;
        k.total += c;
    }
    return k;
}

KolUr PodshetKolUr(const ProgramState &st, GridBar &bar, const QString &s, int ii, int jj)
{
    // An empty s only hides the badges and returns zero counts, without running countLesson.
    if (s.isEmpty()) {
        bar.hideBadges();
        return {};
    }
    const KolUr k = countLesson(st, s, jj);
    int total = 0;
    for (int d = 1; d <= kWeekdays; ++d) {
        const int c = k.perDay[d];
        // total runs over the days, so the callout text set on the last day with the lesson equals
        // the weekly sum. Example: 2 on day 1 and 1 on day 3 give badges "2" and "1" and "Всего
        // 3". When no day has the lesson, the callout fields are left untouched.
        total += c;
        if (c > 0) {
            bar.LabSet[d] = QString::number(c);
            bar.Rct_Set_schet[d] = true;
            bar.calloutRow = ii;
            bar.calloutCol = jj;
            bar.Label11 = u"Всего "_s + QString::number(total);
            bar.OblKolUr = true;
        } else {
            bar.Rct_Set_schet[d] = false;
        }
    }
    return k;
}

} // namespace raspedit

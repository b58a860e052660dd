/*
 * Reads and writes the program's settings. Each setting is one cell of table Setting, found by
 * column and row id. The kCells table lists every cell in use with its Kind. readSettings walks
 * that table to fill state.settings and the globals that come from it. writeSetting finds the
 * cell, checks the value by its Kind, stores it and then applies it to the state. A change of the
 * lesson count goes to ComboBox1Change, which resizes the grid tables in one transaction and then
 * reloads the grid.
 */
#include "settings.h"

#include "core/helpers.h"
#include "database.h"
#include "loading.h"

#include <cmath>

namespace raspedit {

namespace {

// Kind decides both how a stored text is turned into state on reading and which checks a new value
// must pass on writing.
enum class Kind { Text, Port, Box, Radio, Lessons, Passes, ShiftRows, ShiftCols, Width, Optimize };

struct Cell
{
    const char *column;
    int row;
    Kind kind;
    bool number; // read with flag 1
};

// Each (column, row) pair appears once. Every Box and Text cell listed here needs a matching entry
// in boxField or textField, because their pointers are used without a check.
constexpr Cell kCells[] = {
    {"set_1", 3, Kind::Text, false},   {"set_1", 4, Kind::Port, true},     {"set_1", 5, Kind::Text, false},
    {"set_1", 6, Kind::Text, false},   {"set_1", 7, Kind::Box, false},     {"set_1", 8, Kind::Radio, true},
    {"set_1", 9, Kind::Radio, true},   {"set_2", 1, Kind::Box, true},      {"set_2", 2, Kind::Box, true},
    {"set_2", 3, Kind::Lessons, true}, {"set_2", 4, Kind::ShiftRows, true}, {"set_2", 5, Kind::ShiftCols, true},
    {"set_2", 6, Kind::Box, true},     {"set_2", 7, Kind::Radio, true},    {"set_2", 9, Kind::Passes, true},
    {"set_3", 1, Kind::Box, true},     {"set_3", 2, Kind::Box, true},      {"set_3", 4, Kind::Width, true},
    {"set_3", 5, Kind::Radio, true},
    // A row of its own, added after the nine rows of the first databases: a
    // database without it reads 0 (off) and is not changed until the value is.
    {"set_2", 10, Kind::Optimize, true},
};

// Must match the Optimize entry of kCells: writeSetting inserts a Setting row with this id before
// storing into it.
constexpr int kOptimizeRow = 10;

// Returns nullptr for a pair not in kCells; writeSetting then reports the setting as unknown and
// isKnownSetting answers false.
const Cell *findCell(const QString &column, int row)
{
    for (const Cell &c : kCells)
        if (column == QLatin1String(c.column) && row == c.row)
            return &c;
    return nullptr;
}

// Slider value with the fraction dropped ("2,5" -> 2).
int truncated(const QString &normalised)
{
    QString t = normalised;
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e9)
        return 0;
    return static_cast<int>(std::trunc(v));
}

bool applyPort(SettingsState &s, const QString &text)
{
    // A ChisloInt result outside 0..65535 leaves clientPort unchanged and returns false; callers
    // still keep the raw text in sEdit5.
    const int p = ChisloInt(text);
    if (p < 0 || p > 65535)
        return false;
    s.clientPort = static_cast<quint16>(p);
    return true;
}

void resizeSnapshots(ProgramState &st)
{
    // One snapshot per pass plus index 0: max_prohod 3 gives four entries, and a negative count
    // still leaves one.
    st.var_rasp.resize(std::max(0, st.max_prohod) + 1);
}

// The boolean a stored cell gives to its control.
bool *boxField(SettingsState &s, const QString &column, int row)
{
    // Only the six Box cells of kCells have fields here; any other pair gives nullptr.
    if (column == QLatin1String("set_1") && row == 7) return &s.sCheckBox1;
    if (column == QLatin1String("set_2") && row == 1) return &s.CheckBox1;
    if (column == QLatin1String("set_2") && row == 2) return &s.CheckBox2;
    if (column == QLatin1String("set_2") && row == 6) return &s.CheckBox3;
    if (column == QLatin1String("set_3") && row == 1) return &s.CheckBox5;
    if (column == QLatin1String("set_3") && row == 2) return &s.CheckBox6;
    return nullptr;
}

QString *textField(SettingsState &s, int row)
{
    // The column is not checked: rows 3, 5 and 6 are the Text cells of kCells, and all of them are
    // in set_1.
    switch (row) {
    case 3: return &s.sEdit2;
    case 5: return &s.sEdit3;
    case 6: return &s.sEdit4;
    default: return nullptr;
    }
}

} // namespace

QString credentialFault(const QString &text)
{
    // The text is scanned in order and the first separator found is named: "ab;c$" reports the
    // semicolon.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'$': return QStringLiteral("знак «$»");
        case u';': return QStringLiteral("знак «;»");
        case u'\r': return QStringLiteral("знак возврата каретки");
        case u'\n': return QStringLiteral("знак перевода строки");
        case 0x000B: return QStringLiteral("знак вертикальной табуляции");
        default: break;
        }
    }
    return {};
}

QString credentialRefusal(const QString &text, bool password)
{
    const QString fault = credentialFault(text);
    if (fault.isEmpty())
        return {};
    return (password ? QStringLiteral("Пароль") : QStringLiteral("Логин")) + QStringLiteral(" не может содержать ") +
           fault + QStringLiteral(": этим знаком сервер расписания разделяет поля сообщений");
}

bool isKnownSetting(const QString &column, int row) { return findCell(column, row) != nullptr; }

bool readSettings(ProgramState &st, Database &db)
{
    SettingsState &s = st.settings;
    const QString tbl = QStringLiteral("Setting");
    // Each cell is read with flag 1 when its number field is set and with 0 otherwise.
    for (const Cell &c : kCells) {
        const QString column = QLatin1String(c.column);
        const QString v = db.SchitDan(column, tbl, QString::number(c.row), c.number ? 1 : 0);
        switch (c.kind) {
        case Kind::Text:
            *textField(s, c.row) = v;
            if (c.row == 3)
                s.clientHost = v;
            break;
        case Kind::Port:
            s.sEdit5 = v;
            applyPort(s, v); // out of range: stored, not applied
            break;
        case Kind::Box:
            *boxField(s, column, c.row) = v == QLatin1String("1");
            break;
        case Kind::Radio:
            // The row 8 and row 9 radios change only on an exact "1" or "0" and keep their
            // previous value otherwise. The set_2 radio is true only on "1". The set_3 radio is
            // true on anything but "0", so an empty cell turns it on.
            if (column == QLatin1String("set_1") && c.row == 8) {
                if (v == QLatin1String("1")) s.RadioButton1 = true;
                else if (v == QLatin1String("0")) s.RadioButton1 = false;
            } else if (column == QLatin1String("set_1") && c.row == 9) {
                if (v == QLatin1String("1")) s.RadioButton3 = true;
                else if (v == QLatin1String("0")) s.RadioButton3 = false;
            } else if (column == QLatin1String("set_2")) {
                s.RadioButton5 = v == QLatin1String("1");
            } else {
                s.RadioButton10 = v != QLatin1String("0");
            }
            break;
        case Kind::Lessons:
            // A damaged cell must not give more rows than a day can hold.
            s.ComboBox1 = std::clamp(ChisloInt(v), 0, kMaxUrLimit);
            // Both lesson-count globals take the clamped value, so max_ur_staroe starts equal to
            // max_ur.
            st.max_ur = s.ComboBox1;
            st.max_ur_staroe = st.max_ur;
            break;
        case Kind::ShiftRows:
            // Negative slider values become 0: "-2,5" truncates to -2 and then clamps to 0.
            s.TrackBar2 = std::max(0, truncated(v));
            st.vt_sm_y = s.TrackBar2;
            break;
        case Kind::ShiftCols:
            s.TrackBar1 = std::max(0, truncated(v));
            st.vt_sm_x = s.TrackBar1;
            break;
        case Kind::Passes:
            s.ComboBox2 = std::clamp(ChisloInt(v), 0, kMaxProhod);
            st.max_prohod = s.ComboBox2;
            break;
        case Kind::Width:
            // The width is clamped into range but not rounded to the step of 5 that writeSetting
            // demands.
            s.TrackBar3 = std::clamp(truncated(v), kMinColumnWidth, kMaxColumnWidth);
            break;
        case Kind::Optimize:
            s.SpinOptimize = std::clamp(ChisloInt(v), 0, kMaxOptimizeSeconds);
            break;
        }
    }
    // Runs after the loop so var_rasp matches the max_prohod just read.
    resizeSnapshots(st);
    return true;
}

int gridLessonsBeyond(const ProgramState &st, Database &db, int lessons)
{
    // Counts non-blank cells in rows after `lessons`, skipping column 0, summed over all weekdays.
    // Any failed read returns -1 at once and drops the partial count.
    int count = 0;
    for (int d = 1; d <= kWeekdays; ++d) {
        bool ok = false;
        // Row 0 of the result is an empty row in front; lesson row i is row i.
        const TMasRecord2 ur =
            db.SpisZapis(QStringLiteral("*Setka"), QStringLiteral("SetkaUr_%1").arg(d), st.mas_Klass, &ok);
        if (!ok)
            return -1;
        // With lessons 8 and a result of 11 rows (0..10), rows 9 and 10 are counted.
        for (qsizetype row = lessons + 1; row < ur.size(); ++row)
            for (qsizetype col = 1; col < ur[row].size(); ++col)
                if (!ur[row][col].trimmed().isEmpty())
                    ++count;
    }
    return count;
}

QString lessonCountQuestion(int to, int from, int lost)
{
    // One lost row gets the singular wording: to 7 from 8 names row 8. Several get a range: to 6
    // from 9 names 7–9.
    const QString rows = to + 1 == from ? QStringLiteral("с номером %1").arg(from)
                                        : QStringLiteral("с номерами %1–%2").arg(to + 1).arg(from);
    return QStringLiteral("Из сетки будут удалены уроки %1 (всего %2).\rПродолжить?").arg(rows).arg(lost);
}

SettingResult ComboBox1Change(ProgramState &st, Database &db, int lessons)
{
    SettingResult r;
    // The range check comes first, so an out-of-range count is refused even while zapret blocks
    // writing.
    if (lessons < kMinUr || lessons > kMaxUrLimit) {
        r.ok = false;
        r.message = QStringLiteral("Количество уроков должно быть от %1 до %2").arg(kMinUr).arg(kMaxUrLimit);
        return r;
    }
    // With zapret set, the result is ok but not stored, and nothing in the state changes.
    if (st.zapret != 0)
        return r;
    {
        // The cell and all grid-table resizing commit together; each early return below leaves the
        // transaction uncommitted.
        Database::Transaction tx(db);
        if (!tx.ok() || !db.ZapisDan(QStringLiteral("Setting"), QStringLiteral("set_2"), QString::number(lessons),
                                     QStringLiteral("3"))) {
            r.ok = false;
            r.message = db.lastError();
            return r;
        }
        // Every grid table is brought to exactly `lessons` rows, counted from the
        // database itself: the last rows in id order go, new rows come last.
        bool good = true;
        for (const QString &tbl : Database::gridTables()) {
            bool ok = false;
            // The ids are sorted, so positions from `lessons` on hold the highest ids.
            const TMasRecord2 ids =
                db.select(QStringLiteral("SELECT [id] FROM %1 ORDER BY [id]").arg(Database::quoted(tbl)), {}, &ok);
            if (!ok) {
                good = false;
                break;
            }
            // Example: 10 rows and lessons 8 deletes the ids at positions 8 and 9. With 6 rows and
            // lessons 8, two rows are appended, each filled through Zapolnit_Predmeti_Pust with
            // the id just inserted.
            for (qsizetype row = lessons; row < ids.size() && good; ++row)
                good = db.DelStrokTable(tbl, QStringLiteral("id=") + ids[row].value(0));
            for (qsizetype row = ids.size(); row < lessons && good; ++row)
                good = db.Dob_v_Tabl_Stroku(tbl, QStringLiteral("."), QStringLiteral("nam")) &&
                       db.Zapolnit_Predmeti_Pust(st, tbl, db.lastInsertId());
            if (!good)
                break;
        }
        if (!good || !tx.commit()) {
            r.ok = false;
            r.message = db.lastError();
            return r;
        }
    }
    // stored is set once the commit succeeds. If the grid reload then fails, the result is ok
    // false with stored true, and the new count is already in state.
    r.stored = true;
    st.settings.ComboBox1 = lessons;
    st.max_ur = lessons;
    if (!LoadSetkaDB(st, db)) {
        r.ok = false;
        r.message = db.lastError();
    }
    return r;
}

SettingResult writeSetting(ProgramState &st, Database &db, const QString &column, int row, const QString &value)
{
    SettingResult r;
    const Cell *c = findCell(column, row);
    if (!c) {
        r.ok = false;
        r.message = QStringLiteral("Нет такой настройки: %1, строка %2").arg(column).arg(row);
        return r;
    }
    SettingsState &s = st.settings;
    // Writes the value exactly as given and sets stored. On failure it puts the database message
    // in r and returns false, so the case returns r as it stands.
    const auto store = [&]() {
        if (!db.ZapisDan(QStringLiteral("Setting"), column, value, QString::number(row))) {
            r.ok = false;
            r.message = db.lastError();
            return false;
        }
        r.stored = true;
        return true;
    };
    const auto refuse = [&]() {
        r.ok = false;
        r.message = QStringLiteral("Недопустимое значение настройки: %1").arg(value);
        return r;
    };
    const bool isBool = value == QLatin1String("1") || value == QLatin1String("0");
    bool isInt = false;
    const int n = value.toInt(&isInt);

    switch (c->kind) {
    // Only rows 5 and 6 get the separator check, with row 6 treated as the password; row 3 (the
    // host) is stored unchecked.
    case Kind::Text:
        // A login or password the messages to the server cannot carry is refused.
        if (row == 5 || row == 6) {
            r.message = credentialRefusal(value, row == 6);
            if (!r.message.isEmpty()) {
                r.ok = false;
                return r;
            }
        }
        if (!store())
            return r;
        *textField(s, row) = value;
        if (row == 3)
            s.clientHost = value;
        return r;
    case Kind::Port:
        // The port text is stored even when out of range. The result is then ok false but stored
        // true: sEdit5 holds the text and clientPort keeps its old value.
        if (!store())
            return r;
        s.sEdit5 = value;
        if (!applyPort(s, value)) {
            r.ok = false;
            r.message = QStringLiteral("Номер порта должен быть от 0 до 65535");
        }
        return r;
    case Kind::Box:
        if (!isBool)
            return refuse();
        // While zapret is set, the value is applied to the state without being written.
        if (st.zapret == 0 && !store())
            return r;
        *boxField(s, column, row) = value == QLatin1String("1");
        return r;
    case Kind::Radio:
        if (!isBool)
            return refuse();
        if (st.zapret == 0 && !store())
            return r;
        if (column == QLatin1String("set_1") && row == 8) s.RadioButton1 = value == QLatin1String("1");
        else if (column == QLatin1String("set_1") && row == 9) s.RadioButton3 = value == QLatin1String("1");
        else if (column == QLatin1String("set_2")) s.RadioButton5 = value == QLatin1String("1");
        else s.RadioButton10 = value == QLatin1String("1");
        return r;
    case Kind::Lessons:
        if (!isInt)
            return refuse();
        // The lesson count goes through ComboBox1Change's own range check and zapret handling.
        return ComboBox1Change(st, db, n);
    case Kind::Passes:
        // Zero passes is refused here, although readSettings accepts 0 from the database.
        if (!isInt || n < 1 || n > kMaxProhod)
            return refuse();
        if (!store())
            return r;
        s.ComboBox2 = n;
        st.max_prohod = n;
        resizeSnapshots(st);
        return r;
    case Kind::ShiftRows:
        // The upper bound follows the current lesson count: max_ur 8 allows 0..7, and max_ur 0
        // allows only 0.
        if (!isInt || n < 0 || n > std::max(0, st.max_ur - 1))
            return refuse();
        if (!store())
            return r;
        s.TrackBar2 = n;
        st.vt_sm_y = n;
        return r;
    case Kind::ShiftCols:
        // Same rule by class count: 5 classes allow a shift of 0..4.
        if (!isInt || n < 0 || n > std::max(0, st.classCount() - 1))
            return refuse();
        if (!store())
            return r;
        s.TrackBar1 = n;
        st.vt_sm_x = n;
        return r;
    case Kind::Optimize: {
        if (!isInt || n < 0 || n > kMaxOptimizeSeconds)
            return refuse();
        // The row is added the first time the value is stored.
        Database::Transaction tx(db);
        // INSERT OR IGNORE creates row 10 with empty columns when it is missing and does nothing
        // otherwise. The insert, the store and the commit succeed or fail together.
        if (!tx.ok() ||
            !db.exec(QStringLiteral("INSERT OR IGNORE INTO [Setting] ([id], [set_1], [set_2], [set_3]) "
                                    "VALUES (?, '', '', '')"),
                     {kOptimizeRow}) ||
            !store() || !tx.commit()) {
            r.ok = false;
            r.stored = false;
            // store may already have put the database message in r, and that message is kept.
            if (r.message.isEmpty())
                r.message = db.lastError();
            return r;
        }
        s.SpinOptimize = n;
        return r;
    }
    // (n - kMinColumnWidth) must be a multiple of 5. With the minimum at 55, 60 passes and 62 is
    // refused.
    case Kind::Width:
        // The slider moves in steps of 5 from 55.
        if (!isInt || n < kMinColumnWidth || n > kMaxColumnWidth || (n - kMinColumnWidth) % 5 != 0)
            return refuse();
        // As with boxes and radios, zapret applies the width without writing it.
        if (st.zapret == 0 && !store())
            return r;
        s.TrackBar3 = n;
        return r;
    }
    return r;
}

} // namespace raspedit

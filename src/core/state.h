// The program's working state: reference tables mirrored from the database,
// the weekly grid, the day snapshots, the limits and the scalar flags.
// One ProgramState object exists per window (or per CLI run) and is passed by
// reference to every engine call; nothing here is global.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace raspedit {

// Limits of the day schedule and the reference tables.
inline constexpr int kMaxUrLimit = 16;       // lesson rows a day can have
inline constexpr int kMaxSubjectLength = 20; // characters a lesson box takes
inline constexpr int kMinUr = 6;             // smallest lesson count the settings offer
inline constexpr int kPodborClasses = 200;   // classes the original day snapshot was sized for
inline constexpr int kWeekdays = 7;
inline constexpr int kTeacherColours = 18;
inline constexpr int kMaxProhod = 40;
inline constexpr int kMaxOptimizeSeconds = 600; // the gap optimizer's budget
inline constexpr int kMinColumnWidth = 55;
inline constexpr int kMaxColumnWidth = 80;

// A two-dimensional table of texts, [row][column] from 0.
using TMasRecord2 = QList<QStringList>;

// Font style set of a lesson cell: {bold} ordinary, {bold, strike-out} locked.
using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;
inline constexpr TFontStyles kStylOrdinary = fsBold;
inline constexpr TFontStyles kStylLocked = fsBold | fsStrikeOut;

// Subject -> teachers index built from the load.
struct TUchPredm
{
    QStringList uchitel; // "A,B," for subject k: every teacher followed by a comma
    QStringList predmet; // subject names in order of first appearance
    int Count = 0;
    void clear()
    {
        uchitel.clear();
        predmet.clear();
        Count = 0;
    }
};

// One weekday of the weekly grid: row 0 empty, row r = lesson r,
// column 0 = record id, column k = class k (mas_Klass row k-1).
struct TSetkaMas
{
    TMasRecord2 SetkaMasUr;
    TMasRecord2 SetkaMasKab;
};

// Cells of one day, rows 1..rows and classes 1..cols (1-based like the table).
// Sized to what is in use, so a school of more than 200 classes still fits.
template <class T>
class CellGrid
{
public:
    void resize(int rows, int cols)
    {
        m_rows = rows;
        m_cols = cols;
        m_v.assign(static_cast<size_t>(rows) * cols, T{});
    }
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    T &operator()(int i, int j) { return m_v[static_cast<size_t>(i - 1) * m_cols + (j - 1)]; }
    const T &operator()(int i, int j) const { return m_v[static_cast<size_t>(i - 1) * m_cols + (j - 1)]; }
    bool operator==(const CellGrid &) const = default;

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<T> m_v;
};

// A whole day schedule as texts and styles: the state before an operation
// (ishod_*) and after it (itog_*), with the gap score of the variant.
struct TPodbor
{
    CellGrid<QString> ishod_ur, ishod_kab, ishod_uch;
    CellGrid<TFontStyles> ishod_styl;
    CellGrid<QString> itog_ur, itog_kab, itog_uch;
    CellGrid<TFontStyles> itog_styl;
    std::int32_t sum = 0;

    void resize(int rows, int cols)
    {
        for (auto *g : {&ishod_ur, &ishod_kab, &ishod_uch, &itog_ur, &itog_kab, &itog_uch})
            g->resize(rows, cols);
        ishod_styl.resize(rows, cols);
        itog_styl.resize(rows, cols);
    }
};

// Values of the settings controls, named after the controls that show them.
// The engine reads these; the window mirrors them on its widgets.
struct SettingsState
{
    QString sEdit2;            // server IP           set_1 row 3
    QString sEdit5;            // server port (text)  set_1 row 4
    QString sEdit3;            // login               set_1 row 5
    QString sEdit4;            // password            set_1 row 6
    bool sCheckBox1 = false;   // "Использовать сервер"  set_1 row 7
    bool RadioButton1 = true;  // "Книжная" (false: "Альбомная")  set_1 row 8
    bool RadioButton3 = true;  // "в строчку" (false: "в столбец")  set_1 row 9
    bool CheckBox1 = false;    // rooms loaded from the grid  set_2 row 1
    bool CheckBox2 = false;    // animate dragging  set_2 row 2
    int ComboBox1 = 6;         // lesson count  set_2 row 3
    int TrackBar2 = 0;         // second shift: rows  set_2 row 4
    int TrackBar1 = 0;         // second shift: columns  set_2 row 5
    bool CheckBox3 = false;    // "Вторая смена"  set_2 row 6
    bool RadioButton5 = true;  // "в одной таблице" (false: "две разные таблицы")  set_2 row 7
    int ComboBox2 = 1;         // auto-arrangement passes  set_2 row 9
    int SpinOptimize = 0;      // seconds of gap improvement after the passes, 0: off  set_2 row 10
    bool CheckBox5 = false;    // rooms exported to the grid  set_3 row 1
    bool CheckBox6 = false;    // keep window size with the tool panel  set_3 row 2
    int TrackBar3 = kMinColumnWidth; // column width  set_3 row 4
    bool RadioButton10 = false; // class letter upper case (false: "Строчная")  set_3 row 5

    // The schedule-server client's address as last applied.
    QString clientHost;
    quint16 clientPort = 0;
};

// One row of a reference grid bound to a sorted query: id and the shown text.
struct RefRow
{
    QString id;
    QString text;
    bool operator==(const RefRow &) const = default;
};

// One entry of the subject lock list (sorted by name, with its tick).
struct LockListEntry
{
    QString name;
    bool checked = false;
};

struct ProgramState
{
    // Reference tables
    TMasRecord2 mas_Ped;       // [0] id, [1] fio
    TMasRecord2 mas_Klass;     // [0] id, [1] klass
    TMasRecord2 mas_Nagruzka;  // [0] id, [1] fio, [2] color, [3+k] load cell of class k
    QStringList mas_kab;       // rooms in ascending order of their text
    TUchPredm RaspUrPredm;
    std::array<TSetkaMas, kWeekdays + 1> Setka; // 1..7, element 0 unused
    TMasRecord2 masNewRasp;

    // Grids of the load and settings pages, as their queries return them.
    QList<RefRow> SGKab;          // rooms sorted by kab
    QList<RefRow> SGBlockPredm;   // auto-locked subjects sorted by nam
    QList<RefRow> SGSpisPredm;    // subjects sorted by nam
    QList<LockListEntry> sCheckListBox1; // subject lock list, sorted by name

    // Day snapshots of the auto-arrangement
    TPodbor sost_rasp;
    QList<TPodbor> var_rasp;      // max_prohod + 1 elements

    SettingsState settings;

    // Scalars with their start values
    int max_ur = 6;
    int max_ur_staroe = 6;
    int klassvis = -1;
    int max_prohod = 1;
    int vibr_den_set = 1;
    int vibor_dat = 0;
    int chek_pderm = 0;
    int zapret = 0;
    int tab1vis = 0;
    int collor = 0;
    int vt_sm_x = 0;
    int vt_sm_y = 0;
    int migan = 0;
    int migan_mn = 0;
    int RecExit = 0;
    QString resDial;
    QString adr;
    QString soob_zapret_simv;
    QString simv = QString(QChar(0x000B));
    QString port_HTTP, login_HTTP, pas_HTTP;
    std::uint32_t SG_zagol_fon = 0xFFE0E0E0;
    std::uint32_t SG_zagol_text = 0xFF2D2D2D;
    bool clickRightButMouseRaspUr = false;
    int vibr_ur_x = 0, vibr_ur_y_star = 0, vibr_ur_y_nov = 0, vibr_den_nov = 0;
    int radio_but_click = 0;
    std::array<QString, 4> povtor_svobodur; // 1..3
    int X_SGPredmet = 0;
    QString zagol_SGPredmet;

    // Number of classes (rows of mas_Klass).
    int classCount() const { return static_cast<int>(mas_Klass.size()); }
    // Hands out the next teacher colour index: 1..18, then 1 again.
    int nextColour()
    {
        collor = collor >= kTeacherColours ? 1 : collor + 1;
        return collor;
    }
};

// Colour table: index 0 neutral, 1..18 teacher colours (ARGB).
inline constexpr std::array<std::uint32_t, kTeacherColours + 1> colorr = {
    0xFFFFFFFF, 0xFF1F3864, 0xFF8E4A4D, 0xFFD54A4D, 0xFF833C0B, 0xFFE0B083, 0xFFED7D31,
    0xFF806000, 0xFFE1D966, 0xFFE1C000, 0xFF385623, 0xFFA8D08D, 0xFF70AD47, 0xFF171717,
    0xFF767171, 0xFF7030A0, 0xFFCB9BE1, 0xFFC00000, 0xFFE17979};

// Lesson designators: element i names lesson row i (element 0 unused).
inline const std::array<QString, kMaxUrLimit + 1> &OboznachUr()
{
    static const std::array<QString, kMaxUrLimit + 1> t = {
        QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
        QStringLiteral("9"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")};
    return t;
}

} // namespace raspedit

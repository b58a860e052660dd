// Teachers, coincidence highlighting, lessons without a teacher, hours.
//
// PoiskUchit runs after every key press in a lesson, so it avoids the
// quadratic pair scan of a row: hints are cut into their names once per call,
// every name that starts a comparison is resolved to the set of hint names
// containing it (through a bigram index), and each row keeps the columns of
// every name. The result is the same as comparing every pair of cells.
#include "teachers.h"

#include "nametable.h"
#include "schedule/editing.h"

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace raspedit {

namespace {

const QString kSep = QStringLiteral(", ");

// Rows of the load searched for a teacher: those of mas_Ped that the load has.
int teacherRowCount(const ProgramState &st)
{
    // A load row is searched only when mas_Ped also has that row, so the shorter of the two lists
    // bounds every teacher lookup.
    return static_cast<int>(std::min(st.mas_Ped.size(), st.mas_Nagruzka.size()));
}

int colourNumber(const QStringList &row)
{
    if (row.size() < 3)
        return 0;
    bool ok = false;
    // The colour is field 2, trimmed. For example " 7 " gives 7, while "x" or a number above
    // kTeacherColours gives 0.
    const int n = row.at(2).trimmed().toInt(&ok);
    return ok && n >= 0 && n <= kTeacherColours ? n : 0;
}

// Name -> colour number of its first load row, built once per call.
class ColourIndex
{
public:
    explicit ColourIndex(const ProgramState &st) : m_st(st) {}
    std::uint32_t colour(QStringView name)
    {
        // The index is built lazily on the first lookup. A name gets a colour only when it is
        // first added, so its first load row decides the colour.
        if (!m_built) {
            const int n = teacherRowCount(m_st);
            for (int r = 0; r < n; ++r) {
                const QStringList &row = m_st.mas_Nagruzka.at(r);
                if (row.size() < 2)
                    continue;
                bool added = false;
                m_names.intern(row.at(1), &added);
                if (added)
                    m_colour.push_back(colourNumber(row));
            }
            m_built = true;
        }
        const int id = m_names.intern(name);
        // A name with no colour entry, such as one that is not in the load, falls back to
        // colorr[0].
        return colorr[id < int(m_colour.size()) ? size_t(m_colour[size_t(id)]) : 0];
    }

private:
    const ProgramState &m_st;
    NameTable m_names;
    std::vector<int> m_colour;
    bool m_built = false;
};

// True when `subject` is one of the "\r"-terminated entries of a load cell.
bool loadCellHas(const QString &cell, const QString &subject)
{
    if (subject.contains(u'\r'))
        return false;
    const qsizetype n = subject.size();
    qsizetype from = 0;
    // The loop stops once no room is left for the subject plus its terminating "\r". A hit must
    // start the cell or follow a "\r", and must be followed by a "\r". With cell "Math\rPhys\r",
    // "Phys" matches, but "Ph" does not, because 'y' follows it.
    while (from <= cell.size() - n - 1) {
        const qsizetype p = cell.indexOf(subject, from);
        if (p < 0)
            return false;
        if ((p == 0 || cell.at(p - 1) == u'\r') && p + n < cell.size() && cell.at(p + n) == u'\r')
            return true;
        from = p + 1;
    }
    return false;
}

// Derives the missing teacher hints (PoiskUchit step 2).
void fillHints(const ProgramState &st, DayTable &t)
{
    QHash<QString, int> subjects;    // subject -> first index in RaspUrPredm
    QHash<QString, int> teacherRows; // name -> first load row
    QHash<qint64, QString> hintOf;   // (subject index, class) -> hint
    // Both lookup tables are built only once a lesson without a hint is found, so a day whose
    // hints are all filled costs one scan.
    bool built = false;
    const TUchPredm &up = st.RaspUrPredm;
    const int subjectCount = static_cast<int>(std::min({qsizetype(up.Count), up.predmet.size(), up.uchitel.size()}));

    for (int i = 1; i <= t.rows(); ++i) {
        for (int j = 1; j <= t.cols(); ++j) {
            DayCell &c = t.cell(i, j);
            if (c.ur.isEmpty() || !c.uch.isEmpty())
                continue;
            if (!built) {
                subjects.reserve(subjectCount);
                // Inserting from the last entry to the first lets an earlier duplicate overwrite a
                // later one, so the first index stays.
                for (int k = subjectCount - 1; k >= 0; --k) // the first of duplicates wins
                    subjects.insert(up.predmet.at(k), k);
                const int n = teacherRowCount(st);
                for (int r = n - 1; r >= 0; --r) {
                    const QStringList &row = st.mas_Nagruzka.at(r);
                    if (row.size() >= 2)
                        teacherRows.insert(row.at(1), r);
                }
                built = true;
            }
            const auto it = subjects.constFind(c.ur);
            if (it == subjects.constEnd())
                continue;
            const int k = it.value();
            // The subject index sits in the high 32 bits and the class column in the low bits. A
            // hint depends only on these two values, so each pair is derived once and reused for
            // repeated lessons.
            const qint64 key = (qint64(k) << 32) | quint32(j);
            const auto cached = hintOf.constFind(key);
            if (cached != hintOf.constEnd()) {
                c.uch = cached.value();
                continue;
            }
            QString hint;
            const QString &names = up.uchitel.at(k);
            qsizetype start = 0;
            // Names are read as comma-terminated entries. "A,B," yields A and B, and text after
            // the last "," is not read.
            for (qsizetype p = names.indexOf(u','); p >= 0; start = p + 1, p = names.indexOf(u',', start)) {
                const QString name = names.mid(start, p - start);
                const auto r = teacherRows.constFind(name);
                if (r == teacherRows.constEnd())
                    continue;
                const QStringList &row = st.mas_Nagruzka.at(r.value());
                // The load entry for class column j is field j + 2 of the teacher's row. A row too
                // short for it contributes nothing. Matching names are joined with ", ".
                if (j + 2 < row.size() && loadCellHas(row.at(j + 2), c.ur))
                    hint = hint.isEmpty() ? name : hint + kSep + name;
            }
            // An empty result is cached too, so a subject with no matching teacher is not searched
            // again for that class.
            hintOf.insert(key, hint);
            c.uch = hint;
        }
    }
}

inline quint32 bigram(QChar a, QChar b)
{
    // The two UTF-16 code units are packed into one key: the first in the high half, the second in
    // the low half.
    return (quint32(a.unicode()) << 16) | b.unicode();
}

// Coincidences of one table ("совпадения", PoiskUchit step 3).
void highlightCoincidences(const ProgramState &st, DayTable &t)
{
    const int rows = t.rows(), cols = t.cols();
    ColourIndex colours(st);

    // Names of every hint (the hint cut at ", "), interned.
    NameTable tokenIds(size_t(rows) * cols);
    std::vector<QStringView> tokens;        // text of each token id
    std::vector<int> cellTokens;            // token ids of all cells, cell by cell
    // Flat per-cell layout: the token ids of cell idx are cellTokens[cellStart[idx]] up to
    // cellTokens[cellStart[idx + 1]]. The sentinel set after the loop closes the last cell.
    std::vector<int> cellStart(size_t(rows) * cols + 1, 0);
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= cols; ++j) {
            const size_t idx = size_t(i - 1) * cols + (j - 1);
            cellStart[idx] = int(cellTokens.size());
            const QStringView h(t.cell(i, j).uch);
            if (h.isEmpty())
                continue;
            qsizetype s = 0;
            while (true) {
                const qsizetype p = h.indexOf(kSep, s);
                const QStringView tok = h.mid(s, (p < 0 ? h.size() : p) - s);
                // Empty pieces, such as the one between ", , ", are not tokens.
                if (!tok.isEmpty()) {
                    bool added = false;
                    const int id = tokenIds.intern(tok, &added);
                    if (added)
                        tokens.push_back(tok);
                    cellTokens.push_back(id);
                }
                if (p < 0)
                    break;
                s = p + kSep.size();
            }
        }
    }
    cellStart[size_t(rows) * cols] = int(cellTokens.size());

    // Name -> the hint names containing it (or "check the hints directly"
    // for a name that may span the ", " between two names).
    struct Needle
    {
        bool direct = false;
        std::vector<int> tokens;
    };
    NameTable needleIds;
    std::vector<Needle> needles;
    QHash<quint32, std::vector<int>> bigrams;
    bool bigramsBuilt = false;
    // Resolves each start name once per call. A repeated name returns its stored Needle. The
    // result is the set of token ids whose text contains the name as a substring.
    auto needleOf = [&](QStringView n) -> const Needle & {
        bool added = false;
        const int nid = needleIds.intern(n, &added);
        if (!added)
            return needles[size_t(nid)];
        Needle &nd = needles.emplace_back();
        // Tokens have their ", " separators removed, so a name holding a comma or starting with a
        // blank may match only across two tokens. Such names are tested against the whole hints of
        // the row instead.
        if (n.contains(u',') || n.startsWith(u' ')) {
            nd.direct = true;
        } else if (n.size() == 1) {
            for (int id = 0; id < int(tokens.size()); ++id)
                if (tokens[size_t(id)].contains(n))
                    nd.tokens.push_back(id);
        } else {
            if (!bigramsBuilt) {
                for (int id = 0; id < int(tokens.size()); ++id) {
                    const QStringView tok = tokens[size_t(id)];
                    for (qsizetype p = 0; p + 1 < tok.size(); ++p) {
                        std::vector<int> &v = bigrams[bigram(tok[p], tok[p + 1])];
                        // The bigrams of one token are added one after another, so checking back()
                        // is enough to list each token at most once per bigram.
                        if (v.empty() || v.back() != id)
                            v.push_back(id);
                    }
                }
                bigramsBuilt = true;
            }
            // Only names holding every bigram of n can contain it: verify the
            // holders of its rarest bigram.
            const std::vector<int> *rarest = nullptr;
            for (qsizetype p = 0; p + 1 < n.size(); ++p) {
                const auto b = bigrams.constFind(bigram(n[p], n[p + 1]));
                // If any bigram of the name appears in no token, no token can contain the name,
                // and its list stays empty.
                if (b == bigrams.constEnd()) {
                    rarest = nullptr;
                    break;
                }
                if (!rarest || b.value().size() < rarest->size())
                    rarest = &b.value();
            }
            if (rarest)
                for (int id : *rarest)
                    if (tokens[size_t(id)].contains(n))
                        nd.tokens.push_back(id);
        }
        return nd;
    };

    // For the current row, the ascending columns where each token occurs. Only the entries listed
    // in touched are cleared between rows, so a row costs only its own tokens.
    std::vector<std::vector<int>> colsOfToken(tokens.size());
    std::vector<int> touched;
    std::vector<int> mark(size_t(cols) + 1, 0);
    // Each start cell gets a new stamp. Any mark not equal to it counts as unmarked, so partners
    // are deduplicated without clearing mark.
    int stamp = 0;
    std::vector<int> partners;

    for (int b = 1; b <= rows; ++b) {
        for (int id : touched)
            colsOfToken[size_t(id)].clear();
        touched.clear();
        for (int j = 1; j <= cols; ++j) {
            const size_t idx = size_t(b - 1) * cols + (j - 1);
            for (int p = cellStart[idx]; p < cellStart[idx + 1]; ++p) {
                std::vector<int> &v = colsOfToken[size_t(cellTokens[size_t(p)])];
                if (v.empty())
                    touched.push_back(cellTokens[size_t(p)]);
                if (v.empty() || v.back() != j)
                    v.push_back(j);
            }
        }
        for (int a = 1; a <= cols; ++a) {
            DayCell &start = t.cell(b, a);
            // A cell already painted as the partner of an earlier start in this row is not taken
            // as a start again. Its pair colour comes from the first start in column order.
            if (start.ur.isEmpty() || start.fill != kFillWhite)
                continue;
            const UchPara para = splitTeachers(start.uch);
            ++stamp;
            partners.clear();
            for (QStringView n : {para.first, para.second}) {
                if (n.isEmpty())
                    continue;
                const Needle &nd = needleOf(n);
                if (nd.direct) {
                    for (int i = 1; i <= cols; ++i)
                        if (i != a && mark[size_t(i)] != stamp && QStringView(t.cell(b, i).uch).contains(n)) {
                            mark[size_t(i)] = stamp;
                            partners.push_back(i);
                        }
                    continue;
                }
                // Any column whose hint has a token containing the name is a partner. This is a
                // substring test, so the start name "Ivanov" also pairs with a hint "Ivanova".
                for (int id : nd.tokens)
                    for (int i : colsOfToken[size_t(id)])
                        if (i != a && mark[size_t(i)] != stamp) {
                            mark[size_t(i)] = stamp;
                            partners.push_back(i);
                        }
            }
            if (partners.empty())
                continue;
            // Each pair is painted first teacher, then second: the last wins.
            const std::uint32_t fill = colours.colour(para.second.isEmpty() ? para.first : para.second);
            start.fill = fill;
            start.urColor = kFontWhite;
            for (int i : partners) {
                DayCell &c = t.cell(b, i);
                c.fill = fill;
                c.urColor = kFontWhite;
            }
        }
    }
}

// The lessons of one teacher ("выбранного учителя", PoiskUchit step 4).
void highlightTeacher(const ProgramState &st, DayTable &t, QString uchitel)
{
    if (uchitel.isEmpty()) {
        const DayFocus &f = t.focus;
        // With no teacher given, the hint of the focused lesson box is used. If no lesson box is
        // focused, nothing is highlighted.
        if (f.kind != DayFocus::Lesson || !t.contains(f.row, f.col))
            return;
        uchitel = t.cell(f.row, f.col).uch;
    }
    ColourIndex colours(st);
    QHash<QStringView, bool> inUchitel;
    // Memoised substring test against uchitel. With uchitel "A, B", a cell whose hint is "B"
    // matches because "B" occurs in it.
    auto occurs = [&](QStringView n) {
        if (n.isEmpty())
            return false;
        auto it = inUchitel.constFind(n);
        if (it != inUchitel.constEnd())
            return it.value();
        const bool r = QStringView(uchitel).contains(n);
        inUchitel.insert(n, r);
        return r;
    };
    for (int i = 1; i <= t.rows(); ++i) {
        for (int j = 1; j <= t.cols(); ++j) {
            DayCell &c = t.cell(i, j);
            if (c.uch.isEmpty() || c.fill != kFillWhite)
                continue;
            const UchPara p = splitTeachers(c.uch);
            if (!occurs(p.first) && !occurs(p.second))
                continue;
            // When both names are set, the second name's colour is written last and stays.
            if (!p.first.isEmpty())
                c.fill = colours.colour(p.first);
            if (!p.second.isEmpty())
                c.fill = colours.colour(p.second);
            c.urColor = kFontWhite;
        }
    }
}

// Focusing tail of the display-mode routines.
void focusLesson(DayTable &t, int i, int j)
{
    // Nothing is focused when the table has no columns, the cell is outside it, or the lesson box
    // is hidden.
    if (t.cols() < 1 || !t.contains(i, j) || !t.cell(i, j).urVisible)
        return;
    t.focus = {DayFocus::Lesson, i, j};
    RamkaKoord(t, i, j);
    t.sLabel7 = t.cell(i, j).uch;
}

} // namespace

UchPara splitTeachers(QStringView hint)
{
    // Only the first comma counts. "A, B" gives c = 2 and m = 1, so first = "A" and second = "B".
    // "A,B" has no ", ", so m = 0, giving first = "A," and second = "B". "A" gives c = 0 and m =
    // 0, so first = "" and second = "A".
    const qsizetype c = hint.indexOf(u',') + 1; // 1-based position, 0 when none
    const qsizetype m = hint.contains(kSep) ? 1 : 0;
    UchPara p;
    p.first = hint.left(std::max<qsizetype>(0, c - m));
    p.second = hint.mid(std::min(hint.size(), c + m));
    return p;
}

int UchCvet(const ProgramState &st, const QString &uchitel)
{
    const int n = teacherRowCount(st);
    // Returns the colour of the first load row with this exact name, found by a linear scan.
    for (int r = 0; r < n; ++r) {
        const QStringList &row = st.mas_Nagruzka.at(r);
        if (row.size() >= 2 && row.at(1) == uchitel)
            return colourNumber(row);
    }
    return 0;
}

void PoiskUchit(const ProgramState &st, DayTable &t, const QString &uchitel, int reg)
{
    // Every cell is reset before any highlighting. The later steps only paint cells that are still
    // white.
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            DayCell &c = t.cell(i, j);
            c.urColor = kFontBlack;
            c.fill = kFillWhite;
        }
    if (reg == 1)
        fillHints(st, t);
    switch (t.regim) {
    case DayTable::Regim::sRadioButton2:
        highlightCoincidences(st, t);
        break;
    case DayTable::Regim::sRadioButton4:
        highlightTeacher(st, t, uchitel);
        break;
    case DayTable::Regim::sRadioButton3:
        break;
    }
}

namespace {
// The names of a hint as KolUrUUchVDen and the hours table cut them: at every
// ",", one leading blank dropped.
template <class F>
void forEachName(QStringView hint, F &&f)
{
    qsizetype s = 0;
    while (true) {
        const qsizetype p = hint.indexOf(u',', s);
        QStringView piece = hint.mid(s, (p < 0 ? hint.size() : p) - s);
        // Every piece is passed on, including empty ones. "A,  B" gives "A" and " B", because only
        // one blank is dropped.
        if (piece.startsWith(u' '))
            piece = piece.mid(1);
        f(piece);
        if (p < 0)
            return;
        s = p + 1;
    }
}
} // namespace

int KolUrUUchVDen(const DayTable &t, const QString &uchitel)
{
    int n = 0;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            bool hit = false;
            forEachName(t.cell(i, j).uch, [&](QStringView piece) { hit = hit || piece == uchitel; });
            // A cell counts once even when its hint names the teacher twice.
            n += hit ? 1 : 0;
        }
    return n;
}

QList<UchHours> hoursPerTeacher(const DayTable &t)
{
    // Names taken from lessons; counts over every cell, as KolUrUUchVDen does.
    QHash<QString, int> count;
    // A name is listed only when it appears in a cell with a lesson. Its count still covers every
    // cell that names it.
    QHash<QString, bool> named;
    QList<UchHours> out;
    for (int i = 1; i <= t.rows(); ++i)
        for (int j = 1; j <= t.cols(); ++j) {
            const DayCell &c = t.cell(i, j);
            if (c.uch.isEmpty())
                continue;
            // Per-cell set of names already counted, so a repeated name in one hint adds one hour.
            QStringList seen;
            forEachName(c.uch, [&](QStringView piece) {
                const QString name = piece.toString();
                if (!seen.contains(name)) {
                    seen.append(name);
                    ++count[name];
                }
                if (!c.ur.isEmpty() && !name.isEmpty() && !named.contains(name)) {
                    named.insert(name, true);
                    out.append({name, 0});
                }
            });
        }
    for (UchHours &h : out)
        h.hours = count.value(h.uchitel);
    // The sort compares QStrings by code units. Being stable, it keeps equal names in the order
    // they were found.
    std::stable_sort(out.begin(), out.end(), [](const UchHours &a, const UchHours &b) { return a.uchitel < b.uchitel; });
    return out;
}

QList<UchHours> img_SB3Click(const DayTable &t, Prompt &prompt)
{
    QList<UchHours> out = hoursPerTeacher(t);
    if (out.isEmpty())
        prompt.Rct_SoobPokaz(QStringLiteral("Ничего не найдено"), 0);
    return out;
}

QStringList NetUchit(ProgramState &st, const DayTable &t)
{
    QStringList memo;
    for (int j = 1; j <= t.cols(); ++j) {
        QString text;
        for (int i = 1; i <= t.rows(); ++i) {
            const DayCell &c = t.cell(i, j);
            // Lessons of one class column without a teacher are collected top to bottom. A column
            // with none gets no entry.
            if (!c.ur.isEmpty() && c.uch.isEmpty())
                text += c.ur + u'\r';
        }
        if (!text.isEmpty())
            memo.append(t.header(j) + u'\r' + text);
    }
    if (!memo.isEmpty()) {
        st.migan = 0;
        st.migan_mn = 10;
    }
    return memo;
}

QString Rct_NetUchitCaption(QRandomGenerator &rng)
{
    static const char16_t *const captions[] = {u"Печально", u"Ну и ладно", u"Я все исправлю", u"Так надо"};
    // bounded(4) draws 0..3 uniformly, one index per caption.
    return QString::fromUtf16(captions[rng.bounded(4)]);
}

void RBut2Click(const ProgramState &st, DayTable &t, int i, int j)
{
    // The table is repainted without re-deriving hints (reg 0), and only when this mode is the
    // current one.
    if (t.regim == DayTable::Regim::sRadioButton2)
        PoiskUchit(st, t, QString(), 0);
    focusLesson(t, i, j);
}

void RBut4Click(const ProgramState &st, DayTable &t, int i, int j)
{
    if (t.regim == DayTable::Regim::sRadioButton4)
        PoiskUchit(st, t, t.contains(i, j) ? t.cell(i, j).uch : QString(), 0);
    focusLesson(t, i, j);
}

void setRegim(ProgramState &st, DayTable &t, DayTable::Regim r)
{
    // Choosing the mode already set changes nothing and repaints nothing.
    if (t.regim == r)
        return;
    t.regim = r;
    // While radio_but_click is nonzero, only the mode is recorded and the table is not repainted.
    if (st.radio_but_click != 0)
        return;
    switch (r) {
    case DayTable::Regim::sRadioButton2:
        RBut2Click(st, t, 1, 1);
        break;
    case DayTable::Regim::sRadioButton4:
        RBut4Click(st, t, 1, 1);
        break;
    case DayTable::Regim::sRadioButton3:
        PoiskUchit(st, t, QString(), 0);
        focusLesson(t, 1, 1);
        break;
    }
}

} // namespace raspedit

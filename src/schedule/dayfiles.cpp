// Day files: writing, reading, conversion of the older layout, clearing,
// loading with the analyses, the two date pickers and the removal of old files.
#include "schedule/dayfiles.h"

#include "core/cp1251.h"
#include "core/helpers.h"
#include "refdata/database.h"
#include "refdata/loading.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/pausepoint.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace raspedit {

namespace {

// The first line of every current-layout file; isCurrentLayout compares the whole first line with
// it.
const QString kVer = u"ver.2.0"_s;
const QByteArray kCrLf = "\r\n";

// The rows and columns used never exceed the state's counts or the table's size, and negative
// counts give 0.
int usedRows(const ProgramState &st, const DayTable &t) { return std::clamp(st.max_ur, 0, t.rows()); }
int usedCols(const ProgramState &st, const DayTable &t) { return std::clamp(st.klassvis, 0, t.cols()); }

// The class name is the second field of its record; a missing or one-field record gives an empty
// name.
QString rawClassName(const ProgramState &st, int j) // j 1-based
{
    if (j < 1 || j > st.mas_Klass.size())
        return {};
    const QStringList &rec = st.mas_Klass[j - 1];
    return rec.size() > 1 ? rec[1] : QString();
}

// Takes the text before the next separator and drops it with the separator.
// Without a separator the field is empty and nothing is consumed.
QString nextField(QString &line, QChar sep)
{
    // Line "a#b#" gives "a" and leaves "b#"; line "c" gives an empty field and stays "c".
    const qsizetype p = line.indexOf(sep);
    if (p < 0)
        return {};
    QString f = line.left(p);
    line.remove(0, p + 1);
    return f;
}

// Sequential reader over the lines of a file's text (line breaks CR LF, LF or
// CR); past the end it gives empty lines. Lines are cut out only when read, so
// a file of nothing but line breaks costs no more than its text.
class LineReader
{
public:
    // Only a reference to the text is kept, so the QString passed in must outlive the reader.
    explicit LineReader(const QString &text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    QString next()
    {
        const qsizetype n = m_text.size();
        if (m_pos >= n)
            return {};
        qsizetype i = m_pos;
        while (i < n && m_text[i] != u'\r' && m_text[i] != u'\n')
            ++i;
        QString line = m_text.mid(m_pos, i - m_pos);
        // A CR LF pair is one break, while a lone CR or LF also ends a line, so "a\r\rb" gives
        // three lines.
        if (i < n && m_text[i] == u'\r' && i + 1 < n && m_text[i + 1] == u'\n')
            ++i;
        // A break at the very end gives no empty last line: after "a\n", atEnd is already true.
        m_pos = i + 1;
        ++m_lines;
        return line;
    }
    // Lines of the text read so far (the empty lines given past its end not counted).
    qint64 linesRead() const { return m_lines; }
    // Does nothing for n <= 0 and stops at the end of the text.
    void skip(qint64 n)
    {
        for (; n > 0 && !atEnd(); --n)
            next();
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
    qint64 m_lines = 0;
};

bool readAll(const QString &path, QByteArray &bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Не удалось открыть файл %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    // The size is checked before and after reading. Reading at most kMaxDayFileSize + 1 bytes also
    // catches a file that grew past the limit after the first check.
    if (f.size() > kMaxDayFileSize) {
        if (error)
            *error = u"Файл %1 слишком велик для файла расписания"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    bytes = f.read(kMaxDayFileSize + 1);
    if (bytes.size() > kMaxDayFileSize) {
        if (error)
            *error = u"Файл %1 слишком велик для файла расписания"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    // Unbuffered, so a write cut short (a full disk) is seen before the rename:
    // a buffered write can lose its tail at commit and still report success.
    QSaveFile f(path);
    const auto failed = [&] {
        if (error)
            *error = u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    pausePoint("file-open");
    // Both the count written and the file's size must equal the data length before commit replaces
    // the target.
    if (f.write(bytes) != bytes.size() || f.size() != bytes.size())
        return failed();
    pausePoint("file-commit");
    if (!f.commit())
        return failed();
    pausePoint("file-committed");
    return true;
}

// "все", "нет", "строка 1 из R" or "строки 1–k из R" for k of R rows read.
QString rowsRead(qint64 k, qint64 R)
{
    // Examples: k 3 of R 5 gives the range wording 1–3 of 5, and k at or past R gives the word for
    // all.
    if (k >= R)
        return u"все"_s;
    if (k <= 0)
        return u"нет"_s;
    if (k == 1)
        return u"строка 1 из %1"_s.arg(R);
    return u"строки 1–%1 из %2"_s.arg(k).arg(R);
}

// What a current-layout file of n lines holds of the 2 * Rf + 4 its second
// line announces; empty when nothing is missing.
QString truncationText(qint64 n, qint64 Rf)
{
    // A full file has a version line, a counts line, class names, Rf lesson rows, Rf room rows and
    // the note: 2 * Rf + 4 lines.
    const qint64 expected = 2 * Rf + 4;
    if (n >= expected)
        return {};
    const QString head = u"он обрывается (строк %1 из %2).\r"_s.arg(n).arg(expected);
    if (n < 4) // not even the class names and a lesson row
        return head + u"Ничего не загружено."_s;
    // With Rf 5 and n 10, lessons = clamp(7, 0, 5) = 5 and rooms = clamp(2, 0, 5) = 2. The message
    // reports all lessons, room rows 1–2 of 5 and no note.
    const qint64 lessons = std::clamp<qint64>(n - 3, 0, Rf);
    const qint64 rooms = std::clamp<qint64>(n - 3 - Rf, 0, Rf);
    return head + u"Загружено: уроки — %1, кабинеты — %2, заметка — нет."_s.arg(rowsRead(lessons, Rf),
                                                                               rowsRead(rooms, Rf));
}

// The first line holds "|"-terminated fields, the file is text, and a line
// "~end~" closes it: a whole file of the older layout.
bool isWholeOldLayout(const QString &first, const QByteArray &bytes)
{
    // The cheap checks run first; only then is the whole text decoded and scanned for the closing
    // line.
    if (!first.contains(u'|') || bytes.contains('\0'))
        return false;
    const QString text = cp1251::decode(bytes);
    LineReader in(text);
    while (!in.atEnd())
        if (in.next() == u"~end~"_s)
            return true;
    return false;
}

QString firstLine(const QByteArray &bytes)
{
    qsizetype end = 0;
    // The first line is cut on raw bytes, and only that part is decoded.
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    return cp1251::decode(bytes.left(end));
}

// Appends "field#" (or "field|") for every field and a line break.
void appendLine(QByteArray &out, const QStringList &fields, char sep)
{
    for (const QString &f : fields) {
        out += cp1251::encode(f);
        out += sep;
    }
    out += kCrLf;
}

} // namespace

QString dayFileName(QDate d) { return u"r_data/"_s + shortDate(d) + u".ini"_s; }

QString dayFilePath(const ProgramState &st, const QString &s) { return st.adr + u'/' + s; }

QString noScheduleMessage(QDate d) { return u"А расписания на "_s + shortDate(d) + u" не существует"_s; }

// Same line-break rules as LineReader, but all lines are returned at once: a trailing break adds
// no empty line, and an empty text gives an empty list.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QByteArray formatDayFile(const ProgramState &st, const DayTable &t)
{
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    QByteArray out;
    out.reserve(64 + 2 * R * C * 8);
    // The layout written is: version, "R#C#", class names, R lesson rows, R room rows, then the
    // note lines joined on one '#'-terminated line.
    out += cp1251::encode(kVer) + kCrLf;
    out += QByteArray::number(R) + '#' + QByteArray::number(C) + '#' + kCrLf;
    QStringList f;
    f.reserve(C);
    for (int j = 1; j <= C; ++j)
        f.append(rawClassName(st, j));
    appendLine(out, f, '#');
    for (int r = 1; r <= R; ++r) {
        f.clear();
        for (int j = 1; j <= C; ++j) {
            // A lesson cell holding a single space is written as an empty field.
            const QString &ur = t.cell(r, j).ur;
            f.append(ur == u" "_s ? QString() : ur);
        }
        appendLine(out, f, '#');
    }
    for (int r = 1; r <= R; ++r) {
        f.clear();
        for (int j = 1; j <= C; ++j)
            f.append(t.cell(r, j).kab);
        appendLine(out, f, '#');
    }
    // Each note line ends in '#' on this one line; RaspLoad splits them apart again.
    appendLine(out, t.sMemo1, '#');
    return out;
}

bool RaspSave(const ProgramState &st, DayTable &t, Prompt &prompt, const QString &s, const QString &soob,
              QString *badCopy)
{
    if (badCopy)
        badCopy->clear();
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    // Single-space cells are cleared in the table itself, so the table matches what is saved.
    for (int r = 1; r <= R; ++r)
        for (int j = 1; j <= C; ++j)
            if (t.cell(r, j).ur == u" "_s)
                t.cell(r, j).ur.clear();
    const QString path = dayFilePath(st, s);
    QString error;
    // A file of this date that cannot be read is kept beside the new one.
    if (QFileInfo(path).isFile() && !dayFileDamage(path).isEmpty()) {
        // The damaged file is copied before it is overwritten. If keeping the copy fails, the save
        // stops and nothing is written.
        const QString copy = keepDamagedCopy(path, &error);
        if (copy.isEmpty()) {
            prompt.Rct_SoobPokaz(error, Prompt::Error);
            return false;
        }
        if (badCopy)
            *badCopy = copy;
    }
    if (!writeAtomically(path, formatDayFile(st, t), &error)) {
        prompt.Rct_SoobPokaz(error, Prompt::Error);
        return false;
    }
    // The success text is shown at level 0, not as an error.
    prompt.Rct_SoobPokaz(soob, 0);
    return true;
}

QString dayFileDamage(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (!readAll(path, bytes, &error))
        return error;
    const QString native = QDir::toNativeSeparators(path);
    // Parsing with zero rows and columns checks only the counts line and the line count, so a cut
    // file yields its damage text.
    if (isCurrentLayout(bytes)) {
        TMasRecord2 m;
        QString damage;
        if (!parseDayFile(bytes, 0, 0, 0, m, &error, &damage))
            return error;
        return damage.isEmpty() ? QString() : u"Файл %1 повреждён: "_s.arg(native) + damage;
    }
    const QString first = firstLine(bytes);
    // A whole old-layout file counts as undamaged. A '|' first line without "~end~" is reported as
    // cut. Anything else, including bytes with a NUL, is reported as not a schedule.
    if (isWholeOldLayout(first, bytes))
        return {};
    if (first.contains(u'|') && !bytes.contains('\0'))
        return u"Файл %1 повреждён: в нём нет последней строки «~end~» файла расписания старого формата."_s.arg(
            native);
    return u"Файл %1 повреждён: это не файл расписания"_s.arg(native);
}

QString damagedCopyPath(const QString &path)
{
    QByteArray bytes;
    const bool readable = readAll(path, bytes, nullptr);
    // Tries name.bad, then name.2.bad, name.3.bad and so on. An existing copy with identical bytes
    // is reused, so saving over the same damaged file twice makes one copy. After 999 tries the
    // first name is returned.
    for (int n = 1; n < 1000; ++n) {
        const QString copy = n == 1 ? path + u".bad"_s : path + u".%1.bad"_s.arg(n);
        if (!QFileInfo::exists(copy))
            return copy;
        // A copy of these very bytes is already there.
        QByteArray other;
        if (readable && readAll(copy, other, nullptr) && other == bytes)
            return copy;
    }
    return path + u".bad"_s;
}

QString keepDamagedCopy(const QString &path, QString *error)
{
    const QString copy = damagedCopyPath(path);
    QByteArray bytes;
    if (!readAll(path, bytes, error))
        return {};
    QByteArray existing;
    // When the copy already holds these bytes, nothing is written.
    if (QFileInfo::exists(copy) && readAll(copy, existing, nullptr) && existing == bytes)
        return copy;
    QString why;
    if (!writeAtomically(copy, bytes, &why)) {
        if (error)
            *error = u"Повреждённый файл %1 не удалось сохранить в копию: %2\rРасписание не сохранено."_s.arg(
                QDir::toNativeSeparators(path), why);
        return {};
    }
    return copy;
}

bool parseDayFile(const QByteArray &bytes, int max_ur, int klassvis, int zagruz_kab, TMasRecord2 &out,
                  QString *error, QString *damage)
{
    if (damage)
        damage->clear();
    // Counts are clamped so a negative or oversized max_ur cannot size the array wrongly.
    max_ur = std::clamp(max_ur, 0, kMaxUrLimit);
    klassvis = std::max(klassvis, 0);
    out.clear();
    // The out layout is: row 0 class names, rows 1..max_ur lessons, rows max_ur+1..2*max_ur rooms,
    // and row 2*max_ur+1 column 1 the note. Column 0 is unused, and there are at least two columns
    // so the note cell always exists.
    const int width = std::max(klassvis + 1, 2);
    out.resize(2 * max_ur + 2);
    for (QStringList &row : out)
        row.resize(width);

    const QString text = cp1251::decode(bytes);
    LineReader in(text);
    // The header line is consumed but not compared here.
    in.next(); // "ver.2.0"
    QString line2 = in.next();
    const QString origLine2 = line2;
    bool okR = false, okC = false;
    // Both counts must be '#'-terminated integers of 0 or more: "8#12#" gives Rf 8 and Cf 12,
    // while "8#" or "x#12#" is refused.
    const bool hasR = line2.contains(u'#');
    const int Rf = nextField(line2, u'#').toInt(&okR);
    const bool hasC = line2.contains(u'#');
    const int Cf = nextField(line2, u'#').toInt(&okC);
    if (!hasR || !hasC || !okR || !okC || Rf < 0 || Cf < 0) {
        if (error)
            *error = u"Файл расписания повреждён: во второй строке «%1» нет числа уроков и числа классов"_s.arg(
                origLine2.left(40));
        return false;
    }
    // Only rows and columns that fit the caller's sizes are kept. With Rf 10 and max_ur 8, lesson
    // rows 9 and 10 are skipped so the room rows still line up.
    const int R = std::min(Rf, max_ur);
    const int C = std::min(Cf, klassvis);

    QString l = in.next();
    for (int i = 1; i <= C; ++i)
        out[0][i] = nextField(l, u'#');
    for (int r = 1; r <= R; ++r) {
        l = in.next();
        for (int i = 1; i <= C; ++i)
            out[r][i] = nextField(l, u'#');
    }
    in.skip(qint64(Rf) - R);
    for (int r = 1; r <= R; ++r) {
        l = in.next();
        // Room lines are read even when zagruz_kab is not 1, keeping the position right for the
        // note.
        if (zagruz_kab == 1)
            for (int i = 1; i <= C; ++i)
                out[max_ur + r][i] = nextField(l, u'#');
    }
    in.skip(qint64(Rf) - R);
    out[2 * max_ur + 1][1] = in.next();
    // linesRead counts only lines actually present, so it measures how far the file falls short of
    // what its counts line announces.
    if (damage)
        *damage = truncationText(in.linesRead(), Rf);
    return true;
}

bool ZapolnitMasRasp(ProgramState &st, const QString &s, int zagruz_kab, QString *error, QString *damage)
{
    if (damage)
        damage->clear();
    QByteArray bytes;
    // A failed read still resets masNewRasp to empty arrays of the state's size.
    if (!readAll(dayFilePath(st, s), bytes, error)) {
        // Nothing of a previously read file may remain.
        parseDayFile({}, st.max_ur, st.klassvis, 0, st.masNewRasp, nullptr);
        return false;
    }
    TMasRecord2 m;
    // The parse goes into a temporary that is then moved in, so masNewRasp is replaced even when
    // parsing fails.
    const bool ok = parseDayFile(bytes, st.max_ur, st.klassvis, zagruz_kab, m, error, damage);
    st.masNewRasp = std::move(m);
    return ok;
}

bool isCurrentLayout(const QByteArray &bytes) { return firstLine(bytes) == kVer; }

QByteArray convertOldLayout(const QByteArray &bytes, int max_ur, const QStringList &klassNames)
{
    max_ur = std::clamp(max_ur, 0, kMaxUrLimit);
    const int klassvis = int(klassNames.size());
    const QString text = cp1251::decode(bytes);

    // Survey: columns from line 1, rows from the lines before "~end~" (or the end).
    LineReader survey(text);
    int Cf = -1;
    qint64 before = 0;
    for (bool first = true; !survey.atEnd(); first = false) {
        const QString l = survey.next();
        // The column count is one less than the number of '|' in the first line, whose leading
        // field is skipped later: "x|A|B|" gives 2.
        if (first)
            Cf = int(l.count(u'|')) - 1;
        if (l == u"~end~"_s)
            break;
        ++before;
    }
    // The lines before "~end~" are N lesson lines, N room lines and the note: 17 lines give N 8.
    const qint64 N = (before - 1) / 2;

    TMasRecord2 w(2 * max_ur + 2, QStringList(klassvis + 1));
    const int R = int(std::min<qint64>(N, max_ur));
    const int C = std::min(Cf, klassvis);
    LineReader in(text);
    for (int k = 1; k <= R; ++k) {
        QString l = in.next();
        nextField(l, u'|'); // leading field
        for (int j = 1; j <= C; ++j)
            w[k][j] = nextField(l, u'|');
    }
    // Lesson lines beyond max_ur are skipped so the room lines start in the right place.
    in.skip(N - R);
    for (int k = 1; k <= R; ++k) {
        QString l = in.next();
        for (int j = 1; j <= C; ++j)
            w[max_ur + k][j] = nextField(l, u'|');
    }
    in.skip(N - R);
    const QString note = in.next();

    // A single space in any lesson or room cell becomes empty.
    for (int i = 1; i <= 2 * max_ur; ++i)
        for (int j = 1; j <= klassvis; ++j)
            if (w[i][j] == u" "_s)
                w[i][j].clear();

    QByteArray out;
    out += cp1251::encode(kVer) + kCrLf;
    // The new file always announces max_ur rows and every class, with empty fields wherever the
    // old file had fewer.
    out += QByteArray::number(max_ur) + '#' + QByteArray::number(klassvis) + '#' + kCrLf;
    appendLine(out, klassNames, '#');
    for (int i = 1; i <= 2 * max_ur; ++i)
        appendLine(out, w[i].mid(1), '#');
    out += cp1251::encode(note) + kCrLf;
    return out;
}

bool StaroeRaspConvert(ProgramState &st, Database &db, const QString &s, QString *error)
{
    const QString path = dayFilePath(st, s);
    QByteArray bytes;
    if (!readAll(path, bytes, error))
        return false;
    // Only a whole file of the older layout is rewritten: its first line holds
    // "|"-terminated fields, it is text and its closing "~end~" line is there.
    // Anything else is left untouched, so a damaged or cut file is never
    // overwritten with what little could be read of it.
    const QString first = firstLine(bytes);
    if (!first.contains(u'|') || bytes.contains('\0')) {
        if (error)
            *error = u"Файл %1 повреждён: это не файл расписания"_s.arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!isWholeOldLayout(first, bytes)) {
        if (error)
            *error = u"Файл %1 повреждён: в нём нет последней строки «~end~» старого формата. "
                     u"Файл оставлен без изменений."_s.arg(QFileInfo(path).fileName());
        return false;
    }
    // Class names come from the database, so the list is reloaded before converting.
    if (!loadMasKlass(st, db)) {
        if (error)
            *error = u"Не удалось прочитать список классов: %1"_s.arg(db.lastError());
        return false;
    }
    // Without a class column the rewritten file would hold none of the old
    // lessons: the file is kept as it is until classes exist.
    if (st.klassvis <= 0 || st.classCount() == 0) {
        if (error)
            *error = u"Файл %1 в старом формате не преобразован: нет ни одного класса"_s.arg(
                QDir::toNativeSeparators(path));
        return false;
    }
    QStringList names;
    const int klassvis = st.klassvis;
    for (int j = 1; j <= klassvis; ++j)
        names.append(rawClassName(st, j));
    // The file is rewritten in place, and only as a whole; a failed write leaves the old file.
    return writeAtomically(path, convertOldLayout(bytes, st.max_ur, names), error);
}

void clearCells(const ProgramState &st, DayTable &t)
{
    t.sLabel7.clear();
    t.sMemo1.clear();
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    for (int i = 1; i <= R; ++i) {
        // Frozen rows are released for every used row.
        t.setFrozen(i, false);
        for (int j = 1; j <= C; ++j) {
            DayCell &c = t.cell(i, j);
            c.urVisible = true;
            c.ur.clear();
            c.urColor = kFontBlack;
            c.fill = kFillWhite;
            c.styl = kStylOrdinary;
            c.kab.clear();
            c.uch.clear();
            c.imgVisible = false;
            c.labVisible = false;
            c.oknaVisible = false;
        }
    }
}

void RaspClear(ProgramState &st, DayTable &t, DayAnalysis &an)
{
    clearCells(st, t);
    // VtorayaSmenaBlok(1) then clears every lock and re-applies the subject locks.
    an.VtorayaSmenaBlok(1);
}

void applyMaxUrVsego(const ProgramState &st, DayTable &t)
{
    // CBox22 changes only when the result reports a second shift; otherwise it keeps its value.
    const MaxUrResult m = MaxUrVsego(st, t);
    t.CBox12 = m.r1;
    if (m.secondShift)
        t.CBox22 = m.r2;
}

bool RaspLoad(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, Prompt &prompt, const QString &s,
              int zagruz_kab)
{
    // The table is cleared first, so any failure below leaves it empty; openOtherDate restores its
    // copy in that case.
    RaspClear(st, t, an);
    const QString path = dayFilePath(st, s);
    QString error;
    QByteArray head;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            prompt.Rct_SoobPokaz(u"Не удалось открыть файл %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString()),
                                 Prompt::Error);
            return false;
        }
        // The first 64 bytes are enough to tell the layout from the first line.
        head = f.read(64);
    }
    // An old-layout file is converted on disk before it is parsed.
    if (!isCurrentLayout(head) && !StaroeRaspConvert(st, db, s, &error)) {
        prompt.Rct_SoobPokaz(error, Prompt::Error);
        return false;
    }
    QString damage;
    if (!ZapolnitMasRasp(st, s, zagruz_kab, &error, &damage)) {
        prompt.Rct_SoobPokaz(error, Prompt::Error);
        return false;
    }
    // Classes are reloaded so the file's columns can be matched by name against the database's
    // current list.
    if (!loadMasKlass(st, db)) {
        prompt.Rct_SoobPokaz(u"Не удалось прочитать список классов: %1"_s.arg(db.lastError()), Prompt::Error);
        return false;
    }

    const int R = usedRows(st, t);
    const int tableCols = usedCols(st, t);
    const int maxUr = std::clamp(st.max_ur, 0, kMaxUrLimit);
    const int fileCols = int(st.masNewRasp.isEmpty() ? 0 : st.masNewRasp[0].size()) - 1;
    const int classes = std::min(st.classCount(), tableCols);
    // Columns are matched by class name, not by position. A file column named X fills every table
    // column whose class is X, so reordered classes keep their lessons, and names unknown to the
    // database are dropped.
    for (int i = 1; i <= std::min(st.klassvis, fileCols); ++i) {
        const QString &name = st.masNewRasp[0][i];
        if (name.isEmpty())
            continue; // a column the file did not supply
        for (int j = 0; j < classes; ++j) {
            if (name != rawClassName(st, j + 1))
                continue;
            for (int k = 1; k <= R; ++k) {
                t.cell(k, j + 1).ur = st.masNewRasp[k][i];
                if (zagruz_kab == 1)
                    t.cell(k, j + 1).kab = st.masNewRasp[maxUr + k][i];
            }
        }
    }

    // The note: "#"-terminated lines; a text without "#" arrives whole.
    t.sMemo1.clear();
    // The note row index uses the clamped maxUr, matching parseDayFile's layout.
    QString note = st.masNewRasp[2 * maxUr + 1][1];
    // "a#b#" gives two note lines; text after the last '#' is not added.
    if (note.contains(u'#')) {
        while (note.contains(u'#'))
            t.sMemo1.append(nextField(note, u'#'));
    } else {
        t.sMemo1 = splitLines(note);
        if (!note.isEmpty() && t.sMemo1.isEmpty())
            t.sMemo1.append(note);
    }

    // The analyses run in a fixed order once the cells are filled: teacher hints, room
    // coincidences, subject ticks, locks on rows 1..max_ur, totals, the teacherless list,
    // second-shift locks, then gap markers if CheckBox4 is on.
    an.PoiskUchit(QString(), 1);
    an.KabPoisk(1, 0, QString());
    an.sCheckListBox1Checked();
    an.CheckList(0, 1, -1, st.max_ur);
    applyMaxUrVsego(st, t);
    st.chek_pderm = 1;
    an.NetUchit();
    an.VtorayaSmenaBlok(1);
    if (t.CheckBox4)
        an.Okna(1, -1);
    // A cut file loads what it holds, and says what is missing.
    if (!damage.isEmpty())
        prompt.Rct_SoobPokaz(u"Файл %1 повреждён: "_s.arg(QFileInfo(path).fileName()) + damage, Prompt::Error);
    return true;
}

QString forbiddenMessage(const ProgramState &st, const QString &text)
{
    return u"Содержатся запрещенные символы.\r"_s + st.soob_zapret_simv + u'\r' + zapretSimvNamed(text);
}

bool refuseForbidden(const ProgramState &st, const DayTable &t, Prompt &prompt)
{
    const int R = usedRows(st, t);
    const int C = usedCols(st, t);
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j)
            if (ZapretSimv(t.cell(i, j).ur) || ZapretSimv(t.cell(i, j).kab)) {
                const QString &bad = ZapretSimv(t.cell(i, j).ur) ? t.cell(i, j).ur : t.cell(i, j).kab;
                prompt.Rct_SoobPokaz(forbiddenMessage(st, bad), Prompt::Error);
                return true;
            }
    return false;
}

SaveResult img_SB11Click(const ProgramState &st, DayTable &t, Prompt &prompt, QDate d)
{
    if (refuseForbidden(st, t, prompt))
        return SaveResult::Forbidden;
    // Replacing a file of this date that cannot be read is said first; the
    // save keeps a copy of it.
    const QString path = dayFilePath(st, dayFileName(d));
    QString question = u"Сохранить расписание на "_s + day2(d) + u"?"_s;
    // The copy name shown is computed the same way RaspSave's keepDamagedCopy will compute it.
    if (QFileInfo(path).isFile() && !dayFileDamage(path).isEmpty())
        question = u"Файл расписания на "_s + day2(d) + u" ("_s + shortDate(d) +
                   u") повреждён и будет заменён.\rЕго копия останется в файле "_s +
                   QFileInfo(damagedCopyPath(path)).fileName() + u".\r\n"_s + question;
    // Answering no returns Cancelled with nothing written.
    if (!Prompt::yes(prompt.Dial(question)))
        return SaveResult::Cancelled;
    return RaspSave(st, t, prompt, dayFileName(d), u"Расписание на "_s + day2(d) + u" успешно сохранено"_s)
               ? SaveResult::Saved
               : SaveResult::Failed;
}

bool img_SB10Click(ProgramState &st, DayTable &t, DayAnalysis &an, Prompt &prompt, bool gridTab)
{
    if (!Prompt::yes(prompt.Dial(u"Несохраненные данные будут удалены.\r\nОчистить?"_s)))
        return false;
    RaspClear(st, t, an);
    // On the grid tab, the chosen weekday's grid arrays are also blanked, within both the table's
    // used size and each array's own size.
    if (gridTab && st.vibr_den_set >= 1 && st.vibr_den_set <= kWeekdays) {
        for (TMasRecord2 *m : {&st.Setka[st.vibr_den_set].SetkaMasUr, &st.Setka[st.vibr_den_set].SetkaMasKab})
            for (int i = 1; i <= usedRows(st, t) && i < m->size(); ++i)
                for (int j = 1; j <= usedCols(st, t) && j < (*m)[i].size(); ++j)
                    (*m)[i][j].clear();
    }
    applyMaxUrVsego(st, t);
    return true;
}

PickerResult openOtherDate(ProgramState &st, Database &db, DayTable &t, DayAnalysis &an, Prompt &prompt, QDate d)
{
    if (!Prompt::yes(prompt.Dial(u"Все несохраненные изменения будут удалены.\r\nПродолжить?"_s)))
        return PickerResult::Cancelled;
    PickerResult res = PickerResult::Loaded;
    const QString s = dayFileName(d);
    if (QFileInfo::exists(dayFilePath(st, s))) {
        // A file that cannot be read ends the operation with the table as it
        // was: a cleared table saved later would overwrite a day that may
        // still be recovered.
        const DayTable before = t;
        if (!RaspLoad(st, db, t, an, prompt, s, 1)) {
            t = before;
            return PickerResult::Failed;
        }
    } else {
        RaspClear(st, t, an);
        prompt.Rct_SoobPokaz(noScheduleMessage(d), 0);
        an.VtorayaSmenaBlok(1);
        res = PickerResult::Missing;
    }
    // Focus moves to the first lesson cell only when it exists and is visible, and the label then
    // shows its teacher.
    if (t.rows() >= 1 && t.cols() >= 1 && st.klassvis >= 1 && t.cell(1, 1).urVisible) {
        t.focus = {DayFocus::Lesson, 1, 1};
        t.RamkaRow = t.RamkaCol = 1;
        t.sLabel7 = t.cell(1, 1).uch;
    }
    return res;
}

QStringList pruneOldFiles(const QString &adr, QDate before)
{
    struct Set
    {
        QString folder;
        QString ext;
    };
    const Set sets[] = {{adr + u"/r_data"_s, u".ini"_s},
                        {adr + u"/raspisanie"_s, u".docx"_s},
                        {adr + u"/raspisanie"_s, u".xlsx"_s}};
    QStringList removed;
    for (const Set &set : sets) {
        if (!QDir(set.folder).exists())
            continue;
        // Subfolders are searched too, but removal uses the name inside the set's own folder.
        QDirIterator it(set.folder, {u"*"_s + set.ext}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        // The extension matches in any letter case, as the pattern does; the
        // file removed is the one of that name in the set's folder, with the
        // extension spelt as found (or in lower case).
        QList<std::pair<QString, QString>> names; // name, extension as found
        while (it.hasNext()) {
            const QString file = QFileInfo(it.next()).fileName();
            if (!file.endsWith(set.ext, Qt::CaseInsensitive))
                continue;
            const qsizetype cut = file.size() - set.ext.size();
            names.append({file.left(cut), file.mid(cut)});
        }
        for (const auto &[name, ext] : std::as_const(names)) {
            // A name is tried first as a short date, then as d.M.yyyy. Names that are not dates,
            // and dates on or after `before`, are kept.
            QDate d = parseShortDate(name);
            if (!d.isValid())
                d = QDate::fromString(name, u"d.M.yyyy"_s);
            if (!d.isValid() || d >= before)
                continue;
            // The extension as found is tried first, then the set's lower-case one; the first
            // successful removal ends the attempt.
            for (const QString &e : {ext, set.ext}) {
                const QString path = set.folder + u'/' + name + e;
                if (QFile::exists(path) && QFile::remove(path)) {
                    removed.append(path);
                    break;
                }
            }
        }
    }
    return removed;
}

} // namespace raspedit

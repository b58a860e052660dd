// The server's data folder.
#include "schoolstore.h"

#include "core/helpers.h"
#include "foldersync.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace raspedit {

bool parsePayload(const QString &payload, PublishedDay &out)
{
    // The payload is the class list, "||", then the rows; for two classes it reads "5А$5Б$||"
    // followed by rows like "a$b$c$d$e$f$|", every field closed by its own '$' and every row by
    // '|'.
    const qsizetype sep = payload.indexOf(QLatin1String("||"));
    if (sep < 0)
        return false;
    QStringList classes = payload.left(sep).split(u'$');
    // The class list must end with '$', so its last split piece is empty and is dropped; an empty
    // list before "||" gives zero classes.
    if (classes.last().isEmpty())
        classes.removeLast();
    else
        return false;
    if (classes.size() > SchoolStore::kMaxClasses)
        return false;
    // A trailing '|' is required, so the last split piece must be empty; the rows count after it
    // is dropped.
    QStringList rows = payload.mid(sep + 2).split(u'|');
    if (!rows.last().isEmpty())
        return false;
    rows.removeLast();
    if (rows.size() > 16)
        return false;
    // out is filled while rows are checked, so on a false return it may already hold the classes
    // and some rows.
    out.classes = classes;
    out.rows.clear();
    for (const QString &r : std::as_const(rows)) {
        QStringList v = r.split(u'$');
        // Each row carries three fields a class plus the closing empty piece: two classes give
        // 3*2+1 = 7 pieces, and fields j*3 to j*3+2 are the lesson, room and teachers of class j.
        if (v.size() != 3 * classes.size() + 1 || !v.last().isEmpty())
            return false;
        QList<PublishedDay::Cell> row;
        for (qsizetype j = 0; j < classes.size(); ++j)
            row.append({v[3 * j], v[3 * j + 1], v[3 * j + 2]});
        out.rows.append(row);
    }
    return true;
}

const PublMark *PublishedDay::markAt(int row, int col) const
{
    // A linear scan over marks; the first mark on that cell wins.
    for (const PublMark &m : marks)
        if (m.row == row && m.col == col)
            return &m;
    return nullptr;
}

SchoolStore::SchoolStore(QString dir)
    : m_dir(std::move(dir)), m_accounts(QDir(m_dir).filePath(QStringLiteral("accounts.json")))
{
}

bool SchoolStore::prepare()
{
    const QDir d(m_dir);
    if (!d.mkpath(QStringLiteral("days")) || !d.mkpath(QStringLiteral("zametki"))) {
        m_error = QStringLiteral("Не удалось создать папку данных %1").arg(m_dir);
        return false;
    }
    if (!m_accounts.load()) {
        m_error = m_accounts.error();
        return false;
    }
    return true;
}

QString SchoolStore::dayPath(QDate d) const
{
    return QDir(m_dir).filePath(QStringLiteral("days/") + shortDate(d) + QStringLiteral(".txt"));
}

QString SchoolStore::marksPath(QDate d) const
{
    return QDir(m_dir).filePath(QStringLiteral("days/") + shortDate(d) + QStringLiteral(".zameny.json"));
}

QString SchoolStore::notesPath() const
{
    return QDir(m_dir).filePath(QStringLiteral("zametki/data.ini"));
}

bool SchoolStore::writeFile(const QString &path, const QByteArray &data)
{
    // Counted before the attempt, so a failed write also moves changes().
    ++m_changes;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit() || !syncFolderOf(path)) {
        m_error = QStringLiteral("Не удалось записать %1").arg(path);
        return false;
    }
    return true;
}

bool SchoolStore::publish(QDate d, const QString &login, const QString &payload)
{
    // The day file is three parts: the login line, the publication time in ISO form, then the
    // payload as sent; day() splits it at the first two newlines.
    const QByteArray data = (login + u'\n' + QDateTime::currentDateTime().toString(Qt::ISODate) + u'\n' + payload).toUtf8();
    // The payload is stored as given; its shape is checked only when day() reads it back.
    if (!d.isValid() || !writeFile(dayPath(d), data))
        return false;
    // Left behind only if this fails; the digest keeps it off the new day.
    QFile::remove(marksPath(d));
    return true;
}

bool SchoolStore::withdraw(QDate d)
{
    // Counted before the removal, so a withdraw of a day that was never published also moves
    // changes().
    ++m_changes;
    if (!d.isValid() || !QFile::remove(dayPath(d)))
        return false;
    QFile::remove(marksPath(d));
    syncFolderOf(dayPath(d)); // the removal is done either way; this makes it last
    return true;
}

bool SchoolStore::setMarks(QDate d, const QString &digest, const QList<PublMark> &marks)
{
    PublishedDay day;
    if (!this->day(d, day)) {
        m_error = QStringLiteral("Расписание на %1 не опубликовано").arg(shortDate(d));
        return false;
    }
    if (digest != day.digest) {
        m_error = QStringLiteral("Отметки замен относятся не к опубликованному расписанию на %1").arg(shortDate(d));
        return false;
    }
    // An empty list drops the marks file; a missing file is not an error.
    if (marks.isEmpty()) {
        ++m_changes;
        if (QFile::exists(marksPath(d)) && !QFile::remove(marksPath(d))) {
            m_error = QStringLiteral("Не удалось удалить %1").arg(marksPath(d));
            return false;
        }
        return true;
    }
    // The marks are turned into text by publMarksJson and parsed back into a JSON array so they
    // sit as a real array in the stored object.
    const QJsonObject o{{QStringLiteral("digest"), digest},
                        {QStringLiteral("marks"), QJsonDocument::fromJson(publMarksJson(marks).toUtf8()).array()}};
    return writeFile(marksPath(d), QJsonDocument(o).toJson(QJsonDocument::Indented));
}

QList<QDate> SchoolStore::dates() const
{
    QList<QDate> r;
    const QStringList files =
        QDir(QDir(m_dir).filePath(QStringLiteral("days"))).entryList({QStringLiteral("*.txt")}, QDir::Files);
    for (const QString &f : files) {
        // chopped(4) strips ".txt"; the marks files end in ".json" and are not listed.
        const QDate d = parseShortDate(f.chopped(4));
        if (d.isValid())
            r.append(d);
    }
    std::sort(r.begin(), r.end(), std::greater<>());
    return r;
}

bool SchoolStore::day(QDate d, PublishedDay &out) const
{
    QFile f(dayPath(d));
    // Days larger than 8 MiB are not read.
    if (!d.isValid() || !f.open(QIODevice::ReadOnly) || f.size() > 8 * 1024 * 1024)
        return false;
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype a = text.indexOf(u'\n');
    const qsizetype b = a < 0 ? -1 : text.indexOf(u'\n', a + 1);
    if (b < 0 || !parsePayload(text.mid(b + 1), out))
        return false;
    out.login = text.left(a);
    out.published = QDateTime::fromString(text.mid(a + 1, b - a - 1), Qt::ISODate);
    // The digest is taken from the stored payload, the same text the marks file must name to be
    // shown.
    out.digest = publDigest(text.mid(b + 1));
    out.marks.clear();
    QFile m(marksPath(d));
    if (m.open(QIODevice::ReadOnly) && m.size() <= 8 * 1024 * 1024) {
        const QJsonObject o = QJsonDocument::fromJson(m.readAll()).object();
        QList<PublMark> marks;
        // The cell count (rows times classes, e.g. 3 rows of 2 classes give 6) bounds the marks
        // parsePublMarks accepts, capped at 100000.
        const int cells = int(std::min<qsizetype>(out.rows.size() * out.classes.size(), 100000));
        // A marks file from another publication, or one that fails to parse, leaves marks empty
        // but still returns true.
        if (o.value(QStringLiteral("digest")).toString() == out.digest &&
            parsePublMarks(QString::fromUtf8(QJsonDocument(o.value(QStringLiteral("marks")).toArray()).toJson(
                               QJsonDocument::Compact)),
                           marks, cells))
            for (const PublMark &k : std::as_const(marks))
                if (k.row <= out.rows.size() && k.col <= out.classes.size() && out.classes.at(k.col - 1) == k.klass &&
                    !out.markAt(k.row, k.col))
                    out.marks.append(k);
    }
    return true;
}

QByteArray SchoolStore::notesFile() const
{
    QFile f(notesPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most four times kMaxNotesFile is read; a missing file gives an empty array.
    return f.read(4 * kMaxNotesFile);
}

bool SchoolStore::addNote(const Note &n)
{
    const QByteArray old = notesFile();
    // The limit is checked on the file before the new line, so the file can end up somewhat beyond
    // kMaxNotesFile.
    if (old.size() > kMaxNotesFile) {
        m_error = QStringLiteral("Слишком много заметок: удалите старые");
        return false;
    }
    return writeFile(notesPath(), old + noteLine(n).toUtf8());
}

bool SchoolStore::deleteNote(const QString &key)
{
    // The file is rebuilt from the parsed notes, so what parseNotes does not return is not written
    // back; every note with the key is removed, and nothing is written when none had it.
    const QList<Note> notes = parseNotes(QString::fromUtf8(notesFile()));
    QByteArray kept;
    bool found = false;
    for (const Note &n : notes) {
        if (n.key() == key)
            found = true;
        else
            kept += noteLine(n).toUtf8();
    }
    return found && writeFile(notesPath(), kept);
}

} // namespace raspedit

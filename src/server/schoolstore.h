// The data folder of the school server:
//   days/dd.MM.yyyy.txt   one published day: login, time of publication, the payload
//   days/dd.MM.yyyy.zameny.json  the marks of its substituted lessons, if any:
//                         {"digest": publDigest of the payload, "marks": [...]};
//                         dropped when the day is published again or withdrawn,
//                         and never shown with a publication it does not match
//   zametki/data.ini      the notes file, as the program reads it
//   accounts.json         staff accounts (see accounts.h)
// Every file is written to a temporary file and renamed into place, so a
// failed or interrupted write keeps the previous version whole; the folder is
// synced after the rename, so a write reported done survives a power cut.
#pragma once

#include "accounts.h"
#include "dispatcher.h"
#include "notes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace raspedit {

// A published day read back into a table.
struct PublishedDay
{
    QStringList classes;
    // rows[i][j]: lesson row i (from 0) of class j: lesson, room, teachers.
    struct Cell
    {
        QString ur, kab, uch;
    };
    QList<QList<Cell>> rows;
    QString login;       // who published it
    QDateTime published; // when
    // The substituted lessons, each inside the table and naming its class
    // as published; at most one a cell.
    QList<PublMark> marks;
    QString digest; // publDigest of the payload
    const PublMark *markAt(int row, int col) const; // 1-based; nullptr when none
};

// Parses the payload of "publlDisp"; false when its shape is wrong (no "||",
// a row of the wrong length, more than kMaxClasses classes or 16 rows).
bool parsePayload(const QString &payload, PublishedDay &out);

class SchoolStore
{
public:
    static constexpr int kMaxClasses = 1000;
    static constexpr qint64 kMaxNotesFile = 1024 * 1024; // no new note beyond this size

    explicit SchoolStore(QString dir);
    // Creates the folders; false with error().
    bool prepare();
    QString dir() const { return m_dir; }
    QString error() const { return m_error; }
    Accounts &accounts() { return m_accounts; }
    // Grows with every change of the days, their marks or the notes made
    // through this store: what was made of them at one value still holds.
    quint64 changes() const { return m_changes; }

    // Stores the day and drops the marks of its earlier publication.
    bool publish(QDate d, const QString &login, const QString &payload);
    // False when the day was not published (or could not be removed); its
    // marks go with it.
    bool withdraw(QDate d);
    // Stores the marks of the publication of d whose payload has `digest`
    // (an empty list drops them). False with error() (in Russian) when the
    // day is not published, the digest is another publication's, or the
    // file cannot be written; the marks kept before stay then.
    bool setMarks(QDate d, const QString &digest, const QList<PublMark> &marks);
    QList<QDate> dates() const; // newest first
    bool day(QDate d, PublishedDay &out) const;

    QByteArray notesFile() const;
    bool addNote(const Note &n);
    // Removes the notes whose key is key; false when there was none.
    bool deleteNote(const QString &key);

private:
    QString dayPath(QDate d) const;
    QString marksPath(QDate d) const;
    QString notesPath() const;
    bool writeFile(const QString &path, const QByteArray &data);

    QString m_dir;
    QString m_error;
    Accounts m_accounts;
    quint64 m_changes = 0;
};

} // namespace raspedit

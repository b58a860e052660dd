// The data folder of the school server:
//   days/dd.MM.yyyy.txt   one published day: login, time of publication, the payload
//   zametki/data.ini      the notes file, as the program reads it
//   accounts.json         staff accounts (see accounts.h)
// Every file is written to a temporary file and renamed into place, so a
// failed or interrupted write keeps the previous version whole.
#pragma once

#include "accounts.h"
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

    bool publish(QDate d, const QString &login, const QString &payload);
    // False when the day was not published (or could not be removed).
    bool withdraw(QDate d);
    QList<QDate> dates() const; // newest first
    bool day(QDate d, PublishedDay &out) const;

    QByteArray notesFile() const;
    bool addNote(const Note &n);
    // Removes the notes whose key is key; false when there was none.
    bool deleteNote(const QString &key);

private:
    QString dayPath(QDate d) const;
    QString notesPath() const;
    bool writeFile(const QString &path, const QByteArray &data);

    QString m_dir;
    QString m_error;
    Accounts m_accounts;
};

} // namespace raspedit

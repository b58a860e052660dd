// The school server's web pages: the list of published dates and one day's
// schedule with its notes and the note form. Every text that came from a
// client is escaped; notes are shown through the same safe markup as in the
// program. Pages are small, self-contained and readable on a phone (long
// words in notes wrap). A day's header reads "Расписание на пятницу, 11.12.2026".
#pragma once

#include "notes.h"
#include "schoolstore.h"

#include <QByteArray>
#include <QDate>
#include <QList>

namespace raspedit::web {

// The note colours offered by the form: the "cvet" field and a caption.
struct NoteColour
{
    const char *cvet;
    const char *caption;
};
const QList<NoteColour> &noteColours();

QByteArray indexPage(const QList<QDate> &dates);
// klass: -1 all classes, else the index of the one class shown.
QByteArray dayPage(QDate d, const PublishedDay &day, const QList<Note> &notes, int klass);
QByteArray messagePage(const QString &title, const QString &text, const QString &backHref);

} // namespace raspedit::web

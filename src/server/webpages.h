// The school server's web pages: the list of published dates and one day's
// schedule with its notes and the note form. Every text that came from a
// client is escaped; notes are shown through the same safe markup as in the
// program. Pages are small, self-contained and readable on a phone (long
// words in notes wrap). A day's header reads "Расписание на пятницу, 11.12.2026".
// A lesson whose teacher is not the grid's is marked, with its kind and what
// was planned in small text and in its hint. The day can be narrowed to one
// class or to one teacher's lessons (with the class of each and the gaps
// between them) by a form that works without scripts.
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
// What of the day is shown: empty fields do not narrow it. klass is a class
// name and teacher a teacher's name as published (exact, after trimming).
// With both, the teacher's lessons in that class. A name the day does not
// have is said in words, and nothing else is shown.
struct DayFilter
{
    QString klass;
    QString teacher;
};
// The note form carries an empty hidden field "token" (see formtoken.h).
QByteArray dayPage(QDate d, const PublishedDay &day, const QList<Note> &notes, const DayFilter &filter = {});
// The teachers named in the day's lessons (fields split at ","), in
// alphabetical order, each once.
QStringList dayTeachers(const PublishedDay &day);
// The small text of a marked lesson: "замена (вместо Петров И.И.)", the
// planned subject added where the lesson taught is another one
// ("замена предметом (вместо Физика, Петров И.И.)"); a cancelled lesson
// "снят (было: Физика, Петров И.И.)".
QString markText(const PublMark &m, const QString &taught);
QByteArray messagePage(const QString &title, const QString &text, const QString &backHref);

} // namespace raspedit::web

// Reading FET's XML file format (.fet, and the *_data_and_timetable.fet that
// FET writes after generating): days, hours, subjects, teachers, students
// (years, groups, subgroups), rooms, activities, and the placements kept as
// each activity's fixed starting day and hour and its room.
//
// The reader is bounded: a file over kFetMaxBytes, nesting deeper than
// kFetMaxDepth, more list entries than the limits below, counts that disagree
// with the entries they count, malformed or truncated XML, a document type
// declaration that declares entities (FET never writes one), the text of one
// element longer than kFetMaxText, or a root element other than <fet> are
// refused with a Russian message. Counts written in the file (Number_of_Days, ...) are only
// compared, never used to size anything.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QByteArray;

namespace raspedit {

inline constexpr qint64 kFetMaxBytes = 64ll * 1024 * 1024;
inline constexpr int kFetMaxDepth = 24;
inline constexpr int kFetMaxDays = 100;
inline constexpr int kFetMaxHours = 100;
inline constexpr int kFetMaxNames = 20000;       // teachers, subjects, rooms, student sets each
inline constexpr int kFetMaxActivities = 200000;
inline constexpr int kFetMaxText = 1000000;      // characters of one element's text

struct FetGroup
{
    QString name;
    QStringList subgroups;
};

struct FetYear
{
    QString name;
    QList<FetGroup> groups;
};

struct FetActivity
{
    int id = 0;
    QStringList teachers;
    QString subject;
    QStringList students;
    int duration = 1;
    bool active = true;
};

// A fixed start (weight 100, both day and hour named): where the activity is.
struct FetStart
{
    QString day;
    QString hour;
};

// Names (of days, hours, teachers, subjects, students, rooms, and the names
// an activity or a constraint refers to) are kept as FET keeps them: "HEN"
// and "HEN " are two teachers. Only the line breaks and indentation of a
// pretty-printed file around a name are dropped.
struct FetSchool
{
    QString version;
    QStringList days;
    QStringList hours;
    QStringList subjects;
    QStringList teachers;
    QStringList rooms;
    QList<FetYear> years;
    QList<FetActivity> activities;
    QHash<int, FetStart> starts;     // activity id -> fixed start
    QHash<int, QStringList> roomsOf; // activity id -> [room, real rooms of a virtual room...]
};

// False with a Russian *error when the file cannot be read or is not a sound FET file.
bool readFetFile(const QString &path, FetSchool *school, QString *error);
bool readFetXml(const QByteArray &xml, FetSchool *school, QString *error);

} // namespace raspedit

// Absences of teachers and substitutions, as the database keeps them
// (tables Otsutstvie and Zamena, layout version 2).
//
// One date's records are read and written as a whole or one record at a
// time. Values always travel as bound parameters; every write is one
// transaction. Failures return false with a Russian message in *error
// (never an exception); nothing is changed then.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace raspedit {

class Database;

// Kinds of substitution, as stored and shown.
inline const QString kVidZamena = QStringLiteral("замена");                   // same subject, another teacher
inline const QString kVidZamenaPredmetom = QStringLiteral("замена предметом"); // the covering teacher's own subject
inline const QString kVidSnyat = QStringLiteral("снят");                       // lesson cancelled
inline const QString kVidObedinenie = QStringLiteral("объединение");           // joined with a parallel class
bool isSubstitutionKind(const QString &vid);

// Reasons offered for an absence; any other text is accepted as well.
inline const QString kPrichinaDrugoe = QStringLiteral("другое");
// The four reasons in the order they are offered.
inline const QStringList kAbsenceReasons = {QStringLiteral("болезнь"), QStringLiteral("курсы"),
                                            QStringLiteral("командировка"), kPrichinaDrugoe};
// The longest reason accepted.
inline constexpr int kMaxAbsenceReason = 100;

// A teacher absent on a date, for the whole day or for lesson rows
// firstRow..lastRow (both 0 for the whole day).
struct Absence
{
    QDate date;
    int teacherId = 0;   // Nagruzka id
    QString teacherName; // the name at that time
    QString reason;
    int firstRow = 0;
    int lastRow = 0;

    bool wholeDay() const { return firstRow <= 0; }
    bool coversRow(int row) const { return wholeDay() || (row >= firstRow && row <= lastRow); }
    bool operator==(const Absence &) const = default;
};

// One covered lesson: row and class (raw name) of the day table, the lesson
// as planned and what is taught instead.
struct Substitution
{
    QDate date;
    int row = 0;
    QString klass;
    QString subjectBefore;
    QString teachersBefore; // the hint derived from the load: "A" or "A, B"
    QString subjectAfter;   // empty when cancelled
    int teacherId = 0;      // Nagruzka id of the covering teacher, 0 when none
    QString teacherAfter;   // covering teacher's name at that time; empty when cancelled
    QString kind;           // one of the kinds above
    QString note;
    bool operator==(const Substitution &) const = default;
};

// Everything recorded for one date.
struct DaySubstitutions
{
    QDate date;
    QList<Absence> absences;          // in order of teacher name
    QList<Substitution> substitutions; // in order of row, then class
    bool isEmpty() const { return absences.isEmpty() && substitutions.isEmpty(); }
};

// Reads a date's absences and substitutions.
bool loadDaySubstitutions(Database &db, QDate date, DaySubstitutions &out, QString *error);

// Records an absence; an earlier absence of the same teacher on that date is
// replaced (*replaced tells). The reason and the rows are stored as given:
// the caller checks them.
bool saveAbsence(Database &db, const Absence &a, QString *error, bool *replaced = nullptr);
// Removes the teacher's absence of the date: by teacher id, or, when
// teacherId is 0 (a teacher no longer in the load), by the stored name.
// *found says whether there was one; none is not an error.
bool removeAbsence(Database &db, QDate date, int teacherId, const QString &name, bool *found, QString *error);

// Records the substitution of a cell, replacing an earlier one of the same
// date, row and class (*replaced tells).
bool saveSubstitution(Database &db, const Substitution &s, QString *error, bool *replaced = nullptr);
// Removes the substitution of a cell; *found as above.
bool removeSubstitution(Database &db, QDate date, int row, const QString &klass, bool *found, QString *error);

} // namespace raspedit

// Names from FET made acceptable to the program: the characters a name may
// hold (ZapretSimv), the lengths of the lesson and room boxes, and the class
// names of the load page (a number 1..12 and one lower-case Russian letter).
// A NameBook hands out names that never collide.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace raspedit {

inline constexpr int kFetSubjectLength = 20; // a lesson box holds 20 characters
inline constexpr int kFetRoomLength = 10;    // a room box holds 10
inline constexpr int kFetTeacherLength = 60;

// The text with every forbidden character replaced (Ё -> Е, accents dropped,
// quotes removed, other signs -> blank), blanks collapsed, trimmed and cut to
// maxLength. May be empty.
QString cleanFetName(const QString &name, int maxLength);

// Distinct names of one kind.
class NameBook
{
public:
    explicit NameBook(int maxLength) : m_max(maxLength) {}
    // A free name for `wanted` (already clean): itself, or with " 2", " 3", ...
    // (the base cut so the whole fits); `fallback` + " N" when wanted is empty.
    QString take(const QString &wanted, const QString &fallback);
    // A free name `base` + "-N" for the first N from *number on (the base cut
    // so the whole fits): "Literacy-2". *number is left past the N taken.
    QString takeNumbered(const QString &base, int *number);
    void reserve(const QString &name) { m_used.insert(name); }
    bool contains(const QString &name) const { return m_used.contains(name); }

private:
    int m_max;
    QSet<QString> m_used;
    int m_fallbacks = 0;
};

// Class names "1а" .. "12я" handed out without collisions.
class ClassNameBook
{
public:
    // The class name for a FET group (or year) name: its number 1..12 and
    // letter where the name has them (Latin letters by their place in the
    // alphabet: 5a -> 5а, 5b -> 5б, 5c -> 5в), else the number of `yearHint`,
    // with the first free letter; else the first free name. Empty when all 360
    // names are taken.
    QString take(const QString &fetName, const QString &yearHint);

private:
    QString firstFree(int number) const;
    QSet<QString> m_used;
};

// The letters in the order schools use them (ё and й last).
QStringList classLetterOrder();

} // namespace raspedit

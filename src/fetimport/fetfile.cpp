/*
 * Parses a FET XML timetable into a FetSchool in one streaming pass, with bounds on depth, text
 * length and list sizes. Reader keeps the path of open elements and the text of the current
 * element. start() resets the per-entry state when a list entry opens, and end() stores names,
 * activity fields and constraint fields as their elements close. finishStart and finishRoom keep
 * only hard, active constraints. readFetXml fills a local school and hands it out only when the
 * pass succeeded and both days and hours were found; readFetFile checks the file's size before
 * passing its bytes on.
 */
#include "fetfile.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace raspedit {

namespace {

// One pass over the XML with the path of open elements. Lists are recognised
// by their place under <fet>; everything else (constraints we do not use,
// comments, FET 6 categories) is read past, still within the depth bound.
class Reader
{
public:
    // Results are written straight into s; readFetXml discards that object when run() fails.
    Reader(const QByteArray &xml, FetSchool &s) : m_xml(xml), m_s(s) {}

    bool run(QString *error)
    {
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType t = m_xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                // The first element must be <fet>; any other root ends the read at once.
                if (m_path.isEmpty() && m_xml.name() != QLatin1String("fet"))
                    return fail(error, QStringLiteral("Это не файл FET: в нём нет элемента <fet>."));
                // Depth is checked before the push, so m_path never holds more than kFetMaxDepth
                // names.
                if (m_path.size() >= kFetMaxDepth)
                    return fail(error, QStringLiteral("Файл FET повреждён: слишком глубокая вложенность элементов."));
                m_path.append(m_xml.name().toString());
                // Text is cleared whenever a child opens or closes, so an element's text is only
                // what follows its last child; in the older <Day>x</Day> layout that is the whole
                // name.
                m_text.clear();
                if (!start(error))
                    return false;
            } else if (t == QXmlStreamReader::DTD) {
                // FET writes no document type declaration; one that declares
                // entities is a way to blow a small file up into gigabytes.
                if (!m_xml.entityDeclarations().isEmpty() || !m_xml.notationDeclarations().isEmpty())
                    return fail(error, QStringLiteral("Файл FET не загружен: в нём объявлены сущности XML "
                                                      "(<!DOCTYPE ... <!ENTITY>), а в файлах FET их не бывает."));
            } else if (t == QXmlStreamReader::Characters) {
                // Characters can arrive in several pieces, so the bound is applied to the running
                // total for the current element, not to each piece.
                if (m_text.size() + m_xml.text().size() > kFetMaxText)
                    return fail(error, QStringLiteral("Файл FET повреждён: текст элемента <%1> длиннее %2 знаков.")
                                           .arg(leaf().left(40))
                                           .arg(kFetMaxText));
                m_text += m_xml.text();
            } else if (t == QXmlStreamReader::EndElement) {
                if (!end(error))
                    return false;
                m_path.removeLast();
                m_text.clear();
            }
        }
        if (m_xml.hasError()) {
            // A premature end before any root was seen is an empty or non-XML file, reported as
            // not a FET file rather than a broken one.
            if (!m_seenRoot && m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return fail(error, QStringLiteral("Это не файл FET: в нём нет элемента <fet>."));
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return fail(error, QStringLiteral("Файл FET повреждён: файл обрывается (строка %1).").arg(m_xml.lineNumber()));
            if (m_seenRoot)
                return fail(error, QStringLiteral("Файл FET повреждён: ошибка XML в строке %1: %2")
                                       .arg(m_xml.lineNumber())
                                       .arg(m_xml.errorString()));
            return fail(error, QStringLiteral("Это не файл FET: %1").arg(m_xml.errorString()));
        }
        if (!m_seenRoot)
            return fail(error, QStringLiteral("Это не файл FET: в нём нет элемента <fet>."));
        // The stated counts are compared only after every entry has been read.
        return checkCount(m_daysCount, m_s.days.size(), QStringLiteral("дней"), error) &&
               checkCount(m_hoursCount, m_s.hours.size(), QStringLiteral("часов"), error);
    }

private:
    bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    // A stated count must be the number of entries; it sizes nothing.
    bool checkCount(const QString &stated, qsizetype real, const QString &what, QString *error)
    {
        // Null means the count element was absent. The comparison is textual, so a stated "05"
        // against 5 entries fails, because QString::number gives "5".
        if (!stated.isNull() && stated != QString::number(real))
            return fail(error, QStringLiteral("Файл FET повреждён: в списке %1 указано %2, а названо %3.")
                                   .arg(what, stated.left(30))
                                   .arg(real));
        return true;
    }

    // The path from <fet> down, compared with a pattern of names.
    bool at(std::initializer_list<const char *> names) const { return under(names, 0); }
    // ... with `extra` elements of any name below.
    bool under(std::initializer_list<const char *> names, qsizetype extra) const
    {
        // Index 0 of m_path is the root and is not compared. So at({"Days_List", "Day"}) matches
        // only a path of size 3: fet, Days_List, Day.
        if (m_path.size() != static_cast<qsizetype>(names.size()) + 1 + extra)
            return false;
        qsizetype i = 1;
        for (const char *n : names)
            if (m_path[i++] != QLatin1String(n))
                return false;
        return true;
    }
    QString leaf() const { return m_path.isEmpty() ? QString() : m_path.last(); }
    QString text() const { return m_text.trimmed(); }
    // A name as FET keeps it: "HEN" and "HEN " are two teachers there. Only
    // the line breaks and indentation of a pretty-printed file go.
    QString nameText() const
    {
        // Whitespace runs are stripped only if they contain a line break. "\n  HEN\n" becomes
        // "HEN", while "HEN " without a break is kept whole.
        QStringView v(m_text);
        const auto layout = [](QStringView w) { return w.contains(u'\n') || w.contains(u'\r'); };
        qsizetype b = 0;
        while (b < v.size() && v.at(b).isSpace())
            ++b;
        if (layout(v.left(b)))
            v = v.mid(b);
        qsizetype e = v.size();
        while (e > 0 && v.at(e - 1).isSpace())
            --e;
        if (layout(v.mid(e)))
            v = v.left(e);
        return v.toString();
    }

    bool tooMany(qsizetype n, int limit, const QString &what, QString *error)
    {
        // This is true once the list already holds limit entries, so at most limit entries are
        // kept; the message goes to *error.
        if (n >= limit)
            return !fail(error, QStringLiteral("Файл FET не загружен: в нём больше %1 %2.").arg(limit).arg(what));
        return false;
    }

    bool start(QString *error)
    {
        // A path of size 1 is the root element itself.
        if (m_path.size() == 1) {
            m_seenRoot = true;
            m_s.version = m_xml.attributes().value(QLatin1String("version")).toString();
        } else if (at({"Days_List", "Day"}) || at({"Hours_List", "Hour"}) || at({"Subjects_List", "Subject"}) ||
                   at({"Teachers_List", "Teacher"}) || at({"Rooms_List", "Room"})) {
            // Cleared so that a Name from the previous entry cannot carry over into this one.
            m_name.clear();
        } else if (at({"Students_List", "Year"})) {
            // Years, groups and subgroups share one counter, m_sets, against kFetMaxNames.
            if (tooMany(m_sets, kFetMaxNames, QStringLiteral("групп учеников"), error))
                return false;
            ++m_sets;
            m_s.years.append(FetYear{});
        } else if (at({"Students_List", "Year", "Group"}) && !m_s.years.isEmpty()) {
            if (tooMany(m_sets, kFetMaxNames, QStringLiteral("групп учеников"), error))
                return false;
            ++m_sets;
            m_s.years.last().groups.append(FetGroup{});
        } else if (at({"Students_List", "Year", "Group", "Subgroup"})) {
            if (tooMany(m_sets, kFetMaxNames, QStringLiteral("групп учеников"), error))
                return false;
            ++m_sets;
            // A subgroup's name collects in m_name and is appended when the Subgroup element
            // closes.
            m_name.clear();
        } else if (at({"Activities_List", "Activity"})) {
            if (tooMany(m_s.activities.size(), kFetMaxActivities, QStringLiteral("занятий"), error))
                return false;
            m_activity = FetActivity{};
        } else if (at({"Time_Constraints_List", "ConstraintActivityPreferredStartingTime"})) {
            m_constraint = Constraint{};
        } else if (at({"Space_Constraints_List", "ConstraintActivityPreferredRoom"})) {
            m_constraint = Constraint{};
        }
        return true;
    }

    // A whole number not below 0, or -1.
    static qint64 number(const QString &t)
    {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        // Text that is not a whole number, or is negative, gives -1: "abc" and "-3" both give -1,
        // and "12" gives 12.
        return ok && v >= 0 ? v : -1;
    }

    bool end(QString *error)
    {
        const QString l = leaf();
        // Names: <Day><Name>x</Name></Day>, or the older <Day>x</Day>.
        if (l == QLatin1String("Name") && m_path.size() >= 4) {
            m_name = nameText();
            if (under({"Students_List", "Year"}, 1) && !m_s.years.isEmpty())
                m_s.years.last().name = m_name;
            else if (under({"Students_List", "Year", "Group"}, 1) && !m_s.years.isEmpty() &&
                     !m_s.years.last().groups.isEmpty())
                m_s.years.last().groups.last().name = m_name;
            return true;
        }
        if (at({"Days_List", "Day"}))
            return addName(m_s.days, kFetMaxDays, QStringLiteral("дней"), error);
        if (at({"Hours_List", "Hour"}))
            return addName(m_s.hours, kFetMaxHours, QStringLiteral("часов"), error);
        if (at({"Subjects_List", "Subject"}))
            return addName(m_s.subjects, kFetMaxNames, QStringLiteral("предметов"), error);
        if (at({"Teachers_List", "Teacher"}))
            return addName(m_s.teachers, kFetMaxNames, QStringLiteral("учителей"), error);
        if (at({"Rooms_List", "Room"}))
            return addName(m_s.rooms, kFetMaxNames, QStringLiteral("кабинетов"), error);
        if (at({"Students_List", "Year", "Group", "Subgroup"})) {
            if (!m_s.years.isEmpty() && !m_s.years.last().groups.isEmpty() && !m_name.isEmpty())
                m_s.years.last().groups.last().subgroups.append(m_name);
            return true;
        }
        // The counts are kept as trimmed text only for checkCount; nothing is sized by them.
        if (at({"Days_List", "Number_of_Days"}))
            m_daysCount = text();
        else if (at({"Hours_List", "Number_of_Hours"}))
            m_hoursCount = text();
        else if (under({"Activities_List", "Activity"}, 1))
            activityField(l);
        else if (at({"Activities_List", "Activity"}))
            m_s.activities.append(m_activity);
        else if (under({"Time_Constraints_List", "ConstraintActivityPreferredStartingTime"}, 1) ||
                 under({"Space_Constraints_List", "ConstraintActivityPreferredRoom"}, 1))
            constraintField(l);
        else if (at({"Time_Constraints_List", "ConstraintActivityPreferredStartingTime"}))
            finishStart();
        else if (at({"Space_Constraints_List", "ConstraintActivityPreferredRoom"}))
            finishRoom();
        return true;
    }

    bool addName(QStringList &list, int limit, const QString &what, QString *error)
    {
        // With the <Name> child layout, m_name was filled when that child closed. Otherwise the
        // entry's own text is used.
        if (m_name.isEmpty())
            m_name = nameText(); // the older layout: the name is the element's own text
        if (tooMany(list.size(), limit, what, error))
            return false;
        // An empty name is dropped without error, but the limit check above has already run
        // against the list's size.
        if (!m_name.isEmpty())
            list.append(m_name);
        m_name.clear();
        return true;
    }

    void activityField(const QString &l)
    {
        const QString t = text();
        const QString name = nameText();
        // Emptiness is judged on the trimmed text, so a whitespace-only entry is skipped. A stored
        // name keeps any inner spacing. Past 100 teachers or 1000 students, further entries are
        // dropped.
        if (l == QLatin1String("Teacher") && !t.isEmpty() && m_activity.teachers.size() < 100)
            m_activity.teachers.append(name);
        else if (l == QLatin1String("Students") && !t.isEmpty() && m_activity.students.size() < 1000)
            m_activity.students.append(name);
        else if (l == QLatin1String("Subject"))
            m_activity.subject = t.isEmpty() ? QString() : name;
        else if (l == QLatin1String("Id"))
            m_activity.id = static_cast<int>(std::min<qint64>(number(t), 1000000000));
        else if (l == QLatin1String("Duration"))
            m_activity.duration = static_cast<int>(std::min<qint64>(number(t), 1000000000));
        else if (l == QLatin1String("Active"))
            m_activity.active = t != QLatin1String("false");
    }

    // Holds the fields of the constraint being read; it is reset when that constraint opens. With
    // the defaults, a constraint that has no weight or Active element is taken as a hard, active
    // one.
    struct Constraint
    {
        double weight = 100;
        int activity = -1;
        QString day, hour, room;
        QStringList realRooms;
        bool active = true;
    };

    void constraintField(const QString &l)
    {
        const QString t = text();
        const QString name = nameText();
        if (l == QLatin1String("Weight_Percentage"))
            m_constraint.weight = t.toDouble();
        else if (l == QLatin1String("Activity_Id"))
            m_constraint.activity = static_cast<int>(std::min<qint64>(number(t), 1000000000));
        else if (l == QLatin1String("Preferred_Day"))
            m_constraint.day = t.isEmpty() ? QString() : name;
        else if (l == QLatin1String("Preferred_Hour"))
            m_constraint.hour = t.isEmpty() ? QString() : name;
        else if (l == QLatin1String("Room"))
            m_constraint.room = t.isEmpty() ? QString() : name;
        else if (l == QLatin1String("Real_Room") && m_constraint.realRooms.size() < 100)
            m_constraint.realRooms.append(name);
        else if (l == QLatin1String("Active"))
            m_constraint.active = t != QLatin1String("false");
    }

    // Only a start that must hold (weight 100) is a place in the timetable;
    // a weaker one is a wish. The first fixed start of an activity counts.
    void finishStart()
    {
        const Constraint &c = m_constraint;
        // The contains check makes the first fixed start of an activity win; later ones are
        // ignored.
        if (c.active && c.weight >= 100 && c.activity >= 0 && !c.day.isEmpty() && !c.hour.isEmpty() &&
            !m_s.starts.contains(c.activity))
            m_s.starts.insert(c.activity, FetStart{c.day, c.hour});
    }
    void finishRoom()
    {
        const Constraint &c = m_constraint;
        if (c.active && c.weight >= 100 && c.activity >= 0 && !c.room.isEmpty() && !m_s.roomsOf.contains(c.activity))
            m_s.roomsOf.insert(c.activity, QStringList{c.room} + c.realRooms);
    }

    QXmlStreamReader m_xml;
    FetSchool &m_s;
    QStringList m_path;
    QString m_text;
    QString m_name;
    FetActivity m_activity;
    Constraint m_constraint;
    QString m_daysCount; // null: not stated
    QString m_hoursCount;
    qsizetype m_sets = 0;
    bool m_seenRoot = false;
};

} // namespace

bool readFetXml(const QByteArray &xml, FetSchool *school, QString *error)
{
    // Parsing goes into a local school, so *school is untouched on every failure.
    FetSchool s;
    Reader r(xml, s);
    if (!r.run(error))
        return false;
    // A file that parses but names no days or no hours is rejected as not a FET file.
    if (s.days.isEmpty() || s.hours.isEmpty()) {
        if (error)
            *error = QStringLiteral("Это не файл FET: в нём нет списка дней или часов.");
        return false;
    }
    *school = std::move(s);
    return true;
}

bool readFetFile(const QString &path, FetSchool *school, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        if (error)
            *error = QStringLiteral("Файл %1 не найден.").arg(path);
        return false;
    }
    // The size is checked on disk before reading, so an oversized file is never loaded.
    if (fi.size() > kFetMaxBytes) {
        if (error)
            *error = QStringLiteral("Файл %1 слишком большой (%2 МБ); файл FET может быть не больше %3 МБ.")
                         .arg(fi.fileName())
                         .arg(fi.size() / (1024 * 1024))
                         .arg(kFetMaxBytes / (1024 * 1024));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString());
        return false;
    }
    // Read at most one byte past the bound, in case the file grew meanwhile.
    const QByteArray bytes = f.read(kFetMaxBytes + 1);
    // More bytes than the bound means the file grew after the size check; it is rejected like an
    // oversized one.
    if (bytes.size() > kFetMaxBytes) {
        if (error)
            *error = QStringLiteral("Файл %1 слишком большой; файл FET может быть не больше %2 МБ.")
                         .arg(fi.fileName())
                         .arg(kFetMaxBytes / (1024 * 1024));
        return false;
    }
    return readFetXml(bytes, school, error);
}

} // namespace raspedit

// The day table as one JSON object, as raspedit-cli prints it:
// date, rows, classes (raw names in table order), cells (a list per lesson
// row of a list per class of {ur, kab, uch, locked, fill, urColor, kabColor,
// okna}; colours as AARRGGBB upper-case hex), frozen (per row), note (its
// lines) and netUch (the text of the lessons-without-teacher list).
#pragma once

#include "core/state.h"
#include "schedule/daytable.h"

#include <QDate>
#include <QJsonObject>
#include <QStringList>

namespace raspedit {

QString argbHex(std::uint32_t argb);
QJsonObject cellJson(const DayCell &c);
// netUch: the list's lines as NetUchit leaves them (each line one memo entry).
QJsonObject dayTableJson(const ProgramState &st, const DayTable &t, QDate date, const QStringList &netUch);

} // namespace raspedit

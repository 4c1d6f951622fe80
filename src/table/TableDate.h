#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The table's date column, "dd.mm.yy hh:mm", as a point in time. The text shows
// the archive's BCD bytes as they were stored, so it can hold impossible dates
// (month 13, hex digits); those are no point in time.
namespace TableDate {

// Two-digit years are of this century.
constexpr int Century = 2000;

// The numbers of a text in the pattern, unchecked (month 13 passes); nullopt
// when the text does not follow the pattern.
struct Fields
{
    int day;
    int month;
    int year; // two digits
    int hour;
    int minute;
};
std::optional<Fields> fields(const QString& text);

// The text's date and time as written; both null for text that is no date.
struct Parts
{
    QDate date;
    QTime time;
};
Parts parts(const QString& text);

// Local date and time of the years 2000 to 2099; null for any other text.
QDateTime parse(const QString& text);

// "22.04.08 14:05" gives "2008-04-22 14:05"; empty for text that is no date.
QString toIso(const QString& text);

} // namespace TableDate

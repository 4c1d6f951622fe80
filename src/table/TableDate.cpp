/*
 * Turns the table's date text into numbers, then into a date and time, then into a QDateTime or
 * ISO text, with each step built on the one before. fields() checks only the length, the
 * separators and the digits, and parts() drops dates and times that cannot exist. parse() and
 * toIso() give null or empty text whenever parts() does.
 */
#include "TableDate.h"

namespace {

constexpr int TextLength = 14; // dd.mm.yy hh:mm

struct Field
{
    int at;
    int width;
};
constexpr Field Day{0, 2};
constexpr Field Month{3, 2};
constexpr Field Year{6, 2};
constexpr Field Hour{9, 2};
constexpr Field Minute{12, 2};

struct Separator
{
    int at;
    char16_t character;
};
// These are checked before any digit is read, so number() only reads the positions that lie
// between separators.
constexpr Separator Separators[] = {{2, u'.'}, {5, u'.'}, {8, u' '}, {11, u':'}};

// Digits only: QString::toInt would also take signs and blanks.
int number(const QString& text, Field field)
{
    int value = 0;
    for (int i = field.at; i < field.at + field.width; ++i) {
        const QChar ch = text.at(i);
        // Any character other than 0 to 9 makes the whole field -1, including the hex digits A to
        // F that BCD bytes can show.
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

} // namespace

namespace TableDate {

std::optional<Fields> fields(const QString& text)
{
    if (text.size() != TextLength)
        return std::nullopt;
    for (const Separator& separator : Separators) {
        if (text.at(separator.at) != QChar(separator.character))
            return std::nullopt;
    }
    const Fields f{number(text, Day), number(text, Month), number(text, Year), number(text, Hour),
                   number(text, Minute)};
    // A -1 marks a field that held a non-digit; two digits otherwise always give 0 to 99.
    if (f.day < 0 || f.month < 0 || f.year < 0 || f.hour < 0 || f.minute < 0)
        return std::nullopt;
    return f;
}

Parts parts(const QString& text)
{
    const std::optional<Fields> f = fields(text);
    if (!f)
        return {};
    // Year 08 gives 2008. QDate is invalid for month 13 or for 31.04, so such text gives null
    // parts.
    const QDate date(TableDate::Century + f->year, f->month, f->day);
    const QTime time(f->hour, f->minute);
    // QTime is invalid for hour 24 or minute 60, which the pattern alone lets through.
    if (!date.isValid() || !time.isValid())
        return {};
    return {date, time};
}

QDateTime parse(const QString& text)
{
    const Parts p = parts(text);
    return p.date.isValid() ? QDateTime(p.date, p.time) : QDateTime();
}

QString toIso(const QString& text)
{
    const Parts p = parts(text);
    if (!p.date.isValid())
        return {};
    return p.date.toString(Qt::ISODate) + QLatin1Char(' ') + p.time.toString(QStringLiteral("hh:mm"));
}

} // namespace TableDate

#include "TableDate.h"

namespace {

constexpr int TextLength = 14; // dd.mm.yy hh:mm
constexpr int Century = 2000;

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
constexpr Separator Separators[] = {{2, u'.'}, {5, u'.'}, {8, u' '}, {11, u':'}};

// Digits only: QString::toInt would also take signs and blanks.
int number(const QString& text, Field field)
{
    int value = 0;
    for (int i = field.at; i < field.at + field.width; ++i) {
        const QChar ch = text.at(i);
        if (ch < u'0' || ch > u'9')
            return -1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value;
}

} // namespace

namespace TableDate {

Parts parts(const QString& text)
{
    if (text.size() != TextLength)
        return {};
    for (const Separator& separator : Separators) {
        if (text.at(separator.at) != QChar(separator.character))
            return {};
    }
    const int day = number(text, Day);
    const int month = number(text, Month);
    const int year = number(text, Year);
    const int hour = number(text, Hour);
    const int minute = number(text, Minute);
    if (day < 0 || month < 0 || year < 0 || hour < 0 || minute < 0)
        return {};
    const QDate date(Century + year, month, day);
    const QTime time(hour, minute);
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

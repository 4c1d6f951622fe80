#include "CompareDates.h"

#include <QStringEncoder>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr auto TextCodec = "windows-1251";
constexpr char KeySeparator = '.';

// Zero-based start and length of the pieces of dd.mm.yy hh:mm that form the key.
constexpr qsizetype YearStart = 6, YearLength = 2;
constexpr qsizetype MonthStart = 3, MonthLength = 2;
constexpr qsizetype DayStart = 0, DayLength = 2;
constexpr qsizetype TimeStart = 8, TimeLength = 6;

// Table dates are plain ASCII; only other text needs the code page converter.
QByteArray windows1251Bytes(const QString& text, QStringEncoder& encoder)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? text.toLatin1() : QByteArray(encoder.encode(text));
}

QByteArray keyOf(const QString& dateText, QStringEncoder& encoder)
{
    const QByteArray bytes = windows1251Bytes(dateText, encoder);
    QByteArray key;
    key.reserve(YearLength + MonthLength + DayLength + TimeLength + 2);
    key += bytes.mid(YearStart, YearLength);
    key += KeySeparator;
    key += bytes.mid(MonthStart, MonthLength);
    key += KeySeparator;
    key += bytes.mid(DayStart, DayLength);
    key += bytes.mid(TimeStart, TimeLength);
    return key;
}

int compareKeys(const QByteArray& first, const QByteArray& second)
{
    const qsizetype common = std::min(first.size(), second.size());
    const int bytes = std::memcmp(first.constData(), second.constData(), size_t(common));
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    if (first.size() == second.size())
        return 0;
    return first.size() < second.size() ? -1 : 1;
}

} // namespace

QByteArray dateSortKey(const QString& dateText)
{
    QStringEncoder encoder(TextCodec);
    return keyOf(dateText, encoder);
}

int CompareDates(const QString& first, const QString& second)
{
    return compareKeys(dateSortKey(first), dateSortKey(second));
}

std::vector<int> dateOrder(const QStringList& dates)
{
    QStringEncoder encoder(TextCodec);
    std::vector<QByteArray> keys;
    keys.reserve(size_t(dates.size()));
    for (const QString& date : dates)
        keys.push_back(keyOf(date, encoder));

    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort on "strictly earlier" moves exactly the rows that the
    // neighbour-exchange insertion sort moves, and leaves equal dates in place.
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        return compareKeys(keys[size_t(a)], keys[size_t(b)]) < 0;
    });
    return order;
}

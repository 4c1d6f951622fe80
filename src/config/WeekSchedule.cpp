#include "WeekSchedule.h"

#include <QRegularExpression>
#include <limits>

namespace WeekSchedule {

namespace {

const QRegularExpression WholeNumber(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));

// Reads a whole number of any length; one too long for 64 bits is as far
// beyond the limits as the largest 64-bit value of its sign.
bool parseWholeNumber(const QString& text, qint64* value)
{
    const QRegularExpressionMatch match = WholeNumber.match(text);
    if (!match.hasMatch())
        return false;
    const bool negative = match.capturedView(1) == QLatin1String("-");
    bool ok = false;
    const qint64 magnitude = match.capturedView(2).toLongLong(&ok);
    if (!ok)
        *value = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    else
        *value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

int shownValue(std::uint8_t stored, std::int8_t valueOffset)
{
    return int(std::int8_t(stored)) + valueOffset;
}

QString shownText(std::uint8_t stored, std::int8_t valueOffset)
{
    return QString::number(shownValue(stored, valueOffset));
}

std::uint8_t storedByte(const QString& cellText, const Scale& scale)
{
    qint64 value = scale.LowLimit;
    if (parseWholeNumber(cellText, &value)) {
        // Raised first, then lowered, so that crossed limits still give a defined value.
        if (value < scale.LowLimit)
            value = scale.LowLimit;
        if (value > scale.HighLimit)
            value = scale.HighLimit;
    }
    return std::uint8_t(value - scale.ValueOffset);
}

QString drawnText(const QString& cellText, bool offShown)
{
    const QString text = cellText + unitText();
    if (offShown && text == QString::number(OffValue) + unitText())
        return offText();
    return text;
}

} // namespace WeekSchedule

/*
 * Builds the caption lines from fixed templates. `deviceLine` and `periodLine` fill Device and
 * Period through arg, and `lines` stacks them as device, circuit titles, then period. Times are
 * shown in local time in PeriodFormat.
 */
#include "PlotCaption.h"

#include <QDateTime>

namespace {

const QString Device = QStringLiteral("Прибор %1");
const QString Period = QStringLiteral("Период: %1 – %2");
const QString PeriodFormat = QStringLiteral("dd.MM.yyyy hh:mm");
const QString TitleSeparator = QStringLiteral("; ");

QString timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(PeriodFormat);
}

} // namespace

QString PlotCaption::deviceLine(const QString& deviceLabel)
{
    return Device.arg(deviceLabel);
}

QString PlotCaption::periodLine(qint64 first, qint64 last)
{
    return Period.arg(timeText(first), timeText(last));
}

QStringList PlotCaption::lines(const QString& deviceLabel, const QStringList& circuitTitles, qint64 first,
                               qint64 last)
{
    QStringList lines;
    if (!deviceLabel.isEmpty())
        lines << deviceLine(deviceLabel);
    // All titles go on one line joined by "; ". An empty list still adds an empty line before the
    // period.
    lines << circuitTitles.join(TitleSeparator) << periodLine(first, last);
    return lines;
}

#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// One controller a firm collects, as the history keeps it for every host.
struct FleetSite
{
    static constexpr int DefaultEveryHours = 24;
    static constexpr int MinEveryHours = 1;
    static constexpr int MaxEveryHours = 24 * 366;

    qint64 id = 0;
    QString name;
    int port = 0;  // COM n of a direct cable; 0 for a modem site
    QString phone; // the number a modem dials; empty for a direct site
    std::optional<bool> pulseDialing; // unset: as Settings.ini says
    int busAddress = 0;
    int everyHours = DefaultEveryHours;
    bool quick = false;

    QDateTime dueAt; // invalid: at once
    QDateTime lastSuccessAt;
    QDateTime lastAttemptAt;
    QString lastOutcome;
    int failures = 0; // in a row since the last success
    QString deviceNumber;  // as last read
    QString changedDevice; // another device number seen since: a swapped controller

    bool byModem() const { return !phone.isEmpty(); }
    // "COM3", or "тел. 5551234" with its dial mode when the site says one.
    QString reach() const;
};

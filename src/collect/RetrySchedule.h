#pragma once

#include <QDateTime>
#include <chrono>

// When a site is read next: its interval after a success; after a failure
// soon, then less and less often, so that a site that is down for a week
// does not hold a modem all night.
class RetrySchedule
{
public:
    static constexpr std::chrono::minutes FirstRetry{15};
    static constexpr std::chrono::minutes SecondRetry{60};
    static constexpr std::chrono::minutes LaterRetries{4 * 60};

    // The wait after the given number of failures in a row (1 and more).
    static std::chrono::minutes retryDelay(int failures);
    static QDateTime afterSuccess(const QDateTime& at, int everyHours);
    static QDateTime afterFailure(const QDateTime& at, int failures);
};

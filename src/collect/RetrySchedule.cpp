/*
 * Turns a success, or a count of failures in a row, into the next due time.
 */
#include "RetrySchedule.h"

std::chrono::minutes RetrySchedule::retryDelay(int failures)
{
    // A count of zero or less gets the first delay; 3 failures wait 4 hours.
    if (failures <= 1)
        return FirstRetry;
    if (failures == 2)
        return SecondRetry;
    return LaterRetries;
}

QDateTime RetrySchedule::afterSuccess(const QDateTime& at, int everyHours)
{
    return at.addSecs(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::hours(everyHours)).count());
}

QDateTime RetrySchedule::afterFailure(const QDateTime& at, int failures)
{
    return at.addSecs(std::chrono::duration_cast<std::chrono::seconds>(retryDelay(failures)).count());
}

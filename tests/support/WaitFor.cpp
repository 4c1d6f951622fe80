/*
 * Forwards to QTest::qWaitFor, which processes events between checks.
 */
#include "WaitFor.h"

#include <QTest>

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

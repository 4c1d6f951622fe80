#pragma once

#include <QTimer>

// Fails the test, closes every modal window and ends the event loop when a
// blocking exec() under test has not returned in time, so a regression fails
// with a message instead of hanging until ctest gives up.
class ExecGuard
{
public:
    explicit ExecGuard(int timeoutMs = 30000);
    ~ExecGuard();
    ExecGuard(const ExecGuard&) = delete;
    ExecGuard& operator=(const ExecGuard&) = delete;

    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

#pragma once

#include <QWidget>
#include <functional>

// Answers the next modal window (dialog or message box) that comes up while
// the code under test blocks in exec(): the action runs on it once it is shown.
class ModalDriver
{
public:
    using Action = std::function<void(QWidget* modal)>;

    // Runs action on the first modal widget that appears within timeoutMs.
    static void whenModal(Action action, int timeoutMs = 30000);

    // Forgets every pending action; called after each test so that none leaks into the next.
    static void cancelAll();

    // Processes events until condition holds or the time is up; returns the condition.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

private:
    static int s_generation;
};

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

    // Waits until a modal widget of type T is up; nullptr after the timeout.
    template <typename T>
    static T* waitForModal(int timeoutMs = 5000)
    {
        return qobject_cast<T*>(waitForAnyModal(timeoutMs));
    }

    static QWidget* waitForAnyModal(int timeoutMs);

    // Forgets every pending action; called after each test so that none leaks into the next.
    static void cancelAll();

    // Processes events until condition holds or the time is up; returns the condition.
    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

private:
    static int s_generation;
};

/*
 * Polls the event loop every 10 ms for a visible active modal widget and runs the armed action on
 * it once. A shared generation counter lets cancelAll void every poll that is still pending.
 */
#include "ModalDriver.h"

#include "WaitFor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

int ModalDriver::s_generation = 0;

namespace {
constexpr int PollMs = 10;

void poll(std::shared_ptr<ModalDriver::Action> action, std::shared_ptr<QElapsedTimer> clock, int timeoutMs,
          const int* generation, int armedIn)
{
    QTimer::singleShot(PollMs, [=] {
        // A poll armed before the latest cancelAll ends here without acting.
        if (*generation != armedIn)
            return;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            (*action)(modal);
            return;
        }
        // Past the timeout the chain of polls just stops, and the action never runs.
        if (clock->elapsed() < timeoutMs)
            poll(action, clock, timeoutMs, generation, armedIn);
    });
}
} // namespace

void ModalDriver::whenModal(Action action, int timeoutMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(std::make_shared<Action>(std::move(action)), clock, timeoutMs, &s_generation, s_generation);
}

void ModalDriver::cancelAll()
{
    ++s_generation;
}

bool ModalDriver::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return waitFor(condition, timeoutMs);
}

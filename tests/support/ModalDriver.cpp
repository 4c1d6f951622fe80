#include "ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {
constexpr int kPollMs = 10;

void poll(std::shared_ptr<ModalDriver::Action> action, std::shared_ptr<QElapsedTimer> clock, int timeoutMs)
{
    QTimer::singleShot(kPollMs, [=] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            (*action)(modal);
            return;
        }
        if (clock->elapsed() < timeoutMs)
            poll(action, clock, timeoutMs);
    });
}
} // namespace

void ModalDriver::whenModal(Action action, int timeoutMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll(std::make_shared<Action>(std::move(action)), clock, timeoutMs);
}

QWidget* ModalDriver::waitForAnyModal(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal;
        QApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    }
    return nullptr;
}

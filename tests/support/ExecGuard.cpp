/*
 * A single-shot timer started at construction fails the test, closes modal windows and exits the
 * event loop with code 99 if it fires first; destroying the guard stops the timer.
 */
#include "ExecGuard.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
constexpr int ExitCodeOnTimeout = 99;
constexpr int MaxModalsToClose = 16;
}

ExecGuard::ExecGuard(int timeoutMs)
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_fired = true;
        ADD_FAILURE() << "an exec() under test did not return in time";
        // Bounded: a window that refuses to close must not keep the guard busy.
        for (int i = 0; i < MaxModalsToClose; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                break;
            // Closing and hiding each one lets the next pass reach the modal beneath it.
            modal->close();
            modal->hide();
        }
        QCoreApplication::exit(ExitCodeOnTimeout);
    });
    m_timer.start(timeoutMs);
}

ExecGuard::~ExecGuard() = default;

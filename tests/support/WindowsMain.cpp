#include "ExecGuard.h"
#include "ModalDriver.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Longer than any single test needs, shorter than ctest's own timeout.
constexpr int TestExecTimeoutMs = 60000;

// A modal answer armed by one test must never act on the next test's windows,
// and every test's event loops run under a guard.
struct PerTestGuards : ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { guard = std::make_unique<ExecGuard>(TestExecTimeoutMs); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ModalDriver::cancelAll();
        guard.reset();
    }
    std::unique_ptr<ExecGuard> guard;
};

} // namespace

// Window tests run headless unless told otherwise, and need a QApplication
// before any test touches a widget, a font or the event loop.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestGuards);
    return RUN_ALL_TESTS();
}

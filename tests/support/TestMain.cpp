#include "ModalDriver.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs widgets headless unless told otherwise, and needs a
// QApplication before any test touches a widget, a font or the event loop.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    // A modal answer armed by one test must never act on the next test's windows.
    struct CancelModalActions : ::testing::EmptyTestEventListener
    {
        void OnTestEnd(const ::testing::TestInfo&) override { ModalDriver::cancelAll(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new CancelModalActions);
    return RUN_ALL_TESTS();
}

#include <QCoreApplication>
#include <gtest/gtest.h>

// Logic tests run without a window system: a QCoreApplication gives them the
// event loop and the text codecs, and nothing of the widgets.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "AppWindows.h"
#include "ImageGenerator.h"
#include "MessageCapture.h"
#include "StatusPanel.h"
#include "TMainForm.h"
#include "TempDir.h"
#include "VirtualController.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The quick read from its menu item: no interval dialog, blocks taken from the
// dump of the same controller, the count of them in the status panel.
TEST(QuickReadMenu, ReadsTheWholeArchiveSkippingWhatTheDumpHolds)
{
    TempDir dir;
    dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
    const QByteArray image = ImageGenerator().generate();
    const QString label = QStringLiteral("№") + QString::fromLatin1(ImageGenerator().deviceNumber());
    dir.writeFile("Data/" + label + "-2026-01-02@03-04.zls", image);
    VirtualController controller(image, 0);
    ASSERT_TRUE(controller.start());
    ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    AppWindows windows(dir.programDir());
    TMainForm* main = windows.MainForm;
    main->show();

    MessageCapture messages;
    main->MenuQuickRead->trigger();

    EXPECT_EQ(messages.texts(), QStringList({"Чтение статистики успешно завершено."}));
    const int exchanges = int(controller.requestLog().size());
    constexpr int WholeRead = 96 + 4 * 1920;
    EXPECT_LT(exchanges, WholeRead);
    EXPECT_EQ(main->Panel1->Label1->text(), "Пропущено: " + QString::number(WholeRead - exchanges));
    EXPECT_GT(main->EntryCount, 0);
    EXPECT_EQ(main->L_DevNum->text(), label);
}

} // namespace

#include "AppWindows.h"
#include "LinkEventText.h"
#include "LinkLogModel.h"
#include "TLinkLogForm.h"
#include "TMainForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QMenu>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t Bus = 1;
constexpr int BlocksRead = 3;

TEST(LinkLogForm, ShowsTheLineLiveOnceSwitchedOnAndSavesIt)
{
    TempDir dir;
    VirtualController controller(QByteArray(VirtualController::ImageSize, '\x5A'), Bus);
    ASSERT_TRUE(controller.start());
    ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    AppWindows windows(dir.programDir());
    TMainForm* main = windows.MainForm;
    main->show();

    EXPECT_TRUE(main->N3->actions().contains(main->MenuLinkLog));
    EXPECT_EQ(main->MenuLinkLog->text(), "Журнал обмена");
    EXPECT_TRUE(main->N2->actions().contains(main->MenuQuickRead));
    EXPECT_EQ(main->MenuQuickRead->text(), "Быстрое чтение статистики");

    main->MenuLinkLog->trigger();
    TLinkLogForm* form = windows.LinkLogForm;
    ASSERT_TRUE(waitFor([&] { return form->isVisible(); }));
    EXPECT_FALSE(form->CB_Logging->isChecked());
    EXPECT_EQ(main->link().log(), nullptr);

    form->CB_Logging->click();
    ASSERT_EQ(main->link().log(), &form->log());
    Tmcf& link = main->link();
    link.RetryCount = 2;
    link.ByteWaitCount = 80;
    link.OpenPort(1, 9600);
    ASSERT_EQ(link.LastError(), LinkOk);
    std::uint8_t data[Tmcf::BlockSize];
    for (int i = 0; i < BlocksRead; ++i) {
        link.ReadBlock(Bus, data, std::uint16_t(4096 + 8 * i));
        ASSERT_EQ(link.LastError(), LinkOk);
    }
    // Request, reply and the purge after it, for each block.
    constexpr int Events = 3 * BlocksRead;
    ASSERT_EQ(form->log().size(), Events);
    // Taken in by the window's own timer, as during a read.
    ASSERT_TRUE(waitFor([&] { return form->model()->rowCount() == Events; }));
    const LinkLogModel& model = *form->model();
    for (int row = 0; row < Events; ++row) {
        const LinkEvent& event = form->log().at(row);
        EXPECT_EQ(model.index(row, LinkLogModel::TimeColumn).data().toString(), LinkEventText::time(event));
        EXPECT_EQ(model.index(row, LinkLogModel::BytesColumn).data().toString(), LinkEventText::hex(event));
        EXPECT_EQ(model.index(row, LinkLogModel::MeaningColumn).data().toString(), LinkEventText::meaning(event));
    }
    EXPECT_EQ(model.index(1, LinkLogModel::DirectionColumn).data().toString(), "←");

    ASSERT_TRUE(form->saveTo(dir.filePath("log.txt")));
    const QStringList lines = QString::fromUtf8(dir.readFile("log.txt")).split('\n');
    ASSERT_EQ(lines.size(), Events + 1);
    EXPECT_EQ(lines.last(), "");
    for (int row = 0; row < Events; ++row)
        EXPECT_EQ(lines[row], LinkEventText::line(form->log().at(row)));

    form->CB_Logging->click();
    EXPECT_EQ(main->link().log(), nullptr);
    link.ReadBlock(Bus, data, 4096);
    EXPECT_EQ(form->log().size(), Events);
    link.ClosePort();
}

} // namespace

#include "ArchiveRecords.h"
#include "ImageGenerator.h"
#include "RecordingReadHost.h"
#include "StatisticsRead.h"
#include "StatsTableModel.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"

#include <gtest/gtest.h>
#include <vector>

// The statistics read against a host without windows: what it asks of its
// window, and when, is visible here as it is not through the real one.
namespace {

constexpr int ConfigBlockCount = 96;
constexpr std::uint8_t BusAddress = 0;

class StatisticsReadHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    }

    TempDir dir;
    VirtualController controller {ImageGenerator().generate(), BusAddress};
    RecordingReadHost host {dir.programDir(), BusAddress};
};

TEST_F(StatisticsReadHostTest, AsksForTheBusAddressAnewForEveryConfigurationBlock)
{
    host.stopAtPosition = 1;
    StatisticsRead(host).run();
    // Once as the read starts, then once per configuration block.
    EXPECT_EQ(host.busAddressReads, 1 + ConfigBlockCount);
}

TEST_F(StatisticsReadHostTest, LiveReadEndsFollowingTheNewestRow)
{
    StatisticsRead(host).run();
    ASSERT_GT(host.entryCount, 0);
    ASSERT_FALSE(host.followedRows.empty());
    EXPECT_EQ(host.followedRows.back(), host.entryCount);
}

TEST_F(StatisticsReadHostTest, StopDuringTheArchiveEndsTheReadAtTheNextSlot)
{
    constexpr int StopAfterSlots = 100;
    host.stopAtPosition = StopAfterSlots;
    StatisticsRead(host).run();

    EXPECT_EQ(host.lastPosition, StopAfterSlots);
    const int firstUnread = Archive::slotAddress(StopAfterSlots);
    for (const RequestLogEntry& request : controller.requestLog())
        EXPECT_LT(request.address, firstUnread);
    EXPECT_TRUE(host.messages.empty());
}

} // namespace

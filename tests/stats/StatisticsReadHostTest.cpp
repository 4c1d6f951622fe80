#include "ArchiveRecords.h"
#include "ImageGenerator.h"
#include "StatisticsRead.h"
#include "StatisticsReadHost.h"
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

class RecordingHost : public StatisticsReadHost
{
public:
    explicit RecordingHost(const QString& dir)
        : m_dir(dir), m_link(dir)
    {
    }

    QString programDir() const override { return m_dir; }
    Tmcf& link() override { return m_link; }
    void selectLinkTimeouts() override
    {
        m_link.RetryCount = 2;
        m_link.ByteWaitCount = 80;
    }
    int comPortNumber() const override { return 1; }
    int busAddress() const override
    {
        ++busAddressReads;
        return BusAddress;
    }
    bool fileModeRequested() const override { return false; }
    QString chooseDumpFile(const QString&) override { return {}; }
    bool askReadInterval(ReadInterval& interval) override
    {
        interval = ReadInterval {};
        return true;
    }
    StatsTableModel& table() override { return m_table; }
    void followNewestRow(int row) override { followedRows.push_back(row); }
    QString deviceLabel() const override { return m_deviceLabel; }
    void setDeviceLabel(const QString& text) override { m_deviceLabel = text; }
    void setCircuitTitle(int, const QString&) override {}
    void setReadControlsEnabled(bool) override {}
    void setPanelVisible(bool) override {}
    void setStatusText(const QString&) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int position) override
    {
        lastPosition = position == 0 ? lastPosition : position;
        if (stopAtPosition > 0 && position == stopAtPosition)
            m_stop = true;
    }
    void processEvents() override {}
    bool stopRequested() const override { return m_stop; }
    void clearStopRequest() override { m_stop = false; }
    void setEntryCount(std::uint16_t count) override { entryCount = count; }
    void showMessage(const QString& text) override { messages.push_back(text); }

    mutable int busAddressReads = 0;
    std::vector<int> followedRows;
    int stopAtPosition = 0;
    int lastPosition = 0;
    std::uint16_t entryCount = 0;
    std::vector<QString> messages;

private:
    QString m_dir;
    Tmcf m_link;
    StatsTableModel m_table;
    QString m_deviceLabel;
    bool m_stop = false;
};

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
    RecordingHost host {dir.programDir()};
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

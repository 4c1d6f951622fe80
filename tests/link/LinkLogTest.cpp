#include "LinkEventText.h"
#include "LinkFixture.h"
#include "LinkLog.h"
#include "LinkLogModel.h"

#include <QRegularExpression>

#include <vector>

namespace {

using Kind = LinkEvent::Kind;

TEST(LinkLogRing, KeepsOnlyTheLastEventsAndTheModelFollowsIt)
{
    constexpr int Capacity = 5;
    LinkLog log(Capacity);
    LinkLogModel model(log);
    for (int i = 1; i <= 3; ++i)
        log.append(Kind::Drain, {}, i);
    model.refresh();
    EXPECT_EQ(model.rowCount(), 3);

    for (int i = 4; i <= 12; ++i)
        log.append(Kind::Drain, {}, i);
    ASSERT_EQ(log.size(), Capacity);
    EXPECT_EQ(log.appendedCount(), 12);
    for (int i = 0; i < Capacity; ++i)
        EXPECT_EQ(log.at(i).number, 8 + i);

    model.refresh();
    ASSERT_EQ(model.rowCount(), Capacity);
    EXPECT_EQ(model.index(0, LinkLogModel::MeaningColumn).data().toString(), LinkEventText::meaning(log.at(0)));
    EXPECT_EQ(model.index(Capacity - 1, LinkLogModel::MeaningColumn).data().toString(),
              LinkEventText::meaning(log.at(Capacity - 1)));

    // Some rows shown, some overwritten: the model drops the old ones and adds the new.
    for (int i = 13; i <= 15; ++i)
        log.append(Kind::Drain, {}, i);
    model.refresh();
    ASSERT_EQ(model.rowCount(), Capacity);
    for (int row = 0; row < Capacity; ++row)
        EXPECT_EQ(model.index(row, LinkLogModel::MeaningColumn).data().toString(), LinkEventText::meaning(log.at(row)));
    EXPECT_EQ(log.at(0).number, 11);

    log.clear();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

class LinkLogTest : public LinkFixture
{
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        openLink();
        link.setLog(&log);
    }
    void TearDown() override { link.setLog(nullptr); }

    void readAt(std::uint16_t address, int expectedCode)
    {
        Block data{};
        link.ReadBlock(Bus, data.data(), address);
        EXPECT_EQ(link.LastError(), expectedCode);
    }

    LinkLog log;
};

TEST_F(LinkLogTest, ShowsATimeoutItsRetryAndABadChecksumInOrderWithTheirFields)
{
    constexpr std::uint16_t Healthy = 0x1000, Retried = 0x1008, Spoiled = 0x02F8;
    ControllerFaults faults;
    faults.silentEveryNth = 2; // the first attempt at the second block goes unanswered
    controller.setFaults(faults);
    readAt(Healthy, LinkOk);
    readAt(Retried, LinkOk);
    faults = {};
    faults.badChecksum = true;
    controller.setFaults(faults);
    readAt(Spoiled, LinkBadChecksum);

    struct Expected
    {
        Kind kind;
        std::uint16_t address = 0;
        std::uint8_t code = 0;
        bool checksumRight = true;
    };
    const std::vector<Expected> expected {
        {Kind::FrameSent, Healthy, 0x52}, {Kind::FrameReceived, Healthy, 0xD2}, {Kind::Purge},
        {Kind::FrameSent, Retried, 0x52}, {Kind::Timeout}, {Kind::Purge}, {Kind::Purge}, {Kind::Retry},
        {Kind::FrameSent, Retried, 0x52}, {Kind::FrameReceived, Retried, 0xD2}, {Kind::Purge},
        {Kind::FrameSent, Spoiled, 0x52}, {Kind::FrameReceived, Spoiled, 0xD2, false}, {Kind::Purge},
    };
    ASSERT_EQ(log.size(), int(expected.size()));
    std::int64_t previousTime = 0;
    for (int i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        const LinkEvent& event = log.at(i);
        ASSERT_EQ(event.kind, expected[std::size_t(i)].kind);
        EXPECT_GE(event.msecsSinceEpoch, previousTime);
        previousTime = event.msecsSinceEpoch;
        if (event.kind != Kind::FrameSent && event.kind != Kind::FrameReceived)
            continue;
        const LinkFrameFields frame = LinkFrameFields::of(event.bytes);
        ASSERT_TRUE(frame.complete);
        EXPECT_EQ(frame.bus, Bus);
        EXPECT_EQ(frame.address, expected[std::size_t(i)].address);
        EXPECT_EQ(frame.code, expected[std::size_t(i)].code);
        EXPECT_EQ(frame.checksumRight(), expected[std::size_t(i)].checksumRight);
    }

    EXPECT_EQ(LinkEventText::direction(log.at(0)), "→");
    EXPECT_EQ(LinkEventText::direction(log.at(1)), "←");
    EXPECT_EQ(LinkEventText::hex(log.at(0)), "00 01 52 10 00 00 00 00 00 00 00 00 00 63");
    EXPECT_EQ(LinkEventText::meaning(log.at(0)), "чтение (0x52), шина 1, адрес 0x1000, КС верна");
    EXPECT_EQ(LinkEventText::meaning(log.at(4)), "нет ответа: принято 0 из 14 байт");
    EXPECT_EQ(LinkEventText::meaning(log.at(7)), "повтор: попытка 2 из 3");
    const LinkFrameFields spoiled = LinkFrameFields::of(log.at(12).bytes);
    const auto hex2 = [](int value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    EXPECT_EQ(LinkEventText::meaning(log.at(12)), "ответ на чтение (0xD2), шина 1, адрес 0x02F8, КС неверна: 0x"
                                                      + hex2(spoiled.checksum) + " вместо 0x"
                                                      + hex2(spoiled.expectedChecksum));
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$").match(LinkEventText::time(log.at(0))).hasMatch());
}

TEST_F(LinkLogTest, ShowsModemLinesAndLogsNothingOnceSwitchedOff)
{
    link.SendText("ATZ");
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log.at(0).kind, Kind::Purge);
    EXPECT_EQ(log.at(1).kind, Kind::TextSent);
    EXPECT_EQ(LinkEventText::meaning(log.at(1)), "текст \"ATZ\\r\"");

    link.setLog(nullptr);
    readAt(0x1000, LinkOk);
    EXPECT_EQ(log.size(), 2);
}

} // namespace

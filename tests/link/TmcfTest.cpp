#include "LinkFixture.h"

#include <QFile>
#include <thread>

namespace {

using Block = LinkFixture::Block;
constexpr Block Untouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};

} // namespace

class TmcfTest : public LinkFixture
{
};

TEST_F(TmcfTest, ReadsBlocksOfBothMemoryAreas)
{
    openLink();
    const QByteArray image = patternImage();
    // Configuration addresses live at 65536 + address in the image, the archive at its own address.
    const std::pair<std::uint16_t, int> cases[] = {{0, 65536}, {760, 65536 + 760}, {4096, 4096}, {65528, 65528}};
    for (const auto& [address, offset] : cases) {
        Block data = Untouched;
        link.ReadBlock(Bus, data.data(), address);
        EXPECT_EQ(link.LastError(), LinkOk) << address;
        EXPECT_EQ(data, imageBlock(image, offset)) << address;
    }
}

TEST_F(TmcfTest, SendsRequestsAsSpecifiedBytes)
{
    openLink();
    Block data{};
    link.ReadBlock(Bus, data.data(), 760);
    const Block source = {1, 2, 3, 4, 5, 6, 7, 8};
    link.WriteBlock(Bus, source.data(), 0x1234);
    ASSERT_EQ(link.LastError(), LinkOk);
    // Address 760 goes out as 0x02 0xF8; the checksum is the plain sum of the 13 bytes before it.
    const QByteArray expected = frame({0x00, Bus, 0x52, 0x02, 0xF8, 0, 0, 0, 0, 0, 0, 0, 0})
                              + frame({0x00, Bus, 0x57, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(controller.receivedBytes(), expected);
}

TEST_F(TmcfTest, WriteIsConfirmedAndStored)
{
    openLink();
    const Block source = {9, 8, 7, 6, 5, 4, 3, 2};
    link.WriteBlock(Bus, source.data(), 760);
    ASSERT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(imageBlock(controller.image(), 65536 + 760), source);
    Block back{};
    link.ReadBlock(Bus, back.data(), 760);
    EXPECT_EQ(back, source);
}

struct FaultCase
{
    const char* name;
    ControllerFaults faults;
    int expectedCode;
    int expectedRequests; // -1: one per attempt
    bool dataDelivered;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class TmcfFaultTest : public LinkFixture, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(TmcfFaultTest, ReadEndsWithTheCodeAndAttemptsOfItsFault)
{
    const FaultCase& c = GetParam();
    openLink();
    controller.setFaults(c.faults);
    Block data = Untouched;
    QElapsedTimer timer;
    timer.start();
    link.ReadBlock(Bus, data.data(), 4096);
    const qint64 elapsed = timer.elapsed();

    EXPECT_EQ(link.LastError(), c.expectedCode);
    const int requests = c.expectedRequests < 0 ? DirectRetryCount : c.expectedRequests;
    EXPECT_EQ(controller.requestLog().size(), requests);
    EXPECT_EQ(data, c.dataDelivered ? imageBlock(patternImage(), 4096) : Untouched);
    if (c.expectedRequests < 0) { // every failed attempt, the last included, is followed by its pause
        EXPECT_GE(elapsed, DirectRetryCount * 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TmcfFaultTest,
    ::testing::Values(
        FaultCase{"EchoIsABadReplyCodeWithoutRetry", {.echoRequest = true}, LinkBadReplyCode, 1, false},
        FaultCase{"ShortReplyIsRetriedThenNoReply", {.shortReply = true}, LinkNoReply, -1, false},
        FaultCase{"DeadLineIsRetriedThenNoReply", {.silentFromRequest = 1}, LinkNoReply, -1, false},
        FaultCase{"BadChecksumDeliversTheData", {.badChecksum = true}, LinkBadChecksum, 1, true},
        FaultCase{"ExtraBytesAreIgnored", {.extraBytes = 9}, LinkOk, 1, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(TmcfTest, LostRepliesAreRetriedUntilOneArrives)
{
    openLink();
    controller.setFaults({.silentEveryNth = 2});
    Block data{};
    link.ReadBlock(Bus, data.data(), 4096); // request 1
    link.ReadBlock(Bus, data.data(), 4104); // requests 2 (lost) and 3
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(data, imageBlock(patternImage(), 4104));
    const QList<RequestLogEntry> expected = {
        {Bus, 'R', 4096, true}, {Bus, 'R', 4104, false}, {Bus, 'R', 4104, true}};
    EXPECT_EQ(controller.requestLog(), expected);
}

struct LateReplyCase
{
    const char* name;
    ControllerFaults faults;
    int baudRate;
    bool everyBlockArrives; // one late reply costs retries, never the read
};

void PrintTo(const LateReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class TmcfLateReplyTest : public LinkFixture, public ::testing::WithParamInterface<LateReplyCase>
{
};

// A reply that comes after its byte wait passes the reply code and the checksum.
// Whatever the timing, a block either comes back right or the exchange ends
// with a code, which ends a read; wrong data with code 0 never comes.
TEST_P(TmcfLateReplyTest, LateRepliesNeverPassForAnotherBlock)
{
    const LateReplyCase& c = GetParam();
    openLink();
    controller.setBaudRate(c.baudRate);
    controller.setFaults(c.faults);
    constexpr int Blocks = 8;
    int delivered = 0;
    for (; delivered < Blocks; ++delivered) {
        const auto address = std::uint16_t(4096 + 8 * delivered);
        Block data{};
        link.ReadBlock(Bus, data.data(), address);
        if (link.LastError() != LinkOk)
            break;
        EXPECT_EQ(data, imageBlock(patternImage(), address)) << "block " << delivered;
    }
    if (c.everyBlockArrives) {
        EXPECT_EQ(delivered, Blocks) << "code " << link.LastError();
    }
    // The fault did strike: some attempt timed out and was repeated.
    EXPECT_GT(controller.requestLog().size(), delivered) << "delivered " << delivered;
}

// Byte wait 72 ms, then the 100 ms pause, spent reading the line, before a
// retry; at 9600 baud a frame takes 14.6 ms on the line.
INSTANTIATE_TEST_SUITE_P(
    Timings, TmcfLateReplyTest,
    ::testing::Values(
        // Lands while the retry waits: the retry takes it, and the retry's own
        // reply comes while the next block waits.
        LateReplyCase{"ReplyHeldUntilTheRetry", {.heldReply = 3}, 9600, true},
        // Lands just after the pause: the retry takes it (the same block), and
        // the retry's own reply, owed, is skipped when the next block waits.
        LateReplyCase{"ReplyLateIntoTheQuietWait", {.lateReply = 3, .lateReplyMs = 190}, 9600, true},
        LateReplyCase{"ReplyLateIntoTheQuietWaitWithoutTargetBytes",
                      {.zeroTarget = true, .lateReply = 3, .lateReplyMs = 190}, 9600, true},
        LateReplyCase{"ReplyLateIntoTheRetry", {.lateReply = 3, .lateReplyMs = 250}, 9600, true},
        LateReplyCase{"EveryThirdReplyLate", {.lateReplyEveryNth = 3, .lateReplyMs = 250}, 9600, true},
        LateReplyCase{"EveryReplyLate", {.replyDelayMs = 200}, 9600, false},
        LateReplyCase{"EveryReplyLateOnAnUnpacedLine", {.replyDelayMs = 90}, 0, false}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Late replies are told apart by the bus and device address a reply repeats;
// a controller that leaves those bytes zero must still work on every bus.
TEST_F(TmcfTest, RepliesWithoutTargetBytesAreTakenOnBusZero)
{
    openLink();
    controller.setBusAddress(0);
    controller.setFaults({.zeroTarget = true});
    for (const int address : {0, 8, 16, 4096}) {
        Block data{};
        link.ReadBlock(0, data.data(), std::uint16_t(address));
        EXPECT_EQ(link.LastError(), LinkOk) << address;
        EXPECT_EQ(data, imageBlock(patternImage(), address < 768 ? 65536 + address : address)) << address;
    }
    EXPECT_EQ(controller.requestLog().size(), 4);
}

// The other end going away mid-exchange (controller ended, adapter pulled)
// leaves a line that reads empty and polls readable at once, for ever.
TEST_F(TmcfTest, LineThatHangsUpMidExchangeGivesNoReplyWithoutSpinning)
{
    openLink();
    controller.setFaults({.silentFromRequest = 1});
    std::thread hangUp([this] {
        if (controller.waitForRequestLog(1, 5000))
            controller.stop();
    });
    Block data = Untouched;
    const CallCost cost = costOf([&] { link.ReadBlock(Bus, data.data(), 4096); }, std::chrono::seconds(10));
    hangUp.join();

    EXPECT_EQ(link.LastError(), LinkNoReply);
    EXPECT_EQ(data, Untouched);
    // Each attempt: its byte wait, the pause, and a quiet byte wait before the next one.
    const auto byteWait = std::chrono::milliseconds((DirectByteWaitCount + 1) * 12);
    EXPECT_LT(cost.wall, DirectRetryCount * (2 * byteWait + std::chrono::milliseconds(100)) + std::chrono::seconds(1));
    EXPECT_LT(cost.cpu * 4, cost.wall) << "cpu " << cost.cpu.count() << " ms of " << cost.wall.count() << " ms";
    link.ClosePort();

    // Once the device is back the port opens and works again.
    VirtualController back(patternImage(), Bus);
    ASSERT_TRUE(back.start());
    ASSERT_TRUE(back.linkAs(dir.programDir(), 1));
    openLink();
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(data, imageBlock(patternImage(), 4096));
}

TEST_F(TmcfTest, ReceiveTextAfterTheLineHungUpReturnsNothingWithoutSpinning)
{
    openLink();
    link.SendText("ATZ");
    ASSERT_TRUE(eventually([&] { return controller.receivedBytes() == "ATZ\r"; }));
    controller.stop();
    QString text = QStringLiteral("unset");
    const CallCost cost = costOf([&] { text = link.ReceiveText(); }, std::chrono::seconds(10));

    EXPECT_EQ(text, QString());
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_LT(cost.wall, std::chrono::seconds(1));
    EXPECT_LT(cost.cpu * 4, cost.wall) << "cpu " << cost.cpu.count() << " ms of " << cost.wall.count() << " ms";
}

TEST_F(TmcfTest, BytesAfterTheFourteenthArePurged)
{
    openLink();
    controller.setFaults({.extraBytes = 20});
    for (std::uint16_t address = 4096; address < 4096 + 10 * 8; address += 8) {
        Block data{};
        link.ReadBlock(Bus, data.data(), address);
        ASSERT_EQ(link.LastError(), LinkOk) << address;
        EXPECT_EQ(data, imageBlock(patternImage(), address));
    }
}

TEST_F(TmcfTest, AnotherBusAddressGetsNoReply)
{
    openLink();
    Block data = Untouched;
    link.ReadBlock(Bus + 1, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkNoReply);
    EXPECT_EQ(data, Untouched);
    for (const RequestLogEntry& e : controller.requestLog())
        EXPECT_FALSE(e.answered);
}

TEST_F(TmcfTest, OpeningTheOpenPortAgainKeepsItUntouched)
{
    openLink();
    controller.sendRaw("pending");
    waitUntilReadable(7);
    openLink(); // no purge, no reset line
    EXPECT_TRUE(controller.receivedBytes().isEmpty());
    EXPECT_EQ(link.ReceiveText(), "pending");
}

TEST_F(TmcfTest, SwitchingPortsHangsUpTheOldOne)
{
    VirtualController second(patternImage(), Bus);
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.linkAs(dir.programDir(), 2));
    openLink();
    link.OpenPort(2, 9600);
    ASSERT_EQ(link.LastError(), LinkOk);
    EXPECT_TRUE(eventually([&] { return controller.receivedBytes() == "+++ATZ\r"; }));
    Block data{};
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(second.requestLog().size(), 1);
    Tmcf other(dir.programDir()); // COM1 is free again
    other.OpenPort(1, 9600);
    EXPECT_EQ(other.LastError(), LinkOk);
}

TEST_F(TmcfTest, ClosePortSendsTheResetLineOnlyWhenOpen)
{
    link.OpenPort(0, 9600); // nothing selected
    ASSERT_EQ(link.LastError(), LinkCannotOpen);
    link.ClosePort();
    EXPECT_EQ(link.LastError(), LinkCannotOpen);

    // Anything the first close had sent would come before the reset line here.
    openLink();
    link.ClosePort();
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_FALSE(link.isPortOpen());
    EXPECT_TRUE(eventually([&] { return controller.receivedBytes() == "+++ATZ\r"; }));
}

TEST_F(TmcfTest, SendTextDiscardsPendingInputFirst)
{
    openLink();
    controller.sendRaw("stale modem chatter");
    waitUntilReadable(19);
    link.SendText("ATZ");
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_TRUE(eventually([&] { return controller.receivedBytes() == "ATZ\r"; }));
    EXPECT_EQ(link.ReceiveText(), QString());
    EXPECT_EQ(link.LastError(), LinkOk);
}

TEST_F(TmcfTest, SendTextSendsLongLinesWhole)
{
    openLink();
    for (int length : {254, 255, 300, 2000}) {
        controller.clearReceivedBytes();
        const QString text(length, QLatin1Char('7'));
        link.SendText(text);
        EXPECT_EQ(link.LastError(), LinkOk) << length;
        EXPECT_TRUE(eventually([&] { return controller.receivedBytes() == text.toLatin1() + '\r'; })) << length;
    }
}

TEST_F(TmcfTest, TextGoesOutAndComesBackInWindows1251)
{
    openLink();
    link.SendText(QStringLiteral("АТ"));
    EXPECT_TRUE(eventually([&] { return controller.receivedBytes() == "\xC0\xD2\r"; }));
    controller.sendRaw("\xCE\xCA");
    waitUntilReadable(2);
    EXPECT_EQ(link.ReceiveText(), QStringLiteral("ОК"));
}

TEST_F(TmcfTest, PortsThatCannotBeOpenedGiveCannotOpen)
{
    QFile::link(dir.filePath("no-such-device"), dir.filePath("ports/COM5"));
    dir.writeFile("ports/COM6", "a plain file, not a serial device");
    Tmcf holder(dir.programDir());
    holder.OpenPort(1, 9600);
    ASSERT_EQ(holder.LastError(), LinkOk);

    const std::pair<const char*, std::uint8_t> cases[] = {
        {"nothing selected", 0}, {"missing device", 5}, {"not a tty", 6}, {"no such ttyS", 200}, {"held", 1}};
    for (const auto& [name, port] : cases) {
        link.OpenPort(port, 9600);
        EXPECT_EQ(link.LastError(), LinkCannotOpen) << name;
        EXPECT_FALSE(link.isPortOpen()) << name;
    }
}

TEST_F(TmcfTest, SecondLinkInTheSameProcessCannotOpenTheHeldPort)
{
    openLink();
    Tmcf other(dir.programDir());
    other.OpenPort(1, 9600);
    EXPECT_EQ(other.LastError(), LinkCannotOpen);
    Block data{};
    link.ReadBlock(Bus, data.data(), 4096); // the holder is unaffected
    EXPECT_EQ(link.LastError(), LinkOk);
}

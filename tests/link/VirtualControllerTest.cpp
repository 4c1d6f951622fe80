/*
 * Tests a virtual serial controller as the link client sees it, plus the memory image behind it.
 * The ControllerMemory tests check how device addresses map into the image, and what unmapped
 * blocks read back and keep. The fixture tests drive the controller through the link: reads,
 * writes, injected faults, line pacing and reply delay. They then check the request log and the
 * error codes. enableModem puts a modem front in the way, so data frames only get answers after a
 * dial connects. One test skips the link and writes raw frames to the slave device, and the
 * ImageDump tests cover saving and loading the image file.
 */
#include "ControllerMemory.h"
#include "ImageDump.h"
#include "LinkFixture.h"

#include <QFileInfo>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class VirtualControllerTest : public LinkFixture
{
protected:
    // Collects what the modem says until the text shows up or time runs out.
    QString receiveUntil(const QString& wanted, int timeoutMs = 4000)
    {
        // Each poll appends to the text rather than replacing it, so a match split across two
        // receives is still found. The whole text is returned even on timeout, which is why
        // callers test contains again.
        QString text;
        eventually([&] {
            text += link.ReceiveText();
            return text.contains(wanted);
        }, timeoutMs);
        return text;
    }

    void enableModem(const QByteArray& dialResult)
    {
        ModemSettings modem;
        modem.enabled = true;
        // The modem answers a dial with dialResult only after this delay, so the command echo and
        // the result can arrive separately.
        modem.connectDelayMs = 300;
        modem.dialResult = dialResult;
        controller.setModem(modem);
    }
};

TEST(ControllerMemoryTest, MapsDeviceAddressesToImageOffsets)
{
    // The pairs pin down the map. Addresses 0 to 767 land 65536 higher (0 gives 65536, 767 gives
    // 66303). Addresses 768 to 4095 are unmapped. Addresses 4096 to 65535 keep their own offset.
    // 65536 and -1 fall outside.
    const std::pair<int, int> cases[] = {{0, 65536}, {767, 66303}, {768, -1},    {4095, -1},
                                         {4096, 4096}, {65535, 65535}, {65536, -1}, {-1, -1}};
    for (const auto& [address, offset] : cases)
        EXPECT_EQ(ControllerMemory::imageOffset(address), offset) << address;
}

TEST(ControllerMemoryTest, UnmappedAddressesReadZeroAndDropWrites)
{
    ControllerMemory memory(QByteArray(ControllerMemory::ImageSize, '\x11'));
    const ControllerMemory::Block ones = {1, 1, 1, 1, 1, 1, 1, 1};
    // 1000 lies in the unmapped range, so this write leaves the image untouched and the block
    // reads back as zeros.
    memory.writeBlock(1000, ones);
    memory.writeBlock(764, ones); // half in the configuration area
    EXPECT_EQ(memory.readBlock(1000), ControllerMemory::Block{});
    // The block at 764 covers 764 to 771: its first four bytes are mapped and keep the ones, while
    // its last four read zero.
    EXPECT_EQ(memory.readBlock(764), (ControllerMemory::Block{1, 1, 1, 1, 0, 0, 0, 0}));
    QByteArray expected(ControllerMemory::ImageSize, '\x11');
    // Only offsets 65536+764 to 65536+767 change; every other byte keeps the 0x11 fill.
    expected.replace(65536 + 764, 4, QByteArray(4, '\1'));
    EXPECT_EQ(memory.image(), expected);
}

TEST_F(VirtualControllerTest, LogsEveryRequestInOrder)
{
    openLink();
    controller.setFaults({.silentAddress = 4104});
    // With two retries the silent read at 4104 goes out twice, and both attempts are logged as
    // unanswered. This is why expected holds three reads.
    link.RetryCount = 2;
    Block data{};
    const Block source{};
    link.ReadBlock(Bus, data.data(), 4096);
    link.ReadBlock(Bus, data.data(), 4104);
    link.WriteBlock(Bus, source.data(), 8);
    const QList<RequestLogEntry> expected = {
        {Bus, 'R', 4096, true}, {Bus, 'R', 4104, false}, {Bus, 'R', 4104, false}, {Bus, 'W', 8, true}};
    EXPECT_EQ(controller.requestLog(), expected);
    controller.clearRequestLog();
    EXPECT_TRUE(controller.requestLog().isEmpty());
}

TEST_F(VirtualControllerTest, SilenceFromAnAddressOrARequestOn)
{
    openLink();
    link.RetryCount = 1;
    // 4096 + 32 × 100 = 7296, the first address that falls silent in the first two cases.
    constexpr std::uint16_t Slot100 = 4096 + 32 * 100;
    struct Case
    {
        ControllerFaults faults;
        std::uint16_t answered, silent;
    };
    // Case one: the block just below Slot100 answers and Slot100 does not. Case two: address 0
    // answers, so silence only covers addresses at or above Slot100, up to the last block at
    // 65528. Case three: the same address answers on the first read after setFaults and is silent
    // on the second.
    const Case cases[] = {{{.silentFromAddress = Slot100}, Slot100 - 8, Slot100},
                          {{.silentFromAddress = Slot100}, 0, 65528},
                          {{.silentFromRequest = 2}, 4096, 4096}};
    for (const Case& c : cases) {
        controller.setFaults(c.faults);
        Block data{};
        link.ReadBlock(Bus, data.data(), c.answered);
        EXPECT_EQ(link.LastError(), LinkOk) << c.answered;
        link.ReadBlock(Bus, data.data(), c.silent);
        EXPECT_EQ(link.LastError(), LinkNoReply) << c.silent;
    }
}

// A fault aimed at request 2 leaves requests 1 and 3 alone.
TEST_F(VirtualControllerTest, AimedFaultsHitOnlyTheirRequests)
{
    openLink();
    link.RetryCount = 1;
    struct Case
    {
        const char* name;
        ControllerFaults faults;
        int code;
    };
    // faultFromRequest 2 with faultRequests 1 confines each fault to the second read. Silent and
    // short replies both end as no reply, echo and garbage as a bad reply code, and a drip slower
    // per byte but inside the byte wait still succeeds.
    const Case cases[] = {
        {"silent", {.silentReply = true, .faultFromRequest = 2, .faultRequests = 1}, LinkNoReply},
        {"short", {.shortReply = true, .faultFromRequest = 2, .faultRequests = 1}, LinkNoReply},
        {"checksum", {.badChecksum = true, .faultFromRequest = 2, .faultRequests = 1}, LinkBadChecksum},
        {"echo", {.echoRequest = true, .faultFromRequest = 2, .faultRequests = 1}, LinkBadReplyCode},
        {"garbage", {.garbageReply = true, .faultFromRequest = 2, .faultRequests = 1}, LinkBadReplyCode},
        {"drip within the byte wait", {.dripByteMs = 10, .faultFromRequest = 2, .faultRequests = 1}, LinkOk},
    };
    for (const Case& c : cases) {
        controller.setFaults(c.faults);
        for (int request = 1; request <= 3; ++request) {
            Block data{};
            QElapsedTimer timer;
            timer.start();
            link.ReadBlock(Bus, data.data(), 4096);
            EXPECT_EQ(link.LastError(), request == 2 ? c.code : LinkOk) << c.name << " request " << request;
            if (link.LastError() == LinkOk) {
                // A read that succeeds must return the pattern image's block, so a fault on
                // request 2 must not change the data of requests 1 and 3.
                EXPECT_EQ(data, imageBlock(patternImage(), 4096)) << c.name;
            }
            if (request == 2 && c.faults.dripByteMs > 0) {
                // The raw frames below carry 13 bytes before their sum byte, so a reply dripped
                // byte by byte spends at least 13 gaps of dripByteMs.
                EXPECT_GE(timer.elapsed(), 13 * c.faults.dripByteMs) << c.name;
            }
        }
    }
}

TEST_F(VirtualControllerTest, ResynchronisesAfterGarbageAndTheResetLine)
{
    openLink();
    // The explicit length 17 is needed because the text starts with a NUL, and without it the
    // conversion would stop there. The bytes leave the controller partway through a frame, with
    // stray text and a half-started write.
    link.SendText(QString::fromLatin1("\x00\x01R garbage \x00\x01W", 17));
    link.ClosePort();
    // Closing and reopening the port is the reset the test name refers to; after it the next read
    // must be parsed from a clean start.
    openLink();
    Block data{};
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_EQ(data, imageBlock(patternImage(), 4096));
}

// Writes raw frames to the slave and reads the raw reply: the controller's side of the wire.
TEST_F(VirtualControllerTest, RepliesWithTheCommandBitSetAndAPlainSum)
{
    // O_NOCTTY keeps the pseudo-terminal slave from becoming the test process's controlling
    // terminal.
    const int fd = ::open(controller.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const auto exchange = [&](const QByteArray& request) {
        EXPECT_EQ(::write(fd, request.constData(), request.size()), request.size());
        QByteArray reply;
        pollfd pfd{fd, POLLIN, 0};
        // Reads until one frame's worth has arrived or two seconds pass with nothing to read.
        while (reply.size() < Tmcf::FrameSize && poll(&pfd, 1, 2000) > 0) {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, n);
        }
        return reply;
    };
    const QByteArray write = frame({0x00, Bus, 0x57, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 7, 8});
    const QByteArray read = frame({0x00, Bus, 0x52, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    // This copy of the read frame has a different sum byte, so the controller must drop it and
    // answer only the valid read that follows: one reply, not two.
    const QByteArray wrongSum = QByteArray(read).replace(13, 1, "\x01");
    // The reply command byte is the request's with 0x80 added: 0x57 becomes 0xD7, 0x52 becomes
    // 0xD2.
    EXPECT_EQ(exchange(write), frame({0x00, Bus, 0xD7, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The read at the same address returns 1 to 8, the data the write just stored.
    EXPECT_EQ(exchange(wrongSum + read), frame({0x00, Bus, 0xD2, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 7, 8}));
    ::close(fd);
}

TEST_F(VirtualControllerTest, PacedLineTakesAtLeastTheLineTime)
{
    openLink();
    controller.setBaudRate(9600);
    // Ten reads at 9600 baud give 10 × 28 × 10 × 1000 / 9600 = 291 ms in integer arithmetic, the
    // least the timer must show.
    constexpr int Reads = 10;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Reads; ++i) {
        Block data{};
        link.ReadBlock(Bus, data.data(), std::uint16_t(4096 + 8 * i));
        ASSERT_EQ(link.LastError(), LinkOk);
    }
    // 28 bytes of 10 bits per exchange at 9600 baud.
    EXPECT_GE(timer.elapsed(), Reads * 28 * 10 * 1000 / 9600);
}

TEST_F(VirtualControllerTest, ReplyDelayHoldsTheReplyBack)
{
    openLink();
    // Raised so the link keeps waiting past the 200 ms hold; with a short byte wait the read would
    // end as no reply.
    link.ByteWaitCount = 50;
    controller.setFaults({.replyDelayMs = 200});
    QElapsedTimer timer;
    timer.start();
    Block data{};
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkOk);
    EXPECT_GE(timer.elapsed(), 200);
}

TEST_F(VirtualControllerTest, ModemAnswersCommandsAndConnectsOnDial)
{
    enableModem("CONNECT 9600");
    openLink();
    link.RetryCount = 1;
    link.SendText("ATZ");
    EXPECT_TRUE(receiveUntil("OK").contains("OK"));
    link.SendText("AT&F E1");
    EXPECT_TRUE(receiveUntil("OK").contains("OK"));
    Block data{};
    // The modem is still in command mode before any dial, so the data frame reaches no controller.
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkNoReply) << "no controller behind an idle modem";

    link.SendText("ATDT5551234");
    const QString dial = receiveUntil("CONNECT 9600");
    // The modem echoes the dial command with its carriage return before it sends the result.
    EXPECT_TRUE(dial.startsWith("ATDT5551234\r")) << dial.toStdString();
    EXPECT_TRUE(dial.contains("CONNECT 9600")) << dial.toStdString();
    EXPECT_TRUE(controller.modemConnected());
    link.ReadBlock(Bus, data.data(), 4096);
    EXPECT_EQ(link.LastError(), LinkOk);

    link.ClosePort(); // its "+++ATZ" hangs up
    // The hang-up reaches the modem asynchronously, so the test polls for the disconnect instead
    // of checking once.
    EXPECT_TRUE(eventually([&] { return !controller.modemConnected(); }));
    openLink();
    link.ReadBlock(Bus, data.data(), 4096);
    // Back in command mode after the hang-up, the modem again lets no data frame through.
    EXPECT_EQ(link.LastError(), LinkNoReply);
}

TEST_F(VirtualControllerTest, FailedDialLeavesTheModemInCommandMode)
{
    for (const QByteArray& result : {QByteArray("BUSY"), QByteArray("NO CARRIER")}) {
        // Each pass sets the modem settings again, with only the dial result changed, before
        // reopening the link.
        enableModem(result);
        openLink();
        link.SendText("ATDP123");
        EXPECT_TRUE(receiveUntil(result).contains(result));
        EXPECT_FALSE(controller.modemConnected());
        // After BUSY or NO CARRIER the modem still answers AT commands, which shows it stayed in
        // command mode.
        link.SendText("ATZ");
        EXPECT_TRUE(receiveUntil("OK").contains("OK"));
    }
}

TEST_F(VirtualControllerTest, LinksReplaceOlderLinks)
{
    const QString link1 = dir.filePath("ports/COM1");
    EXPECT_EQ(QFileInfo(link1).symLinkTarget(), controller.slavePath());
    VirtualController other;
    ASSERT_TRUE(other.start());
    // Linking the second controller as port 1 repoints the same ports/COM1 link to its own slave.
    ASSERT_TRUE(other.linkAs(dir.programDir(), 1));
    EXPECT_EQ(QFileInfo(link1).symLinkTarget(), other.slavePath());
}

TEST(ImageDumpTest, SavesAndLoadsTheRawImage)
{
    TempDir dir;
    const QByteArray image = LinkFixture::patternImage();
    ASSERT_TRUE(ImageDump::save(dir.filePath("a.zls"), image));
    EXPECT_EQ(dir.readFile("a.zls"), image);
    QByteArray loaded;
    ASSERT_TRUE(ImageDump::load(dir.filePath("a.zls"), loaded));
    EXPECT_EQ(loaded, image);

    dir.writeFile("short.zls", QByteArray(1000, '\x42'));
    // A file shorter than the image still loads: the 1000 bytes come first and zeros fill the rest
    // up to ImageSize.
    ASSERT_TRUE(ImageDump::load(dir.filePath("short.zls"), loaded));
    EXPECT_EQ(loaded, QByteArray(1000, '\x42') + QByteArray(VirtualController::ImageSize - 1000, '\0'));

    EXPECT_FALSE(ImageDump::load(dir.filePath("missing.zls"), loaded));
    // Saving into a folder that does not exist fails rather than creating the folder.
    EXPECT_FALSE(ImageDump::save(dir.filePath("no-folder/a.zls"), image));
}

// A controller's answer can come late by any amount. On a scripted line every
// byte is placed before the link reads, so that each case is exact: which
// reply lies where, and how much time has passed.
#include "LinkLog.h"
#include "ScriptedLine.h"
#include "TempDir.h"
#include "Tmcf.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace {

using Block = ScriptedLine::Block;
constexpr std::uint8_t Bus = 5;
constexpr std::uint16_t FirstAddress = 4096;
constexpr int Retries = 2;

std::uint16_t addressOf(int block)
{
    return std::uint16_t(FirstAddress + 8 * block);
}

int countOf(const LinkLog& log, LinkEvent::Kind kind)
{
    int count = 0;
    for (int i = 0; i < log.size(); ++i)
        count += log.at(i).kind == kind;
    return count;
}

class LateAnswerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.open());
        line.link().RetryCount = Retries;
        line.link().ByteWaitCount = 5;
        line.link().setLog(&log);
    }

    // Reads block `block` with its reply on the line, preceded by `before`.
    Block read(int block, const QByteArray& before = {}, bool echoTarget = true)
    {
        line.put(before + ScriptedLine::readReply(Bus, addressOf(block), ScriptedLine::blockFor(addressOf(block)), echoTarget));
        Block data{};
        line.link().ReadBlock(Bus, data.data(), addressOf(block));
        line.taken();
        return data;
    }

    // Block `block` is asked for and not answered in time, on every attempt.
    void timeOut(int block)
    {
        Block data{};
        line.link().ReadBlock(Bus, data.data(), addressOf(block));
        ASSERT_EQ(line.link().LastError(), LinkNoReply);
        line.taken();
    }

    LinkLog log;
    ScriptedLine line;
};

struct LaterCase
{
    const char* name;
    int blocksLater;     // the late answer comes during this block after the one that timed out
    int secondsLater;    // and this long after it
};

class AnswerLaterTest : public LateAnswerTest, public ::testing::WithParamInterface<LaterCase>
{
};

// The answer to a timed-out block comes while a later block is in flight:
// command byte and checksum are right, and it must still never become that
// block's data.
TEST_P(AnswerLaterTest, NeverBecomesTheDataOfTheBlockInFlight)
{
    const LaterCase& c = GetParam();
    constexpr int Late = 0;
    timeOut(Late);
    for (int block = 1; block < c.blocksLater; ++block)
        ASSERT_EQ(read(block), ScriptedLine::blockFor(addressOf(block))) << block;
    line.clock().advance(std::chrono::seconds(c.secondsLater));
    const QByteArray lateAnswer = ScriptedLine::readReply(Bus, addressOf(Late), ScriptedLine::blockFor(addressOf(Late)));
    const Block data = read(c.blocksLater, lateAnswer);
    EXPECT_EQ(line.link().LastError(), LinkOk);
    EXPECT_EQ(data, ScriptedLine::blockFor(addressOf(c.blocksLater)));
    EXPECT_EQ(countOf(log, LinkEvent::Kind::LateReply), 1);
    // And it was taken whole: the next block is read from the line as it comes.
    EXPECT_EQ(read(c.blocksLater + 1), ScriptedLine::blockFor(addressOf(c.blocksLater + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, AnswerLaterTest,
    ::testing::Values(LaterCase{"NextBlock", 1, 0}, LaterCase{"TwoBlocksOn", 2, 0}, LaterCase{"FiveBlocksOn", 5, 0},
                      LaterCase{"FiftyBlocksOn", 50, 0}, LaterCase{"SecondsLater", 3, 5}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// Every attempt that timed out is owed, not only the last block's: two late
// answers of two blocks, both after the read moved on.
TEST_F(LateAnswerTest, EveryTimedOutAttemptIsOwed)
{
    timeOut(0); // two attempts, two answers owed
    timeOut(1);
    const auto late = [](int block) {
        return ScriptedLine::readReply(Bus, addressOf(block), ScriptedLine::blockFor(addressOf(block)));
    };
    EXPECT_EQ(read(2, late(0) + late(1)), ScriptedLine::blockFor(addressOf(2)));
    EXPECT_EQ(read(3, late(0) + late(1)), ScriptedLine::blockFor(addressOf(3)));
    EXPECT_EQ(countOf(log, LinkEvent::Kind::LateReply), 4);
}

struct StrayCase
{
    const char* name;
    bool echoTarget;   // the controller repeats the request's bus and address
    int repliesBefore; // good replies before the stray one
    bool strayIsNoise; // the stray frame has no reply code
    int expectedCode;
    bool strayTaken;
};

class StrayReplyTest : public LateAnswerTest, public ::testing::WithParamInterface<StrayCase>
{
};

// Past the bound of owed answers, a reply for another target is told apart
// only by a controller that has always repeated the target: it is held to
// that. One that never did keeps the behaviour every controller had, and
// line noise still gets its verdict by the reply code.
TEST_P(StrayReplyTest, ReplyForAnotherTarget)
{
    const StrayCase& c = GetParam();
    for (int block = 0; block < c.repliesBefore; ++block)
        ASSERT_EQ(read(block, {}, c.echoTarget), ScriptedLine::blockFor(addressOf(block))) << block;
    line.clock().advance(std::chrono::minutes(1));
    constexpr std::uint16_t Elsewhere = 0x2000;
    QByteArray stray = ScriptedLine::readReply(Bus, Elsewhere, ScriptedLine::blockFor(Elsewhere), c.echoTarget);
    if (c.strayIsNoise)
        stray[2] = 0x13;
    const int block = c.repliesBefore;
    const Block data = read(block, stray, c.echoTarget);
    EXPECT_EQ(line.link().LastError(), c.expectedCode);
    if (c.expectedCode == LinkOk) {
        EXPECT_EQ(data, ScriptedLine::blockFor(c.strayTaken ? Elsewhere : addressOf(block)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controllers, StrayReplyTest,
    ::testing::Values(
        StrayCase{"HeldAfterSixteenEchoes", true, Tmcf::EchoedRepliesToHold, false, LinkOk, false},
        StrayCase{"TakenBeforeThat", true, Tmcf::EchoedRepliesToHold - 1, false, LinkOk, true},
        StrayCase{"TakenFromAControllerThatSendsZeros", false, 40, false, LinkOk, true},
        StrayCase{"NoiseStillABadReplyCode", true, Tmcf::EchoedRepliesToHold, true, LinkBadReplyCode, false}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

// A reply already waiting as a request goes out is taken at once; the purge
// after it must not throw away the request before the controller has read it.
TEST(LinkPurge, KeepsARequestOnItsWayOut)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    TempDir dir;
    QDir(dir.programDir()).mkpath("ports");
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(ptsname(master)), dir.filePath("ports/COM1")));
    Tmcf link(dir.programDir());
    link.OpenPort(1, 9600);
    ASSERT_EQ(link.LastError(), LinkOk);
    // The kernel moves a pty's bytes on a moment after the write: only some
    // rounds catch a request still on its way.
    constexpr int Rounds = 200;
    const QByteArray waiting = ScriptedLine::readReply(Bus, FirstAddress, ScriptedLine::blockFor(FirstAddress), false);
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_EQ(::write(master, waiting.constData(), std::size_t(waiting.size())), waiting.size());
        Block data{};
        link.ReadBlock(Bus, data.data(), FirstAddress);
        ASSERT_EQ(link.LastError(), LinkOk);
        QByteArray request;
        char buffer[64];
        pollfd in{master, POLLIN, 0};
        while (request.size() < Tmcf::FrameSize && ::poll(&in, 1, 200) == 1) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        ASSERT_EQ(request.size(), Tmcf::FrameSize) << "round " << round;
    }
    link.ClosePort();
    ::close(master);
}

} // namespace

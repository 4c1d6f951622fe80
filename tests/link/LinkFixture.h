#pragma once

#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <future>
#include <gtest/gtest.h>

// A link in a temporary program folder whose ports/COM1 leads to a running
// virtual controller with a recognisable memory image.
class LinkFixture : public ::testing::Test
{
public:
    static constexpr std::uint8_t Bus = 1;
    static constexpr int DirectRetryCount = 3;
    static constexpr int DirectByteWaitCount = 5;
    using Block = std::array<std::uint8_t, Tmcf::BlockSize>;

    static QByteArray patternImage()
    {
        QByteArray image(VirtualController::ImageSize, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + i / 251);
        return image;
    }

    static Block imageBlock(const QByteArray& image, int offset)
    {
        Block block{};
        for (int i = 0; i < Tmcf::BlockSize; ++i)
            block[i] = std::uint8_t(image[offset + i]);
        return block;
    }

    // A frame of the given 13 bytes and their plain 8-bit sum.
    static QByteArray frame(std::initializer_list<int> first13)
    {
        QByteArray bytes;
        int sum = 0;
        for (int b : first13) {
            bytes.append(char(b));
            sum += b;
        }
        bytes.append(char(sum & 0xFF));
        return bytes;
    }

    // Polls a condition that another thread makes true; false if it never does.
    static bool eventually(const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        return waitFor(condition, timeoutMs);
    }

    // Bytes sent with sendRaw reach the program's side of the pty a moment
    // later; this waits until they are all there.
    void waitUntilReadable(int count)
    {
        ASSERT_TRUE(eventually([&] { return controller.bytesWaitingAtSlave() >= count; }));
    }

    struct CallCost
    {
        std::chrono::milliseconds wall;
        std::chrono::milliseconds cpu; // of the thread that made the call
    };

    // Runs a link call on a thread of its own and measures it. A call still
    // running after `limit` cannot be abandoned, since it holds the link, so the
    // test program ends there with a failure instead of hanging.
    static CallCost costOf(const std::function<void()>& call, std::chrono::milliseconds limit)
    {
        auto done = std::async(std::launch::async, [&call] {
            const auto start = std::chrono::steady_clock::now();
            call();
            return CallCost{std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start),
                            threadCpuTime()};
        });
        if (done.wait_for(limit) != std::future_status::ready) {
            ADD_FAILURE() << "the link call did not return within " << limit.count() << " ms";
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        }
        return done.get();
    }

    static std::chrono::milliseconds threadCpuTime()
    {
        timespec used{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(used.tv_sec)
                                                                     + std::chrono::nanoseconds(used.tv_nsec));
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
        link.RetryCount = DirectRetryCount;
        link.ByteWaitCount = DirectByteWaitCount;
    }

    void openLink()
    {
        link.OpenPort(1, 9600);
        ASSERT_EQ(link.LastError(), LinkOk);
    }

    TempDir dir;
    VirtualController controller{patternImage(), Bus};
    Tmcf link{dir.programDir()};
};

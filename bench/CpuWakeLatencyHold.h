#pragma once

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

// While alive, asks Linux (PM QoS) to keep the CPUs out of deep idle states.
// A paced line is bound by wake-up latency: on an idle virtual machine a halted
// CPU takes tens of microseconds to wake for every reply, which is the machine's
// cost, not the program's. Benchmarks print their figure both ways.
class CpuWakeLatencyHold
{
public:
    CpuWakeLatencyHold()
    {
        m_fd = ::open("/dev/cpu_dma_latency", O_RDWR);
        const std::int32_t microseconds = 0;
        if (m_fd >= 0 && ::write(m_fd, &microseconds, sizeof microseconds) != sizeof microseconds) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CpuWakeLatencyHold()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CpuWakeLatencyHold(const CpuWakeLatencyHold&) = delete;
    CpuWakeLatencyHold& operator=(const CpuWakeLatencyHold&) = delete;

    bool active() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

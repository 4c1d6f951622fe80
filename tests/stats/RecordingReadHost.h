/*
 * Stands in for the main window when StatisticsRead runs in tests. Each StatisticsReadHost hook
 * answers with fixed values: port 1, no file mode, and a confirmed default interval. The public
 * counters and vectors record what the read asked for and reported. A test sets stopAtPosition
 * before the run; setProgressPosition then raises the flag that stopRequested() returns, so a stop
 * lands at a chosen gauge position without any event loop. Retry and byte-wait counts reach the
 * link only when the read calls selectLinkTimeouts().
 */
#pragma once

#include "ArchiveRecords.h"
#include "StatisticsReadHost.h"
#include "StatsTableModel.h"
#include "Tmcf.h"

#include <QString>
#include <cstdint>
#include <vector>

// A statistics read's window without a window: it answers as the main window
// would for a whole live read on COM1 and records what the read asks and says.
class RecordingReadHost : public StatisticsReadHost
{
public:
    // The link is built on the same directory that programDir() reports; retryCount and
    // byteWaitCount stay unapplied until selectLinkTimeouts().
    RecordingReadHost(const QString& dir, std::uint8_t busAddress, std::uint32_t retryCount = 2,
                      std::uint32_t byteWaitCount = 80)
        : m_dir(dir), m_link(dir), m_busAddress(busAddress), m_retryCount(retryCount), m_byteWaitCount(byteWaitCount)
    {
    }

    QString programDir() const override { return m_dir; }
    Tmcf& link() override { return m_link; }
    void selectLinkTimeouts() override
    {
        m_link.RetryCount = m_retryCount;
        m_link.ByteWaitCount = m_byteWaitCount;
    }
    int comPortNumber() const override { return 1; }
    int busAddress() const override
    {
        // Counted so a test can check how often the read asks; mutable because the override is
        // const.
        ++busAddressReads;
        return m_busAddress;
    }
    bool fileModeRequested() const override { return false; }
    QString chooseDumpFile(const QString&) override { return {}; }
    bool askReadInterval(ReadInterval& interval) override
    {
        ++intervalQuestions;
        // Every question gets the default interval and a confirmation, so no dialog is involved.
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
    void setStatusText(const QString& text) override { statusTexts.push_back(text); }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int position) override
    {
        // A zero position keeps the previous value: positions 100 then 0 leave lastPosition at
        // 100.
        lastPosition = position == 0 ? lastPosition : position;
        // Stop is raised only on an exact match, and never while stopAtPosition is 0 or negative.
        if (stopAtPosition > 0 && position == stopAtPosition)
            m_stop = true;
    }
    void processEvents() override {}
    bool stopRequested() const override { return m_stop; }
    void clearStopRequest() override { m_stop = false; }
    void setEntryCount(std::uint16_t count) override { entryCount = count; }
    void showMessage(const QString& text) override { messages.push_back(text); }

    // Set before the read: Stop is pressed once the gauge reaches this slot (0: never).
    int stopAtPosition = 0;

    // Mutable so the const busAddress() override can count its calls.
    mutable int busAddressReads = 0;
    int intervalQuestions = 0;
    std::vector<int> followedRows;
    std::vector<QString> statusTexts;
    std::vector<QString> messages;
    int lastPosition = 0;
    std::uint16_t entryCount = 0;

private:
    QString m_dir;
    Tmcf m_link;
    StatsTableModel m_table;
    QString m_deviceLabel;
    std::uint8_t m_busAddress;
    std::uint32_t m_retryCount;
    std::uint32_t m_byteWaitCount;
    bool m_stop = false;
};

#pragma once

#include "ArchiveRecords.h"
#include "DumpFile.h"
#include "MemoryImage.h"

#include <QElapsedTimer>
#include <cstdint>

class StatisticsReadHost;
struct ArchiveEntry;

// One run of "Прочитать статистику": from a controller, or with Shift held from
// a dump file, into the statistics table; a dump is kept after a whole live read.
class StatisticsRead
{
public:
    static constexpr std::uint32_t BaudRate = 9600;
    static constexpr int ConfigBlocksPerProgressStep = 8;
    // The table follows a live read at most this often: scrolling repaints the
    // whole grid, and doing it for every row made the read slower than the line.
    static constexpr int FollowIntervalMs = 250;

    explicit StatisticsRead(StatisticsReadHost& host);

    void run();

private:
    bool loadDumpFile();
    bool openLinkAndAskInterval();
    void prepareTable();
    bool readConfiguration();
    void identifyController();
    void readArchive();
    bool fetchBlock(int slotAddress, int block, std::uint8_t* destination);
    void writeRow(const ArchiveEntry& entry);
    void followNewestRow(bool force);
    void saveDump(DumpFile::Content content);
    void finish();

    StatisticsReadHost& m_host;
    bool m_fileMode = false;
    MemoryImage m_image;
    ReadInterval m_interval;
    std::uint8_t m_busAddress = 0;
    std::uint8_t m_circuitKinds[2] = {0, 0};
    std::uint16_t m_entryCount = 0;
    QElapsedTimer m_sinceFollowed;
    bool m_followPending = false;
};

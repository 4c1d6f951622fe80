#pragma once

#include "ArchiveRecords.h"
#include "DumpFile.h"
#include "MemoryImage.h"
#include "ReferenceDump.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdint>
#include <optional>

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

    // Quick: a whole live read that takes from the newest whole dump of the same
    // device the blocks 1 and 3 of every slot whose blocks 0 and 2 are as the
    // dump has them and which the dump holds complete; without such a dump it
    // is a whole read. The result is the same as a whole read's.
    enum class Mode { Normal, Quick };

    explicit StatisticsRead(StatisticsReadHost& host, Mode mode = Mode::Normal);

    void run();

    // Archive blocks a quick read took from the dump instead of the line.
    int skippedBlocks() const { return m_skippedBlocks; }
    // The dump a quick read compared with; empty when it found none.
    QString referencePath() const { return m_reference ? m_reference->path() : QString(); }

private:
    bool loadDumpFile();
    bool openLinkAndAskInterval();
    void prepareTable();
    bool readConfiguration();
    void identifyController();
    void readArchive();
    bool fetchBlock(int slotAddress, int block, std::uint8_t* destination);
    bool fetchSlot(int slot, ArchiveSlot& bytes);
    bool fetchSlotAgainstReference(int slot, ArchiveSlot& bytes);
    void findReference();
    void writeRow(const ArchiveEntry& entry);
    void followNewestRow(bool force);
    void saveDump(DumpFile::Content content);
    void finish();
    void reportFinished(int linkCode);

    StatisticsReadHost& m_host;
    Mode m_mode;
    std::optional<ReferenceDump> m_reference;
    int m_skippedBlocks = 0;
    bool m_fileMode = false;
    MemoryImage m_image;
    ReadInterval m_interval;
    std::uint8_t m_busAddress = 0;
    std::uint8_t m_circuitKinds[2] = {0, 0};
    std::uint16_t m_entryCount = 0;
    QElapsedTimer m_sinceFollowed;
    bool m_followPending = false;
    bool m_identified = false;
    QDateTime m_startedAt;
    QString m_dumpPath;
};

/*
 * Runs one statistics read from start to end: the configuration and archive come from the
 * controller over the serial link or from a chosen dump file, and each decoded entry becomes a
 * table row. run calls the steps in a fixed order: source, table, configuration, identification,
 * the reference search in quick mode, archive, then finish, which also runs after any failure past
 * the link's opening. m_image is shared by all steps: in file mode fetchBlock copies from it, and
 * in a live read every block obtained is put into it, so the dump saved at the end holds what the
 * read got.
 */
#include "StatisticsRead.h"

#include "ConfigTransfer.h"
#include "DumpFile.h"
#include "CircuitTitle.h"
#include "EntryRow.h"
#include "FinishedRead.h"
#include "StatisticsReadHost.h"
#include "StatsTableModel.h"
#include "Tmcf.h"

#include <QDateTime>
#include <QDir>
#include <algorithm>
#include <cstring>

namespace {

const QString FileOpenError = QStringLiteral("Ошибка при открытии файла ");
const QString PortError = QStringLiteral("Ошибка инициализации COM порта.");
const QString LinkError = QStringLiteral(
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.");
const QString ShortedCable = QStringLiteral("\r\rВозможно замкнуты линии RxD и TxD в соеденительном кабеле.");
const QString Success = QStringLiteral("Чтение статистики успешно завершено.");
const QString Searching = QStringLiteral("Поиск прибора");
const QString ReadingSettings = QStringLiteral("Чтение настроек: ");
const QString ReadingStatistics = QStringLiteral("Чтение статистики");
const QString NumberSign = QStringLiteral("№");
// Short enough for the status panel's one line.
const QString SkippedBlocks = QStringLiteral("Пропущено: ");
const QString NoReference = QStringLiteral("Нет полного файла");

// Two entries per slot at most, below the header row.
constexpr int ReadRowCount = 1 + 2 * Archive::SlotCount;

} // namespace

StatisticsRead::StatisticsRead(StatisticsReadHost& host, Mode mode)
    : m_host(host), m_mode(mode)
{
}

void StatisticsRead::run()
{
    // A quick read is always a live read of the whole archive.
    m_fileMode = m_mode == Mode::Normal && m_host.fileModeRequested();
    // Cleared before any early return, so a cancelled or failed start reports no device label,
    // image or dump left from an earlier run.
    m_host.setDeviceLabel(QString());
    m_image = MemoryImage();
    m_identified = false;
    m_dumpPath.clear();

    if (m_fileMode && !loadDumpFile())
        return;
    m_host.selectLinkTimeouts();
    if (m_fileMode)
        m_interval = ReadInterval {};
    else if (!openLinkAndAskInterval())
        return;

    prepareTable();
    // A file read skips the configuration exchange, as the dump already holds the configuration
    // area.
    if (m_fileMode || readConfiguration()) {
        identifyController();
        // The reference search needs the device number, which exists only once the configuration
        // is in m_image.
        if (m_mode == Mode::Quick)
            findReference();
        readArchive();
    }
    // Reached even after a failed configuration read, so the panel is hidden, the link's error
    // shown and the port closed.
    finish();
}

bool StatisticsRead::loadDumpFile()
{
    const QString folder = m_host.programDir() + QString::fromLatin1(DumpFile::FolderName);
    const QString path = m_host.chooseDumpFile(folder);
    if (path.isEmpty())
        return false;
    if (!DumpFile::load(path, m_image)) {
        m_host.showMessage(FileOpenError + QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

bool StatisticsRead::openLinkAndAskInterval()
{
    Tmcf& link = m_host.link();
    link.OpenPort(std::uint8_t(m_host.comPortNumber()), BaudRate);
    if (link.LastError() != LinkOk) {
        m_host.showMessage(link.openFailure().appendTo(PortError));
        link.ClosePort();
        return false;
    }
    // A quick read always covers the whole archive, so it asks no interval.
    if (m_mode == Mode::Quick) {
        m_interval = ReadInterval {};
        return true;
    }
    // A cancelled dialog leaves the port open: the next exchange reuses it.
    return m_host.askReadInterval(m_interval);
}

void StatisticsRead::prepareTable()
{
    m_startedAt = QDateTime::currentDateTime();
    m_host.table().clearDataRows();
    m_host.setReadControlsEnabled(false);
    m_host.clearStopRequest();
    // Only the low byte counts: an address of 0x1FF becomes 0xFF.
    m_busAddress = std::uint8_t(m_host.busAddress() & 0xFF);
    m_host.setProgressMaximum(Archive::SlotCount);
    m_entryCount = 0;
    m_host.setEntryCount(0);
    // Room for the most rows any read can give; finish trims the table to the rows written.
    m_host.table().setTableRowCount(ReadRowCount);
    m_host.setStatusText(Searching);
    m_host.setPanelVisible(true);
    m_host.processEvents();
}

bool StatisticsRead::readConfiguration()
{
    int block = 0;
    const auto progress = [&](int percent) {
        // The counter rises on each block, so the status changes on blocks 0, 8, 16 and so on;
        // returning true never cuts the read short.
        if (block++ % ConfigBlocksPerProgressStep == 0) {
            m_host.setStatusText(ReadingSettings + QString::number(percent) + QLatin1Char('%'));
            m_host.processEvents();
        }
        return true;
    };
    // The address is taken anew for every block, so a change made now counts.
    const auto busAddress = [&] { return std::uint8_t(m_host.busAddress() & 0xFF); };
    return ReadConfigBlock(m_host.link(), busAddress, m_image.config(), progress) == LinkOk;
}

void StatisticsRead::identifyController()
{
    // A file read never counts as identified, so reportFinished hands the host nothing for it.
    m_identified = !m_fileMode;
    m_host.setDeviceLabel(NumberSign + m_image.deviceNumber());
    m_circuitKinds[0] = m_image.circuitKind(1);
    m_circuitKinds[1] = m_image.circuitKind(2);
    m_host.setStatusText(ReadingStatistics);
    m_host.setCircuitTitle(1, CircuitTitle::base(1));
    m_host.setCircuitTitle(2, CircuitTitle::base(2));
}

void StatisticsRead::readArchive()
{
    ArchiveSlot slot;
    for (int i = 0; i < Archive::SlotCount; ++i) {
        if (!fetchSlot(i, slot))
            return; // the link's code tells the end what happened

        // The stop is checked after the slot's bytes are in m_image but before its rows are
        // written, so a partial dump can hold a slot the table does not show.
        m_host.setProgressPosition(i + 1);
        m_host.processEvents();
        if (m_host.stopRequested())
            return;

        const SlotEntries decoded = slot.decode(m_interval);
        for (int e = 0; e < decoded.count; ++e)
            writeRow(decoded.entries[std::size_t(e)]);
    }
}

void StatisticsRead::findReference()
{
    m_skippedBlocks = 0;
    m_reference = ReferenceDump::findNewest(m_host.referenceDumpFolder(), NumberSign + m_image.deviceNumber(), m_image);
    if (!m_reference)
        m_host.showQuickReadNote(NoReference);
}

bool StatisticsRead::fetchSlot(int slot, ArchiveSlot& bytes)
{
    // Slots go through the comparison only when a reference was found; otherwise every block comes
    // from the line or the file.
    if (m_reference)
        return fetchSlotAgainstReference(slot, bytes);
    const int address = Archive::slotAddress(slot);
    return bytes.fetch(m_interval, [&](int block, std::uint8_t* destination) {
        return fetchBlock(address, block, destination);
    });
}

// Blocks 0 and 2 carry the dates of both half-records, or the first half's
// date and the first extension: a slot the controller has rewritten differs
// there. Blocks keep the slot's own order wherever the comparison allows.
bool StatisticsRead::fetchSlotAgainstReference(int slot, ArchiveSlot& bytes)
{
    const int address = Archive::slotAddress(slot);
    const std::uint8_t* old = m_reference->image().data() + address;
    const auto at = [](int block) { return std::size_t(block * Archive::BlockSize); };
    const auto get = [&](int block) { return fetchBlock(address, block, bytes.bytes.data() + at(block)); };
    const auto same = [&](int block) {
        return std::memcmp(bytes.bytes.data() + at(block), old + at(block), Archive::BlockSize) == 0;
    };
    // A taken block goes into m_image as well, so the dump saved after a quick read is whole, as
    // after a normal one.
    const auto take = [&](int block) {
        std::memcpy(bytes.bytes.data() + at(block), old + at(block), Archive::BlockSize);
        std::memcpy(m_image.data() + address + at(block), old + at(block), Archive::BlockSize);
        ++m_skippedBlocks;
    };

    if (!get(0))
        return false;
    // A slot the dump does not hold finished, or whose block 0 changed, is read in full, in order.
    if (!m_reference->slotComplete(slot) || !same(0))
        return get(1) && get(2) && get(3);
    if (!get(2))
        return false;
    // Block 2 differs, so the slot was rewritten and blocks 1 and 3 come from the line too.
    if (!same(2))
        return get(1) && get(3);
    take(1);
    take(3);
    // Reached only when two blocks were taken; after three such slots the note reads six.
    m_host.showQuickReadNote(SkippedBlocks + QString::number(m_skippedBlocks));
    return true;
}

bool StatisticsRead::fetchBlock(int slotAddress, int block, std::uint8_t* destination)
{
    const int address = slotAddress + block * Archive::BlockSize;
    if (m_fileMode) {
        std::memcpy(destination, m_image.data() + address, Archive::BlockSize);
        return true;
    }
    Tmcf& link = m_host.link();
    link.ReadBlock(m_busAddress, destination, std::uint16_t(address));
    if (link.LastError() != LinkOk)
        return false;
    // Only a block the link delivered is mirrored, so a failed exchange leaves m_image unchanged
    // at that address.
    std::memcpy(m_image.data() + address, destination, Archive::BlockSize);
    return true;
}

void StatisticsRead::writeRow(const ArchiveEntry& entry)
{
    // Row 0 is the header, so the first entry goes to row 1.
    ++m_entryCount;
    m_host.setEntryCount(m_entryCount);
    m_host.table().setRow(m_entryCount, EntryRow::cells(entry, m_entryCount));

    // Titles are taken only from first-half entries; an empty title leaves the one shown.
    if (entry.fromFirstHalf) {
        for (int circuit = 1; circuit <= 2; ++circuit) {
            const QString title = CircuitTitle::extended(entry, circuit, m_circuitKinds[circuit - 1]);
            if (!title.isEmpty())
                m_host.setCircuitTitle(circuit, title);
        }
    }

    if (!m_fileMode)
        followNewestRow(false);
}

// Keeps the newest row in view with a few empty rows below it.
void StatisticsRead::followNewestRow(bool force)
{
    m_followPending = true;
    // Within 250 ms of the last scroll the request stays pending, and finish forces it, so the
    // last row is brought into view.
    if (!force && m_sinceFollowed.isValid() && m_sinceFollowed.elapsed() < FollowIntervalMs)
        return;
    m_host.followNewestRow(m_entryCount);
    m_sinceFollowed.start();
    m_followPending = false;
}

// A dump that cannot be written is said so, after the read's own message: the
// table is there all the same, but the user must not count on the dump.
void StatisticsRead::saveDump(DumpFile::Content content)
{
    QString error;
    m_dumpPath = DumpFile::save(m_host.programDir(), m_host.deviceLabel(), QDateTime::currentDateTime(), m_image,
                                content, &error);
    if (m_dumpPath.isEmpty())
        m_host.showMessage(error);
}

void StatisticsRead::finish()
{
    if (m_followPending)
        followNewestRow(true);
    m_host.setPanelVisible(false);
    m_host.setReadControlsEnabled(true);
    m_host.setProgressPosition(0);
    // Drops the empty rows left of the preset maximum, keeping the header.
    m_host.table().setTableRowCount(m_entryCount + 1);

    Tmcf& link = m_host.link();
    // A file read has no link, so it counts as successful here.
    const int code = m_fileMode ? LinkOk : link.LastError();
    if (code != LinkOk) {
        // A bad reply adds the hint about a shorted cable.
        m_host.showMessage(code == LinkBadReplyCode ? LinkError + ShortedCable : LinkError);
    } else {
        const bool stopped = m_host.stopRequested();
        if (!stopped)
            m_host.showMessage(Success);
        // A stopped whole read still saves its bytes, as a partial dump whose suffix keeps
        // ReferenceDump from taking it.
        if (!m_fileMode && m_interval.wholeArchive)
            saveDump(stopped ? DumpFile::Content::Partial : DumpFile::Content::Whole);
    }
    if (!m_fileMode)
        link.ClosePort();
    reportFinished(code);
}

void StatisticsRead::reportFinished(int linkCode)
{
    // Nothing is reported for a file read or for one whose configuration read failed.
    if (!m_identified)
        return;
    // A link error wins over a stop request; a stop without error gives Stopped.
    const FinishedRead::Outcome outcome = linkCode != LinkOk        ? FinishedRead::Outcome::Failed
                                        : m_host.stopRequested() ? FinishedRead::Outcome::Stopped
                                                                 : FinishedRead::Outcome::Complete;
    const FinishedRead read {m_image, m_interval, outcome, m_startedAt, QDateTime::currentDateTime(),
                             m_busAddress, m_dumpPath};
    m_host.readFinished(read);
}

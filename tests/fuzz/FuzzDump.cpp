// Arbitrary bytes as a dump file: loading, slot fetching in the protocol's
// order, decoding and turning entries into table rows must hold for any file.
#include "ArchiveRecords.h"
#include "DumpFile.h"
#include "CircuitTitle.h"
#include "EntryRow.h"
#include "FuzzFiles.h"
#include "MemoryImage.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFiles::write("dump.zls", data, size);
    MemoryImage image;
    if (!DumpFile::load(path, image))
        return 0;
    // A short input is tiled over the archive as well, so that every slot
    // sees fuzzed bytes and not only the zeros a short file leaves.
    if (size > 0 && size < std::size_t(MemoryImage::ConfigOffset)) {
        for (std::size_t at = size; at < std::size_t(MemoryImage::ConfigOffset); ++at)
            image.data()[at] = data[at % size];
    }
    (void)image.deviceNumber();
    const std::uint8_t kinds[] = {image.circuitKind(1), image.circuitKind(2)};

    // The whole archive, and an interval taken from the input's first bytes.
    ReadInterval interval;
    if (size > 0 && data[0] & 1) {
        interval.wholeArchive = false;
        interval.startDay = QDate(2000 + data[0] % 30, 1 + (size % 12), 1);
        interval.endDay = interval.startDay.addDays(size % 400);
    }
    std::uint16_t number = 0;
    for (int i = 0; i < Archive::SlotCount; ++i) {
        ArchiveSlot slot;
        const int address = Archive::slotAddress(i);
        slot.fetch(interval, [&](int block, std::uint8_t* destination) {
            std::memcpy(destination, image.data() + address + block * Archive::BlockSize, Archive::BlockSize);
            return true;
        });
        const SlotEntries entries = slot.decode(interval);
        for (int e = 0; e < entries.count; ++e) {
            const ArchiveEntry& entry = entries.entries[std::size_t(e)];
            (void)EntryRow::cells(entry, ++number);
            for (int circuit = 1; circuit <= 2; ++circuit)
                (void)CircuitTitle::extended(entry, circuit, kinds[circuit - 1]);
        }
    }
    return 0;
}

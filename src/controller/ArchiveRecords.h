#pragma once

#include "ArchiveEntry.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <functional>

// The archive's slot format: dated half-records, per-circuit extension blocks,
// check bytes and packed-BCD dates.
namespace Archive {

constexpr int SlotCount = 1920;
constexpr int SlotSize = 32;
constexpr int BlocksPerSlot = 4;
constexpr int BlockSize = 8;
constexpr int FirstSlotAddress = 4096;
constexpr int HalfRecordSize = 16;
constexpr int ExtensionSize = 8;
constexpr int SecondHalfOffset = 16;

constexpr int slotAddress(int slot) { return FirstSlotAddress + SlotSize * slot; }

} // namespace Archive

std::uint8_t BcdToByte(std::uint8_t bcd);

// The entry of a 16-byte half-record, without extensions.
ArchiveEntry entryFromHalf(const std::uint8_t* half, bool firstHalf);
// The values of one 8-byte extension block.
ExtensionValues extensionFrom(const std::uint8_t* block);
// Whether a unit's last byte is 255 minus the 8-bit sum of the bytes before it.
bool unitCheckHolds(const std::uint8_t* unit, int size);

// The date of a half-record (day, month, year bytes at offsets 3, 4, 5);
// a null QDate when the month or the day is impossible.
QDate halfRecordDate(const std::uint8_t* halfRecord);

// Whole archive, or whole days from startDay to endDay, both included.
struct ReadInterval
{
    bool wholeArchive = true;
    QDate startDay;
    QDate endDay;

    bool contains(const std::uint8_t* halfRecord) const;
};

// Up to two entries decoded from one slot, in slot order.
struct SlotEntries
{
    int count = 0;
    std::array<ArchiveEntry, 2> entries {};
};

// Fetches block `block` (0-3) into slot bytes 8*block .. 8*block+7;
// returns false when the block could not be had (the read then ends).
using BlockFetch = std::function<bool(int block, std::uint8_t* destination)>;

// One 32-byte archive slot.
class ArchiveSlot
{
public:
    std::array<std::uint8_t, Archive::SlotSize> bytes {};

    // Fetches the blocks the decoding needs, in the only order that works:
    // 0, then 1 if the first half is in the interval, 2, then 3 if either half is.
    // Blocks not fetched keep their earlier bytes; decode() never looks at them.
    bool fetch(const ReadInterval& interval, const BlockFetch& fetchBlock);

    SlotEntries decode(const ReadInterval& interval) const;
};

/*
 * Decodes the controller's 32-byte archive slots into entries. A slot is two 16-byte half-records,
 * and bytes 16..31 can instead be two 8-byte extension blocks that belong to the first half.
 * fetch() pulls the slot's four 8-byte blocks in order and skips block 1 or block 3 when no half
 * that needs it lies in the interval. decode() then returns the first half, with its extensions
 * when both extension check bytes hold, and returns the second half only when no extensions were
 * taken. Each unit must pass its check byte, and dates are packed BCD with years counted from
 * 2000.
 */
#include "ArchiveRecords.h"

namespace {

// Half-record layout.
constexpr int MinuteOffset = 0;
constexpr int HourOffset = 1;
constexpr int DayOffset = 3;
constexpr int MonthOffset = 4;
constexpr int YearOffset = 5;
constexpr int MaskOffset = 6;
constexpr int ValuesOffset = 7;
constexpr int HalfRecordSize = Archive::HalfRecordSize;
constexpr int FirstYear = 2000;

// Extension block layout.
constexpr int NormalizedOffset = 0;
constexpr int TkmOffset = 3;
constexpr int TsrOffset = 4;
constexpr int ExtensionSize = Archive::ExtensionSize;
constexpr std::uint8_t TkmBias = 50;

// Slot layout.
constexpr int SecondHalfOffset = Archive::SecondHalfOffset;
// The extension blocks overlay the second half-record: bytes 16..23 and 24..31 of the slot.
constexpr int Extension1Offset = 16;
constexpr int Extension2Offset = 24;

enum Block { Block0, Block1, Block2, Block3 };

// The last byte of a unit is 255 minus the 8-bit sum of the bytes before it.
bool checkByteHolds(const std::uint8_t* unit, int size)
{
    // The sum wraps in 8 bits. For example, if the bytes before the last one add to 0x130, sum
    // becomes 0x30 and the last byte must be 0xCF.
    std::uint8_t sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum = static_cast<std::uint8_t>(sum + unit[i]);
    return unit[size - 1] == static_cast<std::uint8_t>(0xFF - sum);
}

} // namespace

ArchiveEntry entryFromHalf(const std::uint8_t* half, bool firstHalf)
{
    ArchiveEntry entry;
    // The entry keeps the stored bytes as they are; only halfRecordDate converts the date bytes
    // from BCD.
    entry.minute = half[MinuteOffset];
    entry.hour = half[HourOffset];
    entry.day = half[DayOffset];
    entry.month = half[MonthOffset];
    entry.year = half[YearOffset];
    entry.mask = half[MaskOffset];
    for (std::size_t k = 0; k < entry.values.size(); ++k)
        entry.values[k] = static_cast<std::int8_t>(half[ValuesOffset + k]);
    entry.fromFirstHalf = firstHalf;
    return entry;
}

ExtensionValues extensionFrom(const std::uint8_t* block)
{
    ExtensionValues values;
    values.normalized = static_cast<std::int8_t>(block[NormalizedOffset]);
    // The subtraction wraps in 8 bits before the result is read as signed. Byte 60 gives 10, and
    // byte 48 gives 254, which reads as -2.
    values.tkm = static_cast<std::int8_t>(static_cast<std::uint8_t>(block[TkmOffset] - TkmBias));
    values.tsr = block[TsrOffset];
    return values;
}

bool unitCheckHolds(const std::uint8_t* unit, int size)
{
    return checkByteHolds(unit, size);
}

std::uint8_t BcdToByte(std::uint8_t bcd)
{
    // For example, 0x25 gives 2*10 + 5 = 25.
    return static_cast<std::uint8_t>((bcd >> 4) * 10 + (bcd & 0x0F));
}

QDate halfRecordDate(const std::uint8_t* halfRecord)
{
    // A year byte of 0x08 gives 2008.
    const int year = FirstYear + BcdToByte(halfRecord[YearOffset]);
    const int month = BcdToByte(halfRecord[MonthOffset]);
    const int day = BcdToByte(halfRecord[DayOffset]);
    // An impossible date, such as month byte 0x13, gives a null QDate. contains() treats that as
    // outside every day range.
    if (!QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

bool ReadInterval::contains(const std::uint8_t* halfRecord) const
{
    if (wholeArchive)
        return true;
    const QDate date = halfRecordDate(halfRecord);
    return date.isValid() && startDay <= date && date <= endDay;
}

bool ArchiveSlot::fetch(const ReadInterval& interval, const BlockFetch& fetchBlock)
{
    const auto get = [&](int block) {
        return fetchBlock(block, bytes.data() + Archive::BlockSize * block);
    };
    if (!get(Block0))
        return false;
    // Block 0 already holds the first half's date bytes (offsets 3..5), so it is enough to decide
    // whether block 1 is needed.
    const bool inFirst = interval.contains(bytes.data());
    if (inFirst && !get(Block1))
        return false;
    if (!get(Block2))
        return false;
    // The second half starts at byte 16, so its date bytes (19..21) all lie in block 2.
    const bool inSecond = interval.contains(bytes.data() + SecondHalfOffset);
    // Block 3 completes both the second half-record and the second extension block that the first
    // half may use, so either half being in range needs it.
    if ((inFirst || inSecond) && !get(Block3))
        return false;
    return true;
}

SlotEntries ArchiveSlot::decode(const ReadInterval& interval) const
{
    SlotEntries result;
    const std::uint8_t* first = bytes.data();
    const std::uint8_t* second = bytes.data() + SecondHalfOffset;

    bool extended = false;
    if (interval.contains(first) && checkByteHolds(first, HalfRecordSize)) {
        ArchiveEntry& entry = result.entries[std::size_t(result.count++)];
        entry = entryFromHalf(first, true);
        // Extensions are attached only when both blocks pass their check bytes.
        extended = checkByteHolds(bytes.data() + Extension1Offset, ExtensionSize)
                && checkByteHolds(bytes.data() + Extension2Offset, ExtensionSize);
        if (extended) {
            entry.hasExtensions = true;
            entry.extensions[0] = extensionFrom(bytes.data() + Extension1Offset);
            entry.extensions[1] = extensionFrom(bytes.data() + Extension2Offset);
        }
    }
    // The extension blocks occupy the same bytes as the second half, so a slot whose first entry
    // took them gives no second entry. When an extension check fails, those bytes are tried as a
    // half-record instead.
    if (!extended && interval.contains(second) && checkByteHolds(second, HalfRecordSize))
        result.entries[std::size_t(result.count++)] = entryFromHalf(second, false);
    return result;
}

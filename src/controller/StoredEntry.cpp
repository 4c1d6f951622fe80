/*
 * Turns archive entries into the byte strings that identify them, and back. decodeImage copies
 * each slot out of an image and decodes it with the same ArchiveSlot::decode a live read uses,
 * then pairs each entry with bytesOf. decode() rebuilds an entry from such bytes after checking
 * them again.
 */
#include "StoredEntry.h"

#include "MemoryImage.h"

#include <cstring>

namespace StoredEntry {

namespace {

constexpr int Extension1Offset = Archive::HalfRecordSize;
constexpr int Extension2Offset = Archive::HalfRecordSize + Archive::ExtensionSize;

const std::uint8_t* unsignedBytes(QByteArrayView bytes)
{
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

} // namespace

QByteArray bytesOf(const ArchiveSlot& slot, const ArchiveEntry& entry)
{
    // A second-half entry never has extensions, because decode gives one only when the first half
    // took none. Its bytes are therefore 16 bytes from offset 16.
    const int offset = entry.fromFirstHalf ? 0 : Archive::SecondHalfOffset;
    const int size = entry.hasExtensions ? ExtendedSize : PlainSize;
    // A first-half entry with extensions spans bytes 0..31, the whole slot.
    return QByteArray(reinterpret_cast<const char*>(slot.bytes.data()) + offset, size);
}

std::optional<ArchiveEntry> decode(QByteArrayView bytes)
{
    if (bytes.size() != PlainSize && bytes.size() != ExtendedSize)
        return std::nullopt;
    const std::uint8_t* raw = unsignedBytes(bytes);
    if (!unitCheckHolds(raw, PlainSize))
        return std::nullopt;
    // The rebuilt entry is always marked as a first-half entry, since the bytes do not record
    // which half they came from.
    ArchiveEntry entry = entryFromHalf(raw, true);
    if (bytes.size() == ExtendedSize) {
        if (!unitCheckHolds(raw + Extension1Offset, Archive::ExtensionSize)
            || !unitCheckHolds(raw + Extension2Offset, Archive::ExtensionSize))
            return std::nullopt;
        entry.hasExtensions = true;
        entry.extensions[0] = extensionFrom(raw + Extension1Offset);
        entry.extensions[1] = extensionFrom(raw + Extension2Offset);
    }
    return entry;
}

std::vector<Decoded> decodeImage(const MemoryImage& image, const ReadInterval& interval)
{
    std::vector<Decoded> result;
    ArchiveSlot slot;
    for (int i = 0; i < Archive::SlotCount; ++i) {
        // Slots start at 4096, 32 bytes apart, so slot 1919 ends at 4096 + 1920*32 = 65536, where
        // the configuration area begins.
        std::memcpy(slot.bytes.data(), image.data() + Archive::slotAddress(i), Archive::SlotSize);
        const SlotEntries decoded = slot.decode(interval);
        for (int e = 0; e < decoded.count; ++e) {
            const ArchiveEntry& entry = decoded.entries[std::size_t(e)];
            result.push_back({entry, bytesOf(slot, entry)});
        }
    }
    return result;
}

} // namespace StoredEntry

#pragma once

#include "ArchiveEntry.h"
#include "ArchiveRecords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

class MemoryImage;

// An archive entry by the bytes that identify it: its half-record, followed
// by the slot's two extension blocks when the entry has them. The same entry
// read again, from this controller's ring or from a dump, has the same bytes.
namespace StoredEntry {

constexpr int PlainSize = Archive::HalfRecordSize;
constexpr int ExtendedSize = Archive::SlotSize;

// The bytes of entry, one of the entries slot.decode() gave.
QByteArray bytesOf(const ArchiveSlot& slot, const ArchiveEntry& entry);

// The entry back from its bytes; empty for bytes of any other length or whose
// check bytes do not hold, which no read ever stores.
std::optional<ArchiveEntry> decode(QByteArrayView bytes);

struct Decoded
{
    ArchiveEntry entry;
    QByteArray bytes;
};

// The entries of an image in slot order, as a read with this interval decoded them.
std::vector<Decoded> decodeImage(const MemoryImage& image, const ReadInterval& interval);

} // namespace StoredEntry

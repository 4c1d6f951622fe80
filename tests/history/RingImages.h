#pragma once

#include "ArchiveRecords.h"
#include "MemoryImage.h"
#include "SlotBuilder.h"

#include <QByteArray>
#include <QDateTime>
#include <cstring>

// Images of a controller whose ring of 1920 slots takes one extended entry
// every 30 minutes from 1 January 2008, the oldest slot overwritten first.
namespace RingImages {

constexpr int MinutesPerEntry = 30;
inline const QDateTime FirstEntry(QDate(2008, 1, 1), QTime(0, 0));

inline std::uint8_t toBcd(int value)
{
    return static_cast<std::uint8_t>((value / 10) << 4 | value % 10);
}

inline QDateTime entryTime(int k)
{
    return FirstEntry.addSecs(qint64(k) * MinutesPerEntry * 60);
}

inline SlotBuilder::Stamp stampOf(const QDateTime& time)
{
    const QDate d = time.date();
    return SlotBuilder::at(toBcd(d.day()), toBcd(d.month()), toBcd(d.year() - 2000), toBcd(time.time().hour()),
                           toBcd(time.time().minute()));
}

// Entry k, its values varying with k so that no two entries share their bytes.
inline SlotBuilder::Bytes entrySlot(int k)
{
    SlotBuilder::Half half;
    half.stamp = stampOf(entryTime(k));
    half.values = {std::int8_t(k % 100), std::int8_t(-(k % 50)), 0, 1, 2, 3, 4, std::int8_t(k % 7)};
    return SlotBuilder::extended(half);
}

inline void putSlot(MemoryImage& image, int slot, const SlotBuilder::Bytes& bytes)
{
    std::memcpy(image.data() + Archive::slotAddress(slot), bytes.data(), bytes.size());
}

inline MemoryImage withDevice(const char* deviceNumber = "00012345", std::uint8_t kind1 = 1, std::uint8_t kind2 = 0)
{
    MemoryImage image;
    std::memcpy(image.config(), deviceNumber, std::min<std::size_t>(std::strlen(deviceNumber), 8));
    image.config()[MemoryImage::Circuit1KindAddress] = kind1;
    image.config()[MemoryImage::Circuit2KindAddress] = kind2;
    return image;
}

// The ring after `written` entries: slot k % 1920 holds the newest entry k that went there.
inline MemoryImage ringImage(int written, const char* deviceNumber = "00012345")
{
    MemoryImage image = withDevice(deviceNumber);
    for (int k = std::max(0, written - Archive::SlotCount); k < written; ++k)
        putSlot(image, k % Archive::SlotCount, entrySlot(k));
    return image;
}

} // namespace RingImages

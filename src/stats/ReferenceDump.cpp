/*
 * Finds the newest whole dump of a device to serve as a quick read's reference, and judges from
 * its check bytes which archive slots it holds finished. findNewest keeps only files named after
 * the label with exactly one time stamp before the extension and sized MemoryImage::Size. It sorts
 * them newest first and loads each in turn until one's configuration names the same device number
 * as the current image.
 */
#include "ReferenceDump.h"

#include "ArchiveRecords.h"
#include "DumpFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace {

constexpr int HalfRecordSize = 16;
constexpr int ExtensionSize = 8;
constexpr int SecondUnitOffset = 16;
constexpr int Extension2Offset = 24;
// What DumpFile::fileName puts after the label, and nothing else: partial
// dumps and settings backups carry a suffix before the extension.
const QString WholeDumpStamp = QStringLiteral("-(\\d{4}-\\d{2}-\\d{2}@\\d{2}-\\d{2})");
constexpr int StampLength = 17; // "-2008-04-22@14-05"
const QString StampFormat = QStringLiteral("yyyy-MM-dd@HH-mm");

// A unit holds when its last byte equals 0xFF minus the 8-bit sum of the others: bytes 0x10 and
// 0x20 sum to 0x30, so a three-byte unit needs 0xCF last.
bool checkByteHolds(const std::uint8_t* unit, int size)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum = std::uint8_t(sum + unit[i]);
    return unit[size - 1] == std::uint8_t(0xFF - sum);
}

bool sameDeviceNumber(const MemoryImage& a, const MemoryImage& b)
{
    return std::memcmp(a.config(), b.config(), MemoryImage::DeviceNumberSize) == 0;
}

} // namespace

std::optional<ReferenceDump> ReferenceDump::findNewest(const QString& folderPath, const QString& deviceLabel,
                                                       const MemoryImage& current)
{
    // The label as a dump's name holds it, whatever the time.
    const QString anyName = DumpFile::fileName(deviceLabel, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Cutting the 17-character stamp and the extension off a name made for any time leaves the
    // label exactly as fileName writes it, replaced characters included.
    const QString prefix = anyName.chopped(StampLength + int(qstrlen(DumpFile::Extension)));
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(prefix) + WholeDumpStamp + QRegularExpression::escape(DumpFile::Extension)));

    struct Candidate
    {
        QDateTime stamp;
        QString path;
    };
    std::vector<Candidate> candidates;
    const QDir folder(folderPath);
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(info.fileName());
        if (!match.hasMatch() || info.size() != MemoryImage::Size)
            continue;
        const QDateTime stamp = QDateTime::fromString(match.captured(1), StampFormat);
        if (stamp.isValid())
            candidates.push_back({stamp, info.filePath()});
    }
    // Newest first, so the first candidate that loads and names the same device wins.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.stamp > b.stamp; });
    for (const Candidate& candidate : candidates) {
        ReferenceDump dump;
        if (!DumpFile::load(candidate.path, dump.m_image) || !sameDeviceNumber(dump.m_image, current))
            continue;
        dump.m_path = candidate.path;
        return dump;
    }
    return std::nullopt;
}

bool ReferenceDump::slotComplete(int slot) const
{
    const std::uint8_t* bytes = m_image.data() + Archive::slotAddress(slot);
    // A slot whose first half-record fails its check is never complete.
    if (!checkByteHolds(bytes, HalfRecordSize))
        return false;
    const bool extended = checkByteHolds(bytes + SecondUnitOffset, ExtensionSize)
                       && checkByteHolds(bytes + Extension2Offset, ExtensionSize);
    return extended || checkByteHolds(bytes + SecondUnitOffset, HalfRecordSize);
}

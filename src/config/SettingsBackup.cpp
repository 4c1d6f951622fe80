#include "SettingsBackup.h"

#include "ArchiveRecords.h"
#include "AtomicFile.h"
#include "ConfigBlock.h"
#include "DumpFile.h"
#include "MemoryImage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString NumberSign = QStringLiteral("№");
const QString TemporaryTemplate = QStringLiteral("/.settings-backup-XXXXXX");
constexpr char UnsetArchiveByte = char(0xFF);
constexpr mode_t ReadWriteForAll = 0666;

// A temporary file is made for its owner alone; the backup it becomes is an
// ordinary file that a colleague or a backup job may read, as the umask says.
bool followUmask(int fd)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, ReadWriteForAll & ~mask) == 0;
}

SettingsBackup::Result failed(const QString& path, const QString& error)
{
    return {false, QDir::toNativeSeparators(path), error};
}

} // namespace

QString SettingsBackup::fileName(const QString& deviceLabel, const QDateTime& localTime, int attempt)
{
    QString name = DumpFile::fileName(deviceLabel, localTime);
    QString suffix = QLatin1String(Suffix);
    if (attempt > 1)
        suffix += QLatin1Char('-') + QString::number(attempt);
    name.insert(name.size() - int(qstrlen(DumpFile::Extension)), suffix);
    return name;
}

QByteArray SettingsBackup::dumpBytes(const ConfigBlock& block)
{
    QByteArray bytes(MemoryImage::Size, '\0');
    std::fill(bytes.begin() + Archive::FirstSlotAddress,
              bytes.begin() + Archive::slotAddress(Archive::SlotCount), UnsetArchiveByte);
    std::copy_n(reinterpret_cast<const char*>(block.data()), ConfigBlock::Size,
                bytes.begin() + MemoryImage::ConfigOffset);
    return bytes;
}

SettingsBackup::Result SettingsBackup::save(const QString& programDir, const ConfigBlock& block,
                                            const QDateTime& localTime)
{
    const QString folder = DumpFile::folder(programDir);
    const QString label = NumberSign + block.deviceNumber();
    const QString firstChoice = folder + QLatin1Char('/') + fileName(label, localTime, 1);
    QDir().mkpath(folder); // a failure shows when the file cannot be created

    QTemporaryFile file(folder + TemporaryTemplate);
    if (!file.open())
        return failed(firstChoice, file.errorString());
    if (!followUmask(file.handle()))
        return failed(firstChoice, qt_error_string(errno));
    const QByteArray bytes = dumpBytes(block);
    // Checked before the file gets its name: a full disk shows here, not as an empty backup.
    QString reason;
    if (!AtomicFile::writeAll(file, bytes, &reason))
        return failed(firstChoice, reason);
    if (::fsync(file.handle()) != 0)
        return failed(firstChoice, qt_error_string(errno));

    for (int attempt = 1; attempt <= MaxNameAttempts; ++attempt) {
        const QString path = folder + QLatin1Char('/') + fileName(label, localTime, attempt);
        if (QFileInfo::exists(path))
            continue;
        // The rename never replaces a file: a name taken meanwhile fails and the next is tried.
        if (file.rename(path)) {
            file.setAutoRemove(false);
            return {true, QDir::toNativeSeparators(path), QString()};
        }
        if (!QFileInfo::exists(path))
            return failed(path, file.errorString());
    }
    return failed(firstChoice, QStringLiteral("все имена файла уже заняты"));
}

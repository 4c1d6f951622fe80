#include "DumpFile.h"

#include "AtomicFile.h"
#include "MemoryImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QChar Replacement = u'_';
constexpr QChar Dot = u'.';

// The device number comes from the controller: it must name a file, never a path.
QString safeLabel(const QString& deviceLabel)
{
    QString label = deviceLabel;
    for (QChar& ch : label) {
        if (ch == u'/' || ch == u'\\' || ch.category() == QChar::Other_Control)
            ch = Replacement;
    }
    // Leading dots would hide the dump from the open dialog; "." and ".." are
    // the worst case of them.
    for (QChar& ch : label) {
        if (ch != Dot)
            break;
        ch = Replacement;
    }
    return label;
}

constexpr char16_t SaveError[] = u"Ошибка при сохранении файла ";
constexpr int MaxPartialNumber = 999;

// The first name for a partial dump that no file has taken yet, or empty.
QString freePartialPath(const QString& dir, const QString& wholeName)
{
    const QString extension = QLatin1String(DumpFile::Extension);
    const QString stem = dir + QLatin1Char('/') + wholeName.chopped(extension.size())
                       + QString::fromUtf16(DumpFile::PartialSuffix);
    for (int number = 1; number <= MaxPartialNumber; ++number) {
        const QString path = stem + (number == 1 ? QString() : QLatin1Char('-') + QString::number(number)) + extension;
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
    return {};
}

} // namespace

QString DumpFile::folder(const QString& programDir)
{
    return programDir + QLatin1String(FolderName);
}

QString DumpFile::fileName(const QString& deviceLabel, const QDateTime& localTime)
{
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return safeLabel(deviceLabel)
         + QString::asprintf("-%.4d-%.2d-%.2d@%.2d-%.2d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute())
         + QLatin1String(Extension);
}

QString DumpFile::save(const QString& programDir, const QString& deviceLabel, const QDateTime& localTime,
                       const MemoryImage& image, Content content, QString* errorText)
{
    const QString dir = folder(programDir);
    QDir().mkpath(dir); // a failure shows when the file cannot be written
    const QString path = content == Content::Whole ? dir + QLatin1Char('/') + fileName(deviceLabel, localTime)
                                                   : freePartialPath(dir, fileName(deviceLabel, localTime));

    // Written beside the final name and renamed over it, so a crash never
    // leaves a truncated dump that looks complete; a full disk fails the
    // write itself, with its reason, and the old dump stays.
    QString reason = QStringLiteral("No free file name");
    if (!path.isEmpty() && AtomicFile::write(path, image.toByteArray(), &reason))
        return path;
    if (errorText)
        *errorText = QString::fromUtf16(SaveError) + QDir::toNativeSeparators(path.isEmpty() ? dir : path)
                   + QLatin1Char('\r') + reason;
    return {};
}

bool DumpFile::load(const QString& path, MemoryImage& image)
{
    // Read-only, so a write-protected dump loads too. Opened without waiting, as
    // the open of a FIFO would wait for a writer for ever; then only a regular
    // file is taken.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    QFile file;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    image.load(file.read(MemoryImage::Size));
    return true;
}

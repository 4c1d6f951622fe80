#include "DumpFile.h"

#include "MemoryImage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

QString DumpFile::save(const QString& programDir, const QString& deviceLabel,
                       const QDateTime& localTime, const MemoryImage& image)
{
    const QString dir = folder(programDir);
    QDir().mkpath(dir); // a failure shows when the file cannot be written
    const QString path = dir + QLatin1Char('/') + fileName(deviceLabel, localTime);

    // Written beside the final name and renamed over it, so a crash never
    // leaves a truncated dump that looks complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QByteArray bytes = image.toByteArray();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

bool DumpFile::load(const QString& path, MemoryImage& image)
{
    // Read-only, so a write-protected dump loads too.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    image.load(file.read(MemoryImage::Size));
    return true;
}

/*
 * Keeps one temporary folder per process, under /dev/shm when it exists, made on first use and
 * removed at exit; write truncates a file there and returns its path even if opening fails.
 */
#include "FuzzFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzFiles {

QString folder()
{
    static const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/zulan-fuzz-XXXXXX"));
    return dir.path() + QLatin1Char('/');
}

QString write(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = folder() + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

} // namespace FuzzFiles

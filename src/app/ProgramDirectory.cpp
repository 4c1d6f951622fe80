#include "ProgramDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QString withTrailingSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Root may write anywhere, so the permission bits alone cannot tell an
// installed copy; they still tell a copy on a read-only medium.
bool isWritableFolder(const QString& dir)
{
    return ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

} // namespace

QString ProgramDirectory::of(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(QDir(executableDir).absolutePath());
    if (isInstalledCopy(dir) || !isWritableFolder(dir))
        return perUserFolder();
    return withTrailingSlash(dir);
}

bool ProgramDirectory::isInstalledCopy(const QString& executableDir)
{
    const QString entry = QStringLiteral("%1/../share/applications/%2.desktop")
                              .arg(executableDir, QLatin1String(ProgramName));
    return QFileInfo::exists(entry);
}

QString ProgramDirectory::perUserFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                         + QLatin1Char('/') + QLatin1String(ProgramName);
    QDir().mkpath(folder);
    return withTrailingSlash(folder);
}

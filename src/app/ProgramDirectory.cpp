#include "ProgramDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <pwd.h>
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

// The home folder as the user database has it, when HOME does not say.
QString databaseHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

bool isUsableHome(const QString& home)
{
    return !home.isEmpty() && QDir::cleanPath(home) != QDir::rootPath();
}

QString documentsFolder()
{
    // Qt takes the documents folder from HOME (and the user's XDG folder
    // names); with HOME unset it would answer with one at the root.
    if (isUsableHome(qEnvironmentVariable("HOME")))
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString home = databaseHome();
    return isUsableHome(home) ? home + QStringLiteral("/Documents") : QString();
}

bool hasEntries(const QString& folder)
{
    return !QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// Moves what an earlier version kept in the user's data folder, once: only
// while the new folder does not exist, so nothing there is ever replaced.
void moveFormerFiles(const QString& folder)
{
    const QString former = ProgramDirectory::formerPerUserFolder();
    if (former.isEmpty() || !hasEntries(former) || QFileInfo::exists(folder))
        return;
    const QString target = QDir::cleanPath(folder);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return;
    // One rename on the same file system; otherwise entry by entry, each one a
    // rename too where it can be, left in place where it cannot.
    if (QDir().rename(former, target))
        return;
    if (!QDir().mkpath(target))
        return;
    const QDir from(former);
    for (const QString& name : from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        QFile::rename(from.filePath(name), target + QLatin1Char('/') + name);
}

} // namespace

QString ProgramDirectory::of(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(QDir(executableDir).absolutePath());
    if (isInstalledCopy(dir) || !isWritableFolder(dir)) {
        const QString folder = perUserFolder();
        moveFormerFiles(folder);
        return folder;
    }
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
    const QString documents = documentsFolder();
    const QString name = QString::fromUtf16(PerUserFolderName);
    if (documents.isEmpty())
        return withTrailingSlash(QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('-')
                                 + QString::number(getuid()));
    return withTrailingSlash(documents + QLatin1Char('/') + name);
}

QString ProgramDirectory::formerPerUserFolder()
{
    if (!isUsableHome(qEnvironmentVariable("HOME")) && qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
         + QLatin1String(ProgramName);
}

bool ProgramDirectory::create(const QString& programDir)
{
    return QDir().mkpath(programDir);
}

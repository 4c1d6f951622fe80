#include "StagingFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString NamePrefix = QStringLiteral(".zulan-collect-");
const QString LockName = QStringLiteral("lock");

QString lockPath(const QString& folder)
{
    return folder + QLatin1Char('/') + LockName;
}

} // namespace

StagingFolder::StagingFolder(const QString& outDir)
    : m_dir(outDir + QLatin1Char('/') + NamePrefix + QStringLiteral("XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    m_lock = std::make_unique<QLockFile>(lockPath(m_dir.path()));
    m_valid = m_lock->tryLock(0);
    if (!m_valid)
        m_error = QStringLiteral("блокировка %1 не удалась").arg(QDir::toNativeSeparators(lockPath(m_dir.path())));
}

// Only a folder whose lock is there and stale is taken: one without a lock may
// belong to a run that has just made it and not locked it yet.
int StagingFolder::removeAbandoned(const QString& outDir)
{
    int removed = 0;
    const QFileInfoList folders =
        QDir(outDir).entryInfoList({NamePrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        const QString lock = lockPath(folder.filePath());
        if (!QFileInfo::exists(lock))
            continue;
        QLockFile owner(lock);
        if (!owner.tryLock(0))
            continue;
        owner.unlock();
        if (QDir(folder.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

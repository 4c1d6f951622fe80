#include "OutputFolder.h"

#include <QDir>
#include <QFileInfo>

OutputFolder::OutputFolder(const QString& path)
    : m_path(QDir(path).absolutePath())
{
    for (QString folder = m_path; !QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink();) {
        m_created << folder;
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    m_exists = QDir().mkpath(m_path);
    if (!m_exists)
        m_created.clear(); // whatever mkpath made before it failed is not told apart from what was there
}

OutputFolder::~OutputFolder()
{
    // rmdir() takes only an empty folder: anything written, by this run or another, stays.
    for (const QString& folder : m_created) {
        if (!QDir().rmdir(folder))
            break;
    }
}

/*
 * Wraps a QTemporaryDir, which is removed with the object, and resolves names inside it for
 * writing and reading test files.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

TempDir::TempDir()
{
    // Without its directory a test has nowhere to put files, so construction fails loudly.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

QString TempDir::programDir() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString TempDir::filePath(const QString& name) const
{
    return m_dir.filePath(name);
}

void TempDir::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    // Names such as Data/x need their parent folders created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

QByteArray TempDir::readFile(const QString& name) const
{
    QFile file(filePath(name));
    // A missing or unreadable file reads as empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempDir::exists(const QString& name) const
{
    return QFileInfo::exists(filePath(name));
}

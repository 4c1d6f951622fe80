#include "UucpLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString DevicePrefix = QStringLiteral("/dev/");
const QString LockPrefix = QStringLiteral("LCK..");
// Some programs still write the pid as a binary int of the machine.
constexpr qint64 BinaryPidSize = sizeof(int);
constexpr int MaxTakeAttempts = 3;
constexpr mode_t LockFileMode = 0644;

bool isAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

qint64 pidIn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    constexpr qint64 MostBytes = 64;
    const QByteArray bytes = file.read(MostBytes);
    bool isText = false;
    const qint64 pid = bytes.trimmed().toLongLong(&isText);
    if (isText)
        return pid;
    if (bytes.size() == BinaryPidSize) {
        int binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        return binary;
    }
    return 0;
}

// Written whole under a name of this process's own, then linked to the lock's
// name: link() never replaces, so of two programs racing one gets it.
bool linkNewLock(const QString& folder, const QString& path)
{
    const QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/LTMP.%1").arg(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, LockFileMode);
    if (fd < 0)
        return false;
    const QByteArray text = UucpLock::content(::getpid());
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    // The lock is read by other users' programs whatever this one's umask is.
    ::fchmod(fd, LockFileMode);
    ::close(fd);
    const bool linked = written && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    const int linkError = errno;
    ::unlink(temporary.constData());
    errno = linkError;
    return linked;
}

} // namespace

QString UucpLock::fileName(const QString& devicePath)
{
    QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        device = devicePath;
    device = device.startsWith(DevicePrefix) ? device.mid(DevicePrefix.size()) : QFileInfo(device).fileName();
    device.replace(QLatin1Char('/'), QLatin1Char('_'));
    return LockPrefix + device;
}

QByteArray UucpLock::content(qint64 pid)
{
    return QByteArray::number(pid).rightJustified(PidColumns, ' ') + '\n';
}

QString UucpLock::lockPath(const QString& devicePath) const
{
    return m_folder + QLatin1Char('/') + fileName(devicePath);
}

qint64 UucpLock::holderOf(const QString& devicePath) const
{
    const qint64 pid = pidIn(lockPath(devicePath));
    return pid != ::getpid() && isAlive(pid) ? pid : 0;
}

UucpLock::Outcome UucpLock::take(const QString& devicePath)
{
    release();
    const QString path = lockPath(devicePath);
    for (int attempt = 0; attempt < MaxTakeAttempts; ++attempt) {
        if (linkNewLock(m_folder, path)) {
            m_taken = path;
            return Outcome::Taken;
        }
        if (errno != EEXIST)
            return Outcome::NotTaken; // no lock folder, or not ours to write
        const qint64 pid = pidIn(path);
        if (pid != ::getpid() && isAlive(pid))
            return Outcome::Held;
        // Stale: its process is gone (or it is unreadable, or a leftover of
        // this very process). Taken over.
        ::unlink(QFile::encodeName(path).constData());
    }
    return Outcome::NotTaken;
}

void UucpLock::release()
{
    if (m_taken.isEmpty())
        return;
    if (pidIn(m_taken) == ::getpid())
        ::unlink(QFile::encodeName(m_taken).constData());
    m_taken.clear();
}

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A file system of a few kilobytes mounted over a new folder, to be filled up
// for real: a full disk refuses a write for root too, and at the very moment a
// real one would. Mounting needs privileges; where there are none, mounted()
// is false and reason() says why, so that a test can skip.
class SmallFileSystem
{
public:
    static constexpr int DefaultKilobytes = 64;

    explicit SmallFileSystem(const QString& folder, int kilobytes = DefaultKilobytes)
        : m_folder(QDir(folder).absolutePath())
    {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (!QDir().mkpath(m_folder))
            m_reason = QStringLiteral("cannot create ") + m_folder;
        else if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0)
            m_reason = QStringLiteral("needs root (mounting a small tmpfs to fill the disk for real, which only root "
                                      "may do): mount refused: ")
                + QString::fromLocal8Bit(std::strerror(errno));
        else
            m_mounted = true;
    }

    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString filePath(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

    // Takes every byte still free with one filler file, then gives back
    // leaveBytes of it; true once the disk is full. A file larger than what is
    // left then meets a write() that stops short with no error, as on a nearly
    // full disk, before the next one fails.
    bool fill(qint64 leaveBytes = 0) const
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral(".filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(FillChunk, '\0');
        ssize_t written = 0;
        do
            written = ::write(fd, chunk.constData(), size_t(chunk.size()));
        while (written > 0 || (written < 0 && errno == EINTR));
        const bool full = written < 0 && errno == ENOSPC;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        const bool left = leaveBytes == 0 || (size >= leaveBytes && ::ftruncate(fd, size - off_t(leaveBytes)) == 0);
        ::close(fd);
        return full && left;
    }

private:
    static constexpr int FillChunk = 512;

    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};

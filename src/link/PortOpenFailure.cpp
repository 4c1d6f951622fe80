#include "PortOpenFailure.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Serial devices belong to this group on Debian and its kin; it is named when
// the device's own group cannot be told or is root's.
const QString SerialGroup = QStringLiteral("dialout");
const QString PortMapHint = QStringLiteral("Назначьте порт в окне «Порты...» меню «Настройка».");

QString userName()
{
    if (const passwd* entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(geteuid());
}

QString groupOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_gid == 0)
        return SerialGroup;
    if (const group* entry = getgrgid(info.st_gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return SerialGroup;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// /proc/locks names a locked file by its file system's device in hex and its
// inode: "1: FLOCK  ADVISORY  WRITE 19161 fe:00:10953542 0 EOF".
qint64 flockHolder(const struct stat& device)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    const QString wanted = QStringLiteral("%1:%2:%3")
                               .arg(major(device.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(device.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(device.st_ino);
    constexpr int PidField = 4;
    constexpr int FileField = 5;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A waiting lock is shown with "->" and holds nothing.
        if (fields.size() > FileField && fields.at(1) != QLatin1String("->") && fields.at(FileField) == wanted)
            return fields.at(PidField).toLongLong();
    }
    return 0;
}

// A program that keeps the device open without a lock is found among the open
// files of every process this user may look into.
qint64 openHolder(const struct stat& device)
{
    const qint64 self = getpid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid == self)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            struct stat open {};
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &open) == 0 && open.st_dev == device.st_dev
                && open.st_ino == device.st_ino)
                return pid;
        }
    }
    return 0;
}

} // namespace

QString PortOpenFailure::text() const
{
    return path.isEmpty() ? detail : path + QStringLiteral(": ") + detail;
}

QString PortOpenFailure::appendTo(const QString& message) const
{
    return kind == Kind::None ? message : message + QLatin1Char('\r') + text();
}

PortOpenFailure PortOpenFailure::notSelected()
{
    return {QString(), Kind::NotSelected, QStringLiteral("COM порт не выбран.")};
}

qint64 PortOpenFailure::holderOf(const QString& path)
{
    struct stat device {};
    if (::stat(QFile::encodeName(path).constData(), &device) != 0)
        return 0;
    if (const qint64 pid = flockHolder(device))
        return pid;
    return openHolder(device);
}

PortOpenFailure PortOpenFailure::classify(const QString& path, int error, const QString& linkPath)
{
    PortOpenFailure failure{path, Kind::Other, QString()};
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        failure.kind = Kind::Missing;
        failure.detail = linkPath.isEmpty()
            ? QStringLiteral("устройство отсутствует. ") + PortMapHint
            : QStringLiteral("устройство отсутствует, хотя на него указывает ссылка %1 (адаптер отключён?). ")
                      .arg(linkPath)
                + PortMapHint;
        break;
    case EACCES:
    case EPERM: {
        failure.kind = Kind::PermissionDenied;
        const QString user = userName();
        const QString group = groupOf(path);
        failure.detail = QStringLiteral("нет прав на доступ. Пользователь %1 не входит в группу %2, которой "
                                        "принадлежит устройство. Добавьте его в группу командой "
                                        "«sudo usermod -aG %2 %1» и войдите в систему заново.")
                             .arg(user, group);
        break;
    }
    case EBUSY:
    case EWOULDBLOCK: {
        failure.kind = Kind::Busy;
        const qint64 pid = holderOf(path);
        const QString name = pid ? processName(pid) : QString();
        failure.detail = pid == 0 ? QStringLiteral("порт занят другой программой.")
            : name.isEmpty()      ? QStringLiteral("порт занят другой программой (процесс %1).").arg(pid)
                                  : QStringLiteral("порт занят другой программой (процесс %1, %2).").arg(pid).arg(name);
        break;
    }
    case ENOTTY:
    case EISDIR:
        failure.kind = Kind::NotSerial;
        failure.detail = QStringLiteral("это не последовательный порт. ") + PortMapHint;
        break;
    case ENXIO:
    case ENODEV:
    case EIO:
        failure.kind = Kind::NotSerial;
        failure.detail = QStringLiteral("за этим устройством нет последовательного порта. ") + PortMapHint;
        break;
    default:
        failure.detail = QString::fromLocal8Bit(std::strerror(error));
        break;
    }
    return failure;
}

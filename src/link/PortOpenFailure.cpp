/*
 * Turns the errno of a failed port open into a PortOpenFailure whose detail says what the user can
 * do. classify() picks a Kind from the errno. On a permission error it reads the device's owner,
 * group and mode. On a busy one it looks for the locking process in /proc/locks, then through the
 * UUCP lock file, and names it from /proc/<pid>/comm. Ids without a system entry are shown as
 * numbers.
 */
#include "PortOpenFailure.h"

#include "UucpLock.h"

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

const QString PortMapHint = QStringLiteral("Назначьте порт в окне «Порты...» меню «Настройка».");

QString ownerName(uid_t uid)
{
    // getpwuid() returns null for an id with no entry, so a file of a removed user shows as its
    // number, e.g. "1234".
    if (const passwd* entry = getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

QString groupName(gid_t gid)
{
    if (const group* entry = getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

QString userName()
{
    return ownerName(geteuid());
}

// The group that may open the device, or empty when no group would help: the
// group has no read and write on it, or it is root's (a device only root may
// open, as on a system without a device manager).
QString groupThatOpens(const struct stat& device)
{
    // Both bits are needed, because the port is opened for reading and writing.
    constexpr mode_t GroupReadWrite = S_IRGRP | S_IWGRP;
    if (device.st_gid == 0 || (device.st_mode & GroupReadWrite) != GroupReadWrite)
        return {};
    if (const group* entry = getgrgid(device.st_gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(device.st_gid);
}

QString permissionDetail(const QString& path)
{
    const QString user = userName();
    struct stat device {};
    if (::stat(QFile::encodeName(path).constData(), &device) != 0)
        return QStringLiteral("нет прав на доступ.");
    const QString group = groupThatOpens(device);
    if (group.isEmpty()) {
        constexpr mode_t PermissionBits = 07777;
        // The mode shows as four octal digits, e.g. 0600 for owner read and write; 07777 drops the
        // file type.
        return QStringLiteral("нет прав на доступ. Устройство может открыть только root (владелец %1, группа %2, "
                              "права %3): членство в группе не поможет. Дайте группе права на устройство "
                              "правилом udev или запустите программу от имени root.")
            .arg(ownerName(device.st_uid), groupName(device.st_gid),
                 QStringLiteral("%1").arg(device.st_mode & PermissionBits, 4, 8, QLatin1Char('0')));
    }
    // The multi-argument arg() fills every %1 and every %2, so the user and the group each appear
    // twice.
    return QStringLiteral("нет прав на доступ. Пользователь %1 не входит в группу %2, которой "
                          "принадлежит устройство. Добавьте его в группу командой "
                          "«sudo usermod -aG %2 %1» и войдите в систему заново.")
        .arg(user, group);
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // comm ends with a newline, which trimmed() drops; a process gone by now gives an empty name,
    // and classify() then shows the pid alone.
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// /proc/locks names a locked file by its file system's device in hex and its
// inode: "1: FLOCK  ADVISORY  WRITE 19161 fe:00:10953542 0 EOF".
qint64 flockHolder(const struct stat& device)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // Major and minor each take at least two hex digits, as in "fe:00" above, then comes the inode
    // in decimal.
    const QString wanted = QStringLiteral("%1:%2:%3")
                               .arg(major(device.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(minor(device.st_dev), 2, 16, QLatin1Char('0'))
                               .arg(device.st_ino);
    // Field positions after splitting on spaces: in the example, 4 is "19161" and 5 is
    // "fe:00:10953542".
    constexpr int PidField = 4;
    constexpr int FileField = 5;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A waiting lock is shown with "->" and holds nothing.
        if (fields.size() > FileField && fields.at(1) != QLatin1String("->") && fields.at(FileField) == wanted)
            return fields.at(PidField).toLongLong();
    }
    // 0 when /proc/locks cannot be read or no line names the device.
    return 0;
}

} // namespace

QString PortOpenFailure::text() const
{
    // An empty path, as from notSelected(), leaves the detail alone.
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
    // stat() follows links, so the lookup is for the node the path ends at.
    if (::stat(QFile::encodeName(path).constData(), &device) != 0)
        return 0;
    // Only a lock names its holder: a process that merely has the device open
    // (the other end of a pseudo-terminal, a monitor) holds nothing, and the
    // kernel's exclusive flag, when some other program set it, says nothing of who.
    if (const qint64 pid = flockHolder(device))
        return pid;
    return UucpLock().holderOf(path);
}

PortOpenFailure PortOpenFailure::classify(const QString& path, int error, const QString& linkPath)
{
    PortOpenFailure failure{path, Kind::Other, QString()};
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        failure.kind = Kind::Missing;
        // A non-empty linkPath means a ports/COMn link still points at the missing device.
        failure.detail = linkPath.isEmpty()
            ? QStringLiteral("устройство отсутствует. ") + PortMapHint
            : QStringLiteral("устройство отсутствует, хотя на него указывает ссылка %1 (адаптер отключён?). ")
                      .arg(linkPath)
                + PortMapHint;
        break;
    case EACCES:
    case EPERM:
        failure.kind = Kind::PermissionDenied;
        failure.detail = permissionDetail(path);
        break;
    case EBUSY:
    // EWOULDBLOCK is what SerialPort::open() reports when another opener holds the flock or the
    // UUCP lock file; with no holder found, the text names no process.
    case EWOULDBLOCK: {
        failure.kind = Kind::Busy;
        const qint64 pid = holderOf(path);
        const QString name = pid ? processName(pid) : QString();
        failure.detail = pid == 0 ? QStringLiteral("порт занят другой программой.")
            : name.isEmpty()      ? QStringLiteral("порт занят другой программой (процесс %1).").arg(pid)
                                  : QStringLiteral("порт занят другой программой (процесс %1, %2).").arg(pid).arg(name);
        break;
    }
    // ENOTTY is also what SerialPort::open() sets for a file that is neither a terminal nor a
    // socket.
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
        // Anything else keeps Kind::Other, with the system's own text for the errno.
        failure.detail = QString::fromLocal8Bit(std::strerror(error));
        break;
    }
    return failure;
}

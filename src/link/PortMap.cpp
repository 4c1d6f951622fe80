/*
 * Ties COM numbers 1 to PortCount to serial devices through symlinks named ports/COMn in the
 * program folder; without a link, COM n names ttyS<n-1> under the device root. devices() lists
 * by-id links first, then the raw nodes none of them reaches, and byIdPathFor() searches that list
 * so that assign() links the stable by-id path. assignment() reads a link back and checks that its
 * target exists. assign() and unassign() return an empty string on success or the reason for the
 * user.
 */
#include "PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// linkPath() appends this to programDir with no separator, so programDir must end in one:
// "/opt/app/" and 3 give "/opt/app/ports/COM3".
const QString PortsLinkPrefix = QStringLiteral("ports/COM");
const QString FallbackPrefix = QStringLiteral("ttyS");
// Plug-in adapters first: they are what a service engineer brings along.
const QStringList NodePrefixes = {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), FallbackPrefix};
// assign() writes the new link under this suffix, then renames it over ports/COMn.
const QString PendingSuffix = QStringLiteral(".new");

// A ttyS node exists for every possible UART; only those with one behind it
// report a known port type. Opened without waiting for carrier and closed at
// once; USB adapters are never opened here, since opening some resets the
// board behind them.
bool uartAnswers(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info {};
    // TIOCGSERIAL fails on anything that has no serial driver behind it, and that failure counts
    // as no UART too.
    const bool known = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

// The number after the prefix: "ttyUSB12" with "ttyUSB" gives 12; a bare prefix or a non-numeric
// tail gives -1, which devices() drops.
int nodeNumber(const QString& name, const QString& prefix)
{
    bool ok = false;
    const int number = name.mid(prefix.size()).toInt(&ok);
    return ok ? number : -1;
}

} // namespace

PortMap::PortMap(const QString& programDir, const QString& devRoot, const QString& byIdRoot)
    : m_programDir(programDir), m_devRoot(devRoot), m_byIdRoot(byIdRoot)
{
}

QString PortMap::linkPath(const QString& programDir, int number)
{
    return programDir + PortsLinkPrefix + QString::number(number);
}

QString PortMap::fallbackDevice(int number, const QString& devRoot)
{
    // COM numbers start at 1 and ttyS nodes at 0: COM 1 is ttyS0, COM 16 is ttyS15.
    return devRoot + QLatin1Char('/') + FallbackPrefix + QString::number(number - 1);
}

QList<PortMap::Device> PortMap::devices() const
{
    QList<Device> found;
    // Canonical targets already listed, so a node that a by-id link reaches is not listed again as
    // a plain node.
    QSet<QString> reached;
    const QDir byId(m_byIdRoot);
    // QDir::System is what lets device nodes and links to them into the listing; entries come
    // sorted by name.
    for (const QFileInfo& entry : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty()) // a link left behind by an adapter that is gone
            continue;
        found.append({entry.absoluteFilePath(), target});
        reached.insert(target);
    }
    const QDir dev(m_devRoot);
    for (const QString& prefix : NodePrefixes) {
        QStringList names = dev.entryList({prefix + QLatin1Char('*')}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [&prefix](const QString& name) { return nodeNumber(name, prefix) < 0; }),
                    names.end());
        // Numeric order, so ttyS10 comes after ttyS9 rather than after ttyS1 as name order would
        // put it.
        std::sort(names.begin(), names.end(), [&prefix](const QString& a, const QString& b) {
            return nodeNumber(a, prefix) < nodeNumber(b, prefix);
        });
        for (const QString& name : names) {
            const QString path = dev.absoluteFilePath(name);
            const QString target = QFileInfo(path).canonicalFilePath();
            if (target.isEmpty() || reached.contains(target))
                continue;
            // Only ttyS nodes are probed; ttyUSB and ttyACM nodes count by existing.
            if (prefix == FallbackPrefix && !uartAnswers(path))
                continue;
            found.append({path, target});
            reached.insert(target);
        }
    }
    return found;
}

PortMap::Assignment PortMap::assignment(int number) const
{
    Assignment result;
    result.number = number;
    const QFileInfo link(linkPath(m_programDir, number));
    // Checked before exists(), which follows the link: a link whose target is gone is still an
    // assignment, shown with present false.
    if (link.isSymLink()) {
        result.source = Source::Link;
        result.device = link.symLinkTarget();
        result.present = QFileInfo::exists(result.device);
    } else if (link.exists()) {
        result.source = Source::Link;
        result.device = link.absoluteFilePath();
        result.present = true;
    } else {
        result.device = fallbackDevice(number, m_devRoot);
        result.present = QFileInfo::exists(result.device);
    }
    return result;
}

QString PortMap::stateText(const Assignment& assignment)
{
    if (!assignment.present)
        return QStringLiteral("отсутствует");
    return assignment.source == Source::Link ? QStringLiteral("назначен") : QStringLiteral("по умолчанию");
}

QString PortMap::stateExplanation()
{
    return QStringLiteral("назначен — ссылка ports/COMn ведёт на устройство; по умолчанию — ссылки нет, "
                          "COM n — это /dev/ttyS<n-1>; отсутствует — такого устройства сейчас нет.");
}

QString PortMap::unassign(int number) const
{
    if (number < 1 || number > PortCount)
        return QStringLiteral("Нет такого COM порта: %1.").arg(number);
    const QString link = linkPath(m_programDir, number);
    // No link means nothing to remove, which counts as success; a non-link file there is left in
    // place.
    if (!QFileInfo(link).isSymLink())
        return {};
    if (::unlink(QFile::encodeName(link).constData()) != 0)
        return QStringLiteral("Не удалось удалить ссылку %1: %2.").arg(link, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString PortMap::byIdPathFor(const QString& devicePath) const
{
    // Compared by canonical target, so a raw node or any link to it finds its by-id entry; path !=
    // target skips the raw nodes, whose path equals their target. Otherwise the path is linked as
    // given.
    const QString target = QFileInfo(devicePath).canonicalFilePath();
    for (const Device& device : devices()) {
        if (device.target == target && device.path != device.target)
            return device.path;
    }
    return devicePath;
}

QString PortMap::assign(int number, const QString& devicePath) const
{
    if (number < 1 || number > PortCount)
        return QStringLiteral("Нет такого COM порта: %1.").arg(number);
    const QString link = linkPath(m_programDir, number);
    const QString pending = link + PendingSuffix;
    if (!QDir().mkpath(QFileInfo(link).absolutePath()))
        return QStringLiteral("Не удалось создать папку %1.").arg(QFileInfo(link).absolutePath());
    // The new link replaces the old one in one step, so COM n never names nothing.
    QFile::remove(pending);
    if (!QFile::link(byIdPathFor(devicePath), pending))
        return QStringLiteral("Не удалось создать ссылку %1.").arg(pending);
    if (::rename(QFile::encodeName(pending).constData(), QFile::encodeName(link).constData()) != 0) {
        // errno is read before QFile::remove, whose own calls could change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(pending);
        return QStringLiteral("Не удалось записать ссылку %1: %2.").arg(link, reason);
    }
    return {};
}

/*
 * Builds the --list-ports text: one row per COM number from PortMap, with its device and state,
 * then every serial device PortMap found.
 */
#include "PortListing.h"

#include "PortMap.h"

#include <QDir>
#include <algorithm>

namespace {

constexpr int NameWidth = 7;
constexpr int MinDeviceWidth = 40;

} // namespace

QString PortListing::text(const QString& programDir)
{
    const PortMap map(programDir);
    // programDir already ends with '/', so "ports" is appended directly.
    QString text = QStringLiteral("COM порты (ссылки ports/COMn в %1):\n")
                       .arg(QDir::toNativeSeparators(programDir + QStringLiteral("ports")));
    QList<PortMap::Assignment> ports;
    // As wide as the longest device (a by-id name runs long), so the states stay in one column.
    qsizetype deviceWidth = MinDeviceWidth;
    // The first pass collects every assignment and widens the device column to the longest name,
    // never below 40.
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        ports << map.assignment(number);
        deviceWidth = std::max(deviceWidth, ports.last().device.size());
    }
    for (const PortMap::Assignment& port : ports) {
        // leftJustified pads without cutting, so "COM3" takes 7 characters and a longer device
        // name still prints whole.
        text += QStringLiteral("  ") + QStringLiteral("COM%1").arg(port.number).leftJustified(NameWidth)
              + port.device.leftJustified(deviceWidth) + QLatin1Char(' ') + PortMap::stateText(port)
              + QLatin1Char('\n');
    }
    text += QStringLiteral("  (") + PortMap::stateExplanation() + QStringLiteral(")\n");
    const QList<PortMap::Device> devices = map.devices();
    text += QStringLiteral("\nПоследовательные устройства:\n");
    if (devices.isEmpty())
        text += QStringLiteral("  не найдены\n");
    for (const PortMap::Device& device : devices) {
        text += QStringLiteral("  ") + device.path;
        // A device whose target differs from its path is shown as "path -> target".
        if (device.target != device.path)
            text += QStringLiteral(" -> ") + device.target;
        text += QLatin1Char('\n');
    }
    return text;
}

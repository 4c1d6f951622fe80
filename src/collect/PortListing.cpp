#include "PortListing.h"

#include "PortMap.h"

#include <QDir>

namespace {

constexpr int NameWidth = 7;
constexpr int DeviceWidth = 40;

} // namespace

QString PortListing::text(const QString& programDir)
{
    const PortMap map(programDir);
    QString text = QStringLiteral("COM порты (ссылки ports/COMn в %1):\n")
                       .arg(QDir::toNativeSeparators(programDir + QStringLiteral("ports")));
    for (int number = 1; number <= PortMap::PortCount; ++number) {
        const PortMap::Assignment port = map.assignment(number);
        text += QStringLiteral("  ") + QStringLiteral("COM%1").arg(number).leftJustified(NameWidth)
              + port.device.leftJustified(DeviceWidth) + QLatin1Char(' ') + PortMap::stateText(port)
              + QLatin1Char('\n');
    }
    const QList<PortMap::Device> devices = map.devices();
    text += QStringLiteral("\nПоследовательные устройства:\n");
    if (devices.isEmpty())
        text += QStringLiteral("  не найдены\n");
    for (const PortMap::Device& device : devices) {
        text += QStringLiteral("  ") + device.path;
        if (device.target != device.path)
            text += QStringLiteral(" -> ") + device.target;
        text += QLatin1Char('\n');
    }
    return text;
}

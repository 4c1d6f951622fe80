#include "LoadConfigBlockFromDump.h"

#include "ConfigBlock.h"
#include "ConfigTransfer.h"
#include "MemoryImage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

// The block is what the link moves in its configuration transfer.
static_assert(ConfigBlock::Size == ConfigArea::Size);

bool LoadConfigBlockFromDump(const QString& fileName, ConfigBlock& block)
{
    // Opening a FIFO or a device for reading could block or never end.
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(MemoryImage::ConfigOffset))
        return false;
    const QByteArray area = file.read(ConfigBlock::Size);
    if (area.size() != ConfigBlock::Size)
        return false;
    std::copy(area.cbegin(), area.cend(), reinterpret_cast<char*>(block.data()));
    return true;
}

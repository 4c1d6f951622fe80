/*
 * Compares the written and read-back configuration images block by block, then phrases the
 * differing blocks as byte ranges for a message.
 */
#include "ConfigDifference.h"

#include "ConfigBlock.h"

#include <QStringList>
#include <algorithm>

namespace {

const QString RangeDash = QStringLiteral("–");

QString byteRange(int first, int last)
{
    return QString::number(first) + RangeDash + QString::number(last);
}

} // namespace

ConfigDifference ConfigDifference::between(const ConfigBlock& written, const ConfigBlock& readBack)
{
    ConfigDifference difference;
    // Walking addresses upward keeps m_blockAddresses ascending, which describe() needs to merge
    // neighbouring blocks.
    for (int address = 0; address < ConfigArea::Size; address += ConfigArea::BlockSize) {
        if (!std::equal(written.data() + address, written.data() + address + ConfigArea::BlockSize,
                        readBack.data() + address))
            difference.m_blockAddresses << address;
    }
    return difference;
}

QString ConfigDifference::describe() const
{
    QStringList runs;
    // Example with 8-byte blocks: addresses 0, 168 and 176 give the runs "0–7" and "168–183".
    for (qsizetype i = 0; i < m_blockAddresses.size();) {
        qsizetype end = i + 1;
        while (end < m_blockAddresses.size()
               && m_blockAddresses[end] == m_blockAddresses[end - 1] + ConfigArea::BlockSize)
            ++end;
        runs << byteRange(m_blockAddresses[i], m_blockAddresses[end - 1] + ConfigArea::BlockSize - 1);
        i = end;
    }
    // The singular form depends on the number of blocks, not runs, so two adjacent blocks still
    // take the plural wording.
    if (m_blockAddresses.size() == 1)
        return QStringLiteral("в блоке по адресу ") + runs.front();
    return QStringLiteral("в блоках по адресам %1 (%2 из %3)")
        .arg(runs.join(QStringLiteral(", ")))
        .arg(m_blockAddresses.size())
        .arg(ConfigArea::BlockCount);
}

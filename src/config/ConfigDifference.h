#pragma once

#include <QList>
#include <QString>

class ConfigBlock;

// The 8-byte blocks in which what the controller holds after a write differs
// from what was written. The reply to a write carries no data, so only a read
// of the blocks back shows a write the controller dropped or altered.
class ConfigDifference
{
public:
    static ConfigDifference between(const ConfigBlock& written, const ConfigBlock& readBack);

    bool isEmpty() const { return m_blockAddresses.isEmpty(); }
    // Device address of every differing block, ascending.
    const QList<int>& blockAddresses() const { return m_blockAddresses; }

    // "в блоке по адресу 40–47" or "в блоках по адресам 0–7, 168–767 (76 из 96)":
    // neighbouring blocks run together, each run by its first and last byte.
    QString describe() const;

private:
    QList<int> m_blockAddresses;
};

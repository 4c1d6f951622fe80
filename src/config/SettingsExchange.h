#pragma once

#include "ConfigBlock.h"
#include "ConfigTransfer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class LinkSetup;
class SettingsExchangeHost;

// "Прочитать настройки ЗУЛАН" and "Записать настройки ЗУЛАН": the whole
// configuration area from the controller (or, with Shift held, from a dump
// file) into the window's block, and back to the controller after a backup of
// what the controller holds. A write is read back and compared, and once its
// first block is on its way it runs to its end whatever the window asks: a
// controller left with part of the new settings and part of the old holds a
// configuration nobody chose.
class SettingsExchange
{
public:
    static constexpr std::uint32_t BaudRate = 9600;

    static const QString PortError;
    static const QString FileOpenError;
    static const QString NotLoaded;
    static const QString ModelMismatch;
    static const QString Reading;
    static const QString Writing;
    static const QString Verifying;
    static const QString WriteError;
    static const QString BackupError;
    static const QString WriteCancelled;
    static const QString WriteBroken;
    static const QString VerifyBroken;
    static const QString VerifyMismatch;
    static const QString RestoreOffer;
    static const QString Restored;
    static const QString RestoreFailed;

    SettingsExchange(SettingsExchangeHost& host, LinkSetup& setup);

    void read();
    void write();

private:
    struct Backup
    {
        QString path;
        ConfigBlock block;
    };

    void loadDumpFile();
    bool openLink();
    using Transfer = std::function<int(const BusAddressSource&, const ConfigProgress&)>;
    // stoppable: the window's close ends the transfer before its next block.
    int transfer(const QString& status, bool stoppable, const Transfer& move);
    std::optional<Backup> keepBackup();
    // Empty when all 96 blocks were written and read back as written; else what went wrong.
    QString writeVerified(const ConfigBlock& block);
    QString linkFailure(int code) const;
    void offerRestore(const QString& problem, const Backup& backup);

    SettingsExchangeHost& m_host;
    LinkSetup& m_setup;
    int m_blocksBegun = 0; // of the transfer under way, counting the one in flight
};

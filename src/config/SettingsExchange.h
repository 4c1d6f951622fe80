#pragma once

#include "ConfigTransfer.h"

#include <QString>
#include <cstdint>
#include <functional>

class LinkSetup;
class SettingsExchangeHost;

// "Прочитать настройки ЗУЛАН" and "Записать настройки ЗУЛАН": the whole
// configuration area from the controller (or, with Shift held, from a dump
// file) into the window's block, and back to the controller after a backup of
// what the controller holds.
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
    static const QString WriteError;
    static const QString BackupError;

    SettingsExchange(SettingsExchangeHost& host, LinkSetup& setup);

    void read();
    void write();

private:
    void loadDumpFile();
    bool openLink();
    using Transfer = std::function<int(const BusAddressSource&, const ConfigProgress&)>;
    int transfer(const QString& status, const Transfer& move);
    bool keepBackup();

    SettingsExchangeHost& m_host;
    LinkSetup& m_setup;
};

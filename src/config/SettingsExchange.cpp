#include "SettingsExchange.h"

#include "ConfigBlock.h"
#include "DumpFile.h"
#include "LinkSetup.h"
#include "LoadConfigBlockFromDump.h"
#include "SettingsBackup.h"
#include "SettingsExchangeHost.h"
#include "Tmcf.h"

#include <QDateTime>
#include <QDir>

const QString SettingsExchange::PortError = QStringLiteral("Ошибка при инициализации COM порта.");
const QString SettingsExchange::FileOpenError = QStringLiteral("Ошибка при открытии файла ");
const QString SettingsExchange::NotLoaded =
    QStringLiteral("Ошибка: Конфигурация не загружена.\rНажмите кнопку \"Прочитать настройки ЗУЛАН\".");
const QString SettingsExchange::ModelMismatch =
    QStringLiteral("Ошибка: Нессответствие числа контуров.\rПроверьте соответствие модификайии прибора.");
const QString SettingsExchange::Reading = QStringLiteral("Чтение настроек");
const QString SettingsExchange::Writing = QStringLiteral("Запись настроек");
const QString SettingsExchange::WriteError = QStringLiteral("Ошибка при записи данных");
const QString SettingsExchange::BackupError =
    QStringLiteral("Настройки не записаны: не удалось сохранить резервную копию настроек прибора\r%1\r%2");

SettingsExchange::SettingsExchange(SettingsExchangeHost& host, LinkSetup& setup)
    : m_host(host)
    , m_setup(setup)
{
}

void SettingsExchange::read()
{
    if (m_host.fileModeRequested()) {
        loadDumpFile();
        return;
    }
    if (!openLink())
        return;
    m_host.setBusy(true);
    Tmcf& link = m_setup.link();
    std::uint8_t* block = m_host.block().data();
    const int code = transfer(Reading, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return ReadConfigBlock(link, bus, block, progress);
    });
    // Blocks before a failing one have arrived, the rest are old: none of it counts.
    m_host.setLoaded(code == LinkOk);
    m_host.fillControls();
    m_host.setBusy(false);
    link.ClosePort();
}

void SettingsExchange::loadDumpFile()
{
    const QString path = m_host.chooseDumpFile(DumpFile::folder(m_setup.programDir()));
    if (path.isEmpty())
        return;
    if (!LoadConfigBlockFromDump(path, m_host.block())) {
        m_host.showMessage(FileOpenError + QDir::toNativeSeparators(path));
        return;
    }
    m_host.setLoaded(true);
    m_host.fillControls();
    m_host.setBusy(false);
    m_setup.link().ClosePort(); // only a port left open, as by a modem connection, is closed
}

void SettingsExchange::write()
{
    if (!m_host.loaded()) {
        m_host.showMessage(NotLoaded);
        return;
    }
    if (m_host.selectedModel() != m_host.model()) {
        m_host.showMessage(ModelMismatch);
        return;
    }
    m_host.collectControls();
    if (!openLink())
        return;

    m_host.setBusy(true);
    Tmcf& link = m_setup.link();
    bool written = false;
    if (keepBackup()) {
        const std::uint8_t* block = m_host.block().data();
        written = transfer(Writing, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
            return WriteConfigBlock(link, bus, block, progress);
        }) == LinkOk;
    }
    m_host.setStatusText(written ? QString() : WriteError);
    // A window closed meanwhile shows no status line; the controller may hold half a write.
    if (!written && m_host.stopRequested())
        m_host.showMessage(WriteError);
    m_host.setBusy(false);
    link.ClosePort();
}

bool SettingsExchange::openLink()
{
    m_setup.selectLinkTimeouts();
    Tmcf& link = m_setup.link();
    link.OpenPort(static_cast<std::uint8_t>(m_setup.comPortNumber()), BaudRate);
    if (link.LastError() != LinkOk) {
        m_host.showMessage(link.openFailure().appendTo(PortError));
        link.ClosePort();
        return false;
    }
    return true;
}

int SettingsExchange::transfer(const QString& status, const Transfer& move)
{
    m_host.setStatusText(status);
    m_host.processEvents();
    const auto progress = [&](int percent) {
        if (m_host.stopRequested())
            return false;
        m_host.setStatusText(status + QStringLiteral(": ") + QString::number(percent) + QLatin1Char('%'));
        m_host.processEvents();
        return !m_host.stopRequested();
    };
    // Asked anew for every block, as the statistics read does.
    const auto busAddress = [this] { return static_cast<std::uint8_t>(m_setup.busAddress() & 0xFF); };
    return move(busAddress, progress);
}

// What the controller holds goes to a dump file first, so that loading that
// file and writing it undoes this write.
bool SettingsExchange::keepBackup()
{
    ConfigBlock current;
    Tmcf& link = m_setup.link();
    const int code = transfer(Reading, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return ReadConfigBlock(link, bus, current.data(), progress);
    });
    if (code != LinkOk)
        return false;
    const SettingsBackup::Result backup =
        SettingsBackup::save(m_setup.programDir(), current, QDateTime::currentDateTime());
    if (!backup.saved) {
        m_host.showMessage(BackupError.arg(backup.path, backup.error));
        return false;
    }
    m_host.settingsBackupKept(backup.path, current);
    return true;
}

/*
 * Runs the controller settings read and write for a window seen only through SettingsExchangeHost,
 * with the port, bus address and program folder taken from LinkSetup. Every block transfer goes
 * through transfer(), which drives the status line and the stop check and resets m_blocksBegun for
 * its bus address callback to count, so linkFailure() can name the failing block. A write keeps a
 * fixed order: keepBackup reads and saves what the controller holds, writeVerified writes and
 * reads back, and on a problem offerRestore may send the backup through writeVerified again. Both
 * read and write close the port at their end.
 */
#include "SettingsExchange.h"

#include "ConfigDifference.h"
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
const QString SettingsExchange::Verifying = QStringLiteral("Проверка записи");
// Defined before the texts that begin with it.
const QString SettingsExchange::WriteError = QStringLiteral("Ошибка при записи данных");
const QString SettingsExchange::BackupError =
    QStringLiteral("Настройки не записаны: не удалось сохранить резервную копию настроек прибора\r%1\r%2");
const QString SettingsExchange::WriteCancelled =
    WriteError + QStringLiteral("\rЗапись отменена до её начала: настройки прибора не изменены.");
const QString SettingsExchange::WriteBroken =
    QStringLiteral("Запись прервана %1: прибор хранит часть новых настроек и часть прежних.");
const QString SettingsExchange::VerifyBroken =
    QStringLiteral("Все блоки записаны, но проверка прервана %1: что хранит прибор, неизвестно.");
const QString SettingsExchange::VerifyMismatch =
    QStringLiteral("Проверка записи: прибор хранит не то, что записано, %1.");
// %1 is what writeVerified reported and %2 the backup's path; offerRestore fills both.
const QString SettingsExchange::RestoreOffer =
    WriteError + QStringLiteral("\r%1\rПрежние настройки прибора сохранены в файле\r%2\r"
                   "Записать их обратно в прибор сейчас?");
const QString SettingsExchange::Restored =
    QStringLiteral("Прежние настройки записаны в прибор и проверены.\rОни взяты из файла\r%1");
// %1 is the restore's own problem and %2 the backup's path, which stays on disk for a later load
// and write.
const QString SettingsExchange::RestoreFailed =
    WriteError + QStringLiteral("\rПрежние настройки не записаны. %1\rОни остаются в файле\r%2\r"
                   "Чтобы записать их позже, загрузите этот файл (Shift + \"Прочитать настройки ЗУЛАН\") и нажмите "
                   "\"Записать настройки ЗУЛАН\".");

namespace {

// %1 and %2 are the first and last byte address of the failing block, %3 the link's error code;
// linkFailure fills them.
const QString FailedBlock = QStringLiteral("на блоке по адресу %1–%2 (код ошибки связи %3)");

} // namespace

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
    // Stoppable: a close request ends the read before its next block.
    const int code = transfer(Reading, true, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return ReadConfigBlock(link, bus, block, progress);
    });
    // Blocks before a failing one have arrived, the rest are old: none of it counts.
    m_host.setLoaded(code == LinkOk);
    // The controls are refilled even after a failure, so they show the block as it now stands.
    m_host.fillControls();
    m_host.setBusy(false);
    link.ClosePort();
}

void SettingsExchange::loadDumpFile()
{
    const QString path = m_host.chooseDumpFile(DumpFile::folder(m_setup.programDir()));
    if (path.isEmpty())
        return;
    // On failure the loaded flag and the controls are left as they were.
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
    // model() is the modification at the last fill; writing a block filled for one modification
    // while the other is selected is refused.
    if (m_host.selectedModel() != m_host.model()) {
        m_host.showMessage(ModelMismatch);
        return;
    }
    // The edits go into the block before the port opens, so the block written and then compared
    // holds them.
    m_host.collectControls();
    if (!openLink())
        return;

    m_host.setBusy(true);
    // No backup means no write: the backup read failed or was stopped, or its file could not be
    // saved, which keepBackup has already reported.
    if (const std::optional<Backup> backup = keepBackup()) {
        const QString problem = writeVerified(m_host.block());
        m_host.setStatusText(problem.isEmpty() ? QString() : WriteError);
        if (!problem.isEmpty())
            offerRestore(problem, *backup);
    } else {
        m_host.setStatusText(WriteError);
        // Stopped before the first block went out: the controller is as it was.
        if (m_host.stopRequested())
            m_host.showMessage(WriteCancelled);
    }
    m_host.setBusy(false);
    m_setup.link().ClosePort();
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

int SettingsExchange::transfer(const QString& status, bool stoppable, const Transfer& move)
{
    m_host.setStatusText(status);
    m_host.processEvents();
    // Writes pass stoppable = false, so a close request never cuts a write or its verification
    // short.
    const auto stop = [&] { return stoppable && m_host.stopRequested(); };
    // Returning false ends the transfer; the stop is checked again after processEvents, which is
    // where a close request can arrive.
    const auto progress = [&](int percent) {
        if (stop())
            return false;
        m_host.setStatusText(status + QStringLiteral(": ") + QString::number(percent) + QLatin1Char('%'));
        m_host.processEvents();
        return !stop();
    };
    // Asked anew for every block, as the statistics read does; once per block,
    // so it also counts the blocks begun.
    m_blocksBegun = 0;
    const auto busAddress = [this] {
        ++m_blocksBegun;
        return static_cast<std::uint8_t>(m_setup.busAddress() & 0xFF);
    };
    return move(busAddress, progress);
}

// What the controller holds goes to a dump file first, so that loading that
// file and writing it undoes this write.
std::optional<SettingsExchange::Backup> SettingsExchange::keepBackup()
{
    // The backup gets its own block, so this read leaves the host's edited block untouched.
    Backup backup;
    Tmcf& link = m_setup.link();
    // Stoppable, unlike every transfer after it.
    const int code = transfer(Reading, true, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return ReadConfigBlock(link, bus, backup.block.data(), progress);
    });
    if (code != LinkOk)
        return std::nullopt;
    const SettingsBackup::Result saved =
        SettingsBackup::save(m_setup.programDir(), backup.block, QDateTime::currentDateTime());
    if (!saved.saved) {
        // Nothing is written when the backup file fails; %1 is the path tried, %2 why.
        m_host.showMessage(BackupError.arg(saved.path, saved.error));
        return std::nullopt;
    }
    backup.path = saved.path;
    return backup;
}

QString SettingsExchange::writeVerified(const ConfigBlock& block)
{
    Tmcf& link = m_setup.link();
    const int written = transfer(Writing, false, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return WriteConfigBlock(link, bus, block.data(), progress);
    });
    // A broken write is reported without a read back: the controller holds a mix, and restoring
    // the backup is offered.
    if (written != LinkOk)
        return WriteBroken.arg(linkFailure(written));
    ConfigBlock readBack;
    const int read = transfer(Verifying, false, [&](const BusAddressSource& bus, const ConfigProgress& progress) {
        return ReadConfigBlock(link, bus, readBack.data(), progress);
    });
    if (read != LinkOk)
        return VerifyBroken.arg(linkFailure(read));
    const ConfigDifference difference = ConfigDifference::between(block, readBack);
    return difference.isEmpty() ? QString() : VerifyMismatch.arg(difference.describe());
}

QString SettingsExchange::linkFailure(int code) const
{
    // m_blocksBegun counts the block in flight, so the failing block is the last one begun: with
    // three begun the range is 2×BlockSize to 3×BlockSize−1.
    const int address = (m_blocksBegun - 1) * ConfigArea::BlockSize;
    return FailedBlock.arg(address).arg(address + ConfigArea::BlockSize - 1).arg(code);
}

// Asked over the window, which stays open until this ends even when its close was asked for.
void SettingsExchange::offerRestore(const QString& problem, const Backup& backup)
{
    // Declining leaves the controller as the failed write left it; the backup stays in its file.
    if (!m_host.ask(RestoreOffer.arg(problem, backup.path)))
        return;
    // The restore is written and verified like the write itself, so it too cannot be stopped.
    const QString restoreProblem = writeVerified(backup.block);
    // The settings the user asked for are still not in the controller.
    m_host.setStatusText(WriteError);
    m_host.showMessage(restoreProblem.isEmpty() ? Restored.arg(backup.path)
                                                : RestoreFailed.arg(restoreProblem, backup.path));
}

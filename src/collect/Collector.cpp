#include "Collector.h"

#include "AtomicFile.h"
#include "CollectExitCode.h"
#include "ConsoleDialHost.h"
#include "ConsoleProgress.h"
#include "ConsoleReadHost.h"
#include "CsvWriter.h"
#include "DumpFile.h"
#include "HistoryCommands.h"
#include "HistoryFeed.h"
#include "InterruptRequest.h"
#include "MemoryImage.h"
#include "ModemDial.h"
#include "OutputFolder.h"
#include "StagingFolder.h"
#include "StatisticsRead.h"
#include "SylkWriter.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

const QString CsvSuffix = QStringLiteral(".csv");
const QString SlkSuffix = QStringLiteral(".slk");
const QLatin1StringView DumpExtension(DumpFile::Extension);
const QString IntervalDateFormat = QStringLiteral("yyyy-MM-dd");

QString dumpFolder(const QString& stagingDir)
{
    return DumpFile::folder(stagingDir);
}

} // namespace

Collector::Collector(const CollectOptions& options, const QString& programDir, ConsoleProgress& progress)
    : m_options(options)
    , m_programDir(programDir)
    , m_progress(progress)
{
}

void Collector::report(const QString& text)
{
    m_progress.message(text);
}

int Collector::run()
{
    // Outlives the staging folder inside it, so that it is empty when the run ends with nothing.
    const OutputFolder out(m_options.outDir);
    if (!out.exists()) {
        report(QStringLiteral("Папку \"%1\" не удалось создать.").arg(QDir::toNativeSeparators(out.path())));
        return CollectExitCode::OutputError;
    }
    return collectInto(out.path());
}

int Collector::collectInto(const QString& outDir)
{
    StagingFolder::removeAbandoned(outDir);
    // Inside the output folder, so that the finished dump only has to be renamed.
    const StagingFolder staging(outDir);
    if (!staging.isValid()) {
        report(AtomicFile::failureMessage(outDir, staging.errorString()));
        return CollectExitCode::OutputError;
    }
    if (InterruptRequest::requested())
        return CollectExitCode::Interrupted;

    const QString stagingDir = staging.path();
    ConsoleReadHost host(m_programDir, stagingDir, m_options, m_progress);
    host.link().setLog(m_linkLog);
    if (m_options.modem) {
        if (const int dialed = dial(host); dialed != CollectExitCode::Success)
            return dialed;
    }
    StatisticsRead read(host, m_options.quick ? StatisticsRead::Mode::Quick : StatisticsRead::Mode::Normal);
    read.run();
    m_progress.finish();
    if (m_options.quick && host.readStarted())
        reportQuickRead(read);

    const int outcome = outcomeOfRead(host);
    if (outcome != CollectExitCode::Success)
        return keepInHistory(host, outcome);

    QString base = baseName(host);
    bool written = true;
    if (m_options.interval.wholeArchive)
        written = placeDump(stagingDir, base);
    if (!m_options.interval.wholeArchive || !written)
        base = freeBaseName(base);
    if (base.isEmpty()) {
        report(AtomicFile::failureMessage(QDir(m_options.outDir).absoluteFilePath(baseName(host)),
                                          QStringLiteral("все имена файла уже заняты")));
        written = false;
    } else {
        written = writeTables(host, base) && written;
    }
    for (const QString& path : m_written)
        std::printf("%s\n", QDir::toNativeSeparators(path).toUtf8().constData());
    std::fflush(stdout);
    return keepInHistory(host, written ? CollectExitCode::Success : CollectExitCode::OutputError);
}

// After everything the read said, and whatever the history says the exit code
// stays the read's: a history is an addition, never a reason for a read to fail.
int Collector::keepInHistory(const ConsoleReadHost& host, int exitCode)
{
    if (!host.finishedRead())
        return exitCode;
    HistoryRead read = *host.finishedRead();
    // The read's dump went to the staging folder; only a dump placed in the output folder counts.
    read.dumpFileName.clear();
    for (const QString& path : m_written) {
        if (path.endsWith(QLatin1String(DumpFile::Extension)))
            read.dumpFileName = QFileInfo(path).fileName();
    }
    if (read.dumpFileName.isEmpty())
        read.dumpSha256.clear();
    if (m_historyKeeper) {
        m_historyKeeper(read);
        return exitCode;
    }
    const QString error = HistoryFeed(HistoryCommands::location(m_options, m_programDir)).add(read);
    if (!error.isEmpty())
        report(QString(error).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    return exitCode;
}

// The read that follows finds the port open at its own speed and keeps the
// call; it hangs up as it closes the port, whatever its outcome.
int Collector::dial(ConsoleReadHost& host)
{
    host.selectLinkTimeouts();
    ConsoleDialHost dialHost(m_options, host.store(), m_progress);
    ModemDial(host, dialHost).dial();
    if (dialHost.connected() && host.link().isPortOpen())
        return CollectExitCode::Success;
    host.link().ClosePort();
    switch (dialHost.ending()) {
    case ConsoleDialHost::Ending::Interrupted:
        report(QStringLiteral("Набор номера прерван."));
        return CollectExitCode::Interrupted;
    case ConsoleDialHost::Ending::TimedOut:
        report(QStringLiteral("Модем не ответил на набор номера за %1 с.").arg(m_options.dialTimeoutSeconds));
        return CollectExitCode::DialError;
    case ConsoleDialHost::Ending::None:
        break;
    }
    return host.link().LastError() == LinkCannotOpen ? CollectExitCode::PortError : CollectExitCode::DialError;
}

void Collector::reportQuickRead(const StatisticsRead& read)
{
    if (read.referencePath().isEmpty()) {
        report(QStringLiteral("Полного дампа этого прибора в папке нет: архив прочитан целиком."));
        return;
    }
    report(QStringLiteral("Пропущено: %1 (блоки взяты из %2)")
               .arg(read.skippedBlocks())
               .arg(QDir::toNativeSeparators(read.referencePath())));
}

int Collector::outcomeOfRead(const ConsoleReadHost& host)
{
    if (InterruptRequest::requested()) {
        report(QStringLiteral("Чтение прервано: ни дампа, ни таблиц не записано."));
        return CollectExitCode::Interrupted;
    }
    if (!host.readStarted()) {
        report(m_options.portDevice.isEmpty() ? QStringLiteral("Порт: COM%1").arg(m_options.portNumber)
                                              : QStringLiteral("Порт: %1").arg(m_options.portDevice));
        return CollectExitCode::PortError;
    }
    if (host.readResult() != LinkOk) {
        report(QStringLiteral("Код ошибки связи: %1").arg(host.readResult()));
        return CollectExitCode::LinkErrorBase + host.readResult();
    }
    return CollectExitCode::Success;
}

// The dump's name, without its extension; a read of an interval adds its dates.
QString Collector::baseName(const ConsoleReadHost& host) const
{
    QString name = DumpFile::fileName(host.deviceLabel(), host.readEndTime());
    name.chop(DumpExtension.size());
    if (!m_options.interval.wholeArchive) {
        name += QLatin1Char('_') + m_options.interval.startDay.toString(IntervalDateFormat) + QLatin1Char('_')
              + m_options.interval.endDay.toString(IntervalDateFormat);
    }
    return name;
}

// The names one run writes: the dump of a whole read and the tables asked for.
QStringList Collector::outputSuffixes() const
{
    QStringList suffixes;
    if (m_options.interval.wholeArchive)
        suffixes << DumpExtension;
    if (m_options.csv)
        suffixes << CsvSuffix;
    if (m_options.slk)
        suffixes << SlkSuffix;
    return suffixes;
}

// The first of base, base-2, base-3, ... under which none of this run's files
// exists yet: a run never replaces what an earlier one left, and its files keep
// one name between them.
QString Collector::freeBaseName(const QString& base) const
{
    const QString stem = QDir(m_options.outDir).absolutePath() + QLatin1Char('/');
    for (int number = 1; number <= MaxNameNumber; ++number) {
        const QString candidate = number == 1 ? base : base + QLatin1Char('-') + QString::number(number);
        bool free = true;
        for (const QString& suffix : outputSuffixes()) {
            const QFileInfo taken(stem + candidate + suffix);
            free = free && !taken.exists() && !taken.isSymLink();
        }
        if (free)
            return candidate;
    }
    return {};
}

// Moves the dump the read kept into the output folder under a name no file
// has, which then names the tables too.
bool Collector::placeDump(const QString& stagingDir, QString& base)
{
    const QStringList dumps =
        QDir(dumpFolder(stagingDir)).entryList({QLatin1Char('*') + DumpExtension}, QDir::Files);
    const QString target = QDir(m_options.outDir).absolutePath();
    if (dumps.size() != 1) {
        report(QStringLiteral("Дамп не удалось сохранить в папку \"%1\".").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    const QString from = dumpFolder(stagingDir) + QLatin1Char('/') + dumps.first();
    // A dump that did not reach the disk whole is no dump.
    if (QFileInfo(from).size() != MemoryImage::Size) {
        report(AtomicFile::failureMessage(target + QLatin1Char('/') + dumps.first(),
                                          QStringLiteral("дамп записан не полностью")));
        return false;
    }
    QString name = dumps.first();
    name.chop(DumpExtension.size());
    // link() never replaces: a name another run took meanwhile fails with
    // EEXIST, and the next free one is tried.
    for (int attempt = 1; attempt <= MaxNameNumber; ++attempt) {
        const QString free = freeBaseName(name);
        const QString to = target + QLatin1Char('/') + free + DumpExtension;
        if (free.isEmpty()) {
            report(AtomicFile::failureMessage(target + QLatin1Char('/') + dumps.first(),
                                              QStringLiteral("все имена файла уже заняты")));
            return false;
        }
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
            ::unlink(QFile::encodeName(from).constData());
            m_written << to;
            base = free;
            return true;
        }
        if (errno != EEXIST) {
            report(AtomicFile::failureMessage(to, QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
    }
    return false;
}

bool Collector::writeTables(const ConsoleReadHost& host, const QString& base)
{
    const QString stem = QDir(m_options.outDir).absolutePath() + QLatin1Char('/') + base;
    bool written = true;
    if (m_options.csv) {
        const auto bom = m_options.csvByteOrderMark ? CsvWriter::ByteOrderMark::With : CsvWriter::ByteOrderMark::Without;
        written = writeOutput(stem + CsvSuffix,
                              CsvWriter::render(host.rows(), host.circuitTitle(1),
                                                host.circuitTitle(2), bom))
               && written;
    }
    if (m_options.slk) {
        const StatsTableModel& table = host.rows();
        const SylkInput input{host.circuitTitle(1), host.circuitTitle(2), table.columnCountTotal(),
                              table.tableRowCount(), [&table](int column, int row) { return table.cell(column, row); }};
        written = writeOutput(stem + SlkSuffix, SylkWriter::render(input, SylkWriter::localeCharset())) && written;
    }
    return written;
}

bool Collector::writeOutput(const QString& path, const QByteArray& bytes)
{
    QString reason;
    if (!AtomicFile::write(path, bytes, &reason)) {
        report(AtomicFile::failureMessage(path, reason));
        return false;
    }
    m_written << path;
    return true;
}

/*
 * Runs a fleet collection: one thread per listed port and one per listed modem claim due sites
 * from the shared site store one after another, read each with its own Collector and record the
 * outcome, while one more thread renews the leases of the sites being read. The threads share
 * m_mutex over the held ids, the reports and the failure flags; each opens its own SiteStore
 * connection. run() checks the store and folders, starts and joins the lanes, then stops the
 * renewer, prints a table of reports to stdout and returns a code that puts an interrupt, a
 * history failure and an output failure ahead of failed sites.
 */
#include "DueRun.h"

#include "CollectExitCode.h"
#include "ConsoleLine.h"
#include "Collector.h"
#include "ConsoleProgress.h"
#include "HistoryCommands.h"
#include "HistoryRead.h"
#include "HistoryWriter.h"
#include "InterruptRequest.h"
#include "SiteTrace.h"
#include "TextTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSysInfo>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Default output folder inside the program folder, used when no output folder is given.
const QString DataFolder = QStringLiteral("Data");
const QString LineTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// A lease is renewed this many times within its length, so that one late renewal never loses it.
constexpr int RenewalsPerLease = 3;
constexpr double MillisecondsPerSecond = 1000.0;

// Turns an exit code into the outcome text stored with the site; a link error shows the code less
// LinkErrorBase, so LinkErrorBase + 5 reads as code 5.
QString failureText(int code, int port)
{
    using namespace CollectExitCode;
    if (code == PortError)
        return QStringLiteral("порт COM%1 не открылся").arg(port);
    if (code == OutputError)
        return QStringLiteral("дамп не удалось записать");
    if (code == DialError)
        return QStringLiteral("модем не дозвонился");
    if (code > LinkErrorBase && code < Interrupted)
        return QStringLiteral("ошибка связи, код %1").arg(code - LinkErrorBase);
    return QStringLiteral("ошибка, код завершения %1").arg(code);
}

} // namespace

// The claim owner is host name and process id, such as "box/4711"; the output folder is made
// absolute once here, and without one the program's Data folder is used.
DueRun::DueRun(const CollectOptions& options, const QString& programDir, Clock clock)
    : m_options(options)
    , m_programDir(programDir)
    , m_clock(std::move(clock))
    , m_location(HistoryCommands::location(options, programDir))
    , m_host(QStringLiteral("%1/%2").arg(QSysInfo::machineHostName()).arg(::getpid()))
    , m_outDir(QDir(options.outDir.isEmpty() ? programDir + DataFolder : options.outDir).absolutePath())
{
}

DueRun::Clock DueRun::defaultClock()
{
    // Claims, leases and records are timed in UTC.
    return [] { return QDateTime::currentDateTimeUtc(); };
}

int DueRun::run()
{
    {
        // Opened once before any thread starts, only to fail early with the store's error; the
        // connection closes at the block's end.
        SiteStore store(m_location);
        if (!store.open()) {
            ConsoleLine::write(stderr, store.errorText());
            return CollectExitCode::HistoryError;
        }
    }
    // An empty log folder means no logs and is skipped.
    for (const QString& folder : {m_outDir, m_options.logDir}) {
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            ConsoleLine::write(stderr,
                               QStringLiteral("Папку \"%1\" не удалось создать.").arg(QDir::toNativeSeparators(folder)));
            return CollectExitCode::OutputError;
        }
    }
    std::vector<std::thread> lanes;
    // Each listed port and each listed modem gets a lane; a lane reads one site at a time until
    // none is due.
    for (const int port : m_options.ports)
        lanes.emplace_back([this, port] { work({port, false}); });
    for (const int modem : m_options.modems)
        lanes.emplace_back([this, modem] { work({modem, true}); });
    // The renewer stops only on m_finished, which is set under the mutex and signalled after every
    // lane has joined.
    std::thread renewer([this] { renewClaims(); });
    for (std::thread& lane : lanes)
        lane.join();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_lanesDone.notify_all();
    renewer.join();
    // The reports are read without the mutex, as every lane has joined by now.
    std::fputs(summaryText(m_reports).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return exitCode();
}

int DueRun::exitCode() const
{
    // An interrupt outranks a history failure, which outranks an output failure, which outranks a
    // failed site.
    if (InterruptRequest::requested())
        return CollectExitCode::Interrupted;
    if (m_historyFailed)
        return CollectExitCode::HistoryError;
    if (m_outputFailed)
        return CollectExitCode::OutputError;
    for (const Report& report : m_reports) {
        if (!report.success)
            return CollectExitCode::SomeFailed;
    }
    return CollectExitCode::Success;
}

void DueRun::historyFailed(const QString& text)
{
    // Any lane may call this, so the shared flag is set under the mutex.
    ConsoleLine::write(stderr, text);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_historyFailed = true;
}

void DueRun::work(const SiteStore::Reach& reach)
{
    // Each lane keeps its own connection; failing to open ends only this lane and marks the run as
    // a history failure.
    SiteStore store(m_location);
    if (!store.open()) {
        historyFailed(store.errorText());
        return;
    }
    const std::chrono::seconds lease(m_options.leaseSeconds);
    // Interrupts are checked here only between sites.
    while (!InterruptRequest::requested()) {
        bool failed = false;
        // A store error comes back through failed, apart from the empty result that means no site
        // is due and ends the lane.
        const std::optional<FleetSite> site = store.claimNext(reach, m_clock(), m_host, lease, failed);
        if (failed) {
            historyFailed(store.errorText());
            return;
        }
        if (!site)
            return;
        // Held from the claim to the outcome, so the renewer keeps extending this site's lease
        // during the read.
        hold(site->id);
        const Report report = readSite(store, *site, reach.port);
        letGo(site->id);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_reports << report;
    }
}

// Builds single-site options: output goes to a subfolder named after the site, repeat, byte
// timeout and history come from the fleet options, the dial timeout is the command line's default,
// and the rest comes from the site and the lane's port.
CollectOptions DueRun::siteOptions(const FleetSite& site, int port) const
{
    CollectOptions options;
    options.portNumber = port;
    options.busAddress = site.busAddress;
    options.outDir = QDir(m_outDir).filePath(site.name);
    options.repeat = m_options.repeat;
    options.byteTimeoutMs = m_options.byteTimeoutMs;
    options.modem = site.byModem();
    options.phone = site.phone;
    options.pulseDialing = site.pulseDialing;
    options.dialTimeoutSeconds = CollectCommandLine::DefaultDialTimeoutSeconds;
    options.quick = site.quick;
    options.history = m_options.history;
    return options;
}

DueRun::Report DueRun::readSite(SiteStore& store, const FleetSite& site, int port)
{
    Report report;
    report.site = site.name;
    QElapsedTimer timer;
    timer.start();
    const QDateTime startedAt = QDateTime::currentDateTime();
    const CollectOptions options = siteOptions(site, port);
    SiteTrace trace;
    // Plain mode is forced, as every lane writes to stderr; the prefix puts the time and site name
    // on each line.
    ConsoleProgress progress(stderr, false);
    const QString name = site.name;
    progress.setLinePrefix(
        [name] { return QDateTime::currentDateTime().toString(LineTimeFormat) + QLatin1Char(' ') + name + QStringLiteral(": "); });
    progress.setTrace(trace.messages());
    Collector collector(options, m_programDir, progress);
    if (!m_options.logDir.isEmpty())
        collector.setLinkLog(&trace.log());
    QString deviceNumber;
    std::optional<HistoryWriter::Result> kept;
    // The collector hands its read here instead of to its own history; it is written through this
    // lane's connection, and the device number is kept for the outcome.
    collector.setHistoryKeeper([&](const HistoryRead& read) {
        deviceNumber = read.image.deviceNumber();
        kept = HistoryWriter(store.database()).add(read);
    });
    const int code = collector.run();
    report.durationMs = timer.elapsed();

    SiteStore::Outcome outcome;
    outcome.deviceNumber = deviceNumber;
    // An interrupted read gives its claim back without recording an outcome.
    if (code == CollectExitCode::Interrupted) {
        report.interrupted = true;
        report.outcome = QStringLiteral("прервано");
        if (!store.release(site.id, m_host))
            historyFailed(store.errorText());
    } else {
        // A failed read, then a read whose history write failed, then success; only success brings
        // new entries, and simplified() drops the trailing space when no error text is given.
        if (code != CollectExitCode::Success)
            outcome.text = failureText(code, port);
        else if (!kept || kept->status == HistoryWriter::Status::Failed)
            outcome.text = (QStringLiteral("в историю не записано: ") + (kept ? kept->errorText : QString())).simplified();
        else {
            outcome.success = true;
            outcome.text = QStringLiteral("прочитан");
            report.newEntries = kept->newEntries;
        }
        const QString known = site.deviceNumber;
        // A device number differing from the one known for the site is appended to any outcome,
        // success included.
        if (!deviceNumber.isEmpty() && !known.isEmpty() && deviceNumber != known)
            outcome.text += QStringLiteral("; другой прибор: №%1 вместо №%2").arg(deviceNumber, known);
        report.success = outcome.success;
        report.outcome = outcome.text;
        // Each outcome is recorded with the current UTC time and this host.
        if (!store.record(site, outcome, m_clock(), m_host))
            historyFailed(store.errorText());
    }
    const QString portText = site.byModem() ? QStringLiteral("COM%1, модем, тел. %2").arg(port).arg(site.phone)
                                            : QStringLiteral("COM%1").arg(port);
    // The site's trace is saved whenever a log folder was given, whatever the outcome.
    if (!m_options.logDir.isEmpty())
        saveTrace(trace, site, startedAt, portText, deviceNumber, report.outcome);
    return report;
}

void DueRun::saveTrace(SiteTrace& trace, const FleetSite& site, const QDateTime& startedAt, const QString& port,
                       const QString& deviceNumber, const QString& outcome)
{
    QString reason;
    // A log that cannot be saved counts as an output failure for the run, not for the site.
    if (trace.save(m_options.logDir, site, {startedAt, port, deviceNumber, outcome}, reason))
        return;
    ConsoleLine::write(stderr, QStringLiteral("Журнал объекта \"%1\" не удалось записать в \"%2\": %3")
                    .arg(site.name, QDir::toNativeSeparators(m_options.logDir), reason));
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_outputFailed = true;
}

void DueRun::hold(qint64 id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_held.insert(id);
}

void DueRun::letGo(qint64 id)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_held.remove(id);
}

void DueRun::renewClaims()
{
    SiteStore store(m_location);
    const bool opened = store.open();
    // The period is a third of the lease: a 90 s lease is renewed every 30 s, each time to 90 s
    // from now.
    const auto period =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(m_options.leaseSeconds)) / RenewalsPerLease;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes the wait end early once run() sets m_finished; the held ids are copied
    // and the lock dropped so the store call never blocks the lanes.
    while (!m_lanesDone.wait_for(lock, period, [this] { return m_finished; })) {
        const QList<qint64> held = m_held.values();
        lock.unlock();
        // If this connection failed to open, no renewal is made and the leases run to their end.
        if (opened && !held.isEmpty())
            store.renew(held, m_host, m_clock().addSecs(m_options.leaseSeconds));
        lock.lock();
    }
}

QString DueRun::summaryText(const QList<Report>& reports)
{
    // No report means no lane read a site.
    if (reports.isEmpty())
        return QStringLiteral("Ни одному объекту не пора читаться.\n");
    TextTable table({QStringLiteral("Объект"), QStringLiteral("Итог"), QStringLiteral("Новых записей"),
                     QStringLiteral("Время, с")});
    for (const Report& report : reports) {
        // The duration is shown in seconds with one decimal, so 12345 ms reads as 12.3.
        table.addRow({report.site, report.outcome, QString::number(report.newEntries),
                      QString::number(double(report.durationMs) / MillisecondsPerSecond, 'f', 1)});
    }
    return table.render();
}

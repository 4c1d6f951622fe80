/*
 * Answers the statistics read's host callbacks for a console run: the settings store and link are
 * built on the program folder, while the read's own folder is the staging folder. Port, bus
 * address, interval and link overrides come from the options; status, progress, notes and messages
 * pass straight to ConsoleProgress. The read's calls leave behind what the collector later asks
 * for: whether it started, the link's result and end time, the circuit titles, the table and the
 * history record.
 */
#include "ConsoleReadHost.h"

#include "HistoryFeed.h"

#include "ConsoleProgress.h"
#include "InterruptRequest.h"
#include "LinkTimeouts.h"
#include "SelectLinkTimeouts.h"

#include <QDir>
#include <algorithm>

namespace {

const QString SettingsFile = QStringLiteral("Settings.ini");

} // namespace

ConsoleReadHost::ConsoleReadHost(const QString& programDir, const QString& stagingDir, const CollectOptions& options,
                                 ConsoleProgress& progress)
    : m_stagingDir(stagingDir)
    , m_options(options)
    , m_progress(progress)
    , m_link(programDir)
    , m_store(programDir + SettingsFile)
{
    // Set at construction, so the link already has the options' device when the read first uses
    // it.
    m_link.setDevicePath(options.portDevice);
}

// The same rule as the window's, with the command line's values in place of the stored ones.
void ConsoleReadHost::selectLinkTimeouts()
{
    using namespace LinkTimeouts;
    // The stored rule sets both counts first; the command line then overrides only the values it
    // gives.
    SelectLinkTimeouts(m_link, m_store, m_options.modem);
    if (m_options.repeat)
        m_link.RetryCount = std::uint32_t(std::max(*m_options.repeat, MinimumAttempts));
    if (m_options.byteTimeoutMs)
        m_link.ByteWaitCount = std::uint32_t(std::max(*m_options.byteTimeoutMs / MillisecondsPerPoll, MinimumPolls));
}

QString ConsoleReadHost::referenceDumpFolder() const
{
    // A relative output folder resolves against the current directory.
    return QDir(m_options.outDir).absolutePath();
}

bool ConsoleReadHost::askReadInterval(ReadInterval& interval)
{
    // Never asks: the options' interval is taken and the read goes on.
    interval = m_options.interval;
    return true;
}

void ConsoleReadHost::setCircuitTitle(int circuit, const QString& text)
{
    // Circuits are numbered from 1, so circuit 1 lands at index 0 of the two titles.
    m_titles[std::size_t(circuit - 1)] = text;
}

// The read disables its controls as it starts and enables them as it ends,
// before it closes the port: the link's code is still the read's then.
void ConsoleReadHost::setReadControlsEnabled(bool enabled)
{
    if (!enabled) {
        // Disabling marks only that the read has started.
        m_started = true;
        return;
    }
    // The link's code and the end time are captured here for readResult() and readEndTime().
    m_readResult = m_link.LastError();
    m_endTime = QDateTime::currentDateTime();
}

void ConsoleReadHost::setStatusText(const QString& text)
{
    m_progress.setStage(text);
}

void ConsoleReadHost::showQuickReadNote(const QString& text)
{
    m_progress.setNote(text);
}

void ConsoleReadHost::setProgressMaximum(int maximum)
{
    m_progress.setMaximum(maximum);
}

void ConsoleReadHost::setProgressPosition(int position)
{
    m_progress.setPosition(position);
}

bool ConsoleReadHost::stopRequested() const
{
    // The stop is the process-wide interrupt flag, the same one the dial's hang-up checks.
    return InterruptRequest::requested();
}

void ConsoleReadHost::showMessage(const QString& text)
{
    m_progress.message(text);
}

void ConsoleReadHost::readFinished(const FinishedRead& read)
{
    // The history names the line by the phone number for a modem read, otherwise as COM and the
    // port number, e.g. COM3.
    const QString line = m_options.modem ? m_options.phone : QStringLiteral("COM%1").arg(m_options.portNumber);
    // Set only when the read calls this; until then finishedRead() stays empty.
    m_finished = HistoryFeed::readOf(read, HistoryRead::Source::Collector, line);
}

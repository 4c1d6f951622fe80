#pragma once

#include "CollectOptions.h"
#include "HistoryRead.h"
#include "SettingsStore.h"
#include "StatisticsReadHost.h"
#include "StatsTableModel.h"
#include "Tmcf.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <optional>

class ConsoleProgress;

// The statistics read's window, played on a console: the port, bus address and
// interval come from the command line, the timeouts from Settings.ini (or the
// command line), progress and messages go to the console, and Ctrl+C is the
// stop button.
//
// The read keeps its dump in programDir() + "Data/". Here that is a staging
// folder, so that the collector can give the dump its final place only once
// the read is known to be complete; the link still finds its ports/ in the
// real program folder.
class ConsoleReadHost : public StatisticsReadHost
{
public:
    ConsoleReadHost(const QString& programDir, const QString& stagingDir, const CollectOptions& options,
                    ConsoleProgress& progress);

    // What the read left behind.
    bool readStarted() const { return m_started; }
    int readResult() const { return m_readResult; }
    QDateTime readEndTime() const { return m_endTime; }
    // What the history keeps of the read, once it has read the controller's settings.
    const std::optional<HistoryRead>& finishedRead() const { return m_finished; }
    QString circuitTitle(int circuit) const { return m_titles[std::size_t(circuit - 1)]; }
    const StatsTableModel& rows() const { return m_table; }
    const SettingsStore& store() const { return m_store; }

    // StatisticsReadHost
    QString programDir() const override { return m_stagingDir; }
    Tmcf& link() override { return m_link; }
    void selectLinkTimeouts() override;
    int comPortNumber() const override { return m_options.portNumber; }
    int busAddress() const override { return m_options.busAddress; }
    bool fileModeRequested() const override { return false; }
    QString chooseDumpFile(const QString&) override { return {}; }
    bool askReadInterval(ReadInterval& interval) override;
    StatsTableModel& table() override { return m_table; }
    void followNewestRow(int) override {}
    QString deviceLabel() const override { return m_deviceLabel; }
    void setDeviceLabel(const QString& text) override { m_deviceLabel = text; }
    void setCircuitTitle(int circuit, const QString& text) override;
    void setReadControlsEnabled(bool enabled) override;
    void setPanelVisible(bool) override {}
    void setStatusText(const QString& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void processEvents() override {}
    bool stopRequested() const override;
    // A Ctrl+C that came before the read started still counts.
    void clearStopRequest() override {}
    void setEntryCount(std::uint16_t) override {}
    void showMessage(const QString& text) override;
    // Beside the progress, not as a stage of its own: it changes with every slot.
    void showQuickReadNote(const QString& text) override;
    // The collector keeps its dumps in the output folder, not in Data/.
    QString referenceDumpFolder() const override;
    void readFinished(const FinishedRead& read) override;

private:
    QString m_stagingDir;
    const CollectOptions& m_options;
    ConsoleProgress& m_progress;
    Tmcf m_link;
    SettingsStore m_store;
    StatsTableModel m_table;
    QString m_deviceLabel;
    std::array<QString, 2> m_titles;
    bool m_started = false;
    int m_readResult = LinkOk;
    QDateTime m_endTime;
    std::optional<HistoryRead> m_finished;
};

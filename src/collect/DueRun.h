#pragma once

#include "CollectOptions.h"
#include "FleetSite.h"
#include "HistoryLocation.h"
#include "SiteStore.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

// zulan-collect --due: reads every site this host can reach whose time has
// come. Each port of the host (a direct port, or a modem) is a lane on a
// thread of its own with its own link and history connection: one exchange
// per port at a time, all ports at once. A lane claims one due site after
// the other from the history, reads it as a single collection does, keeps
// the read and the site's outcome, and ends when nothing is left for it.
// Meanwhile the host renews the leases of the sites it holds.
class DueRun
{
public:
    using Clock = std::function<QDateTime()>;

    // What became of one site, for the summary.
    struct Report
    {
        QString site;
        bool success = false;
        bool interrupted = false;
        QString outcome;
        int newEntries = 0;
        qint64 durationMs = 0;
    };

    DueRun(const CollectOptions& options, const QString& programDir, Clock clock = defaultClock());

    // Returns the exit code (CollectExitCode); the summary goes to stdout.
    int run();

    const QList<Report>& reports() const { return m_reports; }
    static QString summaryText(const QList<Report>& reports);
    static Clock defaultClock();

private:
    void work(const SiteStore::Reach& reach);
    Report readSite(SiteStore& store, const FleetSite& site, int port);
    CollectOptions siteOptions(const FleetSite& site, int port) const;
    void saveTrace(class SiteTrace& trace, const FleetSite& site, const QDateTime& startedAt, const QString& port,
                   const QString& deviceNumber, const QString& outcome);
    void renewClaims();
    void hold(qint64 id);
    void letGo(qint64 id);
    void historyFailed(const QString& text);
    int exitCode() const;

    const CollectOptions& m_options;
    QString m_programDir;
    Clock m_clock;
    HistoryLocation m_location;
    QString m_host;
    QString m_outDir;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_lanesDone;
    bool m_finished = false;
    QSet<qint64> m_held;
    QList<Report> m_reports;
    bool m_historyFailed = false;
    bool m_outputFailed = false;
};

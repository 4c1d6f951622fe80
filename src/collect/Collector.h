#pragma once

#include "CollectOptions.h"

#include <QStringList>
#include <functional>

class ConsoleProgress;
class ConsoleReadHost;
class LinkLog;
struct HistoryRead;
class StatisticsRead;

// One unattended collection: reads the archive with the same StatisticsRead as
// the window does, then gives the dump its usual name in the output folder and
// writes the tables asked for. Nothing appears under a final name before the
// read has ended well; an interrupted or failed read leaves no file behind.
class Collector
{
public:
    // programDir ends with '/': Settings.ini and ports/ are found there.
    Collector(const CollectOptions& options, const QString& programDir, ConsoleProgress& progress);

    // Returns the exit code (CollectExitCode).
    int run();

    // Takes the read in place of the history the options name (a fleet's
    // worker, which keeps its own connection and wants the read's figures).
    using HistoryKeeper = std::function<void(const HistoryRead&)>;
    void setHistoryKeeper(HistoryKeeper keeper) { m_historyKeeper = std::move(keeper); }
    // Lets the link record its exchanges, the dial's included; the log outlives run().
    void setLinkLog(LinkLog* log) { m_linkLog = log; }

    // Full paths of the files written, in the order written.
    const QStringList& writtenFiles() const { return m_written; }

private:
    // How far the -2, -3, ... of a name taken by an earlier run may go.
    static constexpr int MaxNameNumber = 999;

    // The run itself, into a folder that exists.
    int collectInto(const QString& outDir);
    int dial(ConsoleReadHost& host);
    void reportQuickRead(const StatisticsRead& read);
    int outcomeOfRead(const ConsoleReadHost& host);
    QString baseName(const ConsoleReadHost& host) const;
    QStringList outputSuffixes() const;
    QString freeBaseName(const QString& base) const;
    bool placeDump(const QString& stagingDir, QString& base);
    bool writeTables(const ConsoleReadHost& host, const QString& base);
    bool writeOutput(const QString& path, const QByteArray& bytes);
    void report(const QString& text);
    int keepInHistory(const ConsoleReadHost& host, int exitCode);

    const CollectOptions& m_options;
    QString m_programDir;
    ConsoleProgress& m_progress;
    QStringList m_written;
    HistoryKeeper m_historyKeeper;
    LinkLog* m_linkLog = nullptr;
};

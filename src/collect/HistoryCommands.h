#pragma once

#include "CollectOptions.h"
#include "HistoryLocation.h"

#include <QString>

class ConsoleProgress;

// zulan-collect's work on the history: importing dumps already on disk, and
// writing one controller's history as the window's CSV.
class HistoryCommands
{
public:
    // --history names it, relative to the working folder; otherwise Settings.ini.
    static HistoryLocation location(const CollectOptions& options, const QString& programDir);

    // Each returns the exit code (CollectExitCode).
    static int importDumps(const CollectOptions& options, const QString& programDir, ConsoleProgress& progress);
    static int historyCsv(const CollectOptions& options, const QString& programDir);
};

#pragma once

#include "CollectOptions.h"
#include "FleetSite.h"

#include <QList>
#include <QString>
#include <QStringList>

// zulan-collect's list of sites in the history: adding, removing, listing,
// and taking a list in from a CSV file (the phone book's export has its form).
class SiteCommands
{
public:
    // Each returns the exit code (CollectExitCode).
    static int add(const CollectOptions& options, const QString& programDir);
    static int remove(const CollectOptions& options, const QString& programDir);
    static int list(const CollectOptions& options, const QString& programDir);
    static int import(const CollectOptions& options, const QString& programDir);

    static QString listText(const QList<FleetSite>& sites);
    // Lines "name;port or phone;bus;every" (every may be left out), a header
    // line allowed; each line that is no site gets a message in errors.
    static QList<FleetSite> parseCsv(const QString& text, QStringList& errors);
};

#pragma once

#include "ArchiveRecords.h"
#include "FleetSite.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <optional>

// What one run of zulan-collect is asked to do.
struct CollectOptions
{
    int portNumber = 0; // n of "COM" n; 1 when a device path is given
    QString portDevice; // the device given to --port as a path, empty for a COM port
    int busAddress = 0;
    ReadInterval interval; // the whole archive unless --from or --to
    QString outDir;
    bool csv = false;
    bool csvByteOrderMark = true;
    bool slk = false;
    // Override the direct-cable keys of Settings.ini when given.
    std::optional<int> repeat;
    std::optional<int> byteTimeoutMs;
    // Dial this number through a modem on the port first; tone or pulse as
    // Settings.ini has it unless the command line says.
    bool modem = false;
    QString phone;
    std::optional<bool> pulseDialing;
    int dialTimeoutSeconds = 0;
    // Take unchanged slots from the newest whole dump of the device in outDir.
    bool quick = false;
    // The history as Settings.ini's History/Database would name it; empty: Settings.ini's.
    QString history;
    // --import: dump files and folders of them.
    QStringList importPaths;
    // --history-csv: the device number, without "№"; the range is interval
    // (the whole history when wholeArchive), the file outDir.
    QString historyDevice;
    // --site-add: the site; --site-remove: its name; --site-import: the CSV file.
    FleetSite site;
    QString siteFile;
    // --due: this host's direct ports and modems, the folder of the traces,
    // and how long a claim on a site holds without its host renewing it.
    QList<int> ports;
    QList<int> modems;
    QString logDir;
    int leaseSeconds = 0;
};

// The command line of zulan-collect. Each option is read by a small function of
// its own, so that new options join without touching the others.
class CollectCommandLine
{
public:
    enum class Outcome {
        Run, Help, ListPorts, Import, HistoryCsv, Error,
        SiteAdd, SiteRemove, SiteList, SiteImport, Due, Version,
    };

    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;
    static constexpr int MinBusAddress = 0;
    static constexpr int MaxBusAddress = 127;
    // A modem gives up a call by itself after a minute or so; this bounds one that never does.
    static constexpr int DefaultDialTimeoutSeconds = 120;
    static constexpr int MinDialTimeoutSeconds = 1;
    static constexpr int MaxDialTimeoutSeconds = 600;
    // Longer than a whole read over a slow modem line; a running host renews it.
    static constexpr int DefaultLeaseSeconds = 600;
    static constexpr int MinLeaseSeconds = 1;
    static constexpr int MaxLeaseSeconds = 24 * 3600;

    // A site's name becomes a folder and a file name: no path, no separator, no space.
    static bool isSiteName(const QString& name);
    // "COM3" or "3"; nothing when it is no port number.
    static std::optional<int> portNumber(const QString& text);

    // arguments[0] is the program.
    static CollectCommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();

    Outcome outcome = Outcome::Error;
    CollectOptions options;
    QString error; // for Outcome::Error, in the user's words
};

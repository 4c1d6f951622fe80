#pragma once

#include "ArchiveRecords.h"

#include <QString>
#include <QStringList>
#include <optional>

// What one run of zulan-collect is asked to do.
struct CollectOptions
{
    int portNumber = 0; // n of "COM" n
    int busAddress = 0;
    ReadInterval interval; // the whole archive unless --from or --to
    QString outDir;
    bool csv = false;
    bool csvByteOrderMark = false;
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
};

// The command line of zulan-collect. Each option is read by a small function of
// its own, so that new options join without touching the others.
class CollectCommandLine
{
public:
    enum class Outcome { Run, Help, Version, ListPorts, Error };

    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;
    static constexpr int MinBusAddress = 0;
    static constexpr int MaxBusAddress = 127;
    // A modem gives up a call by itself after a minute or so; this bounds one that never does.
    static constexpr int DefaultDialTimeoutSeconds = 120;
    static constexpr int MinDialTimeoutSeconds = 1;
    static constexpr int MaxDialTimeoutSeconds = 600;

    // arguments[0] is the program.
    static CollectCommandLine parse(const QStringList& arguments);
    static QString helpText();
    static QString versionText();

    Outcome outcome = Outcome::Error;
    CollectOptions options;
    QString error; // for Outcome::Error, in the user's words
};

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
};

// The command line of zulan-collect. Each option is read by a small function of
// its own, so that new options join without touching the others.
class CollectCommandLine
{
public:
    enum class Outcome { Run, Help, Error };

    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;
    static constexpr int MinBusAddress = 0;
    static constexpr int MaxBusAddress = 127;

    // arguments[0] is the program.
    static CollectCommandLine parse(const QStringList& arguments);
    static QString helpText();

    Outcome outcome = Outcome::Error;
    CollectOptions options;
    QString error; // for Outcome::Error, in the user's words
};

#pragma once

#include "HistoryLocation.h"
#include "HistoryRead.h"

#include <QString>
#include <QStringList>
#include <functional>

struct FinishedRead;

// What goes into the history, from the window and from zulan-collect: every
// statistics read from a controller, every settings backup, and dumps already
// on disk. Each returns the message for the user when the history could not
// take it, and an empty text when it did; nothing of the read depends on it.
class HistoryFeed
{
public:
    static constexpr const char* SettingsFileName = "Settings.ini";

    explicit HistoryFeed(const HistoryLocation& location);

    // Settings.ini's History/Database in the program's folder (ending with '/').
    static HistoryLocation configured(const QString& programDir);

    QString addRead(const FinishedRead& read, HistoryRead::Source source, const QString& line);
    // What the history keeps of a finished read.
    static HistoryRead readOf(const FinishedRead& read, HistoryRead::Source source, const QString& line);
    QString add(const HistoryRead& read) { return add(read, nullptr, nullptr); }
    // A settings backup's file as written: its configuration snapshot.
    QString addSettingsBackup(const QString& path, const QByteArray& configuration);

    struct ImportSummary
    {
        int files = 0;
        int added = 0;
        int alreadyKept = 0;
        int newEntries = 0;
        QStringList errors; // one message per file that could not be imported
        bool stopped = false;
    };
    // Called before each file: its position from 1, the number of files, and
    // the file; returning false stops the import there.
    using ImportProgress = std::function<bool(int position, int count, const QString& path)>;

    // Dump files (.zls), and the dump files in the folders named. A whole or
    // stopped read's dump gives a read with its entries, a settings backup its
    // configuration snapshot only.
    ImportSummary importDumps(const QStringList& paths, const ImportProgress& progress);
    // The files importDumps() takes from these paths, in order.
    static QStringList dumpFiles(const QStringList& paths);

    static QString summaryText(const ImportSummary& summary);

private:
    QString add(const HistoryRead& read, int* newEntries, bool* alreadyKept);
    QString importDump(const QString& path, ImportSummary& summary);

    HistoryLocation m_location;
};

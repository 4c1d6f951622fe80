#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ConfigBlock;

// Before every write the controller's settings as they stand are kept in a
// dump file beside the statistics dumps, so that loading it (Shift + "Прочитать
// настройки ЗУЛАН") and writing it undoes the write. A backup never replaces an
// earlier file.
class SettingsBackup
{
public:
    // Marks the file as a settings backup; it follows the dump name's date and time.
    static constexpr const char* Suffix = "-settings";
    // Attempts at a free name within one minute before giving up.
    static constexpr int MaxNameAttempts = 100;

    struct Result
    {
        bool saved = false;
        QString path;  // the file written, or the one that could not be
        QString error; // why not, when not saved
    };

    // "№00012345-2008-04-22@14-05-settings.zls", then "...-settings-2.zls" and on.
    static QString fileName(const QString& deviceLabel, const QDateTime& localTime, int attempt);

    // A whole dump: the configuration area at its place, an empty archive
    // (0xFF, so a statistics read of it shows no entries), zeros elsewhere.
    static QByteArray dumpBytes(const ConfigBlock& block);

    // Writes dumpBytes(block) under Data/ in the program's folder, named by the
    // block's device number. Written under a temporary name and then given its
    // own without replacing anything, so neither a failure nor a crash leaves a
    // short file that looks like a backup.
    static Result save(const QString& programDir, const ConfigBlock& block, const QDateTime& localTime);
};

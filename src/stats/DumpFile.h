#pragma once

#include <QDateTime>
#include <QString>

class MemoryImage;

// Raw memory-image dumps kept in the Data folder beside the program.
class DumpFile
{
public:
    static constexpr const char* FolderName = "Data";
    static constexpr const char* Extension = ".zls";

    // programDir ends with '/'.
    static QString folder(const QString& programDir);

    // deviceLabel is the main window's device number text ("№" + number);
    // "№00012345" at 2008-04-22 14:05 gives "№00012345-2008-04-22@14-05.zls".
    // Characters a file name cannot hold, or that would leave the folder, are replaced.
    static QString fileName(const QString& deviceLabel, const QDateTime& localTime);

    // Creates the folder if needed and writes the image atomically under fileName(...).
    // Returns the full path written, or an empty string on any failure.
    static QString save(const QString& programDir, const QString& deviceLabel,
                        const QDateTime& localTime, const MemoryImage& image);

    // Opens read-only and loads up to MemoryImage::Size bytes; false if it cannot be opened.
    static bool load(const QString& path, MemoryImage& image);
};

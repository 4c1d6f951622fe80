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

    // What a dump holds: the whole archive, or what a stopped read had fetched.
    enum class Content { Whole, Partial };
    // Put before the extension of a partial dump's name.
    static constexpr const char16_t* PartialSuffix = u"-неполный";

    // Creates the folder if needed and writes the image atomically. A whole dump
    // goes under fileName(...) and replaces an older one of that name, which held
    // the same archive a moment earlier. A partial dump never replaces anything:
    // it gets PartialSuffix before the extension, then "-2", "-3" ... while a
    // file of that name exists. Returns the full path written; on failure an
    // empty string, with *errorText (if given) set to the message for the user:
    // "Ошибка при сохранении файла <path>" and the system's reason on a new line.
    static QString save(const QString& programDir, const QString& deviceLabel, const QDateTime& localTime,
                        const MemoryImage& image, Content content = Content::Whole, QString* errorText = nullptr);

    // Loads up to MemoryImage::Size bytes of a regular file, opened read-only;
    // false if it cannot be opened or is no regular file (a FIFO, a device or a
    // folder), which is refused without waiting on it.
    static bool load(const QString& path, MemoryImage& image);
};

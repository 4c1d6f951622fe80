/*
 * Turns reads into history entries. Each entry point builds a HistoryRead: from a finished read,
 * from a settings backup's file plus its configuration bytes, or from a dump already on disk.
 * Every one goes through the private add(), which opens a HistoryDatabase at m_location for that
 * call only and has HistoryWriter store the read. importDumps walks the files listed by dumpFiles,
 * tallies the results in an ImportSummary, and summaryText turns that summary into the user's
 * message.
 */
#include "HistoryFeed.h"

#include "DumpFile.h"
#include "FinishedRead.h"
#include "HistoryDatabase.h"
#include "HistoryWriter.h"
#include "SettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString FileOpenError = QStringLiteral("Ошибка при открытии файла ");
const QString NotADump = QStringLiteral("Файл %1 не является дампом ЗУЛАН (%2 байт вместо %3).");
// archiveUnset treats the archive as unset only when every byte of it equals this value.
constexpr std::uint8_t UnsetArchiveByte = 0xFF;

HistoryRead::Outcome outcomeOf(FinishedRead::Outcome outcome)
{
    switch (outcome) {
    case FinishedRead::Outcome::Complete: return HistoryRead::Outcome::Complete;
    case FinishedRead::Outcome::Stopped: return HistoryRead::Outcome::Stopped;
    case FinishedRead::Outcome::Failed: return HistoryRead::Outcome::Failed;
    }
    // Reached only for a value outside the enumeration, which is recorded as failed.
    return HistoryRead::Outcome::Failed;
}

// A settings backup's archive is left unset: no read ever saw such an archive.
bool archiveUnset(const MemoryImage& image)
{
    // The range runs from the first slot to the address just past the last slot, covering the
    // bytes of every slot.
    const std::uint8_t* begin = image.data() + Archive::FirstSlotAddress;
    const std::uint8_t* end = image.data() + Archive::slotAddress(Archive::SlotCount);
    return std::all_of(begin, end, [](std::uint8_t byte) { return byte == UnsetArchiveByte; });
}

// The minute in the dump's name ("...-2008-04-22@14-05..."), or the file's own time.
QDateTime dumpTime(const QFileInfo& file)
{
    // Finds "-YYYY-MM-DD@HH-MM" anywhere in the name: "x-2008-04-22@14-05.zls" gives 22 April
    // 2008, 14:05, while "-2008-13-40@14-05" gives an invalid date and falls back to the
    // modification time.
    static const QRegularExpression stamp(QStringLiteral("-(\\d{4})-(\\d{2})-(\\d{2})@(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch match = stamp.match(file.fileName());
    if (match.hasMatch()) {
        const QDateTime named(QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()),
                              QTime(match.captured(4).toInt(), match.captured(5).toInt()));
        if (named.isValid())
            return named;
    }
    return file.lastModified();
}

} // namespace

HistoryFeed::HistoryFeed(const HistoryLocation& location)
    : m_location(location)
{
}

HistoryLocation HistoryFeed::configured(const QString& programDir)
{
    // An absent key reads as empty text, and fromSetting resolves that against programDir.
    const SettingsStore store(programDir + QLatin1String(SettingsFileName));
    return HistoryLocation::fromSetting(
        store.readText(QLatin1String(HistoryLocation::Section), QLatin1String(HistoryLocation::DatabaseKey), QString()),
        programDir);
}

QString HistoryFeed::add(const HistoryRead& read, int* newEntries, bool* alreadyKept)
{
    // Opened for this one read; nothing stays open between calls.
    HistoryDatabase database(m_location);
    const HistoryWriter::Result result = HistoryWriter(database).add(read);
    if (newEntries)
        *newEntries = result.newEntries;
    if (alreadyKept)
        *alreadyKept = result.status == HistoryWriter::Status::AlreadyKept;
    // A read that was already kept counts as success, so the returned text is empty.
    return result.status == HistoryWriter::Status::Failed ? result.errorText : QString();
}

QString HistoryFeed::addRead(const FinishedRead& finished, HistoryRead::Source source, const QString& line)
{
    return add(readOf(finished, source, line));
}

HistoryRead HistoryFeed::readOf(const FinishedRead& finished, HistoryRead::Source source, const QString& line)
{
    HistoryRead read;
    read.startedAt = finished.startedAt;
    read.endedAt = finished.endedAt;
    read.source = source;
    read.line = line;
    read.busAddress = finished.busAddress;
    read.scope = finished.interval.wholeArchive ? HistoryRead::Scope::Whole : HistoryRead::Scope::Interval;
    read.outcome = outcomeOf(finished.outcome);
    read.image = finished.image;
    read.interval = finished.interval;
    // Without a dump path, the file name and hash stay at their defaults.
    if (!finished.dumpPath.isEmpty()) {
        // The dump holds the image byte for byte.
        read.dumpFileName = QFileInfo(finished.dumpPath).fileName();
        read.dumpSha256 = HistoryRead::sha256(read.image.toByteArray());
    }
    return read;
}

QString HistoryFeed::addSettingsBackup(const QString& path, const QByteArray& configuration)
{
    HistoryRead read;
    read.startedAt = read.endedAt = QDateTime::currentDateTime();
    read.scope = HistoryRead::Scope::Settings;
    QFile file(path);
    // At most MemoryImage::Size bytes are read; a file that cannot be opened yields empty bytes.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(MemoryImage::Size) : QByteArray();
    read.image.load(bytes);
    // What the backup was made of, even should its file have gone meanwhile.
    std::copy_n(configuration.constData(), std::min<qsizetype>(configuration.size(), MemoryImage::ConfigSize),
                reinterpret_cast<char*>(read.image.config()));
    read.dumpFileName = QFileInfo(path).fileName();
    read.dumpSha256 = HistoryRead::sha256(read.image.toByteArray());
    return add(read, nullptr, nullptr);
}

QStringList HistoryFeed::dumpFiles(const QStringList& paths)
{
    const QString pattern = QStringLiteral("*") + QLatin1String(DumpFile::Extension);
    QStringList files;
    for (const QString& path : paths) {
        // Non-folder paths pass through unchecked, missing ones included, and importDump reports
        // them. Each folder is searched recursively and sorted on its own, so the order is stable.
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        QStringList inFolder;
        QDirIterator it(path, {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            inFolder << it.next();
        inFolder.sort();
        files << inFolder;
    }
    return files;
}

QString HistoryFeed::importDump(const QString& path, ImportSummary& summary)
{
    const QFileInfo info(path);
    HistoryRead read;
    if (!DumpFile::load(path, read.image))
        return FileOpenError + QDir::toNativeSeparators(path);
    // Checked against the size on disk, so a file of any other length is rejected even after load
    // succeeded.
    if (info.size() != MemoryImage::Size)
        return NotADump.arg(QDir::toNativeSeparators(path)).arg(info.size()).arg(MemoryImage::Size);
    read.startedAt = read.endedAt = dumpTime(info);
    read.source = HistoryRead::Source::Import;
    read.line = QDir::toNativeSeparators(info.absoluteFilePath());
    // A dump whose whole archive is unset is filed as a settings backup.
    read.scope = archiveUnset(read.image) ? HistoryRead::Scope::Settings : HistoryRead::Scope::Whole;
    // The partial suffix in the file name marks a stopped read.
    read.outcome = info.fileName().contains(QString::fromUtf16(DumpFile::PartialSuffix)) ? HistoryRead::Outcome::Stopped
                                                                                         : HistoryRead::Outcome::Complete;
    read.dumpFileName = info.fileName();
    read.dumpSha256 = HistoryRead::sha256(read.image.toByteArray());
    int newEntries = 0;
    bool alreadyKept = false;
    const QString error = add(read, &newEntries, &alreadyKept);
    if (error.isEmpty()) {
        // Exactly one of the two counters grows for each file the history accepts.
        ++(alreadyKept ? summary.alreadyKept : summary.added);
        summary.newEntries += newEntries;
    }
    return error;
}

HistoryFeed::ImportSummary HistoryFeed::importDumps(const QStringList& paths, const ImportProgress& progress)
{
    const QStringList files = dumpFiles(paths);
    ImportSummary summary;
    summary.files = int(files.size());
    for (int i = 0; i < files.size(); ++i) {
        // Positions start at 1, so the third of five files gives (3, 5, path); returning false
        // leaves that file and the rest unimported.
        if (progress && !progress(i + 1, int(files.size()), files[i])) {
            summary.stopped = true;
            break;
        }
        const int addedBefore = summary.added + summary.alreadyKept;
        const QString error = importDump(files[i], summary);
        if (error.isEmpty())
            continue;
        summary.errors << error;
        // A file that is no dump says nothing of the history; a history that failed fails every file alike.
        const bool fileFault = error.startsWith(FileOpenError) || error.contains(QStringLiteral("не является дампом"));
        // A history error ends the loop, and the files after it are neither imported nor listed
        // among the errors.
        if (!fileFault && summary.added + summary.alreadyKept == addedBefore)
            break;
    }
    return summary;
}

QString HistoryFeed::summaryText(const ImportSummary& summary)
{
    QString text = QStringLiteral("Дампов: %1. Добавлено в историю: %2, уже были в ней: %3. Новых записей: %4.")
                       .arg(summary.files)
                       .arg(summary.added)
                       .arg(summary.alreadyKept)
                       .arg(summary.newEntries);
    if (summary.stopped)
        text += QStringLiteral("\rИмпорт остановлен.");
    for (const QString& error : summary.errors)
        text += QStringLiteral("\r\r") + error;
    return text;
}

#pragma once

#include "ArchiveRecords.h"
#include "MemoryImage.h"

#include <QDateTime>
#include <QString>

// One read as the history keeps it: what the read took from the controller
// (its memory image and the interval it decoded) and how it went.
struct HistoryRead
{
    enum class Source { Window, Collector, Import };
    // Settings: a settings backup, which gives a configuration snapshot only.
    enum class Scope { Whole, Interval, Settings };
    enum class Outcome { Complete, Stopped, Failed };

    QDateTime startedAt;
    QDateTime endedAt;
    Source source = Source::Window;
    QString line;        // "COM1", a phone number, or the imported file's path
    int busAddress = -1; // -1: not known (an imported dump)
    Scope scope = Scope::Whole;
    Outcome outcome = Outcome::Complete;
    QString dumpFileName; // the dump written or imported, empty when none
    QByteArray dumpSha256; // that file's SHA-256 in hex
    MemoryImage image;
    ReadInterval interval;

    // A file's content as the history names it: SHA-256 in lower-case hex.
    static QByteArray sha256(const QByteArray& content);
};

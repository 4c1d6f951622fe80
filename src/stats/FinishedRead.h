#pragma once

#include "ArchiveRecords.h"

#include <QDateTime>
#include <QString>

class MemoryImage;

// A statistics read from a controller as it ended, handed to its host after
// the read's own messages: what a history keeps of it.
struct FinishedRead
{
    enum class Outcome { Complete, Stopped, Failed };

    const MemoryImage& image;
    ReadInterval interval;
    Outcome outcome = Outcome::Complete;
    QDateTime startedAt;
    QDateTime endedAt;
    int busAddress = 0;
    QString dumpPath; // the dump the read left, empty when none
};

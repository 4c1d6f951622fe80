#pragma once

#include "MemoryImage.h"

#include <QString>
#include <optional>

// The dump a quick re-read compares the controller with: the newest dump of a
// whole read of the same device. A partial dump of a stopped read, a settings
// backup and a file of another device or of another size never count.
class ReferenceDump
{
public:
    // Looks in folder (the program's Data/, or where the collector keeps its
    // dumps) for whole dumps named after deviceLabel ("№" + number) whose
    // configuration area names the same device number.
    static std::optional<ReferenceDump> findNewest(const QString& folder, const QString& deviceLabel,
                                                   const MemoryImage& current);

    const MemoryImage& image() const { return m_image; }
    const QString& path() const { return m_path; }

    // A slot the controller has finished: a half-record with both extension
    // blocks, or two half-records, every check byte right. Only such a slot
    // may be taken from the dump; any other one may still be filling.
    bool slotComplete(int slot) const;

private:
    MemoryImage m_image;
    QString m_path;
};

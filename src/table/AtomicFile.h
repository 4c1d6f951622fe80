#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file with new content all at once: the old file stays as it was
// until the new one is complete on disk, and a failure never leaves a partial
// file under the name.
class AtomicFile
{
public:
    // On failure returns false and sets reason to the system's explanation.
    static bool write(const QString& path, const QByteArray& bytes, QString* reason);

    // What the user is told when a file cannot be written: the full path and the reason.
    static QString failureMessage(const QString& path, const QString& reason);
};

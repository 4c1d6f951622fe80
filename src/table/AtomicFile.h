#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

// Replaces a file with new content all at once: the old file stays as it was
// until the new one is complete on disk, and a failure never leaves a partial
// file under the name.
class AtomicFile
{
public:
    // On failure returns false and sets reason to the system's explanation.
    static bool write(const QString& path, const QByteArray& bytes, QString* reason);

    // Writes every byte into an open file. A write() that stops short (a disk
    // that fills up) sets no error, and Qt then has no reason to give: the
    // rest is written again, which either completes the file or fails with
    // the system's reason. On failure returns false and sets reason.
    static bool writeAll(QFileDevice& file, const QByteArray& bytes, QString* reason);

    // What the user is told when a file cannot be written: the full path and the reason.
    static QString failureMessage(const QString& path, const QString& reason);
};

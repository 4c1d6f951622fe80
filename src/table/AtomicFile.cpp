#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile only meets a full disk in commit(),
    // which then still renames and reports success over an empty file.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    written = written && file.write(bytes) == bytes.size();
    // Synced here: commit() ignores a failing sync and would still replace the old file.
    if (written && ::fsync(file.handle()) != 0) {
        if (reason)
            *reason = qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    if (written && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    // An uncommitted QSaveFile removes its temporary file and leaves the old one alone.
    return false;
}

QString AtomicFile::failureMessage(const QString& path, const QString& reason)
{
    const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fullPath, reason);
}

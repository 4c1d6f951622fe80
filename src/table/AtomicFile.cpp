#include "AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

// A write that neither completes nor names a reason ran out of room: the
// system's own text for it.
QString shortWriteReason(const QFileDevice& file)
{
    return file.error() == QFileDevice::NoError ? qt_error_string(ENOSPC) : file.errorString();
}

} // namespace

bool AtomicFile::write(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile only meets a full disk in commit(),
    // which then still renames and reports success over an empty file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    if (!writeAll(file, bytes, reason)) {
        file.cancelWriting();
        return false;
    }
    // Synced here: commit() ignores a failing sync and would still replace the old file.
    if (::fsync(file.handle()) != 0) {
        if (reason)
            *reason = qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    // An uncommitted QSaveFile removes its temporary file and leaves the old one alone.
    return false;
}

bool AtomicFile::writeAll(QFileDevice& file, const QByteArray& bytes, QString* reason)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            if (reason)
                *reason = written < 0 ? shortWriteReason(file) : qt_error_string(ENOSPC);
            return false;
        }
        done += written;
    }
    return true;
}

QString AtomicFile::failureMessage(const QString& path, const QString& reason)
{
    const QString fullPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fullPath, reason);
}

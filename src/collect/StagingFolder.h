#pragma once

#include <QLockFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The hidden folder inside the output folder where a collection keeps its dump
// until the read has ended well. A run that was killed (SIGKILL, a second
// Ctrl+C, a power cut) cannot remove its own; the lock inside tells a later
// run that nobody holds it any more, and that run removes it.
class StagingFolder
{
public:
    explicit StagingFolder(const QString& outDir);

    bool isValid() const { return m_valid; }
    QString errorString() const { return m_error; }
    // Ends with '/'.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

    // Removes the staging folders of runs that are gone; returns how many.
    static int removeAbandoned(const QString& outDir);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_lock;
    bool m_valid = false;
    QString m_error;
};

#pragma once

#include <QString>

// The lock file other serial programs on Linux take and respect (minicom,
// picocom, cu, QSerialPort): /var/lock/LCK..<device name> holding the
// holder's process id in ASCII, ten columns and a newline. A port whose file
// names a living process is busy; a file whose process is gone is stale and
// taken over. Where the lock folder is missing or not writable no lock is
// taken, as those programs do too.
class UucpLock
{
public:
    static constexpr const char* DefaultFolder = "/var/lock";
    static constexpr int PidColumns = 10;

    enum class Outcome { Taken, Held, NotTaken };

    explicit UucpLock(const QString& folder = QString::fromLatin1(DefaultFolder)) : m_folder(folder) {}
    ~UucpLock() { release(); }
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Takes the lock of the device at devicePath (a link is followed to the
    // node). Held when a living process other than this one has it.
    Outcome take(const QString& devicePath);
    // Removes the file taken, if it still names this process.
    void release();

    // The living process that holds the device's lock, or 0.
    qint64 holderOf(const QString& devicePath) const;
    // "LCK..ttyUSB0" for /dev/ttyUSB0, "LCK..pts_3" for /dev/pts/3.
    static QString fileName(const QString& devicePath);
    // What goes into the file for pid: "%10d\n".
    static QByteArray content(qint64 pid);

private:
    QString lockPath(const QString& devicePath) const;

    QString m_folder;
    QString m_taken; // the file this object made, empty when none
};

#pragma once

#include <QString>

// Why the link could not open its port, in words a user can act on. The link
// keeps its result code as it is; this only says what lies behind code 1.
struct PortOpenFailure
{
    enum class Kind {
        None,             // the last open succeeded, or none was tried
        NotSelected,      // port number 0: no COM port chosen
        Missing,          // the device (or a link's target) does not exist
        PermissionDenied, // the user may not open the device
        Busy,             // another program holds the device
        NotSerial,        // the path names something that is no serial device
        Other,
    };

    QString path; // the device tried: a ports/COMn link's target, or /dev/ttyS<n-1>
    Kind kind = Kind::None;
    QString detail; // the reason in words, naming what the user needs to act on

    // The line shown under a port error message: the device path and the reason.
    QString text() const;
    // A port error message with that line under it; the message alone when
    // nothing failed.
    QString appendTo(const QString& message) const;

    // Tells why opening `path` failed with `error` (an errno value); `linkPath`
    // is the ports/COMn link the path was reached through, empty for the fallback.
    static PortOpenFailure classify(const QString& path, int error, const QString& linkPath = {});
    static PortOpenFailure notSelected();

    // The process that holds `path` locked (its flock or its UUCP lock file), or
    // 0 when none does: a process that only has it open is no holder.
    static qint64 holderOf(const QString& path);
};

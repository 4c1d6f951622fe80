#pragma once

#include <QList>
#include <QString>

// Which device each COM number names, which serial devices are present, and
// the ports/COMn links in the program's folder that tie the two together.
// The device folders are given so that a test can stand up a tree of its own.
class PortMap
{
public:
    static constexpr int PortCount = 16;

    struct Device
    {
        QString path;   // what a link should name: the by-id path where one exists
        QString target; // the device node itself (equal to path for a plain node)
    };

    enum class Source { Link, Fallback };
    struct Assignment
    {
        int number = 0;
        Source source = Source::Fallback;
        QString device;       // the link's target, or the fallback /dev/ttyS<n-1>
        bool present = false; // whether that device exists now
    };

    explicit PortMap(const QString& programDir, const QString& devRoot = QStringLiteral("/dev"),
                     const QString& byIdRoot = QStringLiteral("/dev/serial/by-id"));

    // The by-id links first (sorted by name), then the ttyUSB, ttyACM and ttyS
    // nodes that no by-id link names; a ttyS counts only when a UART answers it.
    QList<Device> devices() const;

    Assignment assignment(int number) const;
    // How the port lists show an assignment: "назначен", "по умолчанию" or "отсутствует".
    static QString stateText(const Assignment& assignment);
    // One line that says what the three states mean.
    static QString stateExplanation();

    // Points ports/COMn at the device, through its by-id link where one names it,
    // so that the choice survives re-plugging. Returns an empty text or the reason
    // it could not be done.
    QString assign(int number, const QString& devicePath) const;
    // Removes the ports/COMn link, so that COM n names /dev/ttyS<n-1> again.
    // Returns an empty text or the reason it could not be done.
    QString unassign(int number) const;

    // The link that stands for COM n, and the device COM n names without one.
    static QString linkPath(const QString& programDir, int number);
    static QString fallbackDevice(int number, const QString& devRoot = QStringLiteral("/dev"));

private:
    QString byIdPathFor(const QString& devicePath) const;

    QString m_programDir;
    QString m_devRoot;
    QString m_byIdRoot;
};

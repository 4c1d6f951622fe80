#pragma once

#include <QString>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// A pseudo-terminal for tests that need a real serial device node: the slave
// path is what a program opens, the master is kept open so that it stays there.
class Pty
{
public:
    Pty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~Pty()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool isValid() const { return !m_slave.isEmpty(); }
    QString slavePath() const { return m_slave; }

private:
    int m_master = -1;
    QString m_slave;
};

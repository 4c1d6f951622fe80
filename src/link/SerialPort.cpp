#include "SerialPort.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace {

speed_t speedFor(std::uint32_t baudRate)
{
    switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

// A Unix socket standing where the device would be: what the frame fuzzer
// feeds the link through, byte streams with no tty and its line discipline
// in between. -1 when the path is no such socket or nobody listens on it.
int connectSocket(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return -1;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isSocket(int fd)
{
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const QString& path)
{
    close();
    // Non-blocking so that a modem line without carrier does not hang the open.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) {
        fd = connectSocket(name);
        if (fd < 0)
            errno = ENXIO; // the device's own reason
    }
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    int refusal = 0;
    const bool socket = isSocket(fd);
    if (!(isatty(fd) || socket))
        refusal = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        refusal = errno;
    else if (!socket && m_lock.take(path) == UucpLock::Outcome::Held)
        refusal = EWOULDBLOCK;
    if (refusal != 0) {
        m_openError = refusal;
        ::close(fd);
        return false;
    }
    m_openError = 0;
    // No TIOCEXCL: the kernel keeps that flag for as long as anyone has the tty
    // open, so a holder killed outright would leave a device that no user but
    // root can open again, and whose blame falls on whoever keeps it open. The
    // flock goes with its holder, however it ends.
    m_fd = fd;
    return true;
}

void SerialPort::close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    m_lock.release();
}

bool SerialPort::isOpen() const
{
    return m_fd >= 0;
}

bool SerialPort::configure(std::uint32_t baudRate)
{
    termios tio{};
    if (m_fd < 0 || tcgetattr(m_fd, &tio) != 0)
        return false;
    // Raw 8N1. Software flow control goes too, because frames are binary and an
    // XON or XOFF byte inside one would be swallowed; CRTSCTS stays as found.
    tio.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~tcflag_t(OPOST);
    tio.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (const speed_t speed = speedFor(baudRate); speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    return tcsetattr(m_fd, TCSANOW, &tio) == 0;
}

void SerialPort::purge()
{
    flush(TCIOFLUSH);
}

void SerialPort::purgeInput()
{
    flush(TCIFLUSH);
}

void SerialPort::flush(int queueSelector)
{
    if (m_fd < 0 || tcflush(m_fd, queueSelector) == 0)
        return;
    // A socket has no queues to flush: what waits in it is read away.
    constexpr int DrainChunk = 256;
    std::uint8_t junk[DrainChunk];
    while (::read(m_fd, junk, sizeof junk) > 0) {
    }
}

std::int64_t SerialPort::write(const std::uint8_t* data, std::int64_t size)
{
    if (m_fd < 0)
        return 0;
    const auto deadline = m_clock->now() + WriteStallTimeout;
    std::int64_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(m_fd, data + written, size_t(size - written));
        if (count > 0) {
            written += count;
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (!(m_clock->waitFor(m_fd, POLLOUT, deadline) & POLLOUT))
            break;
    }
    return written;
}

std::int64_t SerialPort::read(std::uint8_t* data, std::int64_t maxSize, std::chrono::microseconds timeout)
{
    if (m_fd < 0 || maxSize <= 0)
        return 0;
    const auto deadline = m_clock->now() + timeout;
    bool saidReadable = false;
    for (;;) {
        const ssize_t count = ::read(m_fd, data, size_t(maxSize));
        if (count > 0)
            return count;
        if (count < 0 && errno == EINTR)
            continue;
        // A line whose other end went away (pty master closed, adapter pulled)
        // reads as empty and polls as readable at once, again and again: it has
        // no byte to give for the rest of the wait, and waiting that out quietly
        // is what keeps the caller from spinning.
        if ((count < 0 && errno != EAGAIN) || saidReadable) {
            m_clock->sleepUntil(deadline);
            return 0;
        }
        const int events = m_clock->waitFor(m_fd, POLLIN, deadline);
        if (events == 0)
            return 0;
        if (events & (POLLHUP | POLLERR | POLLNVAL)) {
            m_clock->sleepUntil(deadline);
            return 0;
        }
        saidReadable = true;
    }
}

bool SerialPort::hungUp() const
{
    if (m_fd < 0)
        return false;
    pollfd pfd{m_fd, 0, 0}; // a hang-up is reported whatever is asked for
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

/*
 * Owns a pseudo-terminal pair and the thread that serves it. start() opens and unlocks the master,
 * holds the slave open in raw mode, makes an eventfd and hands master, eventfd and the shared
 * ControllerState to a LineServer on its own thread. stop() signals the eventfd, which ends the
 * server's loop, joins the thread and closes the descriptors, so start() can run again afterwards.
 * Every other setting and query forwards to the ControllerState that the serving thread also uses.
 */
#include "VirtualController.h"

#include "ControllerState.h"
#include "LineServer.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
const QString PortsFolder = QStringLiteral("ports");
const QString PortPrefix = QStringLiteral("COM");

// Marks the descriptor closed with -1, so closePty can run on a half-opened pty and again after
// stop without closing a number twice.
void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
}

VirtualController::VirtualController(const QByteArray& image, std::uint8_t busAddress)
    : m_state(std::make_unique<ControllerState>(image, busAddress))
{
}

VirtualController::~VirtualController()
{
    stop();
}

bool VirtualController::start()
{
    if (isRunning())
        return true;
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    char name[PATH_MAX] = {};
    // Any failure here closes whatever was opened and leaves every descriptor at -1.
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0
        || ptsname_r(m_master, name, sizeof name) != 0) {
        closePty();
        return false;
    }
    // Non-blocking master: the server's reads and writes return at once when nothing waits or the
    // pty is full, instead of stalling its loop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Holding the slave open ourselves keeps the master from hanging up while no
    // program has the port open, and lets the raw settings survive between openers.
    m_slaveKeeper = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    m_wakeFd = eventfd(0, EFD_NONBLOCK);
    termios raw{};
    if (m_slaveKeeper < 0 || m_wakeFd < 0 || tcgetattr(m_slaveKeeper, &raw) != 0) {
        closePty();
        return false;
    }
    // Raw mode drops echo, line editing and character translation so binary frames pass untouched;
    // set on the held slave, before any program opens it.
    cfmakeraw(&raw);
    tcsetattr(m_slaveKeeper, TCSANOW, &raw);
    m_slavePath = QString::fromLocal8Bit(name);
    // The lambda captures this, so the descriptors and m_state must outlive the thread, which
    // stop() ensures by joining before closing.
    m_thread = std::thread([this] { LineServer(m_master, m_wakeFd, *m_state).run(); });
    return true;
}

void VirtualController::stop()
{
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        if (::write(m_wakeFd, &one, sizeof one) < 0) {
            // An eventfd write cannot fail short of a counter overflow.
        }
        m_thread.join();
    }
    closePty();
}

void VirtualController::closePty()
{
    closeFd(m_wakeFd);
    closeFd(m_slaveKeeper);
    closeFd(m_master);
}

bool VirtualController::isRunning() const
{
    return m_thread.joinable();
}

QString VirtualController::slavePath() const
{
    return m_slavePath;
}

bool VirtualController::linkAs(const QString& programDir, int portNumber) const
{
    if (m_slavePath.isEmpty() || !QDir().mkpath(programDir + PortsFolder))
        return false;
    // E.g. programDir "/opt/prog/" and port 3 give /opt/prog/ports/COM3.
    const QString link = programDir + PortsFolder + QLatin1Char('/') + PortPrefix + QString::number(portNumber);
    ::unlink(QFile::encodeName(link).constData()); // an older link, dangling or not
    return QFile::link(m_slavePath, link);
}

std::uint8_t VirtualController::busAddress() const { return m_state->busAddress(); }
void VirtualController::setBusAddress(std::uint8_t busAddress) { m_state->setBusAddress(busAddress); }
QByteArray VirtualController::image() const { return m_state->image(); }
void VirtualController::setImage(const QByteArray& image) { m_state->setImage(image); }
ControllerFaults VirtualController::faults() const { return m_state->faults(); }
void VirtualController::setFaults(const ControllerFaults& faults) { m_state->setFaults(faults); }
int VirtualController::baudRate() const { return m_state->baudRate(); }
void VirtualController::setBaudRate(int baudRate) { m_state->setBaudRate(baudRate); }
ModemSettings VirtualController::modem() const { return m_state->modem(); }
bool VirtualController::modemConnected() const { return m_state->modemConnected(); }
QList<RequestLogEntry> VirtualController::requestLog() const { return m_state->requestLog(); }
void VirtualController::clearRequestLog() { m_state->clearRequestLog(); }
QByteArray VirtualController::receivedBytes() const { return m_state->receivedBytes(); }
void VirtualController::clearReceivedBytes() { m_state->clearReceivedBytes(); }

void VirtualController::setModem(const ModemSettings& settings)
{
    m_state->setModem(settings);
}

bool VirtualController::waitForRequestLog(int count, int timeoutMs) const
{
    return m_state->waitForRequestLog(count, timeoutMs);
}

void VirtualController::setRequestObserver(std::function<void(const RequestLogEntry&)> observer)
{
    m_state->setRequestObserver(std::move(observer));
}

int VirtualController::bytesWaitingAtSlave() const
{
    int count = 0;
    // FIONREAD on the held slave counts bytes written to the master that no reader has taken yet;
    // 0 before start or on error.
    if (m_slaveKeeper < 0 || ::ioctl(m_slaveKeeper, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void VirtualController::sendRaw(const QByteArray& bytes)
{
    // Written straight to the master from the caller's thread, outside the server's pacing queue.
    if (m_master >= 0 && ::write(m_master, bytes.constData(), size_t(bytes.size())) < 0)
        return; // a full pty drops the bytes, as an unplugged line would
}

#include "LineServer.h"

#include "ControllerState.h"

#include <algorithm>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr std::uint8_t FrameStart = 0x00;
constexpr std::chrono::milliseconds HangupBackoff{10};
}

LineServer::LineServer(int masterFd, int wakeFd, ControllerState& state)
    : m_master(masterFd), m_wake(wakeFd), m_state(state)
{
}

void LineServer::run()
{
    // Paced bytes are due every few tens of microseconds at high rates: ask the
    // kernel not to round this thread's timed waits up.
    prctl(PR_SET_TIMERSLACK, 1UL);
    for (;;) {
        syncModemSettings();
        m_byteTime = byteTime();
        Clock::time_point when;
        bool timed = hasPendingEvent(when);
        // The rest of a paced request cannot arrive before the line has carried
        // it: take it in one read then, rather than waking for every byte.
        const Clock::time_point frameDone = pacedFrameDone();
        const bool holdInput = frameDone > Clock::now();
        if (holdInput && (!timed || frameDone < when)) {
            when = frameDone;
            timed = true;
        }
        pollfd fds[2] = {{m_master, short(holdInput ? 0 : POLLIN), 0}, {m_wake, POLLIN, 0}};
        timespec timeout{};
        if (timed && finishesAReply(when)) {
            sendDue(when);
            continue;
        }
        if (timed) {
            const auto ns = std::max<std::int64_t>(0, (when - Clock::now()).count());
            timeout.tv_sec = ns / 1000000000;
            timeout.tv_nsec = ns % 1000000000;
        }
        if (ppoll(fds, 2, timed ? &timeout : nullptr, nullptr) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        // Settings may have changed while we waited.
        syncModemSettings();
        m_byteTime = byteTime();
        if (holdInput) {
            // Held bytes were sent back to back with the ones before them.
            receive(std::min(Clock::now(), m_inLineFree));
            serveInput();
        } else if (fds[0].revents & POLLIN) {
            receive(Clock::now());
            serveInput();
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // No slave open; cannot happen while the owner keeps one, but never spin.
            poll(nullptr, 0, HangupBackoff.count());
        }
        if (m_modemEnabled) {
            const bool wasConnected = m_modem.connected();
            const QByteArray said = m_modem.advance(Clock::now());
            if (!said.isEmpty())
                send(said, Clock::now());
            if (m_modem.connected() != wasConnected) {
                m_state.setModemConnected(m_modem.connected());
                serveInput();
            }
        }
        sendDue(Clock::now());
    }
}

std::chrono::nanoseconds LineServer::byteTime() const
{
    const int baud = m_state.baudRate();
    if (baud <= 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(std::int64_t(BitsPerByte) * 1000000000 / baud);
}

void LineServer::syncModemSettings()
{
    const std::uint64_t generation = m_state.modemGeneration();
    if (generation == m_modemGeneration)
        return;
    m_modemGeneration = generation;
    const ModemSettings settings = m_state.modem();
    m_modemEnabled = settings.enabled;
    m_modem = ModemFront(settings);
}

bool LineServer::hasPendingEvent(Clock::time_point& when) const
{
    bool any = false;
    if (!m_outgoing.empty()) {
        when = m_outgoing.front().due;
        any = true;
    }
    if (m_modemEnabled) {
        if (const auto dial = m_modem.nextEvent(); dial && (!any || *dial < when)) {
            when = *dial;
            any = true;
        }
    }
    return any;
}

void LineServer::receive(Clock::time_point now)
{
    char buffer[ReadChunk];
    const ssize_t count = ::read(m_master, buffer, sizeof buffer);
    if (count <= 0)
        return;
    m_state.recordReceived(buffer, int(count));
    for (ssize_t i = 0; i < count; ++i) {
        // On a real line a byte has arrived one byte time after the line was
        // free to carry it.
        const Clock::time_point arrival = m_byteTime.count() == 0 ? now : std::max(now, m_inLineFree) + m_byteTime;
        m_inLineFree = arrival;
        m_arrival.push_back(arrival);
    }
    m_input.append(buffer, count);
}

void LineServer::serveInput()
{
    if (m_modemEnabled && !m_modem.connected()) {
        const QByteArray said = m_modem.feed(m_input, Clock::now());
        m_input.clear();
        m_arrival.clear();
        if (!said.isEmpty())
            send(said, Clock::now());
        return;
    }
    serveFrames();
}

bool LineServer::takeEscape()
{
    const QByteArray escape(ModemFront::Escape);
    if (!m_input.startsWith(escape))
        return false;
    dropInput(int(escape.size()));
    m_modem.hangUp();
    m_state.setModemConnected(false);
    return true;
}

void LineServer::serveFrames()
{
    const QByteArray escape(ModemFront::Escape);
    while (!m_input.isEmpty()) {
        if (m_modemEnabled) {
            // Frames begin with 0x00, so an escape can only stand where a frame would.
            if (escape.startsWith(m_input))
                return; // maybe the start of an escape: wait for the rest
            if (takeEscape()) {
                serveInput();
                return;
            }
        }
        if (static_cast<std::uint8_t>(m_input[0]) != FrameStart) {
            dropInput(1);
            continue;
        }
        if (m_input.size() < ControllerState::FrameSize)
            return; // a frame has begun and is not complete yet
        const QByteArray frame = m_input.left(ControllerState::FrameSize);
        if (!ControllerState::isWellFormed(frame)) {
            dropInput(1); // slide on, looking for a frame
            continue;
        }
        const Clock::time_point end = m_arrival[ControllerState::FrameSize - 1];
        dropInput(ControllerState::FrameSize);
        const ControllerState::Answer answer = m_state.answer(frame);
        if (answer.addressedToUs && !m_held.bytes.isEmpty() && answer.requestNumber >= m_held.releasedByRequest
            && end >= m_held.releasedAfter) {
            // A held reply goes out ahead of the answer to the request that released it.
            send(m_held.bytes, end);
            m_held = {};
        }
        if (answer.held)
            m_held = {answer.bytes, answer.releasedByRequest, end + std::chrono::milliseconds(answer.heldMs)};
        else if (answer.dripMs > 0)
            drip(answer.bytes, end + std::chrono::milliseconds(answer.delayMs), std::chrono::milliseconds(answer.dripMs));
        else if (!answer.bytes.isEmpty())
            send(answer.bytes, end + std::chrono::milliseconds(answer.delayMs));
    }
}

void LineServer::dropInput(int count)
{
    m_input.remove(0, count);
    m_arrival.erase(m_arrival.begin(), m_arrival.begin() + count);
}

void LineServer::send(const QByteArray& bytes, Clock::time_point start)
{
    if (m_byteTime.count() == 0) {
        const Clock::time_point due = std::max(start, m_outLineFree);
        m_outLineFree = due;
        m_outgoing.push_back({due, bytes});
        return;
    }
    // Each byte is written at the moment it would have fully arrived.
    for (char byte : bytes) {
        const Clock::time_point due = std::max(start, m_outLineFree) + m_byteTime;
        m_outLineFree = due;
        m_outgoing.push_back({due, QByteArray(1, byte)});
    }
}

void LineServer::drip(const QByteArray& bytes, Clock::time_point start, std::chrono::milliseconds gap)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        send(bytes.mid(i, 1), start + gap * i);
}

LineServer::Clock::time_point LineServer::pacedFrameDone() const
{
    if (m_byteTime.count() == 0 || m_input.isEmpty() || m_input.size() >= ControllerState::FrameSize
        || static_cast<std::uint8_t>(m_input[0]) != FrameStart)
        return {};
    return m_arrival.back() + m_byteTime * (ControllerState::FrameSize - m_input.size());
}

bool LineServer::finishesAReply(Clock::time_point due)
{
    // The last byte of a reply ends the exchange: a timed wait would wake it a
    // few tens of microseconds late, so spin through that short stretch instead.
    if (m_byteTime.count() == 0 || m_outgoing.size() != 1 || m_outgoing.front().due != due
        || due - Clock::now() > SpinWindow)
        return false;
    while (Clock::now() < due) {
    }
    return true;
}

void LineServer::sendDue(Clock::time_point now)
{
    QByteArray due;
    while (!m_outgoing.empty() && m_outgoing.front().due <= now) {
        due += m_outgoing.front().bytes;
        m_outgoing.pop_front();
    }
    // Nobody reading and the pty full: the bytes are lost, as on an unplugged line.
    if (!due.isEmpty() && ::write(m_master, due.constData(), size_t(due.size())) < 0)
        return;
}

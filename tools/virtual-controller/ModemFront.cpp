#include "ModemFront.h"

namespace {
constexpr char CarriageReturn = '\r';
const QByteArray Ok = "\r\nOK\r\n";
const QByteArray NoCarrier = "\r\nNO CARRIER\r\n";
const QByteArray Connect = "CONNECT";

QByteArray resultLine(const QByteArray& text)
{
    return "\r\n" + text + "\r\n";
}
}

ModemFront::ModemFront(const ModemSettings& settings)
    : m_settings(settings)
{
}

QByteArray ModemFront::feed(const QByteArray& bytes, Clock::time_point now)
{
    QByteArray said;
    for (char c : bytes) {
        if (c != CarriageReturn) {
            if (m_line.size() < MaxLineLength)
                m_line.append(c);
            continue;
        }
        said += handleLine(m_line, now);
        m_line.clear();
    }
    return said;
}

QByteArray ModemFront::handleLine(QByteArray line, Clock::time_point now)
{
    QByteArray said;
    if (m_state == State::Dialing) {
        // Any input aborts a dial in progress, as on a real modem.
        m_state = State::Command;
        said += NoCarrier;
    }
    // A command starts at its "AT": whatever came before it (line noise, frames
    // sent while not connected, the escape of a hang-up) is dropped.
    const qsizetype start = line.toUpper().indexOf("AT");
    if (start < 0)
        return said; // not a command: a modem ignores it
    line = line.mid(start).trimmed();
    const QByteArray upper = line.toUpper();
    if (m_settings.echo)
        said += line + CarriageReturn;
    if (upper.startsWith("ATD")) { // ATDP, ATDT or a bare ATD
        m_state = State::Dialing;
        m_dialDone = now + std::chrono::milliseconds(m_settings.connectDelayMs);
        return said;
    }
    return said + Ok;
}

QByteArray ModemFront::advance(Clock::time_point now)
{
    if (m_state != State::Dialing || now < m_dialDone)
        return {};
    m_state = m_settings.dialResult.startsWith(Connect) ? State::Connected : State::Command;
    return resultLine(m_settings.dialResult);
}

std::optional<ModemFront::Clock::time_point> ModemFront::nextEvent() const
{
    if (m_state == State::Dialing)
        return m_dialDone;
    return std::nullopt;
}

void ModemFront::hangUp()
{
    m_state = State::Command;
    m_line.clear();
}

#pragma once

#include "JumpingClock.h"
#include "TempDir.h"
#include "Tmcf.h"

#include <QByteArray>
#include <array>

// A line whose every byte is written before the link reads it: a Unix socket
// at ports/COM1, which the link connects to as to a device, and a jumping
// clock, so that a wait with nothing left to read ends at once. Replies are
// made here byte for byte, late ones included, and the outcome does not
// depend on the machine's speed.
class ScriptedLine
{
public:
    static constexpr std::uint8_t ReadCode = 0xD2;
    static constexpr std::uint8_t WriteCode = 0xD7;
    using Block = std::array<std::uint8_t, Tmcf::BlockSize>;

    ScriptedLine();
    ~ScriptedLine();
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    // False when the socket or the link's connection to it failed.
    bool open();

    // A reply to a read at (bus, address) carrying `data`; with echoTarget
    // false, bytes 1, 3 and 4 are 0, as some controllers send them.
    static QByteArray readReply(std::uint8_t bus, std::uint16_t address, const Block& data, bool echoTarget = true);
    static Block blockFor(std::uint16_t address);

    // Puts bytes on the line towards the link.
    void put(const QByteArray& bytes);
    // What the link sent since the last call.
    QByteArray taken();

    Tmcf& link() { return m_link; }
    JumpingClock& clock() { return m_clock; }

private:
    TempDir m_dir;
    JumpingClock m_clock;
    Tmcf m_link;
    int m_listener = -1;
    int m_line = -1;
};

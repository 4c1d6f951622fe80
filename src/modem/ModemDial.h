#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

class LinkSetup;
class ModemDialHost;

// Dialing a remote site through a Hayes modem on the link, and hanging up.
// A dial that connects leaves the port open and the line in use (the host's
// hang-up button enabled) until a hang-up, or until the line is found dropped.
class ModemDial
{
public:
    static constexpr std::uint32_t BaudRate = 9600;
    // Every answer of the modem is given this long before it is taken.
    static constexpr std::chrono::milliseconds ReplyWait{1000};

    ModemDial(LinkSetup& setup, ModemDialHost& host);

    // "Звонить": reset the modem, send the init string, dial the selected
    // number and wait for the answer until it comes or a hang-up is requested.
    void dial();
    // "Положить трубку": closes the port and returns to idle; a waiting dial ends.
    void hangUp();
    // While a line is in use and no dial runs: if the link tells that the line
    // hung up, returns to idle with the port closed and says the connection is
    // lost. True when it did.
    bool checkLine();

    bool isDialing() const { return m_dialing; }

    // The modem command that dials the number of a phone list entry.
    static QString dialCommand(const QString& phoneEntry, bool pulse);

private:
    bool openPort();
    bool modemAnswers();
    void sendInitString();
    QString waitForAnswer();
    void endWithPortClosed();

    LinkSetup& m_setup;
    ModemDialHost& m_host;
    bool m_dialing = false;
};

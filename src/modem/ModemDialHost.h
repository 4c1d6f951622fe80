#pragma once

#include <QString>
#include <chrono>
#include <optional>

// What the dial needs from the modem window: the choices in its controls, the
// hang-up request, the controls that show the line state, and a way to wait
// and to speak to the user. No widget types, so the dial runs without windows.
class ModemDialHost
{
public:
    enum class MessageKind { Information, Error };

    virtual ~ModemDialHost() = default;

    // The selected phone list entry as shown (number and description); nullopt
    // when the list is empty or nothing is selected.
    virtual std::optional<QString> selectedPhoneEntry() const = 0;
    virtual bool pulseDialing() const = 0;
    virtual QString initString() const = 0;

    virtual bool hangUpRequested() const = 0;
    virtual void setHangUpRequested(bool requested) = 0;

    // The hang-up button's enabled state is the modem line state of the program.
    virtual bool hangUpEnabled() const = 0;
    virtual void setHangUpEnabled(bool enabled) = 0;
    virtual void setDialEnabled(bool enabled) = 0;
    // The main window's port list, locked while a connection stands.
    virtual void setComPortEnabled(bool enabled) = 0;

    // Waits, letting window messages run meanwhile.
    virtual void pause(std::chrono::milliseconds duration) = 0;
    virtual void processEvents() = 0;
    virtual void showMessage(const QString& text, const QString& caption, MessageKind kind) = 0;
    // Closes the window once the running handler has returned.
    virtual void closeWindow() = 0;
};

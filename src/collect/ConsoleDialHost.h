#pragma once

#include "ModemDialHost.h"

#include <QDeadlineTimer>
#include <QString>

class ConsoleProgress;
class SettingsStore;
struct CollectOptions;

// The modem window, played on a console: the number comes from the command
// line, the dial mode and init string from Settings.ini as the window keeps
// them (or the command line), the messages go to the console, and Ctrl+C or
// the dial timeout is the hang-up button.
class ConsoleDialHost : public ModemDialHost
{
public:
    enum class Ending { None, Interrupted, TimedOut };

    ConsoleDialHost(const CollectOptions& options, const SettingsStore& store, ConsoleProgress& progress);

    // The hang-up button stays enabled only while a call stands.
    bool connected() const { return m_lineInUse; }
    // Why a dial was ended from this side, if it was.
    Ending ending() const { return m_ending; }

    // ModemDialHost
    std::optional<QString> selectedPhoneEntry() const override;
    bool pulseDialing() const override;
    QString initString() const override;
    bool hangUpRequested() const override;
    void setHangUpRequested(bool requested) override;
    bool hangUpEnabled() const override { return m_lineInUse; }
    void setHangUpEnabled(bool enabled) override;
    void setDialEnabled(bool) override {}
    void setComPortEnabled(bool) override {}
    void pause(std::chrono::milliseconds duration) override;
    // Once a second while the modem's answer is awaited: the progress line.
    void processEvents() override;
    void showMessage(const QString& text, const QString& caption, MessageKind kind) override;
    void closeWindow() override {}

private:
    QString waitLine() const;

    const CollectOptions& m_options;
    const SettingsStore& m_store;
    ConsoleProgress& m_progress;
    bool m_lineInUse = false;
    bool m_hangUpRequested = false;
    bool m_awaitingAnswer = false; // from the dial to the modem's answer or the hang-up
    mutable Ending m_ending = Ending::None;
    // Runs from the moment the number is dialled.
    QDeadlineTimer m_answerDeadline = QDeadlineTimer::Forever;
};

#pragma once

#include <QString>

class ConfigBlock;

// What the settings read and write need from their window: the block and its
// state, the controls' side of filling and collecting, the status line, and
// whether the user closed the window meanwhile. No widget types.
class SettingsExchangeHost
{
public:
    virtual ~SettingsExchangeHost() = default;

    virtual ConfigBlock& block() = 0;
    virtual bool loaded() const = 0;
    virtual void setLoaded(bool loaded) = 0;
    // The modification (1 or 2) in force at the last fill, and the one selected now.
    virtual int model() const = 0;
    virtual int selectedModel() const = 0;

    // True when this read loads a dump file (Shift held as it starts).
    virtual bool fileModeRequested() const = 0;
    // Full path of the dump to load, or empty when the user cancelled.
    virtual QString chooseDumpFile(const QString& initialFolder) = 0;

    virtual void fillControls() = 0;
    // The edited values go back into block(), each into its own byte.
    virtual void collectControls() = 0;

    // Disables (or enables again) every control while a transfer runs.
    virtual void setBusy(bool busy) = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void processEvents() = 0;
    // The window was closed: a read ends before its next block; a write, once
    // begun, goes on to its end.
    virtual bool stopRequested() const = 0;

    virtual void showMessage(const QString& text) = 0;
    // A Yes/No question; true for "Да".
    virtual bool ask(const QString& text) = 0;
};

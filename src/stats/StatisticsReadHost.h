#pragma once

#include "DumpFile.h"
#include "LinkSetup.h"

#include <QString>
#include <cstdint>

class StatsTableModel;
struct FinishedRead;
struct ReadInterval;

// What a statistics read needs from the main window besides the link set-up:
// the read's mode, the table, the labels it writes and the status panel.
class StatisticsReadHost : public LinkSetup
{
public:
    // True when this read loads a dump file instead of asking a controller
    // (Shift held as the read starts).
    virtual bool fileModeRequested() const = 0;

    // Full path of the dump to load, or empty when the user cancelled.
    virtual QString chooseDumpFile(const QString& initialFolder) = 0;
    // False when the user cancelled the interval dialog.
    virtual bool askReadInterval(ReadInterval& interval) = 0;

    virtual StatsTableModel& table() = 0;
    // Scrolls the table so that row `row` shows with a few empty rows below it.
    virtual void followNewestRow(int row) = 0;

    virtual QString deviceLabel() const = 0;
    virtual void setDeviceLabel(const QString& text) = 0;
    virtual void setCircuitTitle(int circuit, const QString& text) = 0;

    // The buttons and menus a read disables; the stop button is never among them.
    virtual void setReadControlsEnabled(bool enabled) = 0;
    virtual void setPanelVisible(bool visible) = 0;
    virtual void setStatusText(const QString& text) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void processEvents() = 0;

    virtual bool stopRequested() const = 0;
    virtual void clearStopRequest() = 0;
    virtual void setEntryCount(std::uint16_t count) = 0;

    virtual void showMessage(const QString& text) = 0;

    // What a quick read tells as it goes: that it found no dump to compare
    // with, or how many blocks it took from the dump so far.
    virtual void showQuickReadNote(const QString& text) { setStatusText(text); }

    // Called last, once a read from a controller that answered with its
    // settings has ended (well or not), after every message of the read.
    virtual void readFinished(const FinishedRead& read) { (void)read; }

    // Where a quick read looks for the dump to compare with: the program's
    // Data/, where the reads keep their dumps.
    virtual QString referenceDumpFolder() const { return DumpFile::folder(programDir()); }
};

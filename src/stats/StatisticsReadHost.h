#pragma once

#include <QString>
#include <cstdint>

class StatsGrid;
class StatsTableModel;
class Tmcf;
struct ReadInterval;

// What a statistics read needs from the main window: its link, its port and
// address fields, the table, the labels it writes and the status panel.
class StatisticsReadHost
{
public:
    virtual ~StatisticsReadHost() = default;

    virtual QString programDir() const = 0;
    virtual Tmcf& link() = 0;
    virtual void selectLinkTimeouts() = 0;
    virtual int comPortNumber() const = 0; // 0 when no port is selected
    virtual int busAddress() const = 0;    // the field's value as it stands now

    // Full path of the dump to load, or empty when the user cancelled.
    virtual QString chooseDumpFile(const QString& initialFolder) = 0;
    // False when the user cancelled the interval dialog.
    virtual bool askReadInterval(ReadInterval& interval) = 0;

    virtual StatsTableModel& table() = 0;
    virtual StatsGrid& grid() = 0;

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
};

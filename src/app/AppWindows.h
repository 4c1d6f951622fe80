#pragma once

#include <QString>
#include <memory>

class TAddNumForm;
class TGraficForm;
class TMainForm;
class TOptionsForm;
class TPortMapForm;
class TModemForm;
class TReadForm;
class TTimeoutsForm;
class TWeekTableForm;

// The program's windows, each created once at start-up in a fixed order; only
// the main window is shown, the others come up modally when asked for.
class AppWindows
{
public:
    // programDir is the executable's directory with a trailing '/'.
    explicit AppWindows(const QString& programDir);
    ~AppWindows();

    TMainForm* MainForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    TGraficForm* GraficForm = nullptr;
    TWeekTableForm* WeekTableForm = nullptr;
    TAddNumForm* AddNumForm = nullptr;
    TModemForm* ModemForm = nullptr;
    TReadForm* ReadForm = nullptr;
    TTimeoutsForm* TimeoutsForm = nullptr;
    TPortMapForm* PortMapForm = nullptr; // made after the others, which keep their order

private:
    std::unique_ptr<TMainForm> m_mainForm;
};

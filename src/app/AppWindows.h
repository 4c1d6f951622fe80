#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TAddNumForm;
class TGraficForm;
class TLinkLogForm;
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

    // The program's command line, arguments[0] being the program: a dump file
    // named after it (the desktop entry's %f) is shown once the event loop
    // runs, as a read with Shift held shows a chosen one.
    void openFromCommandLine(const QStringList& arguments);

    TMainForm* MainForm = nullptr;
    TOptionsForm* OptionsForm = nullptr;
    TGraficForm* GraficForm = nullptr;
    TWeekTableForm* WeekTableForm = nullptr;
    TAddNumForm* AddNumForm = nullptr;
    TModemForm* ModemForm = nullptr;
    TReadForm* ReadForm = nullptr;
    TTimeoutsForm* TimeoutsForm = nullptr;
    TPortMapForm* PortMapForm = nullptr; // made after the others, which keep their order
    TLinkLogForm* LinkLogForm = nullptr;

private:
    std::unique_ptr<TMainForm> m_mainForm;
};

#include "AppWindows.h"

#include "TGraficForm.h"
#include "TMainForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"
#include "TWeekTableForm.h"

AppWindows::AppWindows(const QString& programDir)
    : m_mainForm(std::make_unique<TMainForm>(programDir))
{
    MainForm = m_mainForm.get();
    // The dialogs are the main window's children: they centre on it and die with it.
    GraficForm = new TGraficForm(MainForm);
    WeekTableForm = new TWeekTableForm(MainForm);
    ReadForm = new TReadForm(MainForm);
    TimeoutsForm = new TTimeoutsForm(MainForm->settingsStore(), MainForm);
    MainForm->setReadForm(ReadForm);
    MainForm->setTimeoutsForm(TimeoutsForm);
}

AppWindows::~AppWindows() = default;

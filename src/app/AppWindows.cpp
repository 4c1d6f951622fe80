#include "AppWindows.h"

#include "TMainForm.h"
#include "TOptionsForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"

AppWindows::AppWindows(const QString& programDir)
    : m_mainForm(std::make_unique<TMainForm>(programDir))
{
    MainForm = m_mainForm.get();
    // The dialogs are the main window's children: they centre on it and die with it.
    OptionsForm = new TOptionsForm(*MainForm, MainForm);
    ReadForm = new TReadForm(MainForm);
    TimeoutsForm = new TTimeoutsForm(MainForm->settingsStore(), MainForm);
    MainForm->setOptionsForm(OptionsForm);
    MainForm->setReadForm(ReadForm);
    MainForm->setTimeoutsForm(TimeoutsForm);
}

AppWindows::~AppWindows() = default;

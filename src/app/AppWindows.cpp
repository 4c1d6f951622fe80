#include "AppWindows.h"

#include "TAddNumForm.h"
#include "TGraficForm.h"
#include "TMainForm.h"
#include "TModemForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"
#include "TWeekTableForm.h"

#include <QComboBox>

AppWindows::AppWindows(const QString& programDir)
    : m_mainForm(std::make_unique<TMainForm>(programDir))
{
    MainForm = m_mainForm.get();
    // The dialogs are the main window's children: they centre on it and die with it.
    GraficForm = new TGraficForm(MainForm);
    WeekTableForm = new TWeekTableForm(MainForm);
    AddNumForm = new TAddNumForm(MainForm);
    ModemForm = new TModemForm(*MainForm, MainForm->settingsStore(), *AddNumForm, MainForm);
    ReadForm = new TReadForm(MainForm);
    TimeoutsForm = new TTimeoutsForm(MainForm->settingsStore(), MainForm);
    MainForm->setModemForm(ModemForm);
    MainForm->setModemLineState([modem = ModemForm] { return modem->lineInUse(); });
    QObject::connect(ModemForm, &TModemForm::comPortSelectable, MainForm->CB_ComPort, &QWidget::setEnabled);
    MainForm->setReadForm(ReadForm);
    MainForm->setTimeoutsForm(TimeoutsForm);
}

AppWindows::~AppWindows() = default;

#include "AppWindows.h"

#include "ConfigBlock.h"
#include "TAddNumForm.h"
#include "TGraficForm.h"
#include "TLinkLogForm.h"
#include "TMainForm.h"
#include "TModemForm.h"
#include "HistoryFeed.h"
#include "TOptionsForm.h"
#include "TPortMapForm.h"
#include "TReadForm.h"
#include "TTimeoutsForm.h"
#include "TWeekTableForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTimer>

AppWindows::AppWindows(const QString& programDir)
    : m_mainForm(std::make_unique<TMainForm>(programDir))
{
    MainForm = m_mainForm.get();
    // The dialogs are the main window's children: they centre on it and die with it.
    OptionsForm = new TOptionsForm(*MainForm, MainForm);
    GraficForm = new TGraficForm(MainForm);
    WeekTableForm = new TWeekTableForm(MainForm);
    AddNumForm = new TAddNumForm(MainForm);
    ModemForm = new TModemForm(*MainForm, MainForm->settingsStore(), *AddNumForm, MainForm);
    ReadForm = new TReadForm(MainForm);
    TimeoutsForm = new TTimeoutsForm(MainForm->settingsStore(), MainForm);
    PortMapForm = new TPortMapForm(programDir, MainForm);
    MainForm->setOptionsForm(OptionsForm);
    // The settings window's "График" buttons hand over slices of its block,
    // which the schedule and curve windows edit in place.
    OptionsForm->setBackupKeeper([programDir](const QString& path, const ConfigBlock& settings) {
        return HistoryFeed(HistoryFeed::configured(programDir))
            .addSettingsBackup(path, QByteArray(reinterpret_cast<const char*>(settings.data()), ConfigBlock::Size));
    });
    OptionsForm->setWeekTableOpener([form = WeekTableForm](const ScheduleSlice& slice) {
        if (!slice.bytes) // a circuit of no valid kind has no schedule to edit
            return;
        form->EditSchedule(WeekSchedule::Bytes(slice.bytes, std::size_t(WeekSchedule::ValueCount)),
                           std::int8_t(slice.lowLimit), std::int8_t(slice.highLimit),
                           std::int8_t(slice.valueOffset), slice.remark);
    });
    OptionsForm->setMainsCurveOpener([form = GraficForm](const CurveSlice& slice) {
        if (!slice.bytes)
            return;
        form->EditCurve(std::span<std::uint8_t>(slice.bytes, std::size_t(slice.pointCount)));
    });
    MainForm->setModemForm(ModemForm);
    MainForm->setModemLineState([modem = ModemForm] { return modem->lineInUse(); });
    QObject::connect(ModemForm, &TModemForm::comPortSelectable, MainForm->CB_ComPort, &QWidget::setEnabled);
    MainForm->setReadForm(ReadForm);
    MainForm->setTimeoutsForm(TimeoutsForm);
    MainForm->setPortMapForm(PortMapForm);
    // Not one of the modal windows: it shows the line while a read runs.
    LinkLogForm = new TLinkLogForm(*MainForm, MainForm);
    MainForm->setLinkLogForm(LinkLogForm);
}

AppWindows::~AppWindows() = default;

void AppWindows::openFromCommandLine(const QStringList& arguments)
{
    if (arguments.size() <= 1)
        return;
    const QString dump = QFileInfo(arguments.at(1)).absoluteFilePath();
    TMainForm* form = MainForm;
    QTimer::singleShot(0, form, [form, dump] { form->openDumpFile(dump); });
}

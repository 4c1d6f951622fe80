#pragma once

#include "ConfigBlock.h"
#include "SettingsExchangeHost.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class LinkSetup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// "Настройка ЗУЛАН": reads the controller's configuration (or, with Shift, a
// dump's), edits it circuit by circuit and writes it back. The controls of
// circuit N are named with the suffix N and reached by name, so one code path
// serves both circuits.
class TOptionsForm : public QDialog, private SettingsExchangeHost
{
    Q_OBJECT
public:
    static constexpr int DesignedWidth = 680;
    static constexpr int DesignedHeight = 368;
    static constexpr int OneCircuitWidth = 345;  // only the circuit 1 group shows
    static constexpr int TwoCircuitWidth = 686;

    TOptionsForm(LinkSetup& linkSetup, QWidget* mainWindow);

    // The main window's "Настройка ЗУЛАН": shows the window modally, centred on the main window.
    void Execute();

    // The schedule and curve windows, handed over once they exist (they are created
    // after this one). Each shows its window modally on a slice of Block.
    void setWeekTableOpener(std::function<void(const ScheduleSlice&)> open) { m_openWeekTable = std::move(open); }
    void setMainsCurveOpener(std::function<void(const CurveSlice&)> open) { m_openMainsCurve = std::move(open); }

    bool transferRunning() const { return m_busy; }

    // Per-circuit access: the control named prefix + N.
    void SetCircuitText(const QString& prefix, int circuit, const QString& text);
    void SetCircuitFloat(const QString& prefix, int circuit, double value);
    // Empties the list; with count > 0 adds the first count items and selects
    // index (an index past them selects nothing), otherwise selects nothing.
    void FillCircuitList(const QString& prefix, int circuit, const QStringList& items, int count, int index);
    void SetCircuitRange(const QString& prefix, int circuit, int value, int maximum, int minimum);
    void SetCircuitEnabled(const QString& prefix, int circuit, bool enabled);
    void SetCircuitVisible(const QString& prefix, int circuit, bool visible);
    template <typename Control>
    Control* circuitControl(const QString& prefix, int circuit) const
    {
        return findChild<Control*>(prefix + QString::number(circuit));
    }

    // Fills every control from Block (or empties them while nothing is loaded).
    void FillControls();

    ConfigBlock Block;
    bool Loaded = false;
    int Model = ConfigBlock::OneCircuitModel;

    QRadioButton* FRB_Art1 = nullptr;
    QRadioButton* FRB_Art2 = nullptr;
    QPushButton* FB_Read = nullptr;
    QPushButton* FlatButton1 = nullptr;
    QLabel* L_Msg = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* FCB_Interval = nullptr;
    QGroupBox* FGB_Kont1 = nullptr;
    QGroupBox* FGB_Kont2 = nullptr;

public slots:
    void FB_ReadClick();
    void FlatButton1Click();
    void FCB_PumpCfg1Change() { pumpModeUpdate(1); }
    void FCB_PumpCfg2Change() { pumpModeUpdate(2); }
    void FSEI_29h1Change() { storePumpOn(1); }
    void FSEI_29h2Change() { storePumpOn(2); }
    void FSEI_OffTime1Change() { storeOffTime(1); }
    void FSEI_OffTime2Change() { storeOffTime(2); }
    void FB_Graf1Click() { openWeekTable(1); }
    void FB_Graf2Click() { openWeekTable(2); }
    void FB_GrafMag1Click() { openMainsCurve(1); }
    void FB_GrafMag2Click() { openMainsCurve(2); }

protected:
    void showEvent(QShowEvent* event) override;
    // Close box and Esc. During a transfer the window closes once it has
    // ended; a read (the backup read before a write too) stops at its next
    // block, a write once begun goes on to its end and its read-back.
    void reject() override;

private:
    void createTopControls();
    QGroupBox* createCircuitGroup(int circuit);
    void setWindowWidth(int width);
    void emptyControls();
    bool fillCircuit(int circuit);
    void pumpModeUpdate(int circuit);
    void storePumpOn(int circuit);
    void storeOffTime(int circuit);
    void collectCircuit(int circuit);
    void openWeekTable(int circuit);
    void openMainsCurve(int circuit);
    void closeIfAsked();

    // SettingsExchangeHost
    ConfigBlock& block() override { return Block; }
    bool loaded() const override { return Loaded; }
    void setLoaded(bool loaded) override { Loaded = loaded; }
    int model() const override { return Model; }
    int selectedModel() const override;
    bool fileModeRequested() const override;
    QString chooseDumpFile(const QString& initialFolder) override;
    void fillControls() override { FillControls(); }
    void collectControls() override;
    void setBusy(bool busy) override;
    void setStatusText(const QString& text) override;
    void processEvents() override;
    bool stopRequested() const override { return m_stopRequested; }
    void showMessage(const QString& text) override;
    bool ask(const QString& text) override;

    LinkSetup& m_linkSetup;
    QWidget* m_client = nullptr; // everything but the window frame; disabled during a transfer
    bool m_busy = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    std::function<void(const ScheduleSlice&)> m_openWeekTable;
    std::function<void(const CurveSlice&)> m_openMainsCurve;
};

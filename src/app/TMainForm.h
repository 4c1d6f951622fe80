#pragma once

#include "StatisticsReadHost.h"
#include "SylkExport.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class ArchivePlotWindow;
class BusyAnimation;
class ColumnGroupBand;
class IntSpinBox;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QUrl;
class QPushButton;
class SettingsStore;
class StatsGrid;
class StatsTableModel;
class StatusPanel;
class TOptionsForm;
class TPortMapForm;
class TModemForm;
class TReadForm;
class TTimeoutsForm;
class TLinkLogForm;
class THistoryForm;
class Tmcf;

// The main window: port and bus address, the statistics table with its band,
// the buttons and menus that start everything, and the floating status panel.
// It owns the two shared objects, the link and the settings store.
class TMainForm : public QMainWindow, public StatisticsReadHost
{
    Q_OBJECT
public:
    static constexpr int InitialWidth = 590;
    static constexpr int InitialHeight = 440;
    static constexpr int MinimumWidth = 590;
    static constexpr int MinimumHeight = 300;
    static constexpr int TopStripHeight = 87;
    static constexpr int PortCount = 16;
    static constexpr int MaxBusAddress = 127;
    // Empty rows kept below the newest row while a read follows it.
    static constexpr int ScrollMarginRows = 6;

    // programDir is the executable's directory with a trailing '/'.
    explicit TMainForm(const QString& programDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Windows created after this one, handed over once they exist.
    void setOptionsForm(TOptionsForm* form) { m_optionsForm = form; }
    void setModemForm(TModemForm* form) { m_modemForm = form; }
    void setReadForm(TReadForm* form) { m_readForm = form; }
    void setTimeoutsForm(TTimeoutsForm* form) { m_timeoutsForm = form; }
    void setPortMapForm(TPortMapForm* form) { m_portMapForm = form; }
    void setLinkLogForm(TLinkLogForm* form) { m_linkLogForm = form; }
    // Whether a modem line is up; until the modem window exists it never is.
    void setModemLineState(std::function<bool()> inUse) { m_modemLineInUse = std::move(inUse); }
    // What asks the desktop to open the exported file; true when something took it.
    using FileOpener = SylkExport::FileOpener;
    void setFileOpener(FileOpener opener) { m_fileOpener = std::move(opener); }
    // Where "Импорт дампов в историю..." asks for the dumps; tests answer instead.
    using DumpChooser = std::function<QStringList(const QString& initialFolder)>;
    void setDumpChooser(DumpChooser chooser) { m_dumpChooser = std::move(chooser); }
    THistoryForm* historyForm() const { return m_historyForm; }

    // Shows the dump at path as a read with Shift held shows a chosen one: the
    // file given on the command line (a double click in the file manager).
    void openDumpFile(const QString& path);

    SettingsStore& settingsStore() { return *m_settingsStore; }
    bool modemLineInUse() const { return m_modemLineInUse && m_modemLineInUse(); }

    QString ProgramDir;
    bool StopRequested = false;
    std::uint16_t EntryCount = 0;

    // Controls, named as everywhere else in the program.
    QWidget* Panel2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* CB_ComPort = nullptr;
    QLabel* Label2 = nullptr;
    IntSpinBox* FSEI_BusAddr = nullptr;
    QPushButton* FB_Read = nullptr;
    QPushButton* FB_Stop = nullptr;
    QPushButton* FB_Sort = nullptr;
    QPushButton* FB_Export = nullptr;
    QLabel* L_DevNum = nullptr;
    ColumnGroupBand* Image1 = nullptr;
    QLabel* L_Title1 = nullptr;
    QLabel* L_Title2 = nullptr;
    StatsGrid* Grid1 = nullptr;
    StatusPanel* Panel1 = nullptr;
    BusyAnimation* Anima1 = nullptr;
    QProgressBar* PBar = nullptr;
    QLabel* Label1 = nullptr;

    QMenu* N1 = nullptr;
    QMenu* N9 = nullptr;
    QMenu* N2 = nullptr;
    QMenu* N3 = nullptr;
    QAction* MSExcel1 = nullptr;
    QAction* N5 = nullptr;
    QAction* MenuModemDial = nullptr;
    QAction* MenuModemHangup = nullptr;
    QAction* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N10 = nullptr;
    QAction* N11 = nullptr; // "Порты..."
    QAction* MenuQuickRead = nullptr;
    QAction* MenuLinkLog = nullptr;
    // Additions to the original's menus.
    QAction* MenuExportCsv = nullptr;
    QAction* MenuStatisticsPlot = nullptr;
    QAction* MenuHistoryImport = nullptr;
    QAction* MenuHistory = nullptr;

    // StatisticsReadHost
    QString programDir() const override { return ProgramDir; }
    Tmcf& link() override { return *m_link; }
    void selectLinkTimeouts() override;
    int comPortNumber() const override;
    int busAddress() const override;
    QString chooseDumpFile(const QString& initialFolder) override;
    bool askReadInterval(ReadInterval& interval) override;
    StatsTableModel& table() override { return *m_table; }
    bool fileModeRequested() const override;
    void followNewestRow(int row) override;
    QString deviceLabel() const override;
    void setDeviceLabel(const QString& text) override;
    void setCircuitTitle(int circuit, const QString& text) override;
    void setReadControlsEnabled(bool enabled) override;
    void setPanelVisible(bool visible) override;
    void setStatusText(const QString& text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void processEvents() override;
    bool stopRequested() const override { return StopRequested; }
    void clearStopRequest() override { StopRequested = false; }
    void setEntryCount(std::uint16_t count) override { EntryCount = count; }
    void showMessage(const QString& text) override;
    void readFinished(const FinishedRead& read) override;

public slots:
    void FB_ReadClick();
    void FB_StopClick();
    void FB_SortClick();
    void FB_ExportClick();
    void CB_ComPortChange();
    void FSEI_BusAddrChange();
    void N5Click();
    void N8Click();
    void N10Click();
    void N11Click();
    void MenuModemDialClick();
    void MenuModemHangupClick();
    void MenuQuickReadClick();
    void MenuLinkLogClick();
    void MenuExportCsvClick();
    void MenuStatisticsPlotClick();
    void MenuHistoryImportClick();
    void MenuHistoryClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormResize();
    void createTopStrip();
    void createMenus();
    void layoutClient();
    void setSortControlsEnabled(bool enabled);
    // Runs a read or a sort; a close asked for meanwhile is carried out after it.
    void runLongOperation(const std::function<void()>& operation);
    void reportSettingsWriteFailure(const QString& message);

    std::unique_ptr<Tmcf> m_link;
    SettingsStore* m_settingsStore = nullptr;
    StatsTableModel* m_table = nullptr;
    TOptionsForm* m_optionsForm = nullptr;
    TModemForm* m_modemForm = nullptr;
    TReadForm* m_readForm = nullptr;
    TTimeoutsForm* m_timeoutsForm = nullptr;
    TPortMapForm* m_portMapForm = nullptr;
    TLinkLogForm* m_linkLogForm = nullptr;
    std::function<bool()> m_modemLineInUse;
    FileOpener m_fileOpener;
    bool m_busy = false;
    bool m_closeWhenDone = false;
    QString m_givenDump; // the dump openDumpFile() reads in place of a chosen one
    bool m_reportingWriteFailure = false;
    ArchivePlotWindow* m_plotWindow = nullptr;
    THistoryForm* m_historyForm = nullptr;
    DumpChooser m_dumpChooser;
};

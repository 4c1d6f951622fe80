#pragma once

#include "HistoryLocation.h"
#include "HistoryQuery.h"
#include "SylkExport.h"

#include <QWidget>
#include <vector>

class ArchivePlotWindow;
class ColumnGroupBand;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class SettingsStore;
class StatsGrid;
class StatsTableModel;

// "История...": the controllers the history knows, a date range, and the
// entries of that range in the statistics table, with the table's exports and
// its plot. Modeless; it reads the history anew at every showing.
class THistoryForm : public QWidget
{
    Q_OBJECT
public:
    THistoryForm(SettingsStore& store, const QString& programDir, QWidget* parent = nullptr);
    ~THistoryForm() override;

    void setFileOpener(SylkExport::FileOpener opener) { m_fileOpener = std::move(opener); }
    // Reads the controllers again and shows the chosen one's whole range.
    void refresh();
    const StatsTableModel& table() const { return *m_table; }

    QTreeWidget* LV_Controllers = nullptr;
    QDateEdit* FDE_From = nullptr;
    QDateEdit* FDE_To = nullptr;
    QPushButton* FB_Show = nullptr;
    QPushButton* FB_Export = nullptr;
    QPushButton* FB_ExportCsv = nullptr;
    QPushButton* FB_Plot = nullptr;
    QLabel* L_Count = nullptr;
    QLabel* L_Title1 = nullptr;
    QLabel* L_Title2 = nullptr;
    ColumnGroupBand* Image1 = nullptr;
    StatsGrid* Grid1 = nullptr;

    void LV_ControllersChange();
    void FB_ShowClick();
    void FB_ExportClick();
    void FB_ExportCsvClick();
    void FB_PlotClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeBand();
    const HistoryController* chosen() const;
    QString deviceLabel() const;

    SettingsStore& m_store;
    QString m_programDir;
    StatsTableModel* m_table = nullptr;
    std::vector<HistoryController> m_controllers;
    ArchivePlotWindow* m_plotWindow = nullptr;
    SylkExport::FileOpener m_fileOpener;
};

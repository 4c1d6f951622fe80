#pragma once

#include "LinkLog.h"

#include <QWidget>

class LinkLogModel;
class LinkSetup;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

// "Журнал обмена": what went over the line, live. A window of its own beside
// the main window, not modal, so that it shows a read while the read runs.
// Logging is off until its box is ticked.
class TLinkLogForm : public QWidget
{
    Q_OBJECT
public:
    // How often the view takes in what the link logged meanwhile.
    static constexpr int RefreshIntervalMs = 200;

    TLinkLogForm(LinkSetup& setup, QWidget* mainWindow);

    void ShowLog();
    // Writes every kept event, one per line, tab-separated; false with a message when it cannot.
    bool saveTo(const QString& path);
    const LinkLog& log() const { return m_log; }
    LinkLogModel* model() const { return m_model; }

    QCheckBox* CB_Logging = nullptr;
    QTableView* Grid = nullptr;
    QLabel* L_Count = nullptr;
    QPushButton* FB_Save = nullptr;
    QPushButton* FB_Clear = nullptr;

public slots:
    void CB_LoggingClick(bool on);
    void FB_SaveClick();
    void FB_ClearClick();
    void refresh();

private:
    LinkSetup& m_setup;
    LinkLog m_log;
    LinkLogModel* m_model = nullptr;
    QTimer* m_timer = nullptr;
};

#pragma once

#include <QDialog>

class IntSpinBox;
class QLabel;
class QPushButton;
class SettingsStore;

// "Настройка таймаутов": edits the link's retry counts and byte timeouts for a
// direct cable and for a modem line.
class TTimeoutsForm : public QDialog
{
    Q_OBJECT
public:
    TTimeoutsForm(SettingsStore& store, QWidget* mainWindow);

    // Shows the window modally; on "Применить" stores all four fields.
    void EditTimeouts();

    bool Applied = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    IntSpinBox* FSEI_DirectRepeat = nullptr;
    IntSpinBox* FSEI_DirectTimeout = nullptr;
    IntSpinBox* FSEI_ModemRepeat = nullptr;
    IntSpinBox* FSEI_ModemTimeout = nullptr;
    QPushButton* FB_Apply = nullptr;
    QPushButton* FB_Cancel = nullptr;

public slots:
    void FB_ApplyClick();
    void FB_CancelClick();

private:
    void loadFields();
    void storeFields();

    SettingsStore& m_store;
};

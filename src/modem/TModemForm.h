#pragma once

#include "ModemDialHost.h"
#include "PhoneBook.h"

#include <QDialog>
#include <memory>

class LinkSetup;
class ModemDial;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class SettingsStore;
class TAddNumForm;

// "Модем": the phone book, the dialing method and init string, dial and hang
// up. Created once at start-up and shown modally; its buttons keep their state
// between showings, and the enabled state of FB_HangUp is the modem line state
// of the whole program.
class TModemForm : public QDialog, private ModemDialHost
{
    Q_OBJECT
public:
    // How often a standing line is checked for having dropped.
    static constexpr int LineWatchIntervalMs = 250;

    TModemForm(LinkSetup& setup, SettingsStore& store, TAddNumForm& addNumForm, QWidget* mainWindow);
    ~TModemForm() override;

    // "Звонить" in the main menu.
    void ShowModal();
    // Whether a modem line is in use: a number being dialed or a connection standing.
    bool lineInUse() const;

    // Set by the hang-up, read and cleared by a waiting dial.
    bool HangUpRequested = false;

    QLabel* Label1 = nullptr;
    QPushButton* FB_AddNum = nullptr;
    QPushButton* FB_DelNum = nullptr;
    QComboBox* FCB_PhoneNums = nullptr;
    QGroupBox* FlatGroupBox1 = nullptr;
    QRadioButton* FRB_Pulse = nullptr;
    QRadioButton* FRB_Tone = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* FE_InitString = nullptr;
    QPushButton* FB_Dial = nullptr;
    QPushButton* FB_HangUp = nullptr;
    QPushButton* FB_SaveSettings = nullptr;
    QPushButton* FB_Close = nullptr;

    void FillPhoneList();

signals:
    // The main window's port list may be changed only while no connection stands.
    void comPortSelectable(bool selectable);

public slots:
    void FB_AddNumClick();
    void FB_DelNumClick();
    void FCB_PhoneNumsChange();
    void FB_DialClick();
    void FB_HangUpClick();
    void FB_SaveSettingsClick();
    void FB_CloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing while a dial waits takes effect once the dial has ended.
    void done(int result) override;

private:
    void createControls();
    void layOut();
    void FormCreate();
    void FormShow();
    void watchLine();

    // ModemDialHost
    std::optional<QString> selectedPhoneEntry() const override;
    bool pulseDialing() const override;
    QString initString() const override;
    bool hangUpRequested() const override;
    void setHangUpRequested(bool requested) override;
    bool hangUpEnabled() const override;
    void setHangUpEnabled(bool enabled) override;
    void setDialEnabled(bool enabled) override;
    void setComPortEnabled(bool enabled) override;
    void pause(std::chrono::milliseconds duration) override;
    void processEvents() override;
    void showMessage(const QString& text, const QString& caption, MessageKind kind) override;
    void closeWindow() override;

    SettingsStore& m_store;
    TAddNumForm& m_addNumForm;
    PhoneBook m_phoneBook;
    std::unique_ptr<ModemDial> m_dial;
    QTimer* m_lineWatch = nullptr;
    bool m_closePending = false;
};

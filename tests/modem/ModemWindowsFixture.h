#pragma once

#include "AppWindows.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "TMainForm.h"
#include "TModemForm.h"
#include "TempDir.h"
#include "VirtualController.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The program's windows in a temporary program folder, and a virtual
// controller with a modem in front of it linked there as COM1.
class ModemWindowsFixture : public ::testing::Test
{
public:
    static constexpr int NeverMs = 600000;

    static ModemSettings modem(const char* result, int delayMs)
    {
        ModemSettings settings;
        settings.enabled = true;
        settings.dialResult = result;
        settings.connectDelayMs = delayMs;
        return settings;
    }

protected:
    // Settings.ini as the program keeps it, in Windows-1251.
    void writeSettings(const QString& text)
    {
        QStringEncoder encode("windows-1251");
        dir.writeFile("Settings.ini", encode(text));
    }

    void openWindows()
    {
        windows.reset();
        windows = std::make_unique<AppWindows>(dir.programDir());
        main = windows->MainForm;
        modemForm = windows->ModemForm;
        main->show();
    }

    void startController(const ModemSettings& settings, const QByteArray& image = QByteArray(VirtualController::ImageSize, '\0'))
    {
        controller = std::make_unique<VirtualController>(image, 0);
        ASSERT_TRUE(controller->start());
        ASSERT_TRUE(controller->linkAs(dir.programDir(), 1));
        controller->setModem(settings);
    }

    // Opens the modem window from the main menu, runs `inside` on it, and
    // closes it afterwards if it is still open.
    void throughMenu(const std::function<void(TModemForm*)>& inside)
    {
        ModalDriver::whenModal([inside](QWidget* modal) {
            auto* form = qobject_cast<TModemForm*>(modal);
            if (!form) {
                ADD_FAILURE() << "not the modem window: " << modal->objectName().toStdString();
                modal->close();
                return;
            }
            inside(form);
            if (form->isVisible())
                form->FB_Close->click();
        });
        main->MenuModemDial->trigger();
    }

    // "Звонить" in the modem window opened from the main menu.
    void dialThroughMenu()
    {
        throughMenu([](TModemForm* form) { form->FB_Dial->click(); });
    }

    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    TMainForm* main = nullptr;
    TModemForm* modemForm = nullptr;
};

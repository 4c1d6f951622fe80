/*
 * Checks the port-mapping window reached from the main form's menu, using a program folder with
 * its own dev tree and ports folder, and a virtual controller behind a pseudo-terminal. The
 * fixture writes short direct retry settings, and each test points the window at the folder's dev
 * and by-id trees with setDeviceRoots before opening it. The window is modal, so its checks run in
 * a ModalDriver callback armed before the menu item is triggered; values are copied into locals
 * there and checked after it closes. An assignment shows up as a symbolic link ports/COMn to the
 * chosen device.
 */
#include "AppWindows.h"
#include "ImageGenerator.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "TMainForm.h"
#include "TPortMapForm.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "TempDir.h"
#include "VirtualController.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

QString cell(const QStandardItemModel* model, int row, int column)
{
    // The item must exist at that row and column.
    return model->item(row, column)->text();
}

// A program folder and a device tree of its own, whose by-id folder names the
// virtual controller's pseudo-terminal as a USB adapter would be named.
class PortMapFormTest : public ::testing::Test
{
protected:
    PortMapFormTest()
    {
        // Two tries and a short timeout keep the read in the first test from waiting long.
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
        // The window lists devices from dev/serial/by-id and keeps assignments in ports, both
        // inside the temporary folder.
        QDir().mkpath(dir.filePath("dev/serial/by-id"));
        QDir().mkpath(dir.filePath("ports"));
    }

    // A by-id name that the first test links to the controller's pseudo-terminal.
    QString byIdPath() const { return dir.filePath("dev/serial/by-id/usb-ZULAN_Adapter_0042-if00-port0"); }

    TempDir dir;
    MessageCapture messages;
    // Serves a generated archive image; only the first test starts it.
    VirtualController controller{ImageGenerator().generate(), 0};
};

TEST_F(PortMapFormTest, AssignedPortIsTheOneTheReadUsesAndAMissingTargetShows)
{
    ASSERT_TRUE(controller.start());
    // The by-id name now leads to the controller, so exactly one device is listed.
    ASSERT_TRUE(QFile::link(controller.slavePath(), byIdPath()));
    ASSERT_TRUE(QFile::link(dir.filePath("dev/ttyUSB7"), dir.filePath("ports/COM5"))); // adapter pulled
    AppWindows windows(dir.programDir());
    TMainForm* form = windows.MainForm;
    form->show();
    // The new item must be the last entry of N3.
    ASSERT_EQ(form->N3->actions().last(), form->N11);
    EXPECT_EQ(form->N11->text(), "Порты...");
    windows.PortMapForm->setDeviceRoots(dir.filePath("dev"), dir.filePath("dev/serial/by-id"));

    QStringList device, com3, com5, com1;
    // Reads the device row and rows 4 and 0, assigns the device to row 2, reads that row back,
    // then closes the window.
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* window = qobject_cast<TPortMapForm*>(modal);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->devices()->rowCount(), 1);
        device = {cell(window->devices(), 0, TPortMapForm::DeviceName), cell(window->devices(), 0, TPortMapForm::DeviceNode)};
        ASSERT_EQ(window->ports()->rowCount(), 16);
        // Rows run COM1..COM16 in order, so row 4 is COM5 and row 0 is COM1.
        com5 = {cell(window->ports(), 4, TPortMapForm::PortDevice), cell(window->ports(), 4, TPortMapForm::PortState)};
        com1 = {cell(window->ports(), 0, TPortMapForm::PortDevice), cell(window->ports(), 0, TPortMapForm::PortState)};
        window->Grid_Devices->selectRow(0);
        window->Grid_Ports->selectRow(2);
        window->FB_Assign->click();
        com3 = {cell(window->ports(), 2, TPortMapForm::PortName), cell(window->ports(), 2, TPortMapForm::PortDevice),
                cell(window->ports(), 2, TPortMapForm::PortState)};
        window->FB_Close->click();
    });
    form->N11->trigger();

    EXPECT_EQ(device, QStringList({byIdPath(), controller.slavePath()}));
    // A link to a missing node shows that node as missing; an unassigned COM n shows its default
    // node ttyS(n-1), so COM1 shows ttyS0, also missing in the test tree.
    EXPECT_EQ(com5, QStringList({dir.filePath("dev/ttyUSB7"), "отсутствует"}));
    EXPECT_EQ(com1, QStringList({dir.filePath("dev/ttyS0"), "отсутствует"}));
    EXPECT_EQ(com3, QStringList({"COM3", byIdPath(), "назначен"}));
    // The link points at the by-id path itself, not at the pseudo-terminal it resolves to.
    EXPECT_EQ(QFileInfo(dir.filePath("ports/COM3")).symLinkTarget(), byIdPath());
    EXPECT_TRUE(messages.texts().isEmpty());

    // The port list is still COM1..COM16; COM3 now reaches the controller.
    EXPECT_EQ(form->CB_ComPort->count(), 16);
    // Row 2 is COM3, which now reaches the controller through the link.
    form->CB_ComPort->setCurrentIndex(2);
    // The read opens its interval dialog modally; answerReadInterval answers it.
    ModalDriver::whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<TReadForm*>(modal);
        ASSERT_NE(dialog, nullptr);
        answerReadInterval(*dialog);
    });
    form->FB_Read->click();
    EXPECT_EQ(messages.texts(), QStringList({"Чтение статистики успешно завершено."}));
    EXPECT_EQ(form->L_DevNum->text(), QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber()));
    // The controller logged requests, so the read really went over the assigned port.
    EXPECT_FALSE(controller.requestLog().isEmpty());
}

// An assignment can be taken back: the link goes, COM n names its default
// device again; one line under the list says what each state means.
TEST_F(PortMapFormTest, AnAssignmentIsRemovedAndTheStatesAreExplained)
{
    ASSERT_TRUE(QFile::link(dir.filePath("dev/ttyUSB7"), dir.filePath("ports/COM5")));
    AppWindows windows(dir.programDir());
    windows.MainForm->show();
    windows.PortMapForm->setDeviceRoots(dir.filePath("dev"), dir.filePath("dev/serial/by-id"));
    QStringList before, after;
    QString explanation;
    bool explanationShown = false;
    ModalDriver::whenModal([&](QWidget* modal) {
        auto* window = qobject_cast<TPortMapForm*>(modal);
        ASSERT_NE(window, nullptr);
        explanation = window->L_States->text();
        // Taken while the window is shown, so visibility means the line is really on screen.
        explanationShown = window->L_States->isVisible();
        before = {cell(window->ports(), 4, TPortMapForm::PortDevice), cell(window->ports(), 4, TPortMapForm::PortState)};
        window->Grid_Ports->selectRow(4);
        // Unassigning row 4 removes the ports/COM5 link, and the row falls back to its default
        // ttyS4, still missing in the test tree.
        window->FB_Unassign->click();
        after = {cell(window->ports(), 4, TPortMapForm::PortDevice), cell(window->ports(), 4, TPortMapForm::PortState)};
        window->FB_Close->click();
    });
    windows.MainForm->N11->trigger();

    EXPECT_EQ(before, QStringList({dir.filePath("dev/ttyUSB7"), "отсутствует"}));
    EXPECT_EQ(after, QStringList({dir.filePath("dev/ttyS4"), "отсутствует"}));
    EXPECT_FALSE(QFileInfo(dir.filePath("ports/COM5")).isSymLink());
    EXPECT_TRUE(explanationShown);
    for (const char* state : {"назначен", "по умолчанию", "отсутствует"})
        EXPECT_TRUE(explanation.contains(QString::fromUtf8(state))) << state;
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace

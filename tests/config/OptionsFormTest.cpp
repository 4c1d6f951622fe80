// The settings window as a user meets it: opened from the main window, reading
// from and writing to the virtual controller on ports/COM1, loading dumps.
#include "AppWindows.h"
#include "ConfigBlock.h"
#include "ImageGenerator.h"
#include "IntSpinBox.h"
#include "MemoryImage.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "ShiftKey.h"
#include "TMainForm.h"
#include "TOptionsForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>
#include <atomic>
#include <utility>

namespace {

// These are the texts that the window and its message boxes show, and they are matched exactly; \r
// separates their lines.
const QString NotLoadedStatus = "Настройки не загружены";
const QString WriteError = "Ошибка при записи данных";
const QString NotLoaded = "Ошибка: Конфигурация не загружена.\rНажмите кнопку \"Прочитать настройки ЗУЛАН\".";
const QString ModelMismatch = "Ошибка: Нессответствие числа контуров.\rПроверьте соответствие модификайии прибора.";

// Offset of the configuration block inside the controller's memory image; byte n of the block
// lives at image[Config + n].
constexpr int Config = MemoryImage::ConfigOffset;

// Start addresses of the 8-byte blocks covering 0..end-1, in order. blocksBelow(768) gives 96
// addresses, 0 to 760, and blocksBelow(392) gives 49, ending at 384.
QList<std::uint16_t> blocksBelow(int end)
{
    QList<std::uint16_t> result;
    for (int address = 0; address < end; address += 8)
        result << std::uint16_t(address);
    return result;
}

class OptionsFormTest : public ::testing::Test
{
protected:
    OptionsFormTest()
    {
        // Makes Shift read as released, so that Read talks to the controller rather than opening a
        // dump, whatever the real keyboard does.
        ShiftKey::setOverride(false);
        // A healthy line answers at once whatever the bound; a generous one keeps a
        // loaded machine from turning a slow reply into a retry.
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
    }
    // Drops the override so that it does not outlast the test.
    ~OptionsFormTest() override { ShiftKey::setOverride(std::nullopt); }

    void start()
    {
        // The controller is built from image here, so a test that needs other bytes changes image
        // before calling start. The form pointer points into windows and is valid only as long as
        // windows exists.
        controller = std::make_unique<VirtualController>(image, 0);
        ASSERT_TRUE(controller->start());
        ASSERT_TRUE(controller->linkAs(dir.programDir(), 1));
        windows = std::make_unique<AppWindows>(dir.programDir());
        form = windows->OptionsForm;
    }
    void startShown(int model = 2)
    {
        start();
        form->show();
        (model == 1 ? form->FRB_Art1 : form->FRB_Art2)->setChecked(true);
    }
    void readFromController()
    {
        form->FB_Read->click();
        // The whole read runs inside click. Loaded is true only when every block arrived and the
        // block was accepted.
        ASSERT_TRUE(form->Loaded);
    }

    template <typename W>
    W* control(const QString& name) const
    {
        // A missing control records a failure that names it.
        W* found = form->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QComboBox* list(const QString& name) const { return control<QComboBox>(name); }
    IntSpinBox* box(const QString& name) const { return control<IntSpinBox>(name); }
    QDoubleSpinBox* coefficient(const QString& name) const { return control<QDoubleSpinBox>(name); }
    bool shown(const QString& name) const { return control<QWidget>(name)->isVisibleTo(form); }
    bool enabled(const QString& name) const { return control<QWidget>(name)->isEnabled(); }
    QString text(const QString& name) const
    {
        QWidget* w = control<QWidget>(name);
        if (auto* group = qobject_cast<QGroupBox*>(w))
            return group->title();
        return qobject_cast<QLabel*>(w)->text();
    }
    // As the user picks an entry.
    void choose(const QString& name, int index) const
    {
        // setCurrentIndex alone does not emit activated, which QComboBox sends only when the user
        // picks an entry. It is emitted by hand so that the form's handler runs.
        list(name)->setCurrentIndex(index);
        emit list(name)->activated(index);
    }

    QByteArray controllerConfig() const { return controller->image().mid(Config, ConfigBlock::Size); }
    // Lists the backup files that writes leave in Data, sorted by name.
    QStringList backups() const { return QDir(dir.filePath("Data")).entryList({"*-settings*.zls"}, QDir::Files, QDir::Name); }
    bool portOpen() const { return windows->MainForm->link().isPortOpen(); }

    // Answers the dump file dialog with a file; other modal windows (this one) are left alone.
    struct FileDialogAnswer
    {
        QString path;
        QString* initialFolder;

        // Any other modal window is skipped by queuing this same answer for the next modal one.
        // That way the file dialog is still answered after the settings window itself has gone
        // modal.
        void operator()(QWidget* modal) const
        {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                ModalDriver::whenModal(*this);
                return;
            }
            // Records the folder the dialog opened in before the name is typed.
            if (initialFolder)
                *initialFolder = dialog->directory().absolutePath();
            // Types the path into the dialog's file name field and accepts the dialog through its
            // accept slot, invoked by name.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    };
    void answerFileDialog(const QString& path, QString* initialFolder = nullptr)
    {
        ModalDriver::whenModal(FileDialogAnswer {path, initialFolder});
    }
    void loadDump(const QString& path)
    {
        // Holding Shift at the click turns Read into opening a dump through the file dialog. It is
        // released again afterwards so that later clicks talk to the controller.
        ShiftKey::setOverride(true);
        answerFileDialog(path);
        form->FB_Read->click();
        ShiftKey::setOverride(false);
    }

    // Generated controller memory. Tests change it before start to give the controller other
    // settings, and they compare against it afterwards.
    QByteArray image = ImageGenerator().generate();
    TempDir dir;
    // messages.texts() lists the message texts shown while the test runs.
    MessageCapture messages;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    TOptionsForm* form = nullptr;
};

TEST_F(OptionsFormTest, OpensFromTheMainMenuWithNothingLoaded)
{
    start();
    bool checked = false;
    // The N8 action opens the form modal, so the checks run in this callback while the form is up.
    // Closing the form ends the modal run and lets trigger return.
    ModalDriver::whenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, form);
        EXPECT_EQ(form->windowTitle(), "Настройка ЗУЛАН");
        EXPECT_EQ(form->width(), TOptionsForm::DesignedWidth);
        EXPECT_EQ(form->L_Msg->text(), NotLoadedStatus);
        EXPECT_FALSE(form->FGB_Kont1->isEnabled());
        EXPECT_FALSE(form->FGB_Kont2->isEnabled());
        EXPECT_EQ(form->FGB_Kont1->title(), "Контур 1 - Отсутствует");
        EXPECT_EQ(form->FGB_Kont2->title(), "Контур 2 - Отсутствует");
        EXPECT_TRUE(form->FRB_Art1->isChecked());
        for (const QString n : {"1", "2"}) {
            EXPECT_EQ(coefficient("FSEF_Pk" + n)->value(), 0);
            EXPECT_EQ(list("FCB_Tnorm" + n)->count(), 0);
            EXPECT_EQ(list("FCB_PumpCfg" + n)->currentIndex(), -1);
            EXPECT_EQ(box("FSEI_Tnorm25obr" + n)->value(), 18);
            EXPECT_EQ(box("FSEI_Tnorm25obr" + n)->maximum(), 125);
            EXPECT_EQ(box("FSEI_MinKontrTemp" + n)->value(), 0);
            EXPECT_EQ(box("FSEI_MinKontrTemp" + n)->minimum(), -50);
            EXPECT_FALSE(shown("FSEI_29h" + n) || shown("L_29hText" + n) || shown("FSEI_OffTime" + n));
        }
        checked = true;
        form->close();
    });
    windows->MainForm->N8->trigger();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form->isVisible());
}

// Re-opened after a read changed its width, the window is centred over the
// main window: it is placed once filling it has set its width.
TEST_F(OptionsFormTest, ReopenedAfterAWidthChangeItIsCentred)
{
    start();
    windows->MainForm->show();
    // On the first opening, a two-circuit read widens the window before it is closed.
    ModalDriver::whenModal([&](QWidget*) {
        form->FRB_Art2->setChecked(true);
        readFromController();
        form->close();
    });
    windows->MainForm->N8->trigger();
    const int readWidth = form->width();

    QPoint offset;
    // On the second opening, measured while the form is modal, this is how far the form's centre
    // lies from the main window's centre.
    ModalDriver::whenModal([&](QWidget*) {
        offset = form->geometry().center() - windows->MainForm->geometry().center();
        form->close();
    });
    windows->MainForm->N8->trigger();
    EXPECT_EQ(form->width(), readWidth);
    EXPECT_LE(std::abs(offset.x()), 2) << offset.x(); // halves of odd sizes round
    EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
}

TEST_F(OptionsFormTest, EveryControlIsNamedForAssistiveTechnology)
{
    startShown();
    readFromController();
    QStringList specNames {"FRB_Art1", "FRB_Art2", "FB_Read", "FlatButton1", "L_Msg", "Label15", "FCB_Interval"};
    // Each per-circuit control exists twice, once with suffix 1 and once with suffix 2.
    for (const char* perCircuit : {"FGB_Kont", "FSEF_Pk", "FSEF_Ik", "FSEF_Dk", "FCB_PumpCfg", "L_29hText", "FSEI_29h",
                                   "L_OffTimeText", "FSEI_OffTime", "FSEI_Tnorm25pod", "FSEI_Tnorm25obr",
                                   "FSEI_MinKontrTemp", "L_TnormText", "FCB_Tnorm", "FB_Graf", "FB_GrafMag"})
        specNames << QString(perCircuit) + "1" << QString(perCircuit) + "2";
    for (const QString& name : specNames)
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name.toStdString();

    // Every named child, except Qt's internal qt_ ones, must give its object name as the
    // description a screen reader gets.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        // What a screen reader is told.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Description), w->objectName());
        const auto* label = qobject_cast<QLabel*>(w);
        // A label's own name is its text; a list on this platform names itself by its text and
        // points at its label, so the name set on the control is checked as well.
        if (w->isVisibleTo(form) && (!label || !label->text().isEmpty())) {
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty() && w->accessibleName().isEmpty());
        }
    }
    // Expected accessible names for a sample of controls. FGB_Kont1's name follows the title set
    // after a read.
    const std::pair<const char*, QString> names[] = {
        {"FSEF_Pk1", "П"},
        {"FSEF_Ik2", "И"},
        {"FSEF_Dk1", "Д"},
        {"FCB_Interval", "Интервал сохранения архива:"},
        {"FSEI_Tnorm25pod1", "Норма подачи при -25°C улицы (°C)"},
        {"FSEI_MinKontrTemp2", "Минимальная контр. температура (°C)"},
        {"FCB_Tnorm1", "Нормированная температура"},
        {"FCB_PumpCfg2", "Конфигурация насоса"},
        {"FSEI_OffTime2", "Время выключения (ч)"},
        {"FSEI_29h2", "Время включения (ч)"}, // follows its label's run-time caption
        {"FGB_Kont1", "Контур 1 - ТЕПЛО"},
        {"FlatButton1", "Записать настройки ЗУЛАН"},
    };
    for (const auto& [name, accessible] : names)
        EXPECT_EQ(control<QWidget>(name)->accessibleName(), accessible) << name;
}

TEST_F(OptionsFormTest, ReadFillsTheWindowByModification)
{
    struct Case
    {
        int model;
        int width;
        int interval; // the byte after the last circuit record
    };
    // A one-circuit controller keeps its interval at byte 43, right after circuit 1's record at
    // 32..42. A two-circuit controller keeps it at byte 54, after circuit 2's record at 43..53.
    for (const Case c : {Case {1, 345, 43}, Case {2, 686, 54}}) {
        SCOPED_TRACE(c.model);
        startShown(c.model);
        readFromController();

        // A read asks for each of the 96 blocks of 0..767 once, in order, with no retries, and it
        // closes the port afterwards.
        EXPECT_EQ(requestAddresses(controller->requestLog(), 'R'), blocksBelow(768));
        EXPECT_EQ(controller->requestLog().size(), 96);
        EXPECT_EQ(form->Model, c.model);
        EXPECT_EQ(form->width(), c.width);
        EXPECT_EQ(form->FCB_Interval->currentIndex(), int(image[Config + c.interval]));
        EXPECT_EQ(form->L_Msg->text(), "");
        EXPECT_TRUE(form->FB_Read->isEnabled());
        EXPECT_FALSE(portOpen());

        // Circuit 1: heating by the schedule, the pump on the controller's algorithm.
        EXPECT_EQ(text("FGB_Kont1"), "Контур 1 - ТЕПЛО");
        EXPECT_EQ(text("L_TnormText1"), "помещения");
        EXPECT_DOUBLE_EQ(coefficient("FSEF_Pk1")->value(), 2.5);
        EXPECT_EQ(coefficient("FSEF_Dk1")->value(), 10);
        EXPECT_EQ(coefficient("FSEF_Ik1")->value(), 30);
        EXPECT_EQ(list("FCB_Tnorm1")->count(), 23);
        EXPECT_EQ(list("FCB_Tnorm1")->currentText(), "по графику");
        EXPECT_EQ(list("FCB_PumpCfg1")->currentIndex(), 3);
        EXPECT_FALSE(shown("FSEI_29h1") || shown("L_29hText1") || shown("FSEI_OffTime1") || shown("L_OffTimeText1"));
        EXPECT_EQ(box("FSEI_Tnorm25pod1")->value(), 95);
        EXPECT_EQ(box("FSEI_Tnorm25obr1")->value(), 70);
        EXPECT_EQ(box("FSEI_MinKontrTemp1")->value(), -2);
        EXPECT_TRUE(enabled("FSEI_Tnorm25pod1") && enabled("FSEI_Tnorm25obr1") && enabled("FSEI_MinKontrTemp1"));
        EXPECT_TRUE(enabled("FB_Graf1"));
        EXPECT_FALSE(enabled("FB_GrafMag1"));

        if (c.model == 1) {
            EXPECT_FALSE(form->FGB_Kont2->isEnabled());
            EXPECT_EQ(text("FGB_Kont2"), "Контур 2 - Отсутствует");
        } else {
            // Circuit 2: hot water at 55 °C, the pump on a clock.
            EXPECT_TRUE(form->FGB_Kont2->isEnabled());
            EXPECT_EQ(text("FGB_Kont2"), "Контур 2 - ГВС");
            EXPECT_EQ(text("L_TnormText2"), "горячей воды");
            EXPECT_EQ(list("FCB_Tnorm2")->count(), 53);
            EXPECT_EQ(list("FCB_Tnorm2")->currentText(), "55°C");
            EXPECT_TRUE(shown("FSEI_29h2") && shown("FSEI_OffTime2") && shown("L_OffTimeText2"));
            EXPECT_EQ(text("L_29hText2"), "Время включения (ч)");
            EXPECT_EQ(box("FSEI_29h2")->maximum(), 23);
            EXPECT_EQ(box("FSEI_29h2")->value(), 6);
            EXPECT_EQ(box("FSEI_OffTime2")->value(), 23);
            EXPECT_FALSE(enabled("FSEI_Tnorm25pod2") || enabled("FSEI_Tnorm25obr2") || enabled("FSEI_MinKontrTemp2"));
            EXPECT_FALSE(enabled("FB_GrafMag2"));
            EXPECT_TRUE(enabled("FB_Graf2"));
        }
        // A good read shows no message box.
        EXPECT_TRUE(messages.texts().isEmpty());
    }
}

TEST_F(OptionsFormTest, ReadFailingAt400LeavesNothingLoaded)
{
    startShown();
    // A good read comes first, so Loaded starts out true. Then block 400 goes silent, and the log
    // is cleared so that the failed read can be seen on its own.
    readFromController();
    ControllerFaults faults;
    faults.silentAddress = 400;
    controller->setFaults(faults);
    controller->clearRequestLog();
    form->FB_Read->click();

    // A failed read drops what was loaded instead of keeping the earlier block, and it reports
    // only in the status line.
    EXPECT_FALSE(form->Loaded);
    // 400 is the last address asked for, so the read stops at the silent block.
    EXPECT_EQ(requestAddresses(controller->requestLog(), 'R').last(), 400);
    EXPECT_EQ(form->L_Msg->text(), NotLoadedStatus);
    EXPECT_FALSE(form->FGB_Kont1->isEnabled() || form->FGB_Kont2->isEnabled());
    EXPECT_EQ(text("FGB_Kont1"), "Контур 1 - Отсутствует");
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(portOpen());
}

TEST_F(OptionsFormTest, InvalidCircuitKindIsNotLoadedAndNotWritten)
{
    // 3 is a circuit kind that the form does not accept for circuit 1.
    image[Config + 32] = 3;
    startShown();
    form->FB_Read->click();

    EXPECT_EQ(form->L_Msg->text(), "Не правильно установлен тип схемы");
    EXPECT_FALSE(form->Loaded);
    // The circuit group stays enabled, but the read does not count as loaded.
    EXPECT_TRUE(form->FGB_Kont1->isEnabled());
    EXPECT_FALSE(enabled("FB_Graf1")); // a schedule without limits cannot be edited
    EXPECT_EQ(text("FGB_Kont2"), "Контур 2 - Отсутствует");

    // Writing without a load is refused with a message and sends nothing; the log still holds only
    // the 96 reads.
    form->FlatButton1->click();
    EXPECT_EQ(messages.texts(), QStringList {NotLoaded});
    EXPECT_EQ(controller->requestLog().size(), 96);
}

TEST_F(OptionsFormTest, ModificationChangedSinceTheRead)
{
    startShown(1);
    readFromController();
    // Switching to two circuits after a one-circuit read makes the write refuse.
    form->FRB_Art2->setChecked(true);
    form->FlatButton1->click();
    EXPECT_EQ(messages.texts(), QStringList {ModelMismatch});
    EXPECT_EQ(controller->requestLog().size(), 96);

    // Opening the window again refills it from the same block as a two-circuit controller.
    form->hide();
    // Showing the window again reparses the same block as two circuits. The one-circuit interval
    // at byte 43 is then read as circuit 2's kind.
    form->show();
    EXPECT_EQ(form->Model, 2);
    EXPECT_EQ(form->width(), 686);
    EXPECT_EQ(text("FGB_Kont2"), "Контур 2 - ГВС"); // byte 43, the interval of a one-circuit controller
    // Now the write goes through with no new message and sends all 96 blocks.
    form->FlatButton1->click();
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(requestAddresses(controller->requestLog(), 'W'), blocksBelow(768));
}

TEST_F(OptionsFormTest, WriteChangesExactlyTheEditedBytes)
{
    startShown();
    readFromController();
    QByteArray expected = image.mid(Config, ConfigBlock::Size);
    // expected starts as the block read from the controller. Each edit below sets the byte it must
    // change, by offset within the block; coefficients, for example, are stored times ten, so 3.7
    // becomes 37.
    const auto expect = [&](int address, int value) { expected[address] = char(value); };

    choose("FCB_Interval", 2);                           expect(54, 2);
    // Circuit 1, heating.
    coefficient("FSEF_Pk1")->setValue(3.7);              expect(33, 37);
    coefficient("FSEF_Dk1")->setValue(12);               expect(34, 12);
    coefficient("FSEF_Ik1")->setValue(45);               expect(35, 45);
    choose("FCB_Tnorm1", 5);                             expect(36, 14);
    box("FSEI_Tnorm25pod1")->setValue(100);              expect(37, 100);
    box("FSEI_Tnorm25obr1")->setValue(65);               expect(38, 65);
    // The minimum control temperature is stored plus 50, so -50 stores 0 and 50 stores 100.
    box("FSEI_MinKontrTemp1")->setValue(-50);            expect(39, 0);
    choose("FCB_PumpCfg1", 7);                           expect(40, 7);
    // Pump mode 7 shows the switch-on box, whose value goes to byte 41.
    ASSERT_TRUE(shown("FSEI_29h1"));
    box("FSEI_29h1")->setValue(35);                      expect(41, 35);
    // Circuit 2, hot water.
    coefficient("FSEF_Pk2")->setValue(2.5);              expect(44, 25);
    coefficient("FSEF_Dk2")->setValue(7);                expect(45, 7);
    coefficient("FSEF_Ik2")->setValue(255);              expect(46, 255);
    // Index i of the hot water list is 19 + i °C, so index 52 stores 71.
    choose("FCB_Tnorm2", 52);                            expect(47, 71);
    box("FSEI_Tnorm25pod2")->setValue(120);              expect(48, 120);
    box("FSEI_Tnorm25obr2")->setValue(18);               expect(49, 18);
    box("FSEI_MinKontrTemp2")->setValue(50);             expect(50, 100);
    box("FSEI_29h2")->setValue(7);                       expect(52, 7);
    box("FSEI_OffTime2")->setValue(22);                  expect(53, 22);
    // A typed value outside the range counts as its end.
    box("FSEI_Tnorm25obr1")->findChild<QLineEdit*>()->setText("300"); expect(38, 125);
    // The schedule and curve windows edit the block in place.
    form->Block.weekTable(2)[25] = 40;                    expect(536 + 25, 40);
    // These edits stand in for the schedule and curve windows: week table 2 begins at block offset
    // 536, and mains curve 1 begins at offset 64.
    form->Block.mainsCurve(1)[52] = 73;                   expect(64 + 52, 73);
    form->FlatButton1->click();

    EXPECT_EQ(form->L_Msg->text(), "");
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(controllerConfig(), expected);
    // The window never edits bytes 8..31 of the block, and they come back unchanged.
    EXPECT_EQ(controllerConfig().mid(8, 24), image.mid(Config + 8, 24));
    // Nothing outside the configuration area moved either.
    QByteArray expectedImage = image;
    expectedImage.replace(Config, ConfigBlock::Size, expected);
    EXPECT_TRUE(controller->image() == expectedImage);
    // The whole block is written, all 96 blocks in order, not only the changed ones.
    EXPECT_EQ(requestAddresses(controller->requestLog(), 'W'), blocksBelow(768));
    EXPECT_TRUE(form->Loaded);
    EXPECT_FALSE(portOpen());

    // Closed, opened again and read again, the window shows what was written.
    form->close();
    form->show();
    // A second read shows that the written values come back from the controller.
    readFromController();
    EXPECT_DOUBLE_EQ(coefficient("FSEF_Pk1")->value(), 3.7);
    EXPECT_EQ(list("FCB_PumpCfg1")->currentIndex(), 7);
    EXPECT_EQ(box("FSEI_29h1")->value(), 35);
    EXPECT_EQ(box("FSEI_MinKontrTemp1")->value(), -50);
}

// A stored code outside its list leaves the list without a selection; writing
// must not turn that into a made-up code (18, 8 or 255).
TEST_F(OptionsFormTest, ListsWithoutASelectionKeepTheirBytes)
{
    image[Config + 32] = 2;  // circuit 1 mains
    image[Config + 36] = 10; // "0°C"
    image[Config + 47] = 5;  // hot water: outside 19..71
    image[Config + 51] = 12; // no pump mode
    image[Config + 54] = 9;  // no interval
    startShown();
    readFromController();

    EXPECT_EQ(text("FGB_Kont1"), "Контур 1 - МАГИСТРАЛЬ");
    EXPECT_EQ(list("FCB_Tnorm1")->currentText(), "0°C");
    EXPECT_FALSE(enabled("FSEI_Tnorm25pod1") || enabled("FSEI_Tnorm25obr1"));
    EXPECT_TRUE(enabled("FSEI_MinKontrTemp1") && enabled("FB_GrafMag1"));
    EXPECT_EQ(list("FCB_Tnorm2")->currentIndex(), -1);
    EXPECT_EQ(list("FCB_PumpCfg2")->currentIndex(), -1);
    EXPECT_FALSE(shown("FSEI_29h2"));
    EXPECT_EQ(form->FCB_Interval->currentIndex(), -1);

    form->FlatButton1->click();
    // A write after such a read puts back exactly the bytes that were read, while still sending
    // all 96 blocks.
    EXPECT_EQ(controllerConfig(), image.mid(Config, ConfigBlock::Size));
    EXPECT_EQ(requestAddresses(controller->requestLog(), 'W').size(), 96);
}

TEST_F(OptionsFormTest, PumpModeShowsAndStoresItsParameters)
{
    image[Config + 52] = 40; // circuit 2 by the clock, switch-on "hour" 40
    startShown();
    readFromController();

    // Shown in a box of 0..23, and stored as shown.
    EXPECT_EQ(box("FSEI_29h2")->value(), 23);
    // An out-of-range hour is shown as the box's maximum, 23, and the block already holds 23 right
    // after the read.
    EXPECT_EQ(form->Block.field(2, CircuitField::PumpOn), 23);

    choose("FCB_PumpCfg2", 7);
    EXPECT_TRUE(shown("FSEI_29h2") && shown("L_29hText2"));
    EXPECT_FALSE(shown("FSEI_OffTime2") || shown("L_OffTimeText2"));
    EXPECT_EQ(text("L_29hText2"), "Температура включения (°C)");
    // Mode 7 turns the first box into a switch-on temperature of up to 50 and hides the off time.
    EXPECT_EQ(box("FSEI_29h2")->maximum(), 50);
    box("FSEI_29h2")->setValue(45);
    EXPECT_EQ(form->Block.field(2, CircuitField::PumpOn), 45);

    choose("FCB_PumpCfg2", 2);
    EXPECT_TRUE(shown("FSEI_OffTime2") && shown("L_OffTimeText2"));
    EXPECT_EQ(text("L_29hText2"), "Время включения (ч)");
    // Back in a clock mode, the 45 it held is cut to the hour limit of 23.
    EXPECT_EQ(form->Block.field(2, CircuitField::PumpOn), 23);
    box("FSEI_OffTime2")->setValue(5);
    EXPECT_EQ(form->Block.field(2, CircuitField::OffTime), 5);

    choose("FCB_PumpCfg2", 3);
    EXPECT_FALSE(shown("FSEI_29h2") || shown("L_29hText2") || shown("FSEI_OffTime2"));
    // The closed box shows its longest mode whole.
    for (const char* name : {"FCB_PumpCfg1", "FCB_PumpCfg2"}) {
        QComboBox* mode = list(name);
        QStyleOptionComboBox option;
        option.initFrom(mode);
        // The edit field of each closed pump list must be as wide as the widest item text in the
        // list's font, so that no mode is cut short.
        const QRect field = mode->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, mode);
        for (int i = 0; i < mode->count(); ++i)
            EXPECT_GE(field.width(), mode->fontMetrics().horizontalAdvance(mode->itemText(i))) << name << " " << i;
    }
}

// The line dies at block 400 of the write: the box says so, names the backup and
// asks whether to write it back; "Да" puts the old settings back once the line
// is there again, "Нет" leaves the controller half written.
TEST_F(OptionsFormTest, WriteFailingAt400OffersTheBackup)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Да" : "Нет");
        // The captured question box is answered with Да when yes is true and with Нет otherwise.
        MessageCapture answers(yes);
        // Each round starts with no backups, so the single backup found afterwards belongs to this
        // round.
        for (const QString& name : backups())
            QFile::remove(dir.filePath("Data/" + name));
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=200\r\n"); // a dead block costs less
        startShown();
        readFromController();
        coefficient("FSEF_Pk1")->setValue(4.2);
        // A change past block 400, so that the half-written state differs from the new block.
        form->Block.weekTable(1)[150] = 25; // address 430, past the failure
        // The backup read passes; the write then finds the line dead at 400 for
        // both attempts, and alive again afterwards.
        int attemptsAt400 = 0;
        // Arms the fault only at the first write of block 0. After that, attemptsAt400 stays
        // nonzero, so the write-back of the backup, which starts at 0 again, runs on a healthy
        // line. The second attempt at 400, the last one DirectRepeat=2 allows, clears the fault.
        controller->setRequestObserver([&, this](const RequestLogEntry& entry) {
            if (entry.command == 'W' && entry.address == 0 && attemptsAt400 == 0) {
                ControllerFaults faults;
                faults.silentAddress = 400;
                controller->setFaults(faults);
            }
            if (entry.command == 'W' && entry.address == 400 && ++attemptsAt400 == 2)
                controller->setFaults({});
        });
        form->FlatButton1->click();
        controller->setRequestObserver({});

        EXPECT_EQ(form->L_Msg->text(), WriteError);
        ASSERT_EQ(backups().size(), 1);
        const QString backup = dir.filePath("Data/" + backups().front());
        // Да leads to a second box that confirms the write-back; Нет shows only the question.
        ASSERT_EQ(answers.shown().size(), yes ? 2u : 1u);
        EXPECT_EQ(answers.shown()[0].icon, MessageBox::Icon::Question);
        EXPECT_EQ(answers.shown()[0].text,
                  WriteError + "\rЗапись прервана на блоке по адресу 400–407 (код ошибки связи 3): прибор хранит часть "
                               "новых настроек и часть прежних.\rПрежние настройки прибора сохранены в файле\r" + backup
                      + "\rЗаписать их обратно в прибор сейчас?");
        const QList<std::uint16_t> written = requestAddresses(controller->requestLog(), 'W');
        // The first 50 writes are blocks 0..392, all of them before the failure.
        EXPECT_EQ(written.mid(0, 50), blocksBelow(400));
        if (yes) {
            EXPECT_EQ(answers.shown()[1].text,
                      "Прежние настройки записаны в прибор и проверены.\rОни взяты из файла\r" + backup);
            EXPECT_EQ(controllerConfig(), image.mid(Config, ConfigBlock::Size));
            // The write-back sends all 96 blocks, and the controller again holds the original
            // block.
            EXPECT_EQ(written.mid(written.size() - 96), blocksBelow(768));
        } else {
            // With Нет, the only writes after the failure are the retries at 400. The controller
            // therefore holds 4.2, stored as 42, at byte 33, and the old bytes from 400 on.
            EXPECT_EQ(QSet<std::uint16_t>(written.begin() + 50, written.end()), QSet<std::uint16_t> {400});
            const QByteArray config = controllerConfig();
            EXPECT_EQ(std::uint8_t(config[33]), 42);
            EXPECT_EQ(config.mid(400), image.mid(Config + 400, 368));
        }
        // The window keeps what the user asked for.
        EXPECT_EQ(form->Block.field(1, CircuitField::Pk), 42);
        EXPECT_TRUE(form->Loaded);
        EXPECT_TRUE(form->FlatButton1->isEnabled());
        EXPECT_FALSE(portOpen());
    }
}

// A controller that acknowledges a write and keeps its old bytes is caught by
// the read-back, shown as a step of its own.
TEST_F(OptionsFormTest, ReadBackCatchesAnIgnoredWrite)
{
    MessageCapture answers(false);
    startShown();
    readFromController();
    form->Block.weekTable(2)[0] = std::uint8_t(form->Block.weekTable(2)[0] + 1); // address 536
    ControllerFaults faults;
    faults.ignoredWriteAddress = 536;
    controller->setFaults(faults);
    // A zero-interval timer polls the status line while the write runs. It keeps the text before
    // ':' as the step name, and each name only once.
    QStringList steps;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString step = form->L_Msg->text().section(':', 0, 0);
        if (!step.isEmpty() && !steps.contains(step))
            steps << step;
    });
    watch.start(0);
    form->FlatButton1->click();
    watch.stop();

    EXPECT_EQ(steps, QStringList({"Чтение настроек", "Запись настроек", "Проверка записи"}));
    EXPECT_EQ(form->L_Msg->text(), WriteError);
    ASSERT_EQ(answers.texts().size(), 1);
    EXPECT_TRUE(answers.texts()[0].startsWith(
        WriteError + "\rПроверка записи: прибор хранит не то, что записано, в блоке по адресу 536–543.\r"))
        << answers.texts()[0].toStdString();
    // Three full reads took place: the test's own read, the backup read before the write, and the
    // read-back after it.
    EXPECT_EQ(requestAddresses(controller->requestLog(), 'R').size(), 3 * 96);
}

TEST_F(OptionsFormTest, ShiftReadLoadsADumpWithoutThePort)
{
    QByteArray dump = image;
    // Byte 33 = 99, so circuit 1's coefficient in the dump reads 9.9.
    dump[Config + 33] = 99;
    dir.writeFile("Data/site.zls", dump);
    // This dump is one byte short of the configuration's end.
    dir.writeFile("Data/short.zls", dump.left(Config + ConfigBlock::Size - 1));
    startShown();

    ShiftKey::setOverride(true);
    QString initialFolder;
    answerFileDialog(dir.filePath("Data/site.zls"), &initialFolder);
    form->FB_Read->click();

    // The dialog opens in the program's Data folder.
    EXPECT_EQ(initialFolder, QDir(dir.filePath("Data")).absolutePath());
    EXPECT_TRUE(form->Loaded);
    EXPECT_DOUBLE_EQ(coefficient("FSEF_Pk1")->value(), 9.9);
    EXPECT_TRUE(form->FB_Read->isEnabled() && form->FlatButton1->isEnabled());
    // Nothing is sent to the controller or asked of it.
    EXPECT_TRUE(controller->requestLog().isEmpty());
    EXPECT_TRUE(controller->receivedBytes().isEmpty());
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(messages.texts().isEmpty());

    // Too short to hold the whole configuration: refused, and the block stays as it was.
    const ConfigBlock before = form->Block;
    answerFileDialog(dir.filePath("Data/short.zls"));
    form->FB_Read->click();
    // The file is refused with a message that names it, and both the block and Loaded stay as they
    // were.
    EXPECT_EQ(messages.texts(), QStringList {"Ошибка при открытии файла " + dir.filePath("Data/short.zls")});
    EXPECT_TRUE(form->Block == before);
    EXPECT_TRUE(form->Loaded);
}

// Each write first keeps what the controller holds; loading that file and writing it undoes the write.
TEST_F(OptionsFormTest, BackupUndoesAWrite)
{
    const QByteArray original = image.mid(Config, ConfigBlock::Size);
    startShown();
    readFromController();
    coefficient("FSEF_Pk1")->setValue(9.1);
    form->FlatButton1->click();
    ASSERT_NE(controllerConfig(), original);
    ASSERT_EQ(backups().size(), 1);
    const QString first = backups().front();
    // Backup names start with №, then the device number of the generated image, then '-'.
    EXPECT_TRUE(first.startsWith("№" + ImageGenerator().deviceNumber() + "-")) << first.toStdString();

    // Loading the first backup brings its value, 2.5, back into the window.
    loadDump(dir.filePath("Data/" + first));
    EXPECT_DOUBLE_EQ(coefficient("FSEF_Pk1")->value(), 2.5);
    form->FlatButton1->click();
    EXPECT_EQ(controllerConfig(), original);

    // The second write kept its own backup; the first one is untouched.
    ASSERT_EQ(backups().size(), 2);
    EXPECT_EQ(dir.readFile("Data/" + first).mid(Config, ConfigBlock::Size), original);
    // Picks the backup that is not first, whichever way the names sort.
    const QString second = backups().at(backups().indexOf(first) == 0 ? 1 : 0);
    // The second backup holds what the first write left behind: 9.1, stored as 91.
    EXPECT_EQ(std::uint8_t(dir.readFile("Data/" + second)[Config + 33]), 91);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(OptionsFormTest, PortThatCannotBeOpenedIsReported)
{
    startShown();
    readFromController();
    // COM2 becomes a link to a path that does not exist, so opening that port fails.
    QFile::link("/nonexistent/tty", dir.filePath("ports/COM2"));
    windows->MainForm->CB_ComPort->setCurrentIndex(1);
    coefficient("FSEF_Pk1")->setValue(1.2);

    form->FlatButton1->click();
    form->FB_Read->click();
    const QString portError = "Ошибка при инициализации COM порта.\r/nonexistent/tty: устройство отсутствует";
    // Both the write and the read report the port error. Neither one sends a request, so the log
    // still holds only the first read's 96 requests.
    ASSERT_EQ(messages.texts().size(), 2);
    for (const QString& text : messages.texts())
        EXPECT_TRUE(text.startsWith(portError)) << text.toStdString();
    EXPECT_EQ(form->Block.field(1, CircuitField::Pk), 12); // collected before the port was tried
    EXPECT_TRUE(form->Loaded);
    EXPECT_EQ(controller->requestLog().size(), 96);
}

// The close box or Esc during a read stops it before the next block and closes
// the window. During a write the window waits: once the first block is on its
// way the write runs to its end and is read back, and then the window closes.
// Asked for during the backup read before a write, nothing is written.
TEST_F(OptionsFormTest, ClosingDuringATransfer)
{
    // The outcome that each case expects.
    enum class Then { WrittenWhole, NotWritten, ReadStopped };
    struct Case
    {
        const char* name;
        bool write;
        char command; // of the request during which the close comes
        bool escape;
        Then then;
    };
    for (const Case c : {Case {"Esc during a write", true, 'W', true, Then::WrittenWhole},
                         Case {"close box during a write", true, 'W', false, Then::WrittenWhole},
                         Case {"Esc during the backup read", true, 'R', true, Then::NotWritten},
                         Case {"Esc during a read", false, 'R', true, Then::ReadStopped}}) {
        SCOPED_TRACE(c.name);
        // messages keeps growing over the rounds, so each round checks only the messages it added.
        const qsizetype shownBefore = messages.texts().size();
        startShown();
        if (c.write) {
            readFromController();
            controller->clearRequestLog();
            coefficient("FSEF_Pk1")->setValue(4.2);
            // Sets byte 500 to 1, a change past 384 that reaches the controller only if the write
            // runs to its end.
            form->Block.set(500, 1);
        }
        // Asked for while the controller serves block 384; the window sees it before the next block.
        // Late in the write it must still be open.
        bool asked = false;
        // Set from a queued call on the form, it tells whether the window was still shown when the
        // last block, 760, was written.
        std::atomic<bool> openLate {false};
        // The observer runs for each request the controller serves. The close is queued on the
        // form so that it is handled in the form's event processing, which comes before the next
        // block.
        controller->setRequestObserver([&, this](const RequestLogEntry& entry) {
            if (entry.command == 'W' && entry.address == 760)
                QMetaObject::invokeMethod(form, [&, this] { openLate = form->isVisible(); }, Qt::QueuedConnection);
            // std::exchange sets asked and returns its old value, so only the first matching
            // request at 384 queues a close.
            if (entry.command != c.command || entry.address != 384 || std::exchange(asked, true))
                return;
            QMetaObject::invokeMethod(form, [this, escape = c.escape] {
                if (escape) // through the window system's path, to whatever has the focus
                    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
                else
                    form->close();
            }, Qt::QueuedConnection);
        });
        (c.write ? form->FlatButton1 : form->FB_Read)->click();
        controller->setRequestObserver({});

        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(portOpen());
        // The last bytes of the session, +++ATZ\r, may still be on their way, so the test waits
        // for them before reading the log.
        EXPECT_TRUE(ModalDriver::waitUntil([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
        const QList<std::uint16_t> written = requestAddresses(controller->requestLog(), 'W');
        const QList<std::uint16_t> read = requestAddresses(controller->requestLog(), 'R');
        switch (c.then) {
        case Then::WrittenWhole:
            EXPECT_TRUE(openLate);
            EXPECT_EQ(written, blocksBelow(768));
            // The log was cleared before the write, so the two full reads seen here are the backup
            // read before the write and the read-back after it.
            EXPECT_EQ(read, blocksBelow(768) + blocksBelow(768));
            EXPECT_TRUE(messages.texts().mid(shownBefore).isEmpty());
            // 4.2 stored as 42 and byte 500 holding 1 show that the whole new block arrived.
            EXPECT_EQ(std::uint8_t(controllerConfig()[33]), 42);
            EXPECT_EQ(controllerConfig()[500], 1);
            EXPECT_EQ(form->L_Msg->text(), "");
            EXPECT_TRUE(form->Loaded);
            break;
        case Then::NotWritten:
            EXPECT_TRUE(written.isEmpty());
            // The read stops after block 384, where the close was asked for, so 49 blocks were
            // read and none written.
            EXPECT_EQ(read, blocksBelow(392));
            EXPECT_EQ(messages.texts().mid(shownBefore),
                      QStringList {WriteError + "\rЗапись отменена до её начала: настройки прибора не изменены."});
            EXPECT_EQ(controllerConfig(), image.mid(Config, ConfigBlock::Size));
            EXPECT_TRUE(form->Loaded);
            break;
        case Then::ReadStopped:
            EXPECT_EQ(read, blocksBelow(392));
            EXPECT_FALSE(form->Loaded);
            EXPECT_TRUE(messages.texts().mid(shownBefore).isEmpty());
            break;
        }
        // It opens again as usual.
        form->show();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->FB_Read->isEnabled());
    }
}

} // namespace

/*
 * End-to-end tests of reading statistics through the real main window against a VirtualController
 * linked as port 1. Each test builds the windows, answers the interval or file dialog through
 * ModalDriver, and presses the read button. It then checks the table, the labels, the captured
 * messages, the dump files in Data and the controller's request log. The fixture pins Shift as
 * released and writes Settings.ini in its constructor. Port reads need startController();
 * file-mode and port-failure tests use openWindows() alone. useShortTimeouts() is called after the
 * windows are open and still shortens that read's waits.
 */
#include "AppWindows.h"
#include "ArchiveRecords.h"
#include "ArchiveRows.h"
#include "DumpFile.h"
#include "EntryRow.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "MessageCapture.h"
#include "ModalDriver.h"
#include "ShiftKey.h"
#include "StatsTableModel.h"
#include "StatusPanel.h"
#include "TMainForm.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Final message of a completed read; tests compare the whole captured list against it.
const QString Success = "Чтение статистики успешно завершено.";
// The carriage-return separators are part of the expected box text; Shorted is appended to it when
// the request comes back echoed.
const QString LinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";
const QString Shorted = "\r\rВозможно замкнуты линии RxD и TxD в соеденительном кабеле.";

// One request per 8 bytes of configuration; a whole read logs this many plus four per archive
// slot.
constexpr int ConfigBlocks = 96;

class StatisticsReadTest : public ::testing::Test
{
protected:
    StatisticsReadTest()
        : image(ImageGenerator().generate())
    {
        // Shift pinned as released, so FB_Read reads the port instead of opening the file dialog;
        // the destructor lifts the override.
        ShiftKey::setOverride(false);
        // A healthy line answers at once whatever the bound, and a generous bound keeps
        // a loaded machine from turning a slow reply into a retry.
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=1000\r\n");
    }

    // Short waits keep the dead-line cases quick: 2 attempts, 3 polls a byte.
    void useShortTimeouts()
    {
        dir.writeFile("Settings.ini", "[Hardware]\r\nDirectRepeat=2\r\nDirectTimeout=20\r\n");
    }
    ~StatisticsReadTest() override { ShiftKey::setOverride(std::nullopt); }

    void startController()
    {
        // Controller at bus address 0; linkAs ties it to port 1 under the program directory.
        controller = std::make_unique<VirtualController>(image, 0);
        ASSERT_TRUE(controller->start());
        ASSERT_TRUE(controller->linkAs(dir.programDir(), 1));
        openWindows();
    }
    void openWindows()
    {
        windows = std::make_unique<AppWindows>(dir.programDir());
        // Non-owning: the form lives and dies with windows.
        form = windows->MainForm;
        form->show();
    }

    // Presses "Прочитать статистику" and answers the interval dialog.
    void readLive(bool wholeArchive = true, QDate start = {}, QDate end = {})
    {
        // The interval values are copied into the callback, which answers the TReadForm that
        // FB_Read opens.
        ModalDriver::whenModal([=, this](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            answerReadInterval(*dialog, ReadInterval{wholeArchive, start, end});
        });
        // click() returns only after the whole read, final message included, so results can be
        // checked right away.
        form->FB_Read->click();
    }

    QStringList dumps() const
    {
        // A Data entry that is missing or not a folder lists as empty.
        return QDir(dir.filePath("Data")).entryList({"*.zls"}, QDir::Files);
    }

    // Answers the file dialog of a read started with Shift held, with `path`.
    void answerFileDialogWith(const QString& path)
    {
        // Shift held sends FB_Read to the file dialog instead of the port.
        ShiftKey::setOverride(true);
        // The dialog may still be listing its folder when it comes up; answer it
        // until it has taken the file.
        m_fileAnswer = [this, path](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialogFolder = dialog->directory().absolutePath();
                // Typed as a user would: selectFile() leaves a focused name field alone.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                // Any other modal widget is closed unanswered.
                modal->close();
            }
            // While a modal is still up, the answer is queued again, so a dialog that has not yet
            // taken the file is answered once more.
            if (QApplication::activeModalWidget())
                ModalDriver::whenModal(m_fileAnswer);
        };
        ModalDriver::whenModal(m_fileAnswer);
    }

    QByteArray image;
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    TMainForm* form = nullptr;
    QString dialogFolder; // where the file dialog opened

private:
    // Kept as a member so the closure outlives each ModalDriver call and can re-register itself.
    std::function<void(QWidget*)> m_fileAnswer;
};

TEST_F(StatisticsReadTest, WholeReadFillsTheTableAndKeepsADump)
{
    startController();
    const QDateTime before = QDateTime::currentDateTime();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({Success}));
    // Rows computed straight from the image for the interval over the first N slots, here all of
    // them.
    const std::vector<QStringList> expected = expectedRows(image, ReadInterval {}, Archive::SlotCount);
    // Guards against the table and the expectation matching by both being nearly empty.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(tableRows(form->table()), expected);
    EXPECT_EQ(form->EntryCount, expected.size());
    EXPECT_EQ(form->L_DevNum->text(), QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber()));
    EXPECT_TRUE(form->L_Title1->text().startsWith("Контур 1 - "));
    EXPECT_TRUE(form->L_Title2->text().startsWith("Контур 2 - "));
    // Each configuration block once plus four 8-byte blocks per slot; on a healthy line nothing is
    // repeated.
    EXPECT_EQ(controller->requestLog().size(), ConfigBlocks + 4 * Archive::SlotCount);

    // The dump holds exactly what the controller holds, at its own offsets.
    ASSERT_EQ(dumps().size(), 1);
    const QString name = dumps().front();
    // Either timestamp is accepted because the minute in the name may turn during the read.
    EXPECT_TRUE(name == DumpFile::fileName(form->L_DevNum->text(), before)
                || name == DumpFile::fileName(form->L_DevNum->text(), QDateTime::currentDateTime()))
        << name.toStdString();
    const QByteArray dump = dir.readFile("Data/" + name);
    ASSERT_EQ(dump.size(), MemoryImage::Size);
    // Only the archive, from FirstSlotAddress up to ConfigOffset, and the configuration region are
    // read; every other dump byte must stay zero.
    QByteArray mirrored(MemoryImage::Size, '\0');
    std::memcpy(mirrored.data() + Archive::FirstSlotAddress, image.constData() + Archive::FirstSlotAddress,
                MemoryImage::ConfigOffset - Archive::FirstSlotAddress);
    std::memcpy(mirrored.data() + MemoryImage::ConfigOffset, image.constData() + MemoryImage::ConfigOffset,
                MemoryImage::ConfigSize);
    EXPECT_TRUE(dump == mirrored);

    // The port was closed after the message: the controller saw the modem reset line.
    EXPECT_TRUE(ModalDriver::waitUntil([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
    EXPECT_FALSE(form->link().isPortOpen());
    EXPECT_FALSE(form->Panel1->isVisible());
    // After the read every control is enabled again, Stop included.
    for (QWidget* w : {form->FB_Read, form->FB_Sort, form->FB_Export, form->FB_Stop})
        EXPECT_TRUE(w->isEnabled());
}

TEST_F(StatisticsReadTest, IntervalReadFetchesOnlyTheBlocksItNeeds)
{
    startController();
    const QDate start = ImageGenerator().firstRecordDate().addDays(10);
    const ReadInterval interval {false, start, start.addDays(3)};
    readLive(false, interval.startDay, interval.endDay);

    EXPECT_EQ(messages.texts(), QStringList({Success}));
    const std::vector<QStringList> expected = expectedRows(image, interval, Archive::SlotCount);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tableRows(form->table()), expected);

    // Rebuilds the expected request order: all configuration blocks first, then for each slot
    // blocks 0 and 2, block 1 only if the first record is in the interval, and block 3 if either
    // record is. A slot whose record at +16 alone is in range is read as blocks 0, 2 and 3.
    QList<std::uint16_t> wanted;
    for (int offset = 0; offset < MemoryImage::ConfigSize; offset += 8)
        wanted << std::uint16_t(offset);
    for (int i = 0; i < Archive::SlotCount; ++i) {
        const auto* slot = reinterpret_cast<const std::uint8_t*>(image.constData() + Archive::slotAddress(i));
        const bool inFirst = interval.contains(slot);
        const bool inSecond = interval.contains(slot + 16);
        for (int block = 0; block < 4; ++block)
            if (block % 2 == 0 || (block == 1 && inFirst) || (block == 3 && (inFirst || inSecond)))
                wanted << std::uint16_t(Archive::slotAddress(i) + 8 * block);
    }
    QList<std::uint16_t> fetched;
    for (const RequestLogEntry& entry : controller->requestLog())
        fetched << entry.address;
    EXPECT_EQ(fetched, wanted);
    // An interval read must fetch strictly fewer blocks than a whole read.
    EXPECT_LT(fetched.size(), ConfigBlocks + 4 * Archive::SlotCount);
    EXPECT_TRUE(dumps().isEmpty());
}

TEST_F(StatisticsReadTest, IntervalWithoutRecordsLeavesOnlyTheHeader)
{
    startController();
    // Only the header row remains (row count 1), and success is still reported.
    readLive(false, QDate(2001, 1, 1), QDate(2001, 1, 2));
    EXPECT_EQ(messages.texts(), QStringList({Success}));
    EXPECT_EQ(form->table().tableRowCount(), 1);
    EXPECT_TRUE(dumps().isEmpty());
}

TEST_F(StatisticsReadTest, StopDuringConfigurationReadStopsAfterTheFirstSlot)
{
    startController();
    // The Stop click is queued while configuration is being read; the counts below show the read
    // still finishes configuration and slot 0 before it stops.
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        if (entry.address == 64)
            QMetaObject::invokeMethod(form->FB_Stop, "click", Qt::QueuedConnection);
    });
    readLive();

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(controller->requestLog().size(), ConfigBlocks + 4);
    // Header only: the one slot read before stopping adds no row.
    EXPECT_EQ(form->table().tableRowCount(), 1);
    ASSERT_EQ(dumps().size(), 1);
    const QByteArray dump = dir.readFile("Data/" + dumps().front());
    EXPECT_EQ(dump.mid(MemoryImage::ConfigOffset, MemoryImage::ConfigSize),
              image.mid(MemoryImage::ConfigOffset, MemoryImage::ConfigSize));
    EXPECT_EQ(dump.mid(Archive::FirstSlotAddress, Archive::SlotSize), image.mid(Archive::FirstSlotAddress, Archive::SlotSize));
    // Slot 1 was never requested and stays zero in the saved dump.
    EXPECT_EQ(dump.mid(Archive::slotAddress(1), Archive::SlotSize), QByteArray(Archive::SlotSize, '\0'));
    EXPECT_TRUE(form->StopRequested);
}

TEST_F(StatisticsReadTest, LinkErrorAtSlot100KeepsEarlierRowsAndNoDump)
{
    startController();
    ControllerFaults faults;
    // Silent from slot 100 on; short timeouts keep the failing attempts brief.
    faults.silentFromAddress = Archive::slotAddress(100);
    controller->setFaults(faults);
    useShortTimeouts();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({LinkError}));
    // Rows from slots 0 to 99 survive the link error.
    EXPECT_EQ(tableRows(form->table()), expectedRows(image, ReadInterval {}, 100));
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(ModalDriver::waitUntil([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
    EXPECT_FALSE(form->link().isPortOpen());
}

TEST_F(StatisticsReadTest, EchoingCableIsBlamedOnShortedLines)
{
    startController();
    form->setCircuitTitle(1, "Контур 1 - ТЕПЛО");
    ControllerFaults faults;
    // Each request comes back as sent, as it would over a cable with RxD tied to TxD.
    faults.echoRequest = true;
    controller->setFaults(faults);
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({LinkError + Shorted}));
    // An echo counts as a wrong reply code, which ends the read without a second attempt.
    EXPECT_EQ(controller->requestLog().size(), 1); // no retry after a wrong reply code
    EXPECT_EQ(form->table().tableRowCount(), 1);
    EXPECT_TRUE(form->L_DevNum->text().isEmpty());
    // A title set before the read survives because the read failed before identifying the device.
    EXPECT_EQ(form->L_Title1->text(), "Контур 1 - ТЕПЛО"); // the read ended before identifying
}

TEST_F(StatisticsReadTest, PortThatCannotBeOpenedIsReported)
{
    QDir().mkpath(dir.filePath("ports"));
    // COM2 is made a link to a device path that does not exist.
    QFile::link("/nonexistent/tty", dir.filePath("ports/COM2"));
    openWindows();
    // Index 1 selects COM2.
    form->CB_ComPort->setCurrentIndex(1);
    // Marker cell that a failed read must leave untouched.
    form->table().setCell(1, 1, "01.01.08 00:00");
    // Any dialog at all is a failure here: it is closed and reported.
    ModalDriver::whenModal([](QWidget* modal) { modal->close(); ADD_FAILURE() << "no dialog expected"; }, 3000);
    form->FB_Read->click();

    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("Ошибка инициализации COM порта.\r/nonexistent/tty: устройство отсутствует"))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(form->table().cell(1, 1), "01.01.08 00:00");
    EXPECT_FALSE(form->link().isPortOpen());
}

TEST_F(StatisticsReadTest, CancelledIntervalDialogLeavesThePortOpen)
{
    startController();
    form->table().setCell(1, 1, "01.01.08 00:00");
    ModalDriver::whenModal([](QWidget* modal) { qobject_cast<TReadForm*>(modal)->FB_Cancel->click(); });
    form->FB_Read->click();

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(form->table().cell(1, 1), "01.01.08 00:00");
    // Cancelling happens before any request: the port stays open and no modem reset is sent.
    EXPECT_TRUE(form->link().isPortOpen());
    EXPECT_TRUE(controller->requestLog().isEmpty());
    EXPECT_FALSE(controller->receivedBytes().contains("+++ATZ"));
}

TEST_F(StatisticsReadTest, FileModeLoadsADumpWithoutThePort)
{
    // The full controller image saved as a dump, to be loaded back.
    dir.writeFile("Data/saved.zls", image);
    openWindows();
    answerFileDialogWith(dir.filePath("Data/saved.zls"));
    form->FB_Read->click();

    EXPECT_EQ(messages.texts(), QStringList({Success}));
    // The file dialog opens in the program's Data folder.
    EXPECT_EQ(dialogFolder, QDir(dir.filePath("Data")).absolutePath());
    EXPECT_EQ(tableRows(form->table()), expectedRows(image, ReadInterval {}, Archive::SlotCount));
    EXPECT_EQ(form->L_DevNum->text(), QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber()));
    EXPECT_FALSE(form->link().isPortOpen());
    EXPECT_EQ(dumps(), QStringList({"saved.zls"}));
}

TEST_F(StatisticsReadTest, StoppedReadKeepsTheWholeDumpOfTheSameMinute)
{
    startController();
    readLive();
    ASSERT_EQ(dumps().size(), 1);
    const QString whole = dumps().front();
    const QByteArray wholeBytes = dir.readFile("Data/" + whole);

    // The second read is stopped at slot 10, within the same minute as the whole read.
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        if (entry.address == Archive::slotAddress(10))
            QMetaObject::invokeMethod(form->FB_Stop, "click", Qt::QueuedConnection);
    });
    readLive();
    ASSERT_EQ(dumps().size(), 2);
    // The whole dump is not overwritten by the stopped read.
    EXPECT_EQ(dir.readFile("Data/" + whole), wholeBytes);
    const QString partial = dumps().filter("неполный").value(0);
    // The stopped read's dump adds a suffix before .zls, so its name cannot collide with the whole
    // dump of the same minute.
    EXPECT_EQ(partial, whole.chopped(4) + "-неполный.zls");
    // Slot 11 was never read and stays zero.
    EXPECT_EQ(dir.readFile("Data/" + partial).mid(Archive::slotAddress(11), Archive::SlotSize),
              QByteArray(Archive::SlotSize, '\0'));
}

TEST_F(StatisticsReadTest, DumpThatCannotBeSavedIsReportedAfterTheSuccess)
{
    // A plain file named Data keeps the dump folder from being made, so saving fails.
    dir.writeFile("Data", "a file where the folder should be");
    startController();
    readLive();

    const QString label = form->L_DevNum->text();
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0], Success);
    // The save error follows the success message and names the full path under Data, starting with
    // the device label.
    EXPECT_TRUE(messages.texts()[1].startsWith("Ошибка при сохранении файла " + dir.programDir() + "Data/" + label))
        << messages.texts()[1].toStdString();
    EXPECT_TRUE(messages.texts()[1].endsWith(".zls\rNot a directory")) << messages.texts()[1].toStdString();
    EXPECT_EQ(tableRows(form->table()), expectedRows(image, ReadInterval {}, Archive::SlotCount));
}

// Closing the window used to hide it and leave the read running unseen for
// minutes, holding the port, before it saved a whole dump and the program ended.
TEST_F(StatisticsReadTest, ClosingTheWindowDuringAReadStopsItAndEndsTheProgram)
{
    startController();
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        // A queued close lands while slot 10 is being read.
        if (entry.address == Archive::slotAddress(10))
            QMetaObject::invokeMethod(form, "close", Qt::QueuedConnection);
    });
    // Started from inside the event loop, so the close is handled as in the running program, and
    // exec() returns 0 once the program ends.
    QTimer::singleShot(0, form, [this] { readLive(); });
    // Exit code 1 would fail the check on exec() below.
    QTimer::singleShot(60000, form, [] { QCoreApplication::exit(1); }); // a guard, never reached
    EXPECT_EQ(QApplication::exec(), 0);

    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(messages.texts().isEmpty());
    // Fewer than 20 slots were read before the close took effect.
    EXPECT_LT(controller->requestLog().size(), ConfigBlocks + 4 * 20);
    EXPECT_TRUE(form->StopRequested);
    EXPECT_EQ(dumps().filter("неполный").size(), 1);
    EXPECT_FALSE(form->link().isPortOpen());
    EXPECT_TRUE(ModalDriver::waitUntil([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
}

TEST_F(StatisticsReadTest, DeviceBytesAreShownAsPlainText)
{
    // The first 8 configuration bytes become markup-like text that must be shown literally.
    image.replace(MemoryImage::ConfigOffset, 8, "<u>1</u>");
    startController();
    ControllerFaults faults;
    // The link goes silent once the configuration has been read.
    faults.silentFromAddress = Archive::FirstSlotAddress; // ends the read right after identifying
    controller->setFaults(faults);
    useShortTimeouts();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({LinkError}));
    EXPECT_EQ(form->L_DevNum->text(), "№<u>1</u>");
    // Each of these four labels must use plain text format, so device bytes are never rendered as
    // markup.
    for (const QLabel* label : {form->L_DevNum, form->L_Title1, form->L_Title2, form->Label1})
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// Opening a FIFO waits for a writer: the window froze in that open.
TEST_F(StatisticsReadTest, FileModeRefusesWhatIsNoRegularFile)
{
    const QString fifo = dir.filePath("Data/pipe.zls");
    QDir().mkpath(dir.filePath("Data"));
    // A FIFO named like a dump, in place of a regular file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    openWindows();
    form->table().setCell(1, 1, "01.01.08 00:00");
    // Should the open wait after all, a writer lets it go on, so the test ends.
    std::promise<void> readEnded;
    // Waits up to 10 seconds for the read to end; if it has not, opening the FIFO for writing
    // releases the blocked open.
    std::thread unblocker([&fifo, ended = readEnded.get_future()] {
        if (ended.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
    });
    answerFileDialogWith(fifo);
    QElapsedTimer clock;
    clock.start();
    form->FB_Read->click();
    // Lets the thread end without touching the FIFO.
    readEnded.set_value();
    unblocker.join();

    EXPECT_LT(clock.elapsed(), 10000) << "the read waited on the FIFO";
    // Only the open error is reported, with the full path.
    EXPECT_EQ(messages.texts(), QStringList({"Ошибка при открытии файла " + fifo}));
    EXPECT_EQ(form->table().cell(1, 1), "01.01.08 00:00");
    EXPECT_TRUE(form->L_DevNum->text().isEmpty());
}

TEST_F(StatisticsReadTest, ShortDeviceNumberAndUnknownCircuitKind)
{
    // A zero byte at offset 2 cuts the device number to its first two characters.
    image[MemoryImage::ConfigOffset + 2] = '\0';
    // Circuit kind 5 is unknown, so the title has no kind after it.
    image[MemoryImage::ConfigOffset + MemoryImage::Circuit1KindAddress] = 5;
    startController();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({Success}));
    const QString label = QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber().left(2));
    EXPECT_EQ(form->L_DevNum->text(), label);
    EXPECT_EQ(form->L_Title1->text(), "Контур 1");
    ASSERT_EQ(dumps().size(), 1);
    // The dump name starts with the shortened label.
    EXPECT_TRUE(dumps().front().startsWith(label + "-"));
}

TEST_F(StatisticsReadTest, ReadControlsAreDisabledWhileReading)
{
    startController();
    QList<bool> enabledDuring;
    controller->setRequestObserver([this, &enabledDuring](const RequestLogEntry& entry) {
        if (entry.address == Archive::slotAddress(10))
            QMetaObject::invokeMethod(form, [this, &enabledDuring]() {
                enabledDuring = {form->FB_Read->isEnabled(), form->FB_Sort->isEnabled(),
                                 form->FB_Export->isEnabled(), form->N1->menuAction()->isEnabled(),
                                 form->N2->menuAction()->isEnabled(), form->N3->menuAction()->isEnabled(),
                                 form->N9->menuAction()->isEnabled(), form->FB_Stop->isEnabled(),
                                 form->Panel1->isVisible()};
            }, Qt::QueuedConnection);
    });
    readLive();
    // Read, sort, export and menus N1, N2, N3 and N9 are off while Stop stays on and the panel is
    // shown.
    EXPECT_EQ(enabledDuring, QList<bool>({false, false, false, false, false, false, false, true, true}));
}

} // namespace

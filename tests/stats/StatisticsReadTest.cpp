#include "AppWindows.h"
#include "ArchiveRecords.h"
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
#include <gtest/gtest.h>
#include <cstring>

namespace {

const QString kSuccess = "Чтение статистики успешно завершено.";
const QString kLinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";
const QString kShorted = "\r\rВозможно замкнуты линии RxD и TxD в соеденительном кабеле.";

constexpr int kConfigBlocks = 96;

// The rows a read of `image` must produce, decoded slot by slot.
std::vector<QStringList> expectedRows(const QByteArray& image, const ReadInterval& interval, int slotCount)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < slotCount; ++i) {
        ArchiveSlot slot;
        std::memcpy(slot.bytes.data(), image.constData() + Archive::slotAddress(i), Archive::SlotSize);
        const SlotEntries decoded = slot.decode(interval);
        for (int e = 0; e < decoded.count; ++e)
            rows.push_back(EntryRow::cells(decoded.entries[e], std::uint16_t(rows.size() + 1)));
    }
    return rows;
}

std::vector<QStringList> tableRows(const StatsTableModel& table)
{
    std::vector<QStringList> rows;
    for (int r = 1; r < table.tableRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < TableLayout::ColumnCount; ++c)
            cells << table.cell(c, r);
        rows.push_back(cells);
    }
    return rows;
}

class StatisticsReadTest : public ::testing::Test
{
protected:
    StatisticsReadTest()
        : image(ImageGenerator().generate())
    {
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
        controller = std::make_unique<VirtualController>(image, 0);
        ASSERT_TRUE(controller->start());
        ASSERT_TRUE(controller->linkAs(dir.programDir(), 1));
        openWindows();
    }
    void openWindows()
    {
        windows = std::make_unique<AppWindows>(dir.programDir());
        form = windows->MainForm;
        form->show();
    }

    // Presses "Прочитать статистику" and answers the interval dialog.
    void readLive(bool wholeArchive = true, QDate start = {}, QDate end = {})
    {
        ModalDriver::whenModal([=, this](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (wholeArchive) {
                dialog->mxFCB_ReadAll->click();
            } else {
                dialog->mxFRB_ReadInterval->click();
                dialog->mxFDTP_StartDate->setDate(start);
                dialog->mxFDTP_EndDate->setDate(end);
            }
            dialog->FB_Continue->click();
        });
        form->FB_Read->click();
    }

    QStringList dumps() const
    {
        return QDir(dir.filePath("Data")).entryList({"*.zls"}, QDir::Files);
    }

    QByteArray image;
    TempDir dir;
    MessageCapture messages;
    std::unique_ptr<VirtualController> controller;
    std::unique_ptr<AppWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(StatisticsReadTest, WholeReadFillsTheTableAndKeepsADump)
{
    startController();
    const QDateTime before = QDateTime::currentDateTime();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({kSuccess}));
    const std::vector<QStringList> expected = expectedRows(image, ReadInterval {}, Archive::SlotCount);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(tableRows(form->table()), expected);
    EXPECT_EQ(form->EntryCount, expected.size());
    EXPECT_EQ(form->L_DevNum->text(), QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber()));
    EXPECT_TRUE(form->L_Title1->text().startsWith("Контур 1 - "));
    EXPECT_TRUE(form->L_Title2->text().startsWith("Контур 2 - "));
    EXPECT_EQ(controller->requestLog().size(), kConfigBlocks + 4 * Archive::SlotCount);

    // The dump holds exactly what the controller holds, at its own offsets.
    ASSERT_EQ(dumps().size(), 1);
    const QString name = dumps().front();
    EXPECT_TRUE(name == DumpFile::fileName(form->L_DevNum->text(), before)
                || name == DumpFile::fileName(form->L_DevNum->text(), QDateTime::currentDateTime()))
        << name.toStdString();
    const QByteArray dump = dir.readFile("Data/" + name);
    ASSERT_EQ(dump.size(), MemoryImage::Size);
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
    for (QWidget* w : {form->FB_Read, form->FB_Sort, form->FB_Export, form->FB_Stop})
        EXPECT_TRUE(w->isEnabled());
}

TEST_F(StatisticsReadTest, IntervalReadFetchesOnlyTheBlocksItNeeds)
{
    startController();
    const QDate start = ImageGenerator().firstRecordDate().addDays(10);
    const ReadInterval interval {false, start, start.addDays(3)};
    readLive(false, interval.startDay, interval.endDay);

    EXPECT_EQ(messages.texts(), QStringList({kSuccess}));
    const std::vector<QStringList> expected = expectedRows(image, interval, Archive::SlotCount);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tableRows(form->table()), expected);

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
    EXPECT_LT(fetched.size(), kConfigBlocks + 4 * Archive::SlotCount);
    EXPECT_TRUE(dumps().isEmpty());
}

TEST_F(StatisticsReadTest, IntervalWithoutRecordsLeavesOnlyTheHeader)
{
    startController();
    readLive(false, QDate(2001, 1, 1), QDate(2001, 1, 2));
    EXPECT_EQ(messages.texts(), QStringList({kSuccess}));
    EXPECT_EQ(form->table().tableRowCount(), 1);
    EXPECT_TRUE(dumps().isEmpty());
}

TEST_F(StatisticsReadTest, StopDuringConfigurationReadStopsAfterTheFirstSlot)
{
    startController();
    controller->setRequestObserver([this](const RequestLogEntry& entry) {
        if (entry.address == 64)
            QMetaObject::invokeMethod(form->FB_Stop, "click", Qt::QueuedConnection);
    });
    readLive();

    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(controller->requestLog().size(), kConfigBlocks + 4);
    EXPECT_EQ(form->table().tableRowCount(), 1);
    ASSERT_EQ(dumps().size(), 1);
    const QByteArray dump = dir.readFile("Data/" + dumps().front());
    EXPECT_EQ(dump.mid(MemoryImage::ConfigOffset, MemoryImage::ConfigSize),
              image.mid(MemoryImage::ConfigOffset, MemoryImage::ConfigSize));
    EXPECT_EQ(dump.mid(Archive::FirstSlotAddress, Archive::SlotSize), image.mid(Archive::FirstSlotAddress, Archive::SlotSize));
    EXPECT_EQ(dump.mid(Archive::slotAddress(1), Archive::SlotSize), QByteArray(Archive::SlotSize, '\0'));
    EXPECT_TRUE(form->StopRequested);
}

TEST_F(StatisticsReadTest, LinkErrorAtSlot100KeepsEarlierRowsAndNoDump)
{
    startController();
    ControllerFaults faults;
    faults.silentFromAddress = Archive::slotAddress(100);
    controller->setFaults(faults);
    useShortTimeouts();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({kLinkError}));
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
    faults.echoRequest = true;
    controller->setFaults(faults);
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({kLinkError + kShorted}));
    EXPECT_EQ(controller->requestLog().size(), 1); // no retry after a wrong reply code
    EXPECT_EQ(form->table().tableRowCount(), 1);
    EXPECT_TRUE(form->L_DevNum->text().isEmpty());
    EXPECT_EQ(form->L_Title1->text(), "Контур 1 - ТЕПЛО"); // the read ended before identifying
}

TEST_F(StatisticsReadTest, PortThatCannotBeOpenedIsReported)
{
    QDir().mkpath(dir.filePath("ports"));
    QFile::link("/nonexistent/tty", dir.filePath("ports/COM2"));
    openWindows();
    form->CB_ComPort->setCurrentIndex(1);
    form->table().setCell(1, 1, "01.01.08 00:00");
    ModalDriver::whenModal([](QWidget* modal) { modal->close(); ADD_FAILURE() << "no dialog expected"; }, 3000);
    form->FB_Read->click();

    EXPECT_EQ(messages.texts(), QStringList({"Ошибка инициализации COM порта."}));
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
    EXPECT_TRUE(form->link().isPortOpen());
    EXPECT_TRUE(controller->requestLog().isEmpty());
    EXPECT_FALSE(controller->receivedBytes().contains("+++ATZ"));
}

TEST_F(StatisticsReadTest, FileModeLoadsADumpWithoutThePort)
{
    dir.writeFile("Data/saved.zls", image);
    openWindows();
    ShiftKey::setOverride(true);
    QString initialFolder;
    // The dialog may still be listing its folder when it comes up; answer it
    // until it has taken the file.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            initialFolder = dialog->directory().absolutePath();
            // Typed as a user would: selectFile() leaves a focused name field alone.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(dir.filePath("Data/saved.zls"));
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            modal->close();
        }
        if (QApplication::activeModalWidget())
            ModalDriver::whenModal(answer);
    };
    ModalDriver::whenModal(answer);
    form->FB_Read->click();

    EXPECT_EQ(messages.texts(), QStringList({kSuccess}));
    EXPECT_EQ(initialFolder, QDir(dir.filePath("Data")).absolutePath());
    EXPECT_EQ(tableRows(form->table()), expectedRows(image, ReadInterval {}, Archive::SlotCount));
    EXPECT_EQ(form->L_DevNum->text(), QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber()));
    EXPECT_FALSE(form->link().isPortOpen());
    EXPECT_EQ(dumps(), QStringList({"saved.zls"}));
}

TEST_F(StatisticsReadTest, ShortDeviceNumberAndUnknownCircuitKind)
{
    image[MemoryImage::ConfigOffset + 2] = '\0';
    image[MemoryImage::ConfigOffset + MemoryImage::Circuit1KindAddress] = 5;
    startController();
    readLive();

    EXPECT_EQ(messages.texts(), QStringList({kSuccess}));
    const QString label = QString("№") + QString::fromLatin1(ImageGenerator().deviceNumber().left(2));
    EXPECT_EQ(form->L_DevNum->text(), label);
    EXPECT_EQ(form->L_Title1->text(), "Контур 1");
    ASSERT_EQ(dumps().size(), 1);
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
    EXPECT_EQ(enabledDuring, QList<bool>({false, false, false, false, false, false, false, true, true}));
}

} // namespace

#include "ArchiveRecords.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "ModemWindowsFixture.h"
#include "ShiftKey.h"
#include "ReadIntervalAnswer.h"
#include "TReadForm.h"
#include "Tmcf.h"
#include "WaitFor.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString Success = "Чтение статистики успешно завершено.";
const QString LinkError =
    "Ошибка связи, при чтении данных.\rПроверьте правильность выбора COM порта и сетевого адреса.";
const QString LineLost = "Соединение потеряно.";
constexpr int WholeRead = MemoryImage::ConfigSize / Tmcf::BlockSize + 4 * Archive::SlotCount;

class OverTheLineTest : public ModemWindowsFixture
{
protected:
    OverTheLineTest() { ShiftKey::setOverride(false); }
    ~OverTheLineTest() override { ShiftKey::setOverride(std::nullopt); }

    void prepare(const QByteArray& hardwareKeys)
    {
        writeSettings("[Hardware]\r\n" + QString::fromLatin1(hardwareKeys) + "[Phones]\r\n5551234=Котельная\r\n");
        startController(modem("CONNECT 9600", 200), image);
        openWindows();
        dialThroughMenu();
        ASSERT_TRUE(main->modemLineInUse());
        ASSERT_EQ(messages.shown().size(), 1u);
    }

    // "Прочитать статистику" for the whole archive.
    void readWholeArchive()
    {
        ModalDriver::whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<TReadForm*>(modal);
            ASSERT_NE(dialog, nullptr);
            answerReadInterval(*dialog);
        });
        main->FB_Read->click();
    }

    QStringList messagesSinceDial() const { return messages.texts().mid(1); }

    QByteArray image = ImageGenerator().generate();
};

TEST_F(OverTheLineTest, ReadUsesTheDialedLineWithModemCountsUntilHangUp)
{
    prepare("DirectRepeat=4\r\nDirectTimeout=1000\r\nModemRepeat=7\r\nModemTimeout=330\r\n");

    readWholeArchive();
    EXPECT_EQ(messagesSinceDial(), QStringList({Success}));
    EXPECT_EQ(main->link().RetryCount, 7u);
    EXPECT_EQ(main->link().ByteWaitCount, 33u);
    // The open port was reused: reopening would have sent "+++" first and the
    // modem would have dropped the call before the first frame.
    EXPECT_EQ(controller->requestLog().size(), WholeRead);
    EXPECT_TRUE(waitFor([&] { return controller->receivedBytes().endsWith("+++ATZ\r"); }));
    EXPECT_EQ(controller->receivedBytes().count("+++"), 1);
    // The read closed the port, but the line still counts as in use.
    EXPECT_FALSE(main->link().isPortOpen());
    EXPECT_TRUE(main->modemLineInUse());
    EXPECT_FALSE(main->CB_ComPort->isEnabled());

    main->MenuModemHangup->trigger();
    EXPECT_FALSE(main->modemLineInUse());
    EXPECT_TRUE(main->CB_ComPort->isEnabled());
    EXPECT_TRUE(modemForm->FB_Dial->isEnabled());

    // Now a cable: the next read uses the direct counts.
    controller->setModem(ModemSettings{});
    controller->clearRequestLog();
    readWholeArchive();
    EXPECT_EQ(messagesSinceDial(), QStringList({Success, Success}));
    EXPECT_EQ(main->link().RetryCount, 4u);
    EXPECT_EQ(main->link().ByteWaitCount, 100u);
    EXPECT_EQ(controller->requestLog().size(), WholeRead);
}

TEST_F(OverTheLineTest, ALineThatDropsEndsTheReadAndReturnsTheDialerToIdle)
{
    prepare("ModemRepeat=2\r\nModemTimeout=20\r\n");
    constexpr int DropAtRequest = 300;
    QTimer drop;
    QObject::connect(&drop, &QTimer::timeout, [&] {
        if (controller->requestLog().size() >= DropAtRequest) {
            drop.stop();
            controller->stop(); // the far end is gone
        }
    });
    drop.start(1);
    readWholeArchive();
    ASSERT_FALSE(drop.isActive());

    EXPECT_TRUE(waitFor([&] { return !main->modemLineInUse(); }, 3000));
    // The read ends with the link's code; the loss of the line is told besides,
    // once, whichever came first.
    const QStringList told = messagesSinceDial();
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_EQ(told.count(LinkError), 1);
    EXPECT_EQ(std::count_if(told.begin(), told.end(), [](const QString& t) { return t.startsWith(LineLost); }), 1);
    EXPECT_TRUE(main->CB_ComPort->isEnabled());
    EXPECT_TRUE(modemForm->FB_Dial->isEnabled());
    EXPECT_FALSE(main->link().isPortOpen());

    // The next read, on a cable, uses the direct counts (defaults 3 and 50 ms).
    startController(ModemSettings{}, image);
    readWholeArchive();
    EXPECT_EQ(messagesSinceDial().size(), 3);
    EXPECT_EQ(messagesSinceDial().back(), Success);
    EXPECT_EQ(main->link().RetryCount, 3u);
    EXPECT_EQ(main->link().ByteWaitCount, 5u);
}

} // namespace

// The settings read and write without a window: a recording host over the real
// link to the virtual controller on a pseudo-terminal.
#include "ConfigBlock.h"
#include "ImageGenerator.h"
#include "LinkSetup.h"
#include "MemoryImage.h"
#include "SettingsExchange.h"
#include "SettingsExchangeHost.h"
#include "TempDir.h"
#include "Tmcf.h"
#include "VirtualController.h"
#include "WaitFor.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace {

// Runs SettingsExchange's read and write against a VirtualController through RecordingHost, which
// implements both host interfaces, logs every UI callback as a string in `events`, and lets a test
// inject an edit, a stop request or an answer. Each test arranges faults or a request observer on
// the controller, runs one exchange, then compares the host's events, the controller's request log
// and its config area with what it expects. The config area is 768 bytes moved in blocks of 8, so
// ConfigBlocks is 768 / 8 = 96 and one full pass logs 96 requests. SetUp links the controller
// before each test, and freshWrite resets the shared state between cases that loop inside one
// test.
constexpr int ConfigBlocks = 96;

class RecordingHost : public SettingsExchangeHost, public LinkSetup
{
public:
    // The link is built from the same program directory that SetUp links the controller to, so
    // both ends meet on COM1.
    explicit RecordingHost(const QString& programDir)
        : m_programDir(programDir)
        , m_link(programDir)
    {
    }

    // LinkSetup: COM1, bus 1; a healthy line answers at once, a dead one is given up quickly.
    QString programDir() const override { return m_programDir; }
    // Returns the only link the exchange is given; each test checks isPortOpen on it afterwards to
    // see that the port was closed on every path.
    Tmcf& link() override { return m_link; }
    // Tests set shortTimeouts only where the controller is made silent, so a run that must fail
    // waits 3 byte periods per try instead of 100.
    void selectLinkTimeouts() override
    {
        m_link.RetryCount = 2;
        m_link.ByteWaitCount = shortTimeouts ? 3 : 100;
    }
    int comPortNumber() const override { return 1; }
    int busAddress() const override { return VirtualController::DefaultBusAddress; }

    // Hands out the member itself, so the edit applied in collectControls is what the exchange
    // writes.
    ConfigBlock& block() override { return configBlock; }
    bool loaded() const override { return isLoaded; }
    void setLoaded(bool loaded) override { isLoaded = loaded; }
    int model() const override { return ConfigBlock::TwoCircuitModel; }
    int selectedModel() const override { return ConfigBlock::TwoCircuitModel; }
    bool fileModeRequested() const override { return false; }
    QString chooseDumpFile(const QString&) override { return {}; }
    // A read is expected to log "fill" even when it fails part way, as ReadFailingAt400IsNotLoaded
    // checks.
    void fillControls() override { events << "fill"; }
    // The edit runs inside collectControls, so in a write "collect" is logged before "busy" and
    // the block is final before any byte goes out.
    void collectControls() override
    {
        events << "collect";
        if (edit)
            edit(configBlock);
    }
    // "busy" and "idle" bracket every run, which lets tests take the last two or three events as
    // the outcome.
    void setBusy(bool busy) override { events << (busy ? "busy" : "idle"); }
    void setStatusText(const QString& text) override { events << "status " + text; }
    void processEvents() override {}
    bool stopRequested() const override { return stop; }
    void showMessage(const QString& text) override { events << "message " + text; }
    // onAsk runs before the answer is returned, so a test can heal the controller between the
    // question and the restore it triggers.
    bool ask(const QString& text) override
    {
        events << "ask " + text;
        if (onAsk)
            onAsk();
        return answer;
    }

    ConfigBlock configBlock;
    bool isLoaded = false;
    bool shortTimeouts = false;
    // Left empty unless a test sets it; collectControls then changes nothing.
    std::function<void(ConfigBlock&)> edit;
    QStringList events;
    // Set from the controller's thread: the window's close box, pressed meanwhile.
    std::atomic<bool> stop {false};
    bool answer = false;
    std::function<void()> onAsk;

private:
    QString m_programDir;
    Tmcf m_link;
};

// Builds the expected status sequence: the bare text, then one percentage per block start, using
// integer division. Address 8 gives 8 * 100 / 768 = 1 and address 760 gives 98, so 100% never
// appears.
QStringList progressTexts(const QString& status)
{
    QStringList texts {"status " + status};
    for (int address = 0; address < 768; address += 8)
        texts << QString("status %1: %2%").arg(status).arg(address * 100 / 768);
    return texts;
}

// The 96 block start addresses 0, 8, …, 760, in the order one full pass is expected to request
// them.
QList<std::uint16_t> allBlocks()
{
    QList<std::uint16_t> result;
    for (int address = 0; address < 768; address += 8)
        result << std::uint16_t(address);
    return result;
}

class SettingsExchangeTest : public ::testing::Test
{
protected:
    // ASSERT ends the test at once if the controller cannot start or be linked as COM1.
    void SetUp() override
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    }

    // The 768-byte config area of the controller's current image, starting at
    // MemoryImage::ConfigOffset.
    QByteArray controllerConfig() const { return controller.image().mid(MemoryImage::ConfigOffset, 768); }
    static QByteArray bytesOf(const ConfigBlock& block)
    {
        return QByteArray(reinterpret_cast<const char*>(block.data()), ConfigBlock::Size);
    }
    // Backups are files matching *-settings*.zls in Data; a write that gets past its backup is
    // expected to leave exactly one.
    QStringList backups() const
    {
        return QDir(dir.filePath("Data")).entryList({"*-settings*.zls"}, QDir::Files);
    }
    // From the request for this block on, the controller misbehaves as given.
    void faultsFrom(char command, std::uint16_t address, const ControllerFaults& faults)
    {
        // The observer stays installed after it fires, and freshWrite does not remove it, so each
        // test clears it with setRequestObserver({}) after its run.
        controller.setRequestObserver([this, command, address, faults](const RequestLogEntry& entry) {
            if (entry.command == command && entry.address == address)
                controller.setFaults(faults);
        });
    }
    // A new case of a write: the controller as generated and healthy, no backup
    // yet, the window loaded with a zero block that `edit` changes.
    void freshWrite(std::function<void(ConfigBlock&)> edit)
    {
        // Restoring the image, faults and log, and deleting old backups, lets each loop iteration
        // check counts and backups().size() == 1 for its own case only.
        controller.setImage(image);
        controller.setFaults({});
        controller.clearRequestLog();
        for (const QString& name : backups())
            QFile::remove(dir.filePath("Data/" + name));
        host.shortTimeouts = false;
        host.stop = false;
        host.answer = false;
        host.events.clear();
        host.isLoaded = true;
        host.configBlock = ConfigBlock();
        host.edit = std::move(edit);
    }

    // Members are initialised in declaration order: dir comes before host, which reads its
    // programDir, and image comes before controller, which starts from it.
    TempDir dir;
    QByteArray image = ImageGenerator().generate();
    VirtualController controller {image};
    RecordingHost host {dir.programDir()};
};

TEST_F(SettingsExchangeTest, ReadMovesNinetySixBlocksWithProgress)
{
    SettingsExchange(host, host).read();

    EXPECT_TRUE(host.isLoaded);
    EXPECT_EQ(bytesOf(host.configBlock), image.mid(MemoryImage::ConfigOffset, 768));
    EXPECT_EQ(requestAddresses(controller.requestLog(), 'R'), allBlocks());
    EXPECT_EQ(controller.requestLog().size(), ConfigBlocks);
    EXPECT_EQ(host.events, QStringList({"busy"}) + progressTexts("Чтение настроек") + QStringList({"fill", "idle"}));
    // waitFor polls because the bytes reach the controller on its own thread and may land after
    // read() has returned.
    EXPECT_TRUE(waitFor([&] { return controller.receivedBytes().endsWith("+++ATZ\r"); }));
    EXPECT_FALSE(host.link().isPortOpen());
}

TEST_F(SettingsExchangeTest, ReadFailingAt400IsNotLoaded)
{
    // With isLoaded already true, a failed read has to clear it for the check below to pass.
    host.isLoaded = true; // an earlier read does not count
    host.shortTimeouts = true;
    ControllerFaults faults;
    faults.silentAddress = 400;
    controller.setFaults(faults);
    SettingsExchange(host, host).read();

    EXPECT_FALSE(host.isLoaded);
    const QList<std::uint16_t> read = requestAddresses(controller.requestLog(), 'R');
    EXPECT_EQ(read.last(), 400);
    // Retries may repeat address 400, so only the distinct addresses are counted: 0 through 400 in
    // steps of 8 gives 400 / 8 + 1 = 51.
    EXPECT_EQ(QSet<std::uint16_t>(read.begin(), read.end()).size(), 400 / 8 + 1);
    EXPECT_TRUE(host.events.contains("fill"));
    EXPECT_FALSE(host.link().isPortOpen());
}

TEST_F(SettingsExchangeTest, WriteKeepsABackupOfTheControllerFirst)
{
    host.isLoaded = true;
    host.configBlock = ConfigBlock();
    host.edit = [](ConfigBlock& block) { block.setField(1, CircuitField::Pk, 77); };
    const QByteArray before = controllerConfig();
    SettingsExchange(host, host).write();

    // The backup read, the write and its read-back, each over the whole area.
    EXPECT_EQ(requestAddresses(controller.requestLog(), 'R'), allBlocks() + allBlocks());
    EXPECT_EQ(requestAddresses(controller.requestLog(), 'W'), allBlocks());
    EXPECT_EQ(controller.requestLog().size(), 3 * ConfigBlocks);
    EXPECT_EQ(host.events, QStringList({"collect", "busy"}) + progressTexts("Чтение настроек")
                               + progressTexts("Запись настроек") + progressTexts("Проверка записи")
                               + QStringList({"status ", "idle"}));
    ConfigBlock written;
    written.setField(1, CircuitField::Pk, 77);
    EXPECT_EQ(controllerConfig(), bytesOf(written));

    ASSERT_EQ(backups().size(), 1);
    const QByteArray backup = dir.readFile("Data/" + backups().front());
    // The backup file holds a whole image, and its config part must match the controller as it was
    // before the write.
    EXPECT_EQ(backup.mid(MemoryImage::ConfigOffset, 768), before);
    EXPECT_TRUE(backups().front().startsWith("№" + ImageGenerator().deviceNumber() + "-"));
    EXPECT_FALSE(host.link().isPortOpen());
}

TEST_F(SettingsExchangeTest, NoBackupNoWrite)
{
    // In the second case a plain file named Data stands where the folder must be, so the backup
    // cannot be saved and one message names the intended path.
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool messageExpected;
    };
    const Case cases[] = {
        {"backup read fails", [&] {
             host.shortTimeouts = true;
             ControllerFaults faults;
             faults.silentAddress = 400;
             controller.setFaults(faults);
         }, false},
        {"backup cannot be saved", [&] { dir.writeFile("Data", "a file where the folder should be"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and timeouts are reset before arrange, so the first case's silent controller does
        // not leak into the second.
        controller.setFaults({});
        host.shortTimeouts = false;
        c.arrange();
        host.isLoaded = true;
        host.events.clear();
        controller.clearRequestLog();
        SettingsExchange(host, host).write();

        EXPECT_TRUE(requestAddresses(controller.requestLog(), 'W').isEmpty());
        EXPECT_EQ(controllerConfig(), image.mid(MemoryImage::ConfigOffset, 768));
        EXPECT_EQ(host.events.mid(host.events.size() - 2), QStringList({"status Ошибка при записи данных", "idle"}));
        const QStringList messages = host.events.filter(QRegularExpression("^message "));
        if (c.messageExpected) {
            ASSERT_EQ(messages.size(), 1);
            const QString expectedFile = dir.filePath("Data/№" + ImageGenerator().deviceNumber() + "-");
            EXPECT_TRUE(messages.front().startsWith(
                "message Настройки не записаны: не удалось сохранить резервную копию настроек прибора\r" + expectedFile))
                << messages.front().toStdString();
            EXPECT_TRUE(messages.front().contains("-settings.zls\r"));
            // The message ends with the file path, not a trailing "\r".
            EXPECT_FALSE(messages.front().endsWith("\r"));
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
        EXPECT_FALSE(host.link().isPortOpen());
    }
}

// A close asked for once the first block is on its way waits for the write and
// its read-back; asked for during the backup read, it leaves the controller alone.
TEST_F(SettingsExchangeTest, ClosingStopsTheBackupReadButNeverTheWrite)
{
    struct Case
    {
        const char* name;
        char command;
        std::uint16_t address;
        bool written;
    };
    // The observer raises stop when the chosen request arrives. A stop during the backup read must
    // leave the controller untouched and report WriteCancelled, while one at or after the first
    // write must let the write and read-back finish without a message.
    for (const Case c : {Case {"during the backup read", 'R', 384, false}, Case {"at the first write", 'W', 0, true},
                         Case {"in the middle of the write", 'W', 384, true}}) {
        SCOPED_TRACE(c.name);
        freshWrite([](ConfigBlock& block) { block.set(700, 9); });
        controller.setRequestObserver([&](const RequestLogEntry& entry) {
            if (entry.command == c.command && entry.address == c.address)
                host.stop = true;
        });
        SettingsExchange(host, host).write();
        // The observer captures c by reference, so it is cleared before c goes out of scope.
        controller.setRequestObserver({});

        const QStringList messages = host.events.filter(QRegularExpression("^(message|ask) "));
        if (c.written) {
            EXPECT_EQ(requestAddresses(controller.requestLog(), 'W'), allBlocks());
            EXPECT_EQ(requestAddresses(controller.requestLog(), 'R'), allBlocks() + allBlocks());
            EXPECT_EQ(controllerConfig(), bytesOf(host.configBlock));
            EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
            EXPECT_EQ(host.events.mid(host.events.size() - 2), QStringList({"status ", "idle"}));
        } else {
            EXPECT_TRUE(requestAddresses(controller.requestLog(), 'W').isEmpty());
            EXPECT_EQ(controllerConfig(), image.mid(MemoryImage::ConfigOffset, 768));
            EXPECT_EQ(messages, QStringList {"message " + SettingsExchange::WriteCancelled});
        }
        EXPECT_FALSE(host.link().isPortOpen());
    }
}

// The reply to a write carries no data: only the read-back shows a controller
// that dropped or altered a block, or a line lost after the last write.
TEST_F(SettingsExchangeTest, ReadBackReportsEveryDifferenceAndOffersTheBackup)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString problem;
    };
    const Case cases[] = {
        {"a write ignored", [&] { controller.setFaults({.ignoredWriteAddress = 400}); }, "Проверка записи: прибор хранит не то, что записано, в блоке по адресу 400–407."},
        {"two writes altered", [&] {
             controller.setRequestObserver([&](const RequestLogEntry& entry) {
                 if (entry.command != 'W' || (entry.address != 8 && entry.address != 16))
                     return;
                 QByteArray now = controller.image();
                 // Flipping bit 0x10 in byte 3 of blocks 8 and 16 right after they are written
                 // makes the read-back differ there; the two adjacent blocks are reported as one
                 // range, 8–23, counted as 2 of 96.
                 now[MemoryImage::ConfigOffset + entry.address + 3] ^= 0x10;
                 controller.setImage(now);
             });
         }, "Проверка записи: прибор хранит не то, что записано, в блоках по адресам 8–23 (2 из 96)."},
        {"line lost in the read-back", [&] {
             host.shortTimeouts = true;
             // Triggering at the last write, address 760, lets every write succeed, so the
             // controller goes silent only in the read-back, from block 400 on.
             faultsFrom('W', 760, {.silentFromAddress = 400});
         }, "Все блоки записаны, но проверка прервана на блоке по адресу 400–407 (код ошибки связи 3): что хранит "
            "прибор, неизвестно."},
        {"line lost in the write", [&] {
             host.shortTimeouts = true;
             // Here the silence starts at block 168 while blocks are still being written.
             faultsFrom('W', 0, {.silentFromAddress = 168});
         }, "Запись прервана на блоке по адресу 168–175 (код ошибки связи 3): прибор хранит часть новых настроек и "
            "часть прежних."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshWrite([](ConfigBlock& block) {
            for (int i = 0; i < ConfigBlock::Size; ++i)
                block.set(i, std::uint8_t(i % 200 + 1));
        });
        c.arrange();
        SettingsExchange(host, host).write();
        controller.setRequestObserver({});

        ASSERT_EQ(backups().size(), 1);
        // The offer gives the problem, the backup's full path and a yes/no question; it must be
        // the only message or question, logged between the error status and "idle".
        const QString offer = "ask Ошибка при записи данных\r" + c.problem
                            + "\rПрежние настройки прибора сохранены в файле\r" + dir.filePath("Data/" + backups().front())
                            + "\rЗаписать их обратно в прибор сейчас?";
        EXPECT_EQ(host.events.filter(QRegularExpression("^(message|ask) ")), QStringList {offer});
        EXPECT_EQ(host.events.mid(host.events.size() - 3), QStringList({"status Ошибка при записи данных", offer, "idle"}));
        EXPECT_FALSE(host.link().isPortOpen());
    }
}

// "Да" writes the backup back and reads it back too, with its own outcome.
TEST_F(SettingsExchangeTest, YesWritesTheBackupBack)
{
    for (const bool lineComesBack : {true, false}) {
        SCOPED_TRACE(lineComesBack ? "line back" : "line still dead");
        freshWrite([](ConfigBlock& block) { block.set(5, 0x33); });
        host.shortTimeouts = true;
        host.answer = true;
        // The write starts at block 0 and sets a controller that does not answer block 400, so the
        // write stops part way and the host is asked about the backup.
        faultsFrom('W', 0, {.silentAddress = 400});
        // Clearing the observer matters: otherwise the restore's own write of block 0 would
        // install the fault again. Faults are cleared only in the case where the line comes back.
        host.onAsk = [&] {
            controller.setRequestObserver({});
            if (lineComesBack)
                controller.setFaults({});
        };
        SettingsExchange(host, host).write();
        host.onAsk = {};

        ASSERT_EQ(backups().size(), 1);
        const QString backup = dir.filePath("Data/" + backups().front());
        const QStringList said = host.events.filter(QRegularExpression("^(message|ask) "));
        ASSERT_EQ(said.size(), 2);
        EXPECT_TRUE(said[0].startsWith("ask Ошибка при записи данных\rЗапись прервана на блоке по адресу 400–407"));
        if (lineComesBack) {
            EXPECT_EQ(said[1], "message Прежние настройки записаны в прибор и проверены.\rОни взяты из файла\r" + backup);
            EXPECT_EQ(controllerConfig(), image.mid(MemoryImage::ConfigOffset, 768));
            // The backup went out whole and was read back whole.
            const QList<std::uint16_t> written = requestAddresses(controller.requestLog(), 'W');
            // The last 96 writes and the last 96 reads belong to the restore, and they must cover
            // every block in order.
            EXPECT_EQ(written.mid(written.size() - ConfigBlocks), allBlocks());
            const QList<std::uint16_t> read = requestAddresses(controller.requestLog(), 'R');
            EXPECT_EQ(read.mid(read.size() - ConfigBlocks), allBlocks());
        } else {
            EXPECT_EQ(said[1], "message Ошибка при записи данных\rПрежние настройки не записаны. Запись прервана на блоке "
                               "по адресу 400–407 (код ошибки связи 3): прибор хранит часть новых настроек и часть "
                               "прежних.\rОни остаются в файле\r" + backup
                               + "\rЧтобы записать их позже, загрузите этот файл (Shift + \"Прочитать настройки "
                                 "ЗУЛАН\") и нажмите \"Записать настройки ЗУЛАН\".");
        }
        // The settings asked for are still not in the controller.
        EXPECT_EQ(host.events.mid(host.events.size() - 3),
                  QStringList({"status Ошибка при записи данных", said[1], "idle"}));
        EXPECT_FALSE(host.link().isPortOpen());
    }
}

} // namespace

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
#include <memory>

namespace {

constexpr int ConfigBlocks = 96;

class RecordingHost : public SettingsExchangeHost, public LinkSetup
{
public:
    explicit RecordingHost(const QString& programDir)
        : m_programDir(programDir)
        , m_link(programDir)
    {
    }

    // LinkSetup: COM1, bus 1; a healthy line answers at once, a dead one is given up quickly.
    QString programDir() const override { return m_programDir; }
    Tmcf& link() override { return m_link; }
    void selectLinkTimeouts() override
    {
        m_link.RetryCount = 2;
        m_link.ByteWaitCount = shortTimeouts ? 3 : 100;
    }
    int comPortNumber() const override { return 1; }
    int busAddress() const override { return VirtualController::DefaultBusAddress; }

    ConfigBlock& block() override { return configBlock; }
    bool loaded() const override { return isLoaded; }
    void setLoaded(bool loaded) override { isLoaded = loaded; }
    int model() const override { return ConfigBlock::TwoCircuitModel; }
    int selectedModel() const override { return ConfigBlock::TwoCircuitModel; }
    bool fileModeRequested() const override { return false; }
    QString chooseDumpFile(const QString&) override { return {}; }
    void fillControls() override { events << "fill"; }
    void collectControls() override
    {
        events << "collect";
        if (edit)
            edit(configBlock);
    }
    void setBusy(bool busy) override { events << (busy ? "busy" : "idle"); }
    void setStatusText(const QString& text) override { events << "status " + text; }
    void processEvents() override {}
    bool stopRequested() const override { return false; }
    void showMessage(const QString& text) override { events << "message " + text; }

    ConfigBlock configBlock;
    bool isLoaded = false;
    bool shortTimeouts = false;
    std::function<void(ConfigBlock&)> edit;
    QStringList events;

private:
    QString m_programDir;
    Tmcf m_link;
};

QStringList progressTexts(const QString& status)
{
    QStringList texts {"status " + status};
    for (int address = 0; address < 768; address += 8)
        texts << QString("status %1: %2%").arg(status).arg(address * 100 / 768);
    return texts;
}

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
    void SetUp() override
    {
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(controller.linkAs(dir.programDir(), 1));
    }

    QByteArray controllerConfig() const { return controller.image().mid(MemoryImage::ConfigOffset, 768); }
    static QByteArray bytesOf(const ConfigBlock& block)
    {
        return QByteArray(reinterpret_cast<const char*>(block.data()), ConfigBlock::Size);
    }
    QStringList backups() const
    {
        return QDir(dir.filePath("Data")).entryList({"*-settings*.zls"}, QDir::Files);
    }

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
    EXPECT_TRUE(waitFor([&] { return controller.receivedBytes().endsWith("+++ATZ\r"); }));
    EXPECT_FALSE(host.link().isPortOpen());
}

TEST_F(SettingsExchangeTest, ReadFailingAt400IsNotLoaded)
{
    host.isLoaded = true; // an earlier read does not count
    host.shortTimeouts = true;
    ControllerFaults faults;
    faults.silentAddress = 400;
    controller.setFaults(faults);
    SettingsExchange(host, host).read();

    EXPECT_FALSE(host.isLoaded);
    const QList<std::uint16_t> read = requestAddresses(controller.requestLog(), 'R');
    EXPECT_EQ(read.last(), 400);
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

    // The backup read, then the write, each over the whole area.
    EXPECT_EQ(requestAddresses(controller.requestLog(), 'R'), allBlocks());
    EXPECT_EQ(requestAddresses(controller.requestLog(), 'W'), allBlocks());
    EXPECT_EQ(controller.requestLog().size(), 2 * ConfigBlocks);
    EXPECT_EQ(host.events, QStringList({"collect", "busy"}) + progressTexts("Чтение настроек")
                               + progressTexts("Запись настроек") + QStringList({"status ", "idle"}));
    ConfigBlock written;
    written.setField(1, CircuitField::Pk, 77);
    EXPECT_EQ(controllerConfig(), bytesOf(written));

    ASSERT_EQ(backups().size(), 1);
    const QByteArray backup = dir.readFile("Data/" + backups().front());
    EXPECT_EQ(backup.mid(MemoryImage::ConfigOffset, 768), before);
    EXPECT_TRUE(backups().front().startsWith("№" + ImageGenerator().deviceNumber() + "-"));
    EXPECT_FALSE(host.link().isPortOpen());
}

TEST_F(SettingsExchangeTest, NoBackupNoWrite)
{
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
            EXPECT_FALSE(messages.front().endsWith("\r"));
        } else {
            EXPECT_TRUE(messages.isEmpty());
        }
        EXPECT_FALSE(host.link().isPortOpen());
    }
}

} // namespace

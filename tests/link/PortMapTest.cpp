#include "PortMap.h"
#include "Pty.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A program folder and a device tree of its own: dev/ttyUSB0, dev/ttyACM0 and
// dev/ttyS0 lead to ptys, dev/serial/by-id names the first of them.
class PortMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(usb.isValid() && acm.isValid() && uart.isValid());
        QDir().mkpath(dir.filePath("dev/serial/by-id"));
        ASSERT_TRUE(QFile::link(usb.slavePath(), devRoot() + "/ttyUSB0"));
        ASSERT_TRUE(QFile::link(acm.slavePath(), devRoot() + "/ttyACM0"));
        ASSERT_TRUE(QFile::link(uart.slavePath(), devRoot() + "/ttyS0"));
        ASSERT_TRUE(QFile::link(devRoot() + "/ttyUSB0", byIdPath()));
        // An adapter pulled since its link was made.
        ASSERT_TRUE(QFile::link(devRoot() + "/ttyUSB9", byIdRoot() + "/usb-Gone_Adapter-if00-port0"));
    }

    QString programDir() const { return dir.filePath("program/"); }
    QString devRoot() const { return dir.filePath("dev"); }
    QString byIdRoot() const { return dir.filePath("dev/serial/by-id"); }
    QString byIdPath() const { return byIdRoot() + "/usb-FTDI_FT232R_A1B2C3-if00-port0"; }
    PortMap map() const { return PortMap(programDir(), devRoot(), byIdRoot()); }

    TempDir dir;
    Pty usb;
    Pty acm;
    Pty uart;
};

TEST_F(PortMapTest, ListsByIdLinksFirstThenNodesNoLinkNames)
{
    const QList<PortMap::Device> devices = map().devices();
    // ttyUSB0 shows through its by-id link only; a pty behind ttyS0 answers as no UART.
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].path, byIdPath());
    EXPECT_EQ(devices[0].target, usb.slavePath());
    EXPECT_EQ(devices[1].path, devRoot() + "/ttyACM0");
    EXPECT_EQ(devices[1].target, acm.slavePath());
}

TEST_F(PortMapTest, AssigningWritesTheByIdLinkAndReplacesAnEarlierOne)
{
    ASSERT_EQ(map().assign(3, devRoot() + "/ttyACM0"), "");
    EXPECT_EQ(QFileInfo(programDir() + "ports/COM3").symLinkTarget(), devRoot() + "/ttyACM0");

    // Chosen by its node, a device with a by-id link is linked through that.
    ASSERT_EQ(map().assign(3, devRoot() + "/ttyUSB0"), "");
    EXPECT_EQ(QFileInfo(programDir() + "ports/COM3").symLinkTarget(), byIdPath());
    const PortMap::Assignment com3 = map().assignment(3);
    EXPECT_EQ(com3.source, PortMap::Source::Link);
    EXPECT_EQ(com3.device, byIdPath());
    EXPECT_TRUE(com3.present);
    EXPECT_FALSE(QFileInfo::exists(programDir() + "ports/COM3.new"));

    EXPECT_FALSE(map().assign(17, byIdPath()).isEmpty());
    QDir().mkpath(programDir() + "ports/COM4"); // a folder where the link belongs is not thrown away
    EXPECT_TRUE(map().assign(4, byIdPath()).contains("ports/COM4"));
    EXPECT_TRUE(QFileInfo(programDir() + "ports/COM4").isDir());
}

TEST_F(PortMapTest, EachPortTellsItsLinkOrFallbackAndWhetherItIsThere)
{
    QDir().mkpath(programDir() + "ports");
    ASSERT_TRUE(QFile::link(devRoot() + "/ttyUSB7", programDir() + "ports/COM5"));

    const PortMap::Assignment dangling = map().assignment(5);
    EXPECT_EQ(dangling.source, PortMap::Source::Link);
    EXPECT_EQ(dangling.device, devRoot() + "/ttyUSB7");
    EXPECT_FALSE(dangling.present);

    const PortMap::Assignment com1 = map().assignment(1);
    EXPECT_EQ(com1.source, PortMap::Source::Fallback);
    EXPECT_EQ(com1.device, devRoot() + "/ttyS0");
    EXPECT_TRUE(com1.present);
    EXPECT_FALSE(map().assignment(2).present); // no ttyS1 in this tree
}

} // namespace

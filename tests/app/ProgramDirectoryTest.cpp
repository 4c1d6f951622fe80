#include "ProgramDirectory.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class ProgramDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", userData.filePath("share").toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    TempDir prefix;
    TempDir userData;

private:
    QByteArray m_savedDataHome;
};

TEST_F(ProgramDirectoryTest, APortableCopyKeepsItsFilesBesideTheExecutable)
{
    prefix.writeFile("bin/zulan-stat", "");
    EXPECT_EQ(ProgramDirectory::of(prefix.filePath("bin")).toStdString(), (prefix.filePath("bin") + "/").toStdString());
    EXPECT_EQ(ProgramDirectory::of(prefix.programDir()), prefix.programDir());
    EXPECT_FALSE(QFileInfo::exists(userData.filePath("share/zulan-stat")));
}

TEST_F(ProgramDirectoryTest, AnInstalledCopyKeepsItsFilesInTheUsersDataFolder)
{
    prefix.writeFile("bin/zulan-stat", "");
    prefix.writeFile("share/applications/zulan-stat.desktop", "[Desktop Entry]\n");

    const QString folder = ProgramDirectory::of(prefix.filePath("bin"));

    EXPECT_EQ(folder.toStdString(), (userData.filePath("share/zulan-stat") + "/").toStdString());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace

/*
 * Checks how ProgramDirectory::of picks the folder for settings and data: beside the executable
 * for a portable copy, or a documents folder in the home for a copy whose prefix carries a desktop
 * entry. The fixture points HOME and the XDG data and config variables into one temporary folder
 * in SetUp and restores them in TearDown, and writes an empty bin/zulan-stat into another, whose
 * bin folder is passed as the executable's folder. install() adds the desktop entry that makes the
 * prefix an installed one.
 */
#include "ProgramDirectory.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// HOME, the XDG folders' settings and the old data folder all point into a
// temporary home, so the user's real folders are never touched.
class ProgramDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv gives a null array for an unset variable, which TearDown uses to unset it again
        // instead of setting it empty.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("HOME", home.filePath("home").toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("home/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("home/.config").toUtf8());
        // The bin folder exists only because this file is written into it.
        prefix.writeFile("bin/zulan-stat", "");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    void install() { prefix.writeFile("share/applications/zulan-stat.desktop", "[Desktop Entry]\n"); }
    QString documents() const { return home.filePath("home/Documents/ЗУЛАН") + "/"; }
    QStringList homeEntries() const
    {
        // Hidden entries count too, so a created .local or .config would show up.
        return QDir(home.filePath("home")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempDir prefix;
    TempDir home;

private:
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(ProgramDirectoryTest, APortableCopyKeepsItsFilesBesideTheExecutable)
{
    // A folder given without a trailing slash comes back with one; one given with it comes back
    // unchanged.
    EXPECT_EQ(ProgramDirectory::of(prefix.filePath("bin")).toStdString(), (prefix.filePath("bin") + "/").toStdString());
    EXPECT_EQ(ProgramDirectory::of(prefix.programDir()), prefix.programDir());
    EXPECT_EQ(homeEntries(), QStringList());
}

TEST_F(ProgramDirectoryTest, AnInstalledCopyKeepsItsFilesInTheDocumentsFolderMadeOnlyOnRequest)
{
    install();
    const QString folder = ProgramDirectory::of(prefix.filePath("bin"));
    EXPECT_EQ(folder.toStdString(), documents().toStdString());
    EXPECT_EQ(homeEntries(), QStringList()); // finding it made nothing

    // Only create() makes the folder.
    ASSERT_TRUE(ProgramDirectory::create(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(ProgramDirectoryTest, FilesOfTheFormerFolderAreMovedOnce)
{
    install();
    // A settings file and a data file in a subfolder of the former folder under XDG_DATA_HOME;
    // both must be moved on the first lookup.
    home.writeFile("home/.local/share/zulan-stat/Settings.ini", "[Hardware]\r\nComPort=3\r\n");
    home.writeFile("home/.local/share/zulan-stat/Data/№1-2008-04-22@14-05.zls", "dump");

    const QString folder = ProgramDirectory::of(prefix.filePath("bin"));
    ASSERT_EQ(folder.toStdString(), documents().toStdString());
    EXPECT_EQ(home.readFile("home/Documents/ЗУЛАН/Settings.ini"), "[Hardware]\r\nComPort=3\r\n");
    EXPECT_EQ(home.readFile("home/Documents/ЗУЛАН/Data/№1-2008-04-22@14-05.zls"), "dump");
    // Moved, not copied: the old file is gone.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("home/.local/share/zulan-stat/Settings.ini")));

    // Once the new folder exists, whatever appears in the old one stays there.
    home.writeFile("home/.local/share/zulan-stat/Settings.ini", "old");
    ProgramDirectory::of(prefix.filePath("bin"));
    EXPECT_EQ(home.readFile("home/Documents/ЗУЛАН/Settings.ini"), "[Hardware]\r\nComPort=3\r\n");
    EXPECT_EQ(home.readFile("home/.local/share/zulan-stat/Settings.ini"), "old");
}

TEST_F(ProgramDirectoryTest, WithoutHomeNothingIsPlacedAtTheRoot)
{
    // With neither HOME nor XDG_DATA_HOME the folder must still be a real one below the root, with
    // the documents folder's name or a suffixed form of it.
    install();
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString folder = ProgramDirectory::of(prefix.filePath("bin"));
    EXPECT_FALSE(folder.isEmpty());
    EXPECT_NE(QFileInfo(folder).absolutePath(), "/");
    EXPECT_FALSE(folder.startsWith("/Documents")) << folder.toStdString();
    EXPECT_FALSE(folder.startsWith("/.local")) << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/Documents"));
    EXPECT_TRUE(folder.endsWith("ЗУЛАН/") || folder.contains("ЗУЛАН-")) << folder.toStdString();
}

} // namespace

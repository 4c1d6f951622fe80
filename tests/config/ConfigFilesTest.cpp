/*
 * Checks the configuration file helpers. Loading reads the configuration area out of a dump and
 * refuses files too short to hold it. Settings backups are full-size dumps named after the device
 * and never overwrite a file. Files made by these helpers get their permissions from the umask.
 */
#include "AtomicFile.h"
#include "ConfigBlock.h"
#include "DumpFile.h"
#include "LoadConfigBlockFromDump.h"
#include "MemoryImage.h"
#include "SettingsBackup.h"
#include "TempDir.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QDateTime Example {QDate(2008, 4, 22), QTime(14, 5, 59)};

// The i / 256 term shifts each 256-byte page, so a read at the wrong offset shows up even when the
// offset is a multiple of 256.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 13 + i / 256) & 0xFF);
    return bytes;
}

ConfigBlock blockOf(const QByteArray& bytes)
{
    ConfigBlock block;
    // Copies the first Size bytes, so bytes must hold at least that many.
    std::copy_n(bytes.constData(), ConfigBlock::Size, reinterpret_cast<char*>(block.data()));
    return block;
}

ConfigBlock numbered(const char* deviceNumber, char fill)
{
    ConfigBlock block = blockOf(QByteArray(ConfigBlock::Size, fill));
    // The device number goes into the first eight bytes of the block and the fill value into the
    // rest; longer numbers are cut to eight characters.
    std::copy_n(deviceNumber, std::min<std::size_t>(std::strlen(deviceNumber), 8), reinterpret_cast<char*>(block.data()));
    return block;
}

QStringList dataFiles(const TempDir& dir)
{
    // Hidden entries are listed too, so that a leftover temporary file would be counted.
    return QDir(dir.filePath("Data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(LoadConfigBlockFromDump, TakesTheConfigurationAreaOfTheDump)
{
    TempDir dir;
    const QByteArray dump = pattern(MemoryImage::Size + 100); // bytes past the image are ignored
    dir.writeFile("Data/a.zls", dump);
    ::chmod(QFile::encodeName(dir.filePath("Data/a.zls")).constData(), 0444);
    ConfigBlock block;
    ASSERT_TRUE(LoadConfigBlockFromDump(dir.filePath("Data/a.zls"), block));
    EXPECT_TRUE(block == blockOf(dump.mid(MemoryImage::ConfigOffset, ConfigBlock::Size)));
}

// A file that cannot hold the whole area must not leave the block half old, half new.
TEST(LoadConfigBlockFromDump, RefusesWhatIsNoWholeDumpAndKeepsTheBlock)
{
    TempDir dir;
    // One byte short of the end of the configuration area, while exact.zls below ends right at it
    // and loads.
    dir.writeFile("short.zls", pattern(MemoryImage::ConfigOffset + ConfigBlock::Size - 1));
    dir.writeFile("tiny.zls", pattern(1000));
    dir.writeFile("exact.zls", pattern(MemoryImage::ConfigOffset + ConfigBlock::Size));
    QDir().mkpath(dir.filePath("folder.zls"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.zls")).constData(), 0600), 0);

    const ConfigBlock before = numbered("00000042", '\x5A');
    // None of these files can be loaded, and each must leave the block exactly as it was before.
    for (const char* name : {"short.zls", "tiny.zls", "folder.zls", "fifo.zls", "missing.zls"}) {
        ConfigBlock block = before;
        EXPECT_FALSE(LoadConfigBlockFromDump(dir.filePath(name), block)) << name;
        EXPECT_TRUE(block == before) << name;
    }
    ConfigBlock block = before;
    EXPECT_TRUE(LoadConfigBlockFromDump(dir.filePath("exact.zls"), block));
    EXPECT_FALSE(block == before);
}

TEST(SettingsBackup, ADumpWithAnEmptyArchive)
{
    const ConfigBlock block = blockOf(pattern(ConfigBlock::Size));
    const QByteArray bytes = SettingsBackup::dumpBytes(block);
    ASSERT_EQ(bytes.size(), MemoryImage::Size);
    // A backup is a full image: zeros up to 4096, then 0xFF up to 65536, then the 768-byte block,
    // and finally 256 zero bytes from 66304 to the end.
    EXPECT_EQ(bytes.left(4096), QByteArray(4096, '\0'));
    EXPECT_EQ(bytes.mid(4096, 65536 - 4096), QByteArray(65536 - 4096, '\xFF'));
    EXPECT_EQ(bytes.mid(65536, 768), pattern(768));
    EXPECT_EQ(bytes.mid(66304), QByteArray(256, '\0'));
}

TEST(SettingsBackup, NamedAfterTheDeviceAndNeverOverwritten)
{
    TempDir dir;
    const ConfigBlock first = numbered("00012345", '\x01');
    const ConfigBlock second = numbered("00012345", '\x02');
    const ConfigBlock third = numbered("00012345", '\x03');

    const SettingsBackup::Result a = SettingsBackup::save(dir.programDir(), first, Example);
    const SettingsBackup::Result b = SettingsBackup::save(dir.programDir(), second, Example);
    // A name taken by something else is left alone too.
    dir.writeFile("Data/№00012345-2008-04-22@14-05-settings-3.zls", "not mine");
    const SettingsBackup::Result c = SettingsBackup::save(dir.programDir(), third, Example);
    ASSERT_TRUE(a.saved && b.saved && c.saved) << a.error.toStdString() << b.error.toStdString();

    EXPECT_EQ(a.path, dir.filePath("Data/№00012345-2008-04-22@14-05-settings.zls"));
    EXPECT_EQ(b.path, dir.filePath("Data/№00012345-2008-04-22@14-05-settings-2.zls"));
    EXPECT_EQ(c.path, dir.filePath("Data/№00012345-2008-04-22@14-05-settings-4.zls"));
    // Three backups plus the foreign file make four entries, with no temporary file left behind.
    EXPECT_EQ(dataFiles(dir).size(), 4) << dataFiles(dir).join(' ').toStdString(); // no temporary file is left
    EXPECT_EQ(dir.readFile("Data/№00012345-2008-04-22@14-05-settings-3.zls"), "not mine");

    // Each one loads back as the block it was made from.
    const std::pair<QString, ConfigBlock> saved[] = {{a.path, first}, {b.path, second}, {c.path, third}};
    for (const auto& [path, block] : saved) {
        ConfigBlock loaded;
        ASSERT_TRUE(LoadConfigBlockFromDump(path, loaded));
        EXPECT_TRUE(loaded == block) << path.toStdString();
    }
}

// A backup, a dump and an export are ordinary files: a colleague or a backup
// job reads them as the umask allows, not only their owner.
TEST(FilesMade, FollowTheUmask)
{
    TempDir dir;
    // Umask 027 turns the usual 0666 mode into the 0640 expected below. It is restored before any
    // ASSERT can leave the test early.
    const mode_t saved = umask(027);
    const SettingsBackup::Result backup = SettingsBackup::save(dir.programDir(), numbered("1", '\0'), Example);
    const QString dump = DumpFile::save(dir.programDir(), "№2", Example, MemoryImage(), DumpFile::Content::Whole);
    QString reason;
    const bool exported = AtomicFile::write(dir.filePath("data.csv"), "a;b\r\n", &reason);
    umask(saved);
    ASSERT_TRUE(backup.saved) << backup.error.toStdString();
    ASSERT_FALSE(dump.isEmpty());
    ASSERT_TRUE(exported) << reason.toStdString();
    for (const QString& path : {QDir::fromNativeSeparators(backup.path), dump, dir.filePath("data.csv")}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        EXPECT_EQ(info.st_mode & 0777, 0640u) << path.toStdString();
    }
}

TEST(SettingsBackup, AFailureNamesTheFileAndTheReason)
{
    TempDir dir;
    // A plain file named Data stops the backup folder from being made, so the save fails. The
    // result still gives the intended path, and the file is left untouched.
    dir.writeFile("Data", "a file where the folder should be");
    const SettingsBackup::Result result = SettingsBackup::save(dir.programDir(), numbered("7", '\0'), Example);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.path, dir.filePath("Data/№7-2008-04-22@14-05-settings.zls"));
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(dir.readFile("Data"), "a file where the folder should be");
}

} // namespace

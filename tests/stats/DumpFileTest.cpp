/*
 * Tests DumpFile's naming, saving and loading of memory images in a temporary program folder. save
 * builds a name from the device label and the time to the minute and puts the file under the
 * folder's Data subfolder. It returns the file's path, or an empty string plus an error text. load
 * fills a MemoryImage from a file. The tests check that labels cannot lead the file out of Data,
 * that an existing dump is replaced by rename and never by a partial one, and that full disks and
 * odd targets fail with a reason. They also check that loading never blocks and never opens for
 * writing.
 */
#include "DumpFile.h"
#include "MemoryImage.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed time for every dump name here; its seconds are dropped, so names end in @14-05.
const QDateTime Example { QDate(2008, 4, 22), QTime(14, 5, 59) };

// Byte i is (i*7 + i/256) & 0xFF, so byte 300 is (2100 + 1) & 0xFF = 53. The i/256 term keeps the
// run from repeating every 256 bytes, so a shifted or truncated copy does not compare equal.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// Lists everything in Data, hidden and system entries too, so a leftover temporary file is
// counted.
QStringList dataFiles(const TempDir& dir)
{
    return QDir(dir.filePath("Data")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot);
}

TEST(DumpFile, NameOfTheExample)
{
    // The name is label, dash, date, @, hour-minute and .zls; encodeName gives the bytes the file
    // system sees for it.
    const QString name = DumpFile::fileName("№00012345", Example);
    EXPECT_EQ(name, "№00012345-2008-04-22@14-05.zls");
    EXPECT_EQ(QFile::encodeName(name), QByteArray("\xE2\x84\x96" "00012345-2008-04-22@14-05.zls"));
    EXPECT_EQ(DumpFile::fileName("№", QDateTime(QDate(2010, 1, 2), QTime(0, 0))),
              "№-2010-01-02@00-00.zls");
}

TEST(DumpFile, HostileDeviceNumberStaysInData)
{
    // Labels with separators, dot names, control characters, an embedded NUL, an absolute path or
    // nothing at all. The explicit size 6 keeps the NUL and the b after it in the string.
    const QString hostile[] {
        "№../../x", "../../x", "a/b", "..", ".", "", "\\..\\x", "№\x01\x1f\x7f",
        QString::fromUtf8("№a\0b", 6), QString::fromUtf8("\xC2\x98"), "/etc/passwd",
    };
    for (const QString& label : hostile) {
        SCOPED_TRACE(label.toStdString());
        // A fresh folder per label, so each check sees only that label's file.
        TempDir dir;
        // Each save must yield one regular, non-hidden file directly inside Data, with nothing
        // else beside Data and a name still ending in the time suffix.
        const QString path = DumpFile::save(dir.programDir(), label, Example, MemoryImage());
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QFileInfo(dir.filePath("Data")).absoluteFilePath());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(dataFiles(dir), QStringList { info.fileName() });
        EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList { "Data" });
        EXPECT_FALSE(info.fileName().startsWith('.'));
        EXPECT_TRUE(info.fileName().endsWith("-2008-04-22@14-05.zls"));
    }
}

TEST(DumpFile, SaveThenLoadGivesTheImageBack)
{
    TempDir dir;
    MemoryImage image;
    image.load(pattern(MemoryImage::Size));
    // programDir ends with a separator, so the returned path is programDir, then Data/, then the
    // name.
    const QString path = DumpFile::save(dir.programDir(), "№00012345", Example, image);
    EXPECT_EQ(path, dir.programDir() + "Data/№00012345-2008-04-22@14-05.zls");
    EXPECT_EQ(dir.readFile("Data/№00012345-2008-04-22@14-05.zls"), pattern(MemoryImage::Size));

    MemoryImage loaded;
    ASSERT_TRUE(DumpFile::load(path, loaded));
    EXPECT_EQ(loaded.toByteArray(), image.toByteArray());
}

// The new dump is renamed over the old one, never written into it: a second
// name for the old file shows that its bytes were not touched on the way.
TEST(DumpFile, SameNameIsReplacedNotOverwritten)
{
    TempDir dir;
    // 70000 bytes of x differ from the image in size and content, so the bytes found under old.zls
    // tell which file they belong to.
    const QByteArray old(70000, 'x');
    dir.writeFile("Data/№1-2008-04-22@14-05.zls", old);
    ASSERT_EQ(link(QFile::encodeName(dir.filePath("Data/№1-2008-04-22@14-05.zls")).constData(),
                   QFile::encodeName(dir.filePath("old.zls")).constData()),
              0);
    MemoryImage image;
    image.load(pattern(MemoryImage::Size));
    ASSERT_FALSE(DumpFile::save(dir.programDir(), "№1", Example, image).isEmpty());
    EXPECT_EQ(dir.readFile("Data/№1-2008-04-22@14-05.zls"), pattern(MemoryImage::Size));
    EXPECT_EQ(dir.readFile("old.zls"), old);
    EXPECT_EQ(dataFiles(dir), QStringList { "№1-2008-04-22@14-05.zls" });
}

// A stopped read's dump used to take the name of a whole dump saved in the same
// minute, and replace it.
TEST(DumpFile, PartialDumpNeverReplacesAnExistingDump)
{
    TempDir dir;
    MemoryImage whole;
    whole.load(pattern(MemoryImage::Size));
    const QString wholePath = DumpFile::save(dir.programDir(), "№1", Example, whole);
    ASSERT_EQ(wholePath, dir.programDir() + "Data/№1-2008-04-22@14-05.zls");

    QStringList partialPaths;
    // Three partial saves in the same minute each get the partial suffix, and from the second on a
    // -2 or -3 counter. None replaces the whole dump or another partial one. mid() strips
    // programDir to get the path relative to the temporary folder.
    for (int stop = 1; stop <= 3; ++stop) {
        MemoryImage partial;
        partial.load(QByteArray(stop * 1000, char(stop)));
        partialPaths << DumpFile::save(dir.programDir(), "№1", Example, partial, DumpFile::Content::Partial);
        EXPECT_EQ(dir.readFile(partialPaths.last().mid(dir.programDir().size())), partial.toByteArray());
    }
    EXPECT_EQ(partialPaths, QStringList({dir.programDir() + "Data/№1-2008-04-22@14-05-неполный.zls",
                                         dir.programDir() + "Data/№1-2008-04-22@14-05-неполный-2.zls",
                                         dir.programDir() + "Data/№1-2008-04-22@14-05-неполный-3.zls"}));
    EXPECT_EQ(dir.readFile("Data/№1-2008-04-22@14-05.zls"), pattern(MemoryImage::Size));
    EXPECT_EQ(dataFiles(dir).size(), 4);
}

// Full, or nearly full: there the first write() stops short without an error,
// and the reason used to come out as "Unknown error".
TEST(DumpFile, FullDiskFailsWithTheReasonAndKeepsTheOldDump)
{
    // Two fill levels: nothing left, and 8192 bytes left. The error must be the save-failure
    // prefix, the target path, a CR and the system text for ENOSPC. The three-byte old file must
    // stay, with no temporary beside it.
    for (const qint64 left : {qint64(0), qint64(8192)}) {
        SCOPED_TRACE(left);
        TempDir dir;
        const SmallFileSystem disk(dir.filePath("program"));
        if (!disk.mounted())
            GTEST_SKIP() << disk.reason().toStdString();
        const QString programDir = disk.filePath(QString());
        ASSERT_TRUE(QDir().mkpath(programDir + "Data"));
        const QString path = programDir + "Data/№1-2008-04-22@14-05.zls";
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        ASSERT_TRUE(disk.fill(left));

        QString error;
        EXPECT_EQ(DumpFile::save(programDir, "№1", Example, MemoryImage(), DumpFile::Content::Whole, &error), QString());
        EXPECT_EQ(error, "Ошибка при сохранении файла " + path + "\r" + QString::fromLocal8Bit(std::strerror(ENOSPC)));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(programDir + "Data").entryList(QDir::Files), QStringList{"№1-2008-04-22@14-05.zls"});
    }
}

// Opening a FIFO for reading waits for a writer: the program froze there.
TEST(DumpFile, FifoOrDeviceIsRefusedWithoutWaiting)
{
    TempDir dir;
    const QString fifo = dir.filePath("pipe.zls");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        MemoryImage image;
        // load runs on its own thread so that a blocking open is noticed after five seconds
        // instead of hanging the test. /dev/zero checks that a device is refused as well.
        auto loading = std::async(std::launch::async, [&] { return DumpFile::load(path, image); });
        if (loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the load waits on the file";
            // A writer lets the waiting open go on, so the test can end.
            ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
        }
        // For the FIFO, the writer opened above is what lets a blocked load finish, so that get()
        // can return.
        EXPECT_FALSE(loading.get());
    }
}

TEST(DumpFile, LoadTakesAtMostTheImageSize)
{
    // An empty file, a short one, an exact one and one 4096 bytes too long. The image is first
    // filled with 0xEE so that leftovers from the earlier content would show.
    for (const int size : { 0, 1000, MemoryImage::Size, MemoryImage::Size + 4096 }) {
        SCOPED_TRACE(size);
        TempDir dir;
        dir.writeFile("dump.zls", pattern(size));
        MemoryImage image;
        image.load(QByteArray(MemoryImage::Size, '\xEE')); // an earlier read's leftovers
        ASSERT_TRUE(DumpFile::load(dir.filePath("dump.zls"), image));
        // Loaded bytes come first and the rest is zero. A 1000-byte file gives 1000 pattern bytes
        // and then Size - 1000 zeros, while the long file gives only its first Size bytes.
        const int loaded = std::min(size, MemoryImage::Size);
        EXPECT_EQ(image.toByteArray(),
                  pattern(loaded) + QByteArray(MemoryImage::Size - loaded, '\0'));
        // When the file stops at or before ConfigOffset, nothing of the device number was read, so
        // it must come back empty.
        if (size <= MemoryImage::ConfigOffset) {
            EXPECT_EQ(image.deviceNumber(), "");
        }
    }
}

// Root ignores permission bits, so the open mode itself is watched: the kernel
// reports whether the file was closed after a read-only or a writing open.
TEST(DumpFile, LoadsWriteProtectedFileWithoutWriteAccess)
{
    TempDir dir;
    dir.writeFile("locked.zls", pattern(MemoryImage::Size));
    const QString path = dir.filePath("locked.zls");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // Non-blocking, so the read below returns at once if no event arrived, failing the length
    // check rather than hanging.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path).constData(),
                                IN_CLOSE_WRITE | IN_CLOSE_NOWRITE),
              0);

    MemoryImage image;
    EXPECT_TRUE(DumpFile::load(path, image));
    EXPECT_EQ(image.toByteArray(), pattern(MemoryImage::Size));

    alignas(inotify_event) char buffer[4096];
    const ssize_t length = read(watch, buffer, sizeof buffer);
    close(watch);
    ASSERT_GT(length, 0);
    std::uint32_t seen = 0;
    // Events vary in length: each is the fixed header plus len bytes of name, so the walk steps
    // over both.
    for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        seen |= event->mask;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
    EXPECT_FALSE(seen & IN_CLOSE_WRITE);
}

TEST(DumpFile, UnopenableFileGivesFalse)
{
    TempDir dir;
    QDir().mkpath(dir.filePath("folder.zls"));
    // A missing file and a folder both make load return false.
    for (const QString& path : { dir.filePath("missing.zls"), dir.filePath("folder.zls") }) {
        MemoryImage image;
        EXPECT_FALSE(DumpFile::load(path, image)) << path.toStdString();
    }
}

// A plain file named Data blocks the folder. The error still names the intended target, then a CR,
// then a non-empty reason, and the blocking file keeps its bytes.
TEST(DumpFile, SaveWhereDataIsAFileFailsWithTheReason)
{
    TempDir dir;
    dir.writeFile("Data", "not a folder");
    QString error;
    EXPECT_EQ(DumpFile::save(dir.programDir(), "№1", Example, MemoryImage(), DumpFile::Content::Whole, &error),
              QString());
    EXPECT_TRUE(error.startsWith("Ошибка при сохранении файла " + dir.programDir() + "Data/№1-2008-04-22@14-05.zls\r"))
        << error.toStdString();
    EXPECT_GT(error.size(), error.indexOf('\r') + 1) << "no reason given";
    EXPECT_EQ(dir.readFile("Data"), QByteArray("not a folder"));
}

// A folder already holding the dump's name stops the save, which returns empty and leaves that
// folder alone in Data.
TEST(DumpFile, SaveOverAFolderOfTheSameNameFails)
{
    TempDir dir;
    QDir().mkpath(dir.filePath("Data/№1-2008-04-22@14-05.zls"));
    EXPECT_EQ(DumpFile::save(dir.programDir(), "№1", Example, MemoryImage()), QString());
    EXPECT_EQ(dataFiles(dir), QStringList { "№1-2008-04-22@14-05.zls" }); // no temporary left
}

} // namespace

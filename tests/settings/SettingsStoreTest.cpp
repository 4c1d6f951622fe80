/*
 * Exercises SettingsStore against a Settings.ini in a fresh temporary folder. It covers reads with
 * defaults, integer and boolean parsing, and in-place edits that keep every other line. It also
 * covers Windows-1251 text behind byte order marks and CR line ends, refusal of names and values
 * that could break the file's layout, and writes under full disks and read-only folders. Each test
 * writes the file behind the store's back with writeIni and reads the raw bytes back with ini(),
 * so assertions compare exact bytes, line ends included. Failures are observed through the
 * writeFailed signal, whose first argument carries the message with the full path.
 */
#include "SettingsStore.h"
#include "SmallFileSystem.h"
#include "TempDir.h"

#include <QDir>
#include <QSignalSpy>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Every fixture path is built from this one name, so store, writeIni and ini() all address the
// same file.
const QString IniName = QStringLiteral("Settings.ini");

// Turns each LF into CRLF so expected contents can be written readably: "a\nb\n" becomes
// "a\r\nb\r\n".
QByteArray crlf(const char* text)
{
    return QByteArray(text).replace("\n", "\r\n");
}

class SettingsStoreTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(IniName); }
    void writeIni(const QByteArray& bytes) const { dir.writeFile(IniName, bytes); }
    QByteArray ini() const { return dir.readFile(IniName); }

    // dir is declared before store, so it is constructed first and already exists when store takes
    // its file path from it.
    TempDir dir;
    SettingsStore store{dir.filePath(IniName)};
};

// Reading, listing keys, deleting an absent key and flushing may not create the file. The two
// readBool calls with opposite defaults show that the default itself comes back, not some stored
// value.
TEST_F(SettingsStoreTest, MissingFileGivesDefaultsAndReadsCreateNothing)
{
    EXPECT_EQ(store.readText("Modem", "InitString", "ATZ"), "ATZ");
    EXPECT_EQ(store.readInteger("Hardware", "ComPort", 1), 1);
    EXPECT_TRUE(store.readBool("Modem", "PulseDial", true));
    EXPECT_FALSE(store.readBool("Modem", "PulseDial", false));
    EXPECT_TRUE(store.keys("Phones").isEmpty());
    store.deleteKey("Phones", "123");
    store.flush();
    EXPECT_FALSE(dir.exists(IniName));
}

// One stored text and the integer readInteger must return for it. Entries that cannot be read
// expect the fallback of 50.
struct IntegerCase
{
    const char* stored;
    int expected;
};

TEST_F(SettingsStoreTest, IntegerValuesParseOrFallBackToTheDefault)
{
    const int fallback = 50;
    // Decimal with sign or leading zeros and 0x/0X hex are accepted. Hex covers all 32 bits and
    // wraps, so 0xFFFFFFFF reads as -1, while decimal beyond int and hex beyond 32 bits fall back.
    // Trailing junk, inner spaces, an empty value or a bare sign fall back, while surrounding
    // spaces and quotes are removed first. The lowest int is spelled -2147483647 - 1 because
    // 2147483648 alone does not fit in int.
    const IntegerCase cases[] = {
        {"17", 17},
        {"0", 0},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"0x32", 50},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"0x7FFFFFFF", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", fallback},
        {"-2147483649", fallback},
        {"0x100000000", fallback},
        {"0x", fallback},
        {"0X", fallback},
        {"0xG1", fallback},
        {"0x-5", fallback},
        {"x32", fallback},
        {"abc", fallback},
        {"12abc", fallback},
        {"1 2", fallback},
        {"-", fallback},
        {"", fallback},
        {" 42 ", 42},
        {"\"8\"", 8},
    };
    // The same store reads after each rewrite, so it must see the file as it is now, not as it was
    // at an earlier read.
    for (const IntegerCase& c : cases) {
        writeIni(QByteArray("[Hardware]\r\nDirectTimeout=") + c.stored + "\r\n");
        EXPECT_EQ(store.readInteger("Hardware", "DirectTimeout", fallback), c.expected) << "value \"" << c.stored << '"';
    }
}

// The value is read as an integer and anything non-zero is true. Text that is not an integer, such
// as yes or an empty value, returns the fallback unchanged.
TEST_F(SettingsStoreTest, BooleansAreIntegersNotZero)
{
    const struct
    {
        const char* stored;
        bool fallback;
        bool expected;
    } cases[] = {{"1", false, true}, {"0", true, false}, {"2", false, true}, {"-1", false, true},
                 {"yes", true, true}, {"yes", false, false}, {"", true, true}};
    for (const auto& c : cases) {
        writeIni(QByteArray("[Modem]\r\nPulseDial=") + c.stored + "\r\n");
        EXPECT_EQ(store.readBool("Modem", "PulseDial", c.fallback), c.expected) << c.stored;
    }
}

// Writes into a missing file create it with CRLF line ends and sections in the order first
// written; false is stored as 0.
TEST_F(SettingsStoreTest, TypedWritesStoreDecimalText)
{
    ASSERT_TRUE(store.writeInteger("Hardware", "ComPort", 17));
    ASSERT_TRUE(store.writeInteger("Hardware", "BusAddr", -5));
    ASSERT_TRUE(store.writeBool("Modem", "PulseDial", false));
    EXPECT_EQ(ini(), crlf("[Hardware]\nComPort=17\nBusAddr=-5\n[Modem]\nPulseDial=0\n"));
    EXPECT_EQ(store.readInteger("Hardware", "ComPort", 1), 17);
    EXPECT_EQ(store.readInteger("Hardware", "BusAddr", 0), -5);
    EXPECT_FALSE(store.readBool("Modem", "PulseDial", true));
}

// Section and key names match without regard to case, and an existing key keeps its spelling while
// its value changes. A new key goes right after the section's last key line, ahead of junk and
// blank lines. Comments, stray lines before the first section and lines without = are kept byte
// for byte. Spaces around = do not stop a key from being read.
TEST_F(SettingsStoreTest, WritesKeepPlacesAndEveryUninterpretedLine)
{
    writeIni(crlf("; written by hand\n"
                  "stray line before any section\n"
                  "[Hardware]\n"
                  "ComPort=1\n"
                  "  ; a comment inside\n"
                  "DirectRepeat = 3\n"
                  "junk without separator\n"
                  "\n"
                  "[Other]\n"
                  "Keep=me\n"));
    ASSERT_TRUE(store.writeInteger("hardware", "COMPORT", 5)); // rewritten in place, spelling kept
    ASSERT_TRUE(store.writeInteger("Hardware", "BusAddr", 7)); // after the section's last key
    ASSERT_TRUE(store.writeText("Modem", "InitString", "AT&F")); // new section at the end
    EXPECT_EQ(ini(), crlf("; written by hand\n"
                          "stray line before any section\n"
                          "[Hardware]\n"
                          "ComPort=5\n"
                          "  ; a comment inside\n"
                          "DirectRepeat = 3\n"
                          "BusAddr=7\n"
                          "junk without separator\n"
                          "\n"
                          "[Other]\n"
                          "Keep=me\n"
                          "[Modem]\n"
                          "InitString=AT&F\n"));
    EXPECT_EQ(store.readInteger("HARDWARE", "directrepeat", 0), 3);
}

// With no key line to follow, the new key goes straight after the header, ahead of the blank line.
TEST_F(SettingsStoreTest, NewKeyInAnEmptySectionFollowsItsHeader)
{
    writeIni("[Phones]\n\n[Modem]\nPulseDial=1\n");
    ASSERT_TRUE(store.writeText("Phones", "123", "Office"));
    // The file's own line end is kept.
    EXPECT_EQ(ini(), QByteArray("[Phones]\n123=Office\n\n[Modem]\nPulseDial=1\n"));
}

// The file holds Windows-1251, not UTF-8. The expected bytes come from Qt's windows-1251 encoder
// applied to the same key=value text, and reading back gives the original strings.
TEST_F(SettingsStoreTest, CyrillicRoundTripsInWindows1251)
{
    const QString number = QStringLiteral("8-800-Ъ");
    const QString description = QStringLiteral("Котельная №5, ул. Ёлочная");
    ASSERT_TRUE(store.writeText("Phones", number, description));
    QStringEncoder encoder("windows-1251");
    const QByteArray expected = "[Phones]\r\n" + encoder.encode(number + "=" + description) + "\r\n";
    EXPECT_EQ(ini(), expected);
    EXPECT_TRUE(ini().contains("\xCA\xEE\xF2\xE5\xEB\xFC\xED\xE0\xFF")); // "Котельная"
    EXPECT_EQ(store.readText("Phones", number, {}), description);
    EXPECT_EQ(store.keys("Phones"), QStringList{number});
}

// A file saved by an editor: a UTF-8 byte order mark in front, or old Mac line
// ends. Either used to hide [Hardware] and make the next write add a second one.
TEST_F(SettingsStoreTest, ByteOrderMarkAndCarriageReturnLineEndsAreRead)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray officeUtf8 = "\xD0\x9E\xD1\x84\xD0\xB8\xD1\x81"; // "Офис"
    const QByteArray office1251 = "\xCE\xF4\xE8\xF1";
    // Each case pairs a file as an editor might save it with the bytes expected after one write.
    // The mark is dropped, Cyrillic text ends up in Windows-1251, and CR line ends stay CR. In the
    // last case the missing final line end is added in the file's own CR style.
    const struct
    {
        const char* name;
        QByteArray file;
        QByteArray afterWrite;
    } cases[] = {
        {"UTF-8 with its mark", mark + crlf("[Hardware]\nComPort=3\n[Phones]\n123=") + officeUtf8 + "\r\n",
         crlf("[Hardware]\nComPort=3\nBusAddr=5\n[Phones]\n123=") + office1251 + "\r\n"},
        {"Windows-1251 behind a mark", mark + crlf("[Hardware]\nComPort=3\n[Phones]\n123=") + office1251 + "\r\n",
         crlf("[Hardware]\nComPort=3\nBusAddr=5\n[Phones]\n123=") + office1251 + "\r\n"},
        {"CR line ends", "[Hardware]\rComPort=3\r[Phones]\r123=" + office1251 + "\r",
         "[Hardware]\rComPort=3\rBusAddr=5\r[Phones]\r123=" + office1251 + "\r"},
        {"mark, CR and no last line end", mark + "[Hardware]\rComPort=3\r[Phones]\r123=" + officeUtf8,
         "[Hardware]\rComPort=3\rBusAddr=5\r[Phones]\r123=" + office1251 + "\r"},
    };
    // Each case starts from its own file but goes through the same store.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.file);
        EXPECT_EQ(store.readInteger("Hardware", "ComPort", 1), 3);
        EXPECT_EQ(store.readText("Phones", "123", {}), QStringLiteral("Офис"));
        ASSERT_TRUE(store.writeInteger("Hardware", "BusAddr", 5));
        EXPECT_EQ(ini(), c.afterWrite);
    }
}

// An editor put UTF-8 text that Windows-1251 cannot hold into the file: a
// Chinese comment, a phone description. Every later change used to fail with
// nothing saved; those lines now go back to the file byte for byte.
TEST_F(SettingsStoreTest, LinesWindows1251CannotHoldAreCarriedAsTheyCame)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray comment = "; \xE4\xB8\xAD\xE6\x96\x87\xE6\xB3\xA8\xE9\x87\x8A"; // "; 中文注释"
    const QByteArray phone = "5551234=\xE5\x8C\x97\xE4\xBA\xAC"; // "5551234=北京"
    const QByteArray officeUtf8 = "\xD0\x9E\xD1\x84\xD0\xB8\xD1\x81"; // "Офис"
    const QByteArray office1251 = "\xCE\xF4\xE8\xF1";
    // The mark makes the whole file read as UTF-8, where the comment and the 5551234 line hold
    // characters Windows-1251 lacks.
    writeIni(mark + comment + "\r\n[Hardware]\r\nComPort=3\r\n[Phones]\r\n" + phone + "\r\n123=" + officeUtf8 + "\r\n");
    // Counts every writeFailed emitted from here on; the test ends expecting none.
    QSignalSpy failures(&store, &SettingsStore::writeFailed);

    EXPECT_EQ(store.readText("Phones", "5551234", {}), QStringLiteral("北京"));
    ASSERT_TRUE(store.writeInteger("Hardware", "BusAddr", 5));
    // What Windows-1251 holds is stored in it; the rest as it came.
    const QByteArray afterFirst =
        comment + "\r\n[Hardware]\r\nComPort=3\r\nBusAddr=5\r\n[Phones]\r\n" + phone + "\r\n123=" + office1251 + "\r\n";
    EXPECT_EQ(ini(), afterFirst);
    // Without its mark the file reads as Windows-1251, every byte of it, and goes on taking writes.
    ASSERT_TRUE(store.writeText("Phones", "777", QStringLiteral("Котельная")));
    ASSERT_TRUE(store.writeInteger("Hardware", "ComPort", 4));
    EXPECT_EQ(ini(), QByteArray(afterFirst).replace("ComPort=3", "ComPort=4")
                         + QStringEncoder("windows-1251").encode(QStringLiteral("777=Котельная\r\n")));
    EXPECT_EQ(store.readInteger("Hardware", "BusAddr", 0), 5);
    EXPECT_EQ(store.readText("Phones", "123", {}), QStringLiteral("Офис"));
    // Deleting rewrites the file again, and the carried comment must still open it.
    store.deleteKey("Phones", "123");
    EXPECT_FALSE(ini().contains("123="));
    EXPECT_TRUE(ini().startsWith(comment + "\r\n"));
    EXPECT_EQ(failures.size(), 0);
}

TEST_F(SettingsStoreTest, ValuesThatReadersWouldTrimOrUnquoteReadBackExactly)
{
    // Each value has spaces, quotes, = or ;, or brackets that a plain INI reader would trim,
    // unquote or misread. writeText must store it so that readText returns the exact string.
    // Overwriting the one key each time leaves a single key in the section.
    const QString values[] = {"  padded  ", "\"quoted\"", "\"", "\"\"", "", "a=b;c", "x \"y\" z", "[NotASection]"};
    for (const QString& value : values) {
        ASSERT_TRUE(store.writeText("Modem", "InitString", value));
        EXPECT_EQ(store.readText("Modem", "InitString", "default"), value);
    }
    EXPECT_EQ(store.keys("Modem"), QStringList{"InitString"});
}

TEST_F(SettingsStoreTest, KeysInFileOrderAndDeletion)
{
    // The comment line between keys is not a key, and section lookup ignores case.
    writeIni(crlf("[Phones]\n222=B\n; note\n111=A\n333=C\n[Modem]\nLastNumIndex=2\n"));
    EXPECT_EQ(store.keys("phones"), (QStringList{"222", "111", "333"}));
    EXPECT_TRUE(store.keys("Absent").isEmpty());

    QSignalSpy failures(&store, &SettingsStore::writeFailed);
    // Deleting a key or section that does not exist changes nothing and reports nothing.
    store.deleteKey("Phones", "111");
    store.deleteKey("Phones", "999");
    store.deleteKey("Absent", "111");
    store.flush();
    EXPECT_EQ(ini(), crlf("[Phones]\n222=B\n; note\n333=C\n[Modem]\nLastNumIndex=2\n"));
    EXPECT_EQ(failures.count(), 0);
}

// Two targets the store cannot write: a path whose folder does not exist, and a path that is
// itself a folder. Each write fails with one writeFailed carrying the full target. The store
// creates neither the missing folder nor anything inside the existing one.
TEST_F(SettingsStoreTest, RefusedWriteReportsTheFullPathAndTouchesNothing)
{
    const QString missingFolder = dir.filePath("missing/Settings.ini");
    const QString folderInTheWay = dir.filePath("Settings.ini");
    QDir().mkpath(folderInTheWay);

    for (const QString& target : {missingFolder, folderInTheWay}) {
        SettingsStore blocked(target);
        QSignalSpy failures(&blocked, &SettingsStore::writeFailed);
        EXPECT_FALSE(blocked.writeInteger("Hardware", "ComPort", 2));
        ASSERT_EQ(failures.count(), 1) << target.toStdString();
        EXPECT_EQ(failures.at(0).at(0).toString(), "Unable to write to " + target);
        // Deleting the key that never got written has nothing to change, so flushing adds no
        // second report. The following read shows that the refused value is not held in memory
        // either.
        blocked.deleteKey("Hardware", "ComPort");
        blocked.flush();
        EXPECT_EQ(failures.count(), 1);
        EXPECT_EQ(blocked.readInteger("Hardware", "ComPort", 1), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());
    EXPECT_TRUE(QDir(folderInTheWay).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(SettingsStoreTest, HostileNamesAndValuesAreRefusedAndCannotInject)
{
    const QByteArray original = crlf("[Hardware]\nComPort=3\n");
    writeIni(original);
    // Line breaks anywhere, = in a key, a key starting with [ or ;, an empty or blank key, ] or
    // line breaks in a section, and characters Windows-1251 cannot hold. Each would alter the
    // file's structure or could not be stored. Every one must be refused with a writeFailed and
    // leave the file byte for byte as it was.
    const struct
    {
        QString section;
        QString key;
        QString value;
    } hostile[] = {
        {"Hardware", "ComPort", "4\r\n[Evil]\r\nKey=1"},
        {"Hardware", "ComPort", "4\nBusAddr=99"},
        {"Hardware", "ComPort", "4\rBusAddr=99"},
        {"Hardware", "BusAddr=99", "1"},
        {"Hardware", "Bus\nAddr", "1"},
        {"Hardware", "Bus\rAddr", "1"},
        {"Hardware", "[Evil]", "1"},
        {"Hardware", ";hidden", "1"},
        {"Hardware", "", "1"},
        {"Hardware", "   ", "1"},
        {"Hard]ware", "Key", "1"},
        {"Hardware]\r\n[Evil", "Key", "1"},
        {"Hard\nware", "Key", "1"},
        {"Hardware", "Key", QStringLiteral("snow \u2603")},
        {"Hardware", QStringLiteral("\u20AC\u2603"), "1"},
        {QStringLiteral("\u2603"), "Key", "1"},
    };
    QSignalSpy failures(&store, &SettingsStore::writeFailed);
    // Counting attempts makes the assertion prove exactly one signal per refusal, not merely at
    // least one.
    int refused = 0;
    for (const auto& attempt : hostile) {
        EXPECT_FALSE(store.writeText(attempt.section, attempt.key, attempt.value))
            << attempt.section.toStdString() << " / " << attempt.key.toStdString();
        ++refused;
        ASSERT_EQ(failures.count(), refused);
        EXPECT_EQ(failures.last().at(0).toString(), "Unable to write to " + path());
        EXPECT_EQ(ini(), original);
    }
    EXPECT_EQ(store.keys("Hardware"), QStringList{"ComPort"});
    EXPECT_TRUE(store.keys("Evil").isEmpty());
    EXPECT_EQ(store.readInteger("Hardware", "ComPort", 0), 3);
}

// Picking a port on a full disk used to leave Settings.ini empty, reporting nothing.
TEST_F(SettingsStoreTest, FullDiskKeepsTheOldFileAndReportsTheWrite)
{
    const SmallFileSystem disk(dir.filePath("disk"));
    // Where the small disk reports it could not be mounted, the test is skipped with that reason.
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath(IniName);
    const QByteArray original = crlf("[Hardware]\nComPort=1\nBusAddr=5\nDirectRepeat=3\nDirectTimeout=50\n"
                                     "[Modem]\nInitString=AT&F\nPulseDial=0\n[Phones]\n123=A\n456=B\n");
    {
        // The scope closes the file before the disk is filled.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(original), original.size());
    }
    ASSERT_TRUE(disk.fill());

    // On the filled disk the write must fail and report the path. It must also keep the original
    // bytes, and the folder listing must show no temporary file left beside the settings file.
    SettingsStore full(path);
    QSignalSpy failures(&full, &SettingsStore::writeFailed);
    EXPECT_FALSE(full.writeInteger("Hardware", "ComPort", 3));
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), "Unable to write to " + path);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), original);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{IniName});
}

// Root passes permission bits through its capability to override them. Without
// it, for the calling thread only, a folder of mode 0555 takes no new file,
// for root as for anybody.
class WithoutPermissionOverride
{
public:
    // Reads the calling thread's capability sets. With version 3 they come as two 32-bit words,
    // and all three capabilities dropped here lie in the first word. Only the effective set is
    // cleared, so the permitted set still lets the destructor restore the saved sets. If capget or
    // capset fails, nothing changes and active() stays false.
    WithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[0].effective &= ~(1u << capability);
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // Copies are deleted so the saved sets are restored exactly once.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

    bool active() const { return m_active; }

private:
    // Version 3 header with pid 0, which names the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
};

// The safe replace needs a new file beside Settings.ini; where the folder takes
// none, a writable file is written in place rather than not at all.
TEST_F(SettingsStoreTest, WritableFileInAFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    writeIni(crlf("[Hardware]\nComPort=1\n"));
    // The folder loses every write bit. Its old permissions are put back before any skip or check,
    // so the temporary folder can still be removed.
    const QFile::Permissions open = QFile::permissions(dir.programDir());
    ASSERT_TRUE(QFile::setPermissions(dir.programDir(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    bool written = false;
    bool folderRefused = false;
    {
        const WithoutPermissionOverride withoutOverride;
        // A probe file shows whether this thread can still create files there. If it can, the
        // write would not exercise the in-place path, so it is not attempted.
        folderRefused = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
        if (withoutOverride.active() && folderRefused)
            written = store.writeInteger("Hardware", "ComPort", 3);
    }
    QFile::setPermissions(dir.programDir(), open);
    if (!folderRefused)
        GTEST_SKIP() << "this process cannot be kept out of a read-only folder";
    EXPECT_TRUE(written);
    EXPECT_EQ(ini(), crlf("[Hardware]\nComPort=3\n"));
}

// Five writes in a row each replace the file. Afterwards the folder, hidden files included, holds
// the settings file alone, and filePath() returns the path the store was built with.
TEST_F(SettingsStoreTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFiles)
{
    for (int port = 1; port <= 5; ++port)
        ASSERT_TRUE(store.writeInteger("Hardware", "ComPort", port));
    EXPECT_EQ(QDir(dir.programDir()).entryList(QDir::Files | QDir::Hidden), QStringList{IniName});
    EXPECT_EQ(ini(), crlf("[Hardware]\nComPort=5\n"));
    EXPECT_EQ(store.filePath(), path());
}

} // namespace

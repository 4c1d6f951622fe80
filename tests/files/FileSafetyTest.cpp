// Every file the program writes, attacked while it is written: the writer is
// killed at random moments, or a write, sync or close of it fails with a full
// disk or an I/O error. Under its real name a file must always hold the whole
// old or the whole new content, a failure must be reported, and nothing may
// be left behind that a later run would take for data.
#include "TempDir.h"
#include "WriterProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <random>

namespace {

constexpr int KillsPerKind = 200;

struct FileKind
{
    const char* name;     // the writer's kind argument
    const char* file;     // the file under its real name; empty for backups (a new name each time)
};

// Names the case in test listings.
void PrintTo(const FileKind& kind, std::ostream* out)
{
    *out << kind.name;
}

const FileKind Kinds[] = {
    {"settings", "Settings.ini"},
    {"dump", "Data/№00012345-2008-04-22@14-05.zls"},
    {"sylk", "data.slk"},
    {"csv", "data.csv"},
    {"backup", ""},
};

QString folderOf(const TempDir& dir)
{
    return QFileInfo(dir.programDir()).canonicalFilePath();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the writer once without faults and returns what it wrote: the file, or the backup made.
QByteArray version(const FileKind& kind, const char* which)
{
    TempDir dir;
    QByteArray output;
    EXPECT_EQ(WriterProcess::run({kind.name, folderOf(dir), "once", which}, {}, &output), 0) << output.constData();
    if (*kind.file)
        return readAll(dir.filePath(QString::fromUtf8(kind.file)));
    const QStringList backups = QDir(dir.filePath("Data")).entryList({"*.zls"}, QDir::Files);
    EXPECT_EQ(backups.size(), 1);
    return backups.isEmpty() ? QByteArray() : readAll(dir.filePath("Data/" + backups.first()));
}

// Data the program could pick up: the file under its real name, and any dump
// the open dialog lists ("*.zls", not hidden).
bool looksLikeData(const QString& relativePath, const FileKind& kind)
{
    const QString name = QFileInfo(relativePath).fileName();
    return relativePath == QString::fromUtf8(kind.file) || name == QLatin1String("Settings.ini")
        || name == QLatin1String("data.slk") || (name.endsWith(QLatin1String(".zls"), Qt::CaseInsensitive) && !name.startsWith(u'.'));
}

struct Scan
{
    QStringList data;      // relative paths
    QStringList leftovers; // anything else
};

Scan scan(const TempDir& dir, const FileKind& kind)
{
    Scan result;
    const QString root = folderOf(dir) + QLatin1Char('/');
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = it.next().mid(root.size());
        (looksLikeData(relative, kind) ? result.data : result.leftovers) << relative;
    }
    return result;
}

// What the folder holds is whole: the file is one of the two versions, every backup the one backup.
void expectWhole(const TempDir& dir, const FileKind& kind, const QByteArray& a, const QByteArray& b, const QString& when)
{
    const Scan found = scan(dir, kind);
    for (const QString& relative : found.data) {
        const QByteArray content = readAll(dir.filePath(relative));
        if (*kind.file) {
            EXPECT_EQ(relative, QString::fromUtf8(kind.file)) << when.toStdString() << ": a stray data file";
            EXPECT_TRUE(content == a || content == b)
                << when.toStdString() << ": " << relative.toStdString() << " holds " << content.size()
                << " bytes, neither version (" << a.size() << " / " << b.size() << ")";
        } else {
            EXPECT_EQ(content, a) << when.toStdString() << ": backup " << relative.toStdString() << " is not whole";
        }
    }
}

std::uint64_t seedFor(const char* kind)
{
    if (const QByteArray given = qgetenv("ZULAN_KILL_SEED"); !given.isEmpty())
        return given.toULongLong();
    return std::random_device{}() ^ std::uint64_t(std::strlen(kind));
}

class KillWhileWriting : public testing::TestWithParam<FileKind>
{
};

TEST_P(KillWhileWriting, FileIsAlwaysTheWholeOldOrNewContent)
{
    const FileKind& kind = GetParam();
    const std::uint64_t seed = seedFor(kind.name);
    std::cout << "kill test of " << kind.name << ": seed " << seed << " (repeat with ZULAN_KILL_SEED=" << seed << ")"
              << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);

    const QByteArray a = version(kind, "a");
    const QByteArray b = *kind.file ? version(kind, "b") : a;
    ASSERT_NE(a, QByteArray("<missing>"));
    ASSERT_FALSE(a.isEmpty());

    TempDir dir;
    ASSERT_EQ(WriterProcess::run({kind.name, folderOf(dir), "once", "a"}, {}, nullptr), 0);
    int midWrite = 0;
    for (int kill = 0; kill < KillsPerKind; ++kill) {
        WriterProcess writer({kind.name, folderOf(dir), "loop", QString::number(qint64(kill) * 100000)});
        ASSERT_TRUE(writer.started());
        const QByteArray ready = writer.readLine(std::chrono::seconds(30));
        ASSERT_TRUE(ready.startsWith("ready ")) << "kill " << kill << ": " << ready.constData();
        // Somewhere within the next few writes, at any point of one.
        const long oneWrite = std::max(ready.mid(6).toLong(), 200L);
        const long delay = std::uniform_int_distribution<long>(0, 3 * oneWrite)(random);
        // The kill lands anywhere in a write: at a random deadline, unless the writer stopped first.
        const bool endedEarly = writer.endsWithin(std::chrono::microseconds(delay));
        writer.kill();
        EXPECT_FALSE(endedEarly) << "kill " << kill << ": the writer stopped writing before it was killed";
        EXPECT_EQ(writer.wait(), -1) << "the writer ended before it was killed";
        expectWhole(dir, kind, a, b, QStringLiteral("after kill %1 at %2 us").arg(kill).arg(delay));
        if (HasFailure())
            break;
        midWrite += scan(dir, kind).leftovers.isEmpty() ? 0 : 1;
    }
    const QStringList leftovers = scan(dir, kind).leftovers;
    std::cout << kind.name << ": " << KillsPerKind << " kills, " << leftovers.size()
              << " temporary files left, none named as data" << (leftovers.isEmpty() ? "" : ", e.g. ")
              << (leftovers.isEmpty() ? "" : leftovers.first().toStdString()) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(EveryFile, KillWhileWriting, testing::ValuesIn(Kinds),
                         [](const testing::TestParamInfo<FileKind>& param) { return std::string(param.param.name); });

struct Fault
{
    int error;
    const char* name;
    bool shortWrite = false; // the disk fills up within a write: a short count, then ENOSPC
};

void PrintTo(const Fault& fault, std::ostream* out)
{
    *out << fault.name;
}

class FailingWrites : public testing::TestWithParam<std::tuple<FileKind, Fault>>
{
};

TEST_P(FailingWrites, EveryFailingCallIsReportedAndKeepsTheOldFile)
{
    const auto& [kind, fault] = GetParam();
    const QByteArray a = version(kind, "a");
    const QByteArray b = *kind.file ? version(kind, "b") : a;
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    constexpr int MaxCalls = 60;
    int failedRuns = 0;
    bool clean = false;
    bool syncedBefore = false;
    for (int at = 1; at <= MaxCalls && !clean; ++at) {
        TempDir dir;
        TempDir reportDir;
        ASSERT_EQ(WriterProcess::run({kind.name, folderOf(dir), "once", "a"}, {}, nullptr), 0);
        const QStringList before = scan(dir, kind).data;
        const QString report = reportDir.filePath("report");
        QByteArray output;
        const int exitCode = WriterProcess::run(
            {kind.name, folderOf(dir), "once", "b", "1"},
            {QStringLiteral("LD_PRELOAD=") + QStringLiteral(ZULAN_WRITE_FAULTS),
             "ZULAN_FAULT_DIR=" + folderOf(dir), QStringLiteral("ZULAN_FAULT_AT=%1").arg(at),
             QStringLiteral("ZULAN_FAULT_SHORT=%1").arg(fault.shortWrite ? 1 : 0),
             QStringLiteral("ZULAN_FAULT_ERRNO=%1").arg(fault.error), "ZULAN_FAULT_REPORT=" + report,
             // The shim comes before the sanitizer's runtime in a sanitized build; that is intended.
             "ASAN_OPTIONS=" + QString::fromLocal8Bit(asan) + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0"},
            &output);
        const QByteArray failedCall = readAll(report).trimmed();
        const std::string where = QStringLiteral("%1 at call %2 (%3)").arg(fault.name).arg(at).arg(QString::fromUtf8(failedCall)).toStdString();
        if (!QFile::exists(report)) {
            // Past the last call: the write went through.
            EXPECT_EQ(exitCode, 0) << where << ": " << output.constData();
            if (*kind.file) {
                EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(kind.file))), b) << where;
            }
            clean = true;
            break;
        }
        ++failedRuns;
        const Scan after = scan(dir, kind);
        EXPECT_TRUE(after.leftovers.isEmpty()) << where << ": left " << after.leftovers.join(", ").toStdString();
        // Once a sync has put the data on the disk (an earlier call failed was
        // the first sync), a later failing sync or close may pass, the new file whole.
        const bool dataOnDisk = syncedBefore || failedCall.startsWith("close");
        if (failedCall.startsWith("fsync") || failedCall.startsWith("fdatasync"))
            syncedBefore = true;
        if (dataOnDisk && exitCode == 0) {
            if (*kind.file) {
                EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(kind.file))), b) << where << ": success, but not the new file";
            }
            expectWhole(dir, kind, a, b, QString::fromStdString(where));
            continue;
        }
        EXPECT_EQ(exitCode, 1) << where << ": failure not reported: " << output.constData();
        EXPECT_TRUE(output.startsWith("error: ") && output.size() > 8) << where << ": " << output.constData();
        // A disk that filled up is named as such, also when write() only stopped
        // short and left no error behind. Settings.ini's message names only the file.
        if (fault.error == ENOSPC && (failedCall.startsWith("write") || failedCall.startsWith("pwrite"))
            && std::strcmp(kind.name, "settings") != 0) {
            EXPECT_TRUE(output.contains(std::strerror(ENOSPC))) << where << ": " << output.constData();
        }
        EXPECT_EQ(after.data, before) << where << ": data files changed";
        if (*kind.file) {
            EXPECT_EQ(readAll(dir.filePath(QString::fromUtf8(kind.file))), a) << where << ": the old file is gone";
        }
        expectWhole(dir, kind, a, b, QString::fromStdString(where));
        if (HasFailure())
            break;
    }
    EXPECT_TRUE(clean || HasFailure()) << "still failing after " << MaxCalls << " calls";
    EXPECT_GT(failedRuns, 0) << "no call of the writer went to its folder";
    std::cout << kind.name << " " << fault.name << ": " << failedRuns << " calls failed one by one; the outcome always matched the file"
              << std::endl;
}

const Fault Faults[] = {{ENOSPC, "ENOSPC"}, {EIO, "EIO"}, {ENOSPC, "ShortWrite", true}};

INSTANTIATE_TEST_SUITE_P(EveryFile, FailingWrites, testing::Combine(testing::ValuesIn(Kinds), testing::ValuesIn(Faults)),
                         [](const testing::TestParamInfo<std::tuple<FileKind, Fault>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

} // namespace

/*
 * Checks how a history write fails when the SQLite file is no database, when the file is locked by
 * another connection, when the disk is full, and when the PostgreSQL session is ended while the
 * writer waits inside its transaction. Each write goes through add, which builds a HistoryDatabase
 * and a HistoryWriter for a single read. state takes table counts before and after, so a failed
 * write can be shown to leave no rows behind. The disk and server tests skip where these are not
 * set up, but a server that is named and does not answer is a failure.
 */
#include "HistoryBackend.h"
#include "HistoryDatabase.h"
#include "HistoryRead.h"
#include "HistoryWriter.h"
#include "RingImages.h"
#include "SmallFileSystem.h"
#include "WaitFor.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Kind = HistoryBackend::Kind;

// Distinct values of written give distinct start times and ring images, e.g. readOf(100) starts
// 100 s after the base time and ends 300 s later.
HistoryRead readOf(int written)
{
    HistoryRead read;
    read.startedAt = QDateTime(QDate(2008, 4, 1), QTime(12, 0)).addSecs(written);
    read.endedAt = read.startedAt.addSecs(300);
    read.line = QStringLiteral("COM2");
    read.image = RingImages::ringImage(written);
    return read;
}

// The database lives for just this one add; the short busy timeout makes a locked file fail
// quickly instead of waiting.
HistoryWriter::Result add(const HistoryLocation& location, const HistoryRead& read, int busyTimeoutMs)
{
    HistoryDatabase database(location, busyTimeoutMs);
    return HistoryWriter(database).add(read);
}

// Rows of every table, and whether each entry and snapshot belongs to a read that is there.
std::vector<qint64> state(const HistoryBackend& backend)
{
    // The last count is the number of entries whose first read is missing, so equal states also
    // mean no orphans. A failed query shows up as -1.
    return {backend.scalar("SELECT count(*) FROM controllers"), backend.scalar("SELECT count(*) FROM reads"),
            backend.scalar("SELECT count(*) FROM entries"), backend.scalar("SELECT count(*) FROM config_snapshots"),
            backend.scalar("SELECT count(*) FROM read_snapshots"),
            backend.scalar("SELECT count(*) FROM entries WHERE first_read_id NOT IN (SELECT id FROM reads)")};
}

constexpr int ShortBusyTimeoutMs = 100;

TEST(HistoryFaults, AFileThatIsNotSqliteIsRefusedAndKept)
{
    HistoryBackend backend(Kind::Sqlite);
    const QByteArray text = QByteArray("Settings of another program\n").repeated(200);
    backend.folder().writeFile(QStringLiteral("history.sqlite"), text);
    const HistoryWriter::Result result = add(backend.location(), readOf(100), ShortBusyTimeoutMs);
    EXPECT_EQ(result.status, HistoryWriter::Status::Failed);
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("Ошибка при открытии истории ")));
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("Файл не является базой данных SQLite."))) << result.errorText.toStdString();
    // The refused file is left byte for byte as it was, not overwritten.
    EXPECT_EQ(backend.folder().readFile(QStringLiteral("history.sqlite")), text);
}

TEST(HistoryFaults, AFileAnotherProgramHoldsFailsAndLeavesNothing)
{
    HistoryBackend backend(Kind::Sqlite);
    // The first add creates the file and its tables, so the lock taken below has a database to
    // hold.
    ASSERT_EQ(add(backend.location(), readOf(100), ShortBusyTimeoutMs).status, HistoryWriter::Status::Added);
    const std::vector<qint64> before = state(backend);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(backend.location().filePath());
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        // BEGIN EXCLUSIVE takes the write lock at once, so the writer waits out its 100 ms busy
        // timeout and fails.
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const HistoryWriter::Result result = add(backend.location(), readOf(200), ShortBusyTimeoutMs);
        EXPECT_EQ(result.status, HistoryWriter::Status::Failed);
        EXPECT_TRUE(result.errorText.contains(QStringLiteral("Файл истории занят другой программой."))) << result.errorText.toStdString();
        // The lock is released and the connection closed inside this scope, so no handle remains
        // when removeDatabase runs.
        lock.exec(QStringLiteral("ROLLBACK"));
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_EQ(state(backend), before);
    // Once the lock is gone, the read that failed is added as new, so the failed attempt left no
    // trace of it.
    EXPECT_EQ(add(backend.location(), readOf(200), ShortBusyTimeoutMs).status, HistoryWriter::Status::Added);
}

TEST(HistoryFaults, AFullDiskFailsTheWholeReadAndKeepsTheHistorySound)
{
    HistoryBackend backend(Kind::Sqlite);
    SmallFileSystem disk(backend.folder().filePath(QStringLiteral("small")), 2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const HistoryLocation location = HistoryLocation::sqliteFile(disk.filePath(QStringLiteral("history.sqlite")));
    ASSERT_EQ(add(location, readOf(100), ShortBusyTimeoutMs).status, HistoryWriter::Status::Added);
    // From here on, the history's next write cannot get disk space.
    ASSERT_TRUE(disk.fill());

    const HistoryWriter::Result result = add(location, readOf(Archive::SlotCount + 500), ShortBusyTimeoutMs);
    EXPECT_EQ(result.status, HistoryWriter::Status::Failed);
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("Ошибка записи в историю ")));
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("Нет места на диске."))) << result.errorText.toStdString();

    // The filler is removed so the file can be opened and checked.
    QFile::remove(disk.filePath(QStringLiteral(".filler")));
    HistoryDatabase database(location);
    ASSERT_TRUE(database.open()) << database.errorText().toStdString();
    QSqlQuery check(database.connection());
    ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    QSqlQuery counts(database.connection());
    ASSERT_TRUE(counts.exec(QStringLiteral("SELECT (SELECT count(*) FROM reads), (SELECT count(*) FROM entries)")) && counts.next());
    // The counts are still the first read's: one read with 100 entries, so none of the failed
    // read's rows remain.
    EXPECT_EQ(counts.value(0).toInt(), 1);
    EXPECT_EQ(counts.value(1).toInt(), 100);
}

TEST(HistoryFaults, TheServerGoneMidTransactionLeavesNothing)
{
    HistoryBackend backend(Kind::Postgres);
    // A named server that does not answer is checked before a missing one, so it fails the test
    // instead of skipping it.
    if (backend.broken())
        FAIL() << backend.broken()->toStdString();
    if (backend.unavailable())
        GTEST_SKIP() << backend.unavailable()->toStdString();
    ASSERT_EQ(add(backend.location(), readOf(100), ShortBusyTimeoutMs).status, HistoryWriter::Status::Added);
    const std::vector<qint64> before = state(backend);

    // A lock on the entries stops the writer inside its transaction, after its read and snapshot rows.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-holder"));
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
        // The lock blocks the writer's inserts into entries. The holder's transaction stays open
        // after this query object goes away.
        ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLE entries IN EXCLUSIVE MODE")));
    }
    HistoryWriter::Result result;
    // The writer runs on its own thread because it blocks on the lock.
    std::thread writer([&] { result = add(backend.location(), readOf(Archive::SlotCount + 50), ShortBusyTimeoutMs); });
    const QString waiting = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'"
                                           " AND datname = current_database()");
    // The holder only holds the lock without waiting, so the one waiting session is the writer's.
    const bool stopped = waitFor([&] { return backend.scalar(waiting) == 1; }, 10000);
    // What a server shutdown does to each of its sessions.
    EXPECT_EQ(backend.scalar("SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                             " WHERE wait_event_type = 'Lock' AND datname = current_database()) AS t"),
              stopped ? 1 : 0);
    {
        // Releasing the lock and joining the writer come before the ASSERT on stopped; otherwise a
        // failed wait would return while the thread is still joinable, and its destructor would
        // end the process.
        QSqlQuery unlock(holder);
        unlock.exec(QStringLiteral("ROLLBACK"));
    }
    writer.join();
    holder.close();
    // The holder handle is cleared so no copy of the connection is left when removeDatabase runs.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pg-holder"));

    ASSERT_TRUE(stopped);
    EXPECT_EQ(result.status, HistoryWriter::Status::Failed);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("Соединение с сервером PostgreSQL прервано."))) << result.errorText.toStdString();
    // The rows the writer had inserted before it blocked were rolled back with its session.
    EXPECT_EQ(state(backend), before);
}

} // namespace

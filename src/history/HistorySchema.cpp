#include "HistorySchema.h"

#include "HistoryDatabase.h"
#include "HistoryTransaction.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace {

// One step of the schema's history. A revision is never changed once
// released; a change is a new revision. minCompatible is the oldest schema
// version whose programs may still read and write a history at this one.
struct Revision
{
    int version;
    int minCompatible;
    const char* description;
    std::vector<const char*> statements;
};

const std::vector<Revision>& revisions()
{
    static const std::vector<Revision> all {
        {1, 1, "controllers, reads, entries, configuration snapshots",
         {
             "CREATE TABLE history_schema (version INTEGER NOT NULL, min_compatible INTEGER NOT NULL)",
             "INSERT INTO history_schema (version, min_compatible) VALUES (0, 0)",
             "CREATE TABLE controllers ("
             " id %ID%,"
             " device_bytes %BLOB% NOT NULL UNIQUE,"
             " device_number TEXT NOT NULL,"
             " title1 TEXT NOT NULL,"
             " title2 TEXT NOT NULL,"
             " first_read_at TEXT NOT NULL,"
             " last_read_at TEXT NOT NULL)",
             "CREATE TABLE reads ("
             " id %ID%,"
             " controller_id BIGINT NOT NULL REFERENCES controllers (id),"
             " started_at TEXT NOT NULL,"
             " ended_at TEXT NOT NULL,"
             " source TEXT NOT NULL,"
             " line TEXT NOT NULL,"
             " bus_address INTEGER,"
             " scope TEXT NOT NULL,"
             " interval_from TEXT,"
             " interval_to TEXT,"
             " outcome TEXT NOT NULL,"
             " dump_file TEXT NOT NULL,"
             " dump_sha256 TEXT NOT NULL,"
             " image_sha256 TEXT NOT NULL UNIQUE,"
             " new_entries INTEGER NOT NULL)",
             "CREATE TABLE entries ("
             " id %ID%,"
             " controller_id BIGINT NOT NULL REFERENCES controllers (id),"
             " raw %BLOB% NOT NULL,"
             " entry_day INTEGER,"
             " entry_minute INTEGER,"
             " sort_key BIGINT,"
             " first_read_id BIGINT NOT NULL REFERENCES reads (id),"
             " UNIQUE (controller_id, raw))",
             "CREATE INDEX entries_by_order ON entries (controller_id, sort_key, id)",
             "CREATE INDEX entries_by_day ON entries (controller_id, entry_day)",
             "CREATE TABLE config_snapshots ("
             " id %ID%,"
             " controller_id BIGINT NOT NULL REFERENCES controllers (id),"
             " content %BLOB% NOT NULL,"
             " content_sha256 TEXT NOT NULL UNIQUE,"
             " first_read_id BIGINT NOT NULL REFERENCES reads (id))",
             "CREATE TABLE read_snapshots ("
             " read_id BIGINT NOT NULL REFERENCES reads (id),"
             " snapshot_id BIGINT NOT NULL REFERENCES config_snapshots (id),"
             " PRIMARY KEY (read_id, snapshot_id))",
         }},
        // Times are UTC text of one fixed width, so that they compare as text.
        {2, 1, "sites of a fleet, their schedule and claims",
         {
             "CREATE TABLE sites ("
             " id %ID%,"
             " name TEXT NOT NULL UNIQUE,"
             " port INTEGER,"
             " phone TEXT,"
             " pulse INTEGER,"
             " bus_address INTEGER NOT NULL,"
             " every_hours INTEGER NOT NULL,"
             " quick INTEGER NOT NULL,"
             " due_at TEXT,"
             " last_success_at TEXT,"
             " last_attempt_at TEXT,"
             " last_outcome TEXT,"
             " failures INTEGER NOT NULL,"
             " device_number TEXT,"
             " changed_device TEXT,"
             " claimed_by TEXT,"
             " claim_until TEXT)",
             "CREATE INDEX sites_by_due ON sites (due_at)",
         }},
    };
    return all;
}

// Hosts that open one PostgreSQL history at the same moment upgrade it one after the other.
constexpr int UpgradeLockKey = 0x5A554C;

struct Stored
{
    bool ok = false;
    int version = 0;
    int minCompatible = 0;
};

Stored storedVersion(HistoryDatabase& database)
{
    const bool sqlite = database.location().backend() == HistoryLocation::Backend::Sqlite;
    QSqlQuery query(database.connection());
    const QString exists = sqlite
        ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'history_schema'")
        : QStringLiteral("SELECT count(*) FROM information_schema.tables"
                         " WHERE table_name = 'history_schema' AND table_schema = current_schema()");
    if (!query.exec(exists) || !query.next()) {
        database.fail(query.lastError());
        return {};
    }
    if (query.value(0).toInt() == 0)
        return {true, 0, 0};
    if (!query.exec(QStringLiteral("SELECT version, min_compatible FROM history_schema")) || !query.next()) {
        database.fail(query.lastError());
        return {};
    }
    return {true, query.value(0).toInt(), query.value(1).toInt()};
}

bool apply(HistoryDatabase& database, const Revision& revision)
{
    HistoryTransaction transaction(database);
    if (!transaction.begin())
        return false;
    if (database.location().backend() == HistoryLocation::Backend::Postgres
        && !database.execute(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(UpgradeLockKey)))
        return false;
    // Another host may have applied it while this one waited for the lock.
    const Stored stored = storedVersion(database);
    if (!stored.ok)
        return false;
    if (stored.version >= revision.version)
        return transaction.commit();
    for (const char* statement : revision.statements) {
        if (!database.execute(database.dialect(QString::fromLatin1(statement))))
            return false;
    }
    QSqlQuery update(database.connection());
    if (!database.prepare(update, QStringLiteral("UPDATE history_schema SET version = ?, min_compatible = ?")))
        return false;
    update.addBindValue(revision.version);
    update.addBindValue(revision.minCompatible);
    return database.run(update) && transaction.commit();
}

} // namespace

int HistorySchema::latestVersion()
{
    return revisions().back().version;
}

HistorySchema::Result HistorySchema::bringUpToDate(HistoryDatabase& database)
{
    const Stored stored = storedVersion(database);
    if (!stored.ok)
        return {Outcome::Failed, 0, database.errorText()};
    if (stored.version > latestVersion()) {
        if (stored.minCompatible <= latestVersion())
            return {Outcome::NewerCompatible, stored.version, QString()};
        const QString text = QStringLiteral("История %1 создана более новой версией программы (версия схемы %2,"
                                            " эта программа знает версии до %3).\rИстория не изменена.")
                                 .arg(database.location().describe())
                                 .arg(stored.version)
                                 .arg(latestVersion());
        return {Outcome::NewerIncompatible, stored.version, text};
    }
    if (stored.version == latestVersion())
        return {Outcome::UpToDate, stored.version, QString()};
    for (const Revision& revision : revisions()) {
        if (revision.version <= stored.version)
            continue;
        if (!apply(database, revision))
            return {Outcome::Failed, revision.version - 1, database.errorText()};
    }
    return {Outcome::Upgraded, latestVersion(), QString()};
}

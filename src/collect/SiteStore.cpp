/*
 * Keeps the sites in the history's sites table and leases them out to hosts. claimNext() picks the
 * next due site for one port or for the modems and leases it to a host within one transaction.
 * renew() extends a host's leases. record() stores a read's outcome, schedules the next read
 * through RetrySchedule and drops the lease, while release() drops the lease without a result.
 * Times are stored as UTC text.
 */
#include "SiteStore.h"

#include "HistoryTransaction.h"
#include "RetrySchedule.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The text is fixed-width UTC, so that the SQL comparisons of due_at and claim_until with the
// bound now order like the times.
const QString TimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");
const QString Columns = QStringLiteral(
    "id, name, port, phone, pulse, bus_address, every_hours, quick, due_at, last_success_at,"
    " last_attempt_at, last_outcome, failures, device_number, changed_device");

// These are the positions in Columns, in the same order, so the two must change together.
enum Column {
    IdColumn, NameColumn, PortColumn, PhoneColumn, PulseColumn, BusColumn, EveryColumn, QuickColumn, DueColumn,
    SuccessColumn, AttemptColumn, OutcomeColumn, FailuresColumn, DeviceColumn, ChangedColumn,
};

QVariant nullable(const QString& text)
{
    // An empty text is stored as a typed NULL rather than an empty string.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

FleetSite siteOf(const QSqlQuery& query)
{
    FleetSite site;
    site.id = query.value(IdColumn).toLongLong();
    site.name = query.value(NameColumn).toString();
    site.port = query.value(PortColumn).toInt();
    site.phone = query.value(PhoneColumn).toString();
    // A NULL pulse leaves pulseDialing unset; a NULL port, as a modem site has, reads as 0.
    if (!query.value(PulseColumn).isNull())
        site.pulseDialing = query.value(PulseColumn).toInt() != 0;
    site.busAddress = query.value(BusColumn).toInt();
    site.everyHours = query.value(EveryColumn).toInt();
    site.quick = query.value(QuickColumn).toInt() != 0;
    site.dueAt = SiteStore::timeOf(query.value(DueColumn));
    site.lastSuccessAt = SiteStore::timeOf(query.value(SuccessColumn));
    site.lastAttemptAt = SiteStore::timeOf(query.value(AttemptColumn));
    site.lastOutcome = query.value(OutcomeColumn).toString();
    site.failures = query.value(FailuresColumn).toInt();
    site.deviceNumber = query.value(DeviceColumn).toString();
    site.changedDevice = query.value(ChangedColumn).toString();
    return site;
}

} // namespace

SiteStore::SiteStore(const HistoryLocation& location)
    : m_database(location)
{
}

bool SiteStore::open()
{
    return m_database.open();
}

bool SiteStore::sqlite() const
{
    return m_database.location().backend() == HistoryLocation::Backend::Sqlite;
}

QString SiteStore::timeText(const QDateTime& time)
{
    return time.isValid() ? time.toUTC().toString(TimeFormat) : QString();
}

QDateTime SiteStore::timeOf(const QVariant& value)
{
    // NULL gives an invalid time, and an invalid dueAt means the site is due at once.
    if (value.isNull())
        return {};
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

bool SiteStore::write(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(m_database.connection());
    // Values are bound to the question marks by position, in the order given.
    if (!m_database.prepare(query, statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return m_database.run(query);
}

bool SiteStore::add(const FleetSite& site)
{
    QSqlQuery exists(m_database.connection());
    if (!m_database.prepare(exists, QStringLiteral("SELECT count(*) FROM sites WHERE name = ?")))
        return false;
    exists.addBindValue(site.name);
    if (!m_database.run(exists) || !exists.next())
        return false;
    // A name that is already present fails with its own message and adds nothing.
    if (exists.value(0).toInt() > 0) {
        m_database.failWith(QStringLiteral("Объект \"%1\" уже есть в истории.").arg(site.name));
        return false;
    }
    const QVariant pulse = site.pulseDialing ? QVariant(*site.pulseDialing ? 1 : 0) : QVariant(QMetaType(QMetaType::Int));
    const QVariant port = site.byModem() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(site.port);
    // A modem site gets a NULL port and a direct one a NULL phone. due_at stays NULL, so claimNext
    // offers a new site at once.
    return write(QStringLiteral("INSERT INTO sites (name, port, phone, pulse, bus_address, every_hours, quick, failures)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                 {site.name, port, nullable(site.phone), pulse, site.busAddress, site.everyHours, site.quick ? 1 : 0});
}

bool SiteStore::remove(const QString& name, bool& found)
{
    QSqlQuery query(m_database.connection());
    if (!m_database.prepare(query, QStringLiteral("DELETE FROM sites WHERE name = ?")))
        return false;
    query.addBindValue(name);
    if (!m_database.run(query))
        return false;
    // found is set only once the delete has run; deleting no row still returns true.
    found = query.numRowsAffected() > 0;
    return true;
}

std::optional<QList<FleetSite>> SiteStore::list()
{
    QSqlQuery query(m_database.connection());
    if (!query.exec(QStringLiteral("SELECT %1 FROM sites ORDER BY name").arg(Columns))) {
        m_database.fail(query.lastError());
        return std::nullopt;
    }
    QList<FleetSite> sites;
    while (query.next())
        sites << siteOf(query);
    return sites;
}

std::optional<FleetSite> SiteStore::claimNext(const Reach& reach, const QDateTime& now, const QString& host,
                                              std::chrono::seconds lease, bool& failed)
{
    // failed stays true on every early return, so a caller can tell a broken transaction from a
    // case where nothing is due.
    failed = true;
    HistoryTransaction transaction(m_database);
    if (!transaction.begin())
        return std::nullopt;
    const QString nowText = timeText(now);
    QSqlQuery query(m_database.connection());
    // Takes a site that is due now, or was never scheduled, whose lease has lapsed or was never
    // set. NULL due_at sorts first, then the earliest due time, then the name. A modem lane
    // matches any site with a phone, while a port lane matches only its own COM number.
    const QString statement =
        QStringLiteral("SELECT %1 FROM sites WHERE (due_at IS NULL OR due_at <= ?)"
                       " AND (claim_until IS NULL OR claim_until < ?) AND %2"
                       " ORDER BY due_at IS NOT NULL, due_at, name LIMIT 1%3")
            .arg(Columns, reach.modem ? QStringLiteral("phone IS NOT NULL") : QStringLiteral("port = ?"),
                 sqlite() ? QString() : QStringLiteral(" FOR UPDATE SKIP LOCKED"));
    // Other backends lock the chosen row and skip rows locked by another transaction; for SQLite
    // the statement adds nothing.
    if (!m_database.prepare(query, statement))
        return std::nullopt;
    // The values follow the placeholders: now for due_at, now for claim_until, then the port for a
    // port lane.
    query.addBindValue(nowText);
    query.addBindValue(nowText);
    if (!reach.modem)
        query.addBindValue(reach.port);
    if (!m_database.run(query))
        return std::nullopt;
    if (!query.next()) {
        // Nothing due is not a failure, as long as the commit went through.
        failed = !transaction.commit();
        return std::nullopt;
    }
    const FleetSite site = siteOf(query);
    // The select is finished before the update runs on the same connection.
    query.finish();
    // The lease runs from now: with now at 10:00 and a lease of 600 seconds, claim_until becomes
    // 10:10.
    if (!write(QStringLiteral("UPDATE sites SET claimed_by = ?, claim_until = ? WHERE id = ?"),
               {host, timeText(now.addSecs(lease.count())), site.id})
        || !transaction.commit())
        return std::nullopt;
    failed = false;
    return site;
}

bool SiteStore::renew(const QList<qint64>& ids, const QString& host, const QDateTime& until)
{
    // Stops at the first failed write and leaves the later ids unrenewed; rows now claimed by
    // another host are not touched.
    for (const qint64 id : ids) {
        if (!write(QStringLiteral("UPDATE sites SET claim_until = ? WHERE id = ? AND claimed_by = ?"),
                   {timeText(until), id, host}))
            return false;
    }
    return true;
}

bool SiteStore::release(qint64 id, const QString& host)
{
    // Clears the lease only while this host still holds it.
    return write(QStringLiteral("UPDATE sites SET claimed_by = NULL, claim_until = NULL WHERE id = ? AND claimed_by = ?"),
                 {id, host});
}

bool SiteStore::record(const FleetSite& site, const Outcome& outcome, const QDateTime& at, const QString& host)
{
    // Success resets the count and waits everyHours; a failure adds one, so a third failure in a
    // row waits 4 hours.
    const int failures = outcome.success ? 0 : site.failures + 1;
    const QDateTime due = outcome.success ? RetrySchedule::afterSuccess(at, site.everyHours)
                                          : RetrySchedule::afterFailure(at, failures);
    QString device = site.deviceNumber;
    QString changed = site.changedDevice;
    // An empty read number changes nothing. Otherwise the first number seen is kept and a
    // different one is noted: stored 123 and read 456 leave 123 with changed 456, and a later read
    // of 123 clears it.
    if (!outcome.deviceNumber.isEmpty()) {
        if (device.isEmpty())
            device = outcome.deviceNumber;
        changed = outcome.deviceNumber == device ? QString() : outcome.deviceNumber;
    }
    // A failure keeps the earlier success time.
    const QString success = outcome.success ? timeText(at) : timeText(site.lastSuccessAt);
    // Another host that took the site over after the lease keeps its claim.
    return write(QStringLiteral("UPDATE sites SET due_at = ?, last_success_at = ?, last_attempt_at = ?,"
                                " last_outcome = ?, failures = ?, device_number = ?, changed_device = ?,"
                                " claim_until = CASE WHEN claimed_by = ? THEN NULL ELSE claim_until END,"
                                " claimed_by = CASE WHEN claimed_by = ? THEN NULL ELSE claimed_by END"
                                " WHERE id = ?"),
                 {timeText(due), nullable(success), timeText(at), outcome.text, failures, nullable(device),
                  nullable(changed), host, host, site.id});
}

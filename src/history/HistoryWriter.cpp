#include "HistoryWriter.h"

#include "CircuitTitle.h"
#include "HistoryDatabase.h"
#include "HistoryRead.h"
#include "HistoryTransaction.h"
#include "StoredEntry.h"

#include <QSqlQuery>
#include <QTime>
#include <QVariant>
#include <array>
#include <optional>

namespace {

// Entries go to the database this many to a statement: one round trip each
// to a server. Qt's SQLite driver looks up every bound value's name by a
// search through all of them, so a longer statement costs more per row.
constexpr int EntriesPerStatement = 50;
constexpr int EntryColumns = 6;
constexpr int MinutesPerHour = 60;
constexpr int YearShift = 32;
constexpr int MonthShift = 24;
constexpr int DayShift = 16;
constexpr int HourShift = 8;

const char* sourceName(HistoryRead::Source source)
{
    switch (source) {
    case HistoryRead::Source::Window: return "window";
    case HistoryRead::Source::Collector: return "collector";
    case HistoryRead::Source::Import: return "import";
    }
    return "";
}

const char* scopeName(HistoryRead::Scope scope)
{
    switch (scope) {
    case HistoryRead::Scope::Whole: return "whole";
    case HistoryRead::Scope::Interval: return "interval";
    case HistoryRead::Scope::Settings: return "settings";
    }
    return "";
}

const char* outcomeName(HistoryRead::Outcome outcome)
{
    switch (outcome) {
    case HistoryRead::Outcome::Complete: return "complete";
    case HistoryRead::Outcome::Stopped: return "stopped";
    case HistoryRead::Outcome::Failed: return "failed";
    }
    return "";
}

QString timeText(const QDateTime& time)
{
    return time.toString(Qt::ISODate);
}

// An empty text, never SQL's NULL, for the columns that always hold one.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QVariant nullable(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

QVariant dateOrNull(bool present, const QDate& date)
{
    return present && date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>());
}

// Where an entry stands in time: its day, its minute of the day and the
// table's date order, each only when the entry's bytes make one.
struct EntryTime
{
    std::optional<qint64> day;
    std::optional<qint64> minute;
    std::optional<qint64> sortKey;
};

EntryTime entryTime(const ArchiveEntry& entry, const QByteArray& bytes)
{
    EntryTime time;
    const QDate date = halfRecordDate(reinterpret_cast<const std::uint8_t*>(bytes.constData()));
    if (!date.isValid())
        return time;
    time.day = date.toJulianDay();
    const int hour = BcdToByte(entry.hour);
    const int minute = BcdToByte(entry.minute);
    if (QTime::isValid(hour, minute, 0))
        time.minute = hour * MinutesPerHour + minute;
    // The bytes as the table's date sort compares them: year, month, day, hour, minute.
    time.sortKey = (qint64(entry.year) << YearShift) | (qint64(entry.month) << MonthShift)
                 | (qint64(entry.day) << DayShift) | (qint64(entry.hour) << HourShift) | qint64(entry.minute);
    return time;
}

std::array<QString, 2> circuitTitles(const HistoryRead& read, const std::vector<StoredEntry::Decoded>& entries)
{
    std::array<QString, 2> titles {CircuitTitle::base(1), CircuitTitle::base(2)};
    for (const StoredEntry::Decoded& decoded : entries) {
        for (int circuit = 1; circuit <= CircuitTitle::CircuitCount; ++circuit) {
            const QString title = CircuitTitle::extended(decoded.entry, circuit, read.image.circuitKind(circuit));
            if (!title.isEmpty())
                titles[std::size_t(circuit - 1)] = title;
        }
    }
    return titles;
}

class AddRead
{
public:
    AddRead(HistoryDatabase& database, const HistoryRead& read)
        : m_db(database), m_read(read)
    {
    }

    HistoryWriter::Result run();

private:
    std::optional<qint64> selectId(const QString& statement, const QVariant& key);
    std::optional<qint64> insertReturningId(const QString& statement, const QVariantList& values);
    std::optional<qint64> controller();
    std::optional<qint64> insertRead(qint64 controllerId);
    bool snapshot(qint64 controllerId, qint64 readId);
    std::optional<int> insertEntries(qint64 controllerId, qint64 readId);
    bool insertBatch(QSqlQuery& query, std::size_t first, std::size_t count, qint64 controllerId, qint64 readId,
                     int& inserted);
    QString entriesStatement(std::size_t rows) const;
    HistoryWriter::Result failed() const { return {HistoryWriter::Status::Failed, 0, m_db.errorText()}; }

    HistoryDatabase& m_db;
    const HistoryRead& m_read;
    std::vector<StoredEntry::Decoded> m_entries;
};

std::optional<qint64> AddRead::selectId(const QString& statement, const QVariant& key)
{
    QSqlQuery query(m_db.connection());
    if (!m_db.prepare(query, statement))
        return std::nullopt;
    query.addBindValue(key);
    if (!m_db.run(query))
        return std::nullopt;
    return query.next() ? query.value(0).toLongLong() : 0;
}

std::optional<qint64> AddRead::insertReturningId(const QString& statement, const QVariantList& values)
{
    QSqlQuery query(m_db.connection());
    if (!m_db.prepare(query, statement + QStringLiteral(" RETURNING id")))
        return std::nullopt;
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!m_db.run(query))
        return std::nullopt;
    if (!query.next()) {
        m_db.fail(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

std::optional<qint64> AddRead::controller()
{
    const QByteArray deviceBytes(reinterpret_cast<const char*>(m_read.image.config()), MemoryImage::DeviceNumberSize);
    const std::optional<qint64> known = selectId(QStringLiteral("SELECT id FROM controllers WHERE device_bytes = ?"),
                                                 deviceBytes);
    if (!known)
        return std::nullopt;
    const std::array<QString, 2> titles = circuitTitles(m_read, m_entries);
    const QString readAt = timeText(m_read.startedAt);
    if (*known == 0) {
        return insertReturningId(
            QStringLiteral("INSERT INTO controllers (device_bytes, device_number, title1, title2, first_read_at,"
                           " last_read_at) VALUES (?, ?, ?, ?, ?, ?)"),
            {deviceBytes, text(m_read.image.deviceNumber()), titles[0], titles[1], readAt, readAt});
    }
    // Titles as last seen: an older dump imported later leaves them alone.
    QSqlQuery update(m_db.connection());
    if (!m_db.prepare(update, QStringLiteral(
            "UPDATE controllers SET"
            " title1 = CASE WHEN last_read_at <= ? THEN ? ELSE title1 END,"
            " title2 = CASE WHEN last_read_at <= ? THEN ? ELSE title2 END,"
            " first_read_at = CASE WHEN first_read_at > ? THEN ? ELSE first_read_at END,"
            " last_read_at = CASE WHEN last_read_at < ? THEN ? ELSE last_read_at END"
            " WHERE id = ?")))
        return std::nullopt;
    for (const QVariant& value : QVariantList {readAt, titles[0], readAt, titles[1], readAt, readAt, readAt, readAt, *known})
        update.addBindValue(value);
    if (!m_db.run(update))
        return std::nullopt;
    return known;
}

std::optional<qint64> AddRead::insertRead(qint64 controllerId)
{
    const bool interval = m_read.scope == HistoryRead::Scope::Interval;
    const QVariant bus = m_read.busAddress >= 0 ? QVariant(m_read.busAddress) : QVariant(QMetaType::fromType<int>());
    return insertReturningId(
        QStringLiteral("INSERT INTO reads (controller_id, started_at, ended_at, source, line, bus_address, scope,"
                       " interval_from, interval_to, outcome, dump_file, dump_sha256, image_sha256, new_entries)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        {controllerId, timeText(m_read.startedAt), timeText(m_read.endedAt),
         QString::fromLatin1(sourceName(m_read.source)), text(m_read.line), bus,
         QString::fromLatin1(scopeName(m_read.scope)), dateOrNull(interval, m_read.interval.startDay),
         dateOrNull(interval, m_read.interval.endDay), QString::fromLatin1(outcomeName(m_read.outcome)),
         text(m_read.dumpFileName), text(QString::fromLatin1(m_read.dumpSha256)),
         QString::fromLatin1(HistoryRead::sha256(m_read.image.toByteArray()))});
}

bool AddRead::snapshot(qint64 controllerId, qint64 readId)
{
    const QByteArray content(reinterpret_cast<const char*>(m_read.image.config()), MemoryImage::ConfigSize);
    const QString sha = QString::fromLatin1(HistoryRead::sha256(content));
    std::optional<qint64> id = selectId(QStringLiteral("SELECT id FROM config_snapshots WHERE content_sha256 = ?"), sha);
    if (!id)
        return false;
    if (*id == 0) {
        id = insertReturningId(QStringLiteral("INSERT INTO config_snapshots (controller_id, content, content_sha256,"
                                              " first_read_id) VALUES (?, ?, ?, ?)"),
                               {controllerId, content, sha, readId});
        if (!id)
            return false;
    }
    QSqlQuery link(m_db.connection());
    if (!m_db.prepare(link, QStringLiteral("INSERT INTO read_snapshots (read_id, snapshot_id) VALUES (?, ?)")))
        return false;
    link.addBindValue(readId);
    link.addBindValue(*id);
    return m_db.run(link);
}

QString AddRead::entriesStatement(std::size_t rows) const
{
    QString statement = QStringLiteral("INSERT INTO entries (controller_id, raw, entry_day, entry_minute, sort_key,"
                                       " first_read_id) VALUES ");
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < rows; ++i)
        statement += (i == 0 ? QString() : QStringLiteral(", ")) + row;
    return statement + QStringLiteral(" ON CONFLICT (controller_id, raw) DO NOTHING");
}

bool AddRead::insertBatch(QSqlQuery& query, std::size_t first, std::size_t count, qint64 controllerId, qint64 readId,
                          int& inserted)
{
    int position = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const StoredEntry::Decoded& decoded = m_entries[i];
        const EntryTime time = entryTime(decoded.entry, decoded.bytes);
        for (const QVariant& value : {QVariant(controllerId), QVariant(decoded.bytes), nullable(time.day),
                                      nullable(time.minute), nullable(time.sortKey), QVariant(readId)})
            query.bindValue(position++, value);
    }
    if (!m_db.run(query))
        return false;
    inserted += query.numRowsAffected();
    return true;
}

std::optional<int> AddRead::insertEntries(qint64 controllerId, qint64 readId)
{
    int inserted = 0;
    const std::size_t batch = EntriesPerStatement;
    const std::size_t whole = m_entries.size() / batch * batch;
    if (whole > 0) {
        QSqlQuery query(m_db.connection());
        if (!m_db.prepare(query, entriesStatement(batch)))
            return std::nullopt;
        for (std::size_t first = 0; first < whole; first += batch) {
            if (!insertBatch(query, first, batch, controllerId, readId, inserted))
                return std::nullopt;
        }
    }
    if (whole < m_entries.size()) {
        QSqlQuery query(m_db.connection());
        if (!m_db.prepare(query, entriesStatement(m_entries.size() - whole))
            || !insertBatch(query, whole, m_entries.size() - whole, controllerId, readId, inserted))
            return std::nullopt;
    }
    static_assert(EntryColumns == 6, "one bound value per column of entriesStatement's row");
    return inserted;
}

HistoryWriter::Result AddRead::run()
{
    if (m_read.scope != HistoryRead::Scope::Settings)
        m_entries = StoredEntry::decodeImage(m_read.image, m_read.interval);

    HistoryTransaction transaction(m_db);
    if (!transaction.begin())
        return failed();
    const std::optional<qint64> known = selectId(QStringLiteral("SELECT id FROM reads WHERE image_sha256 = ?"),
                                                 QString::fromLatin1(HistoryRead::sha256(m_read.image.toByteArray())));
    if (!known)
        return failed();
    if (*known != 0)
        return {HistoryWriter::Status::AlreadyKept, 0, QString()}; // rolled back: nothing was written

    const std::optional<qint64> controllerId = controller();
    if (!controllerId)
        return failed();
    const std::optional<qint64> readId = insertRead(*controllerId);
    if (!readId || !snapshot(*controllerId, *readId))
        return failed();
    const std::optional<int> inserted = insertEntries(*controllerId, *readId);
    if (!inserted)
        return failed();
    QSqlQuery count(m_db.connection());
    if (!m_db.prepare(count, QStringLiteral("UPDATE reads SET new_entries = ? WHERE id = ?")))
        return failed();
    count.addBindValue(*inserted);
    count.addBindValue(*readId);
    if (!m_db.run(count) || !transaction.commit())
        return failed();
    return {HistoryWriter::Status::Added, *inserted, QString()};
}

} // namespace

HistoryWriter::HistoryWriter(HistoryDatabase& database)
    : m_database(database)
{
}

// Two connections adding the first read of one controller, or the same read,
// at one moment: the later transaction fails on a unique key. Adding a read is
// idempotent, so it is simply done again, and then finds what the other added.
HistoryWriter::Result HistoryWriter::add(const HistoryRead& read)
{
    if (!m_database.isOpen() && !m_database.open())
        return {Status::Failed, 0, m_database.errorText()};
    Result result;
    for (int attempt = 0; attempt < ConcurrentAddAttempts; ++attempt) {
        result = AddRead(m_database, read).run();
        if (result.status != Status::Failed || !m_database.failedOnUniqueKey())
            break;
    }
    return result;
}

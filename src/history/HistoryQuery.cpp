#include "HistoryQuery.h"

#include "HistoryDatabase.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

const QString ControllerColumns = QStringLiteral(
    "SELECT c.id, c.device_number, c.title1, c.title2, c.last_read_at,"
    " (SELECT count(*) FROM entries e WHERE e.controller_id = c.id),"
    " (SELECT count(*) FROM entries e WHERE e.controller_id = c.id AND e.entry_day IS NULL),"
    " (SELECT min(e.entry_day) FROM entries e WHERE e.controller_id = c.id),"
    " (SELECT max(e.entry_day) FROM entries e WHERE e.controller_id = c.id)"
    " FROM controllers c");

enum ControllerColumn { Id, Number, Title1, Title2, LastRead, Entries, Undated, FirstDay, LastDay };

HistoryController controllerAt(const QSqlQuery& query)
{
    HistoryController c;
    c.id = query.value(Id).toLongLong();
    c.deviceNumber = query.value(Number).toString();
    c.title1 = query.value(Title1).toString();
    c.title2 = query.value(Title2).toString();
    c.lastRead = QDateTime::fromString(query.value(LastRead).toString(), Qt::ISODate);
    c.entryCount = query.value(Entries).toLongLong();
    c.undatedCount = query.value(Undated).toLongLong();
    if (!query.value(FirstDay).isNull()) {
        c.firstDay = QDate::fromJulianDay(query.value(FirstDay).toLongLong());
        c.lastDay = QDate::fromJulianDay(query.value(LastDay).toLongLong());
    }
    return c;
}

} // namespace

HistoryQuery::HistoryQuery(HistoryDatabase& database)
    : m_database(database)
{
}

std::optional<std::vector<HistoryController>> HistoryQuery::controllers()
{
    if (!m_database.isOpen() && !m_database.open())
        return std::nullopt;
    QSqlQuery query(m_database.connection());
    query.setForwardOnly(true);
    if (!query.exec(ControllerColumns + QStringLiteral(" ORDER BY c.device_number, c.id"))) {
        m_database.fail(query.lastError());
        return std::nullopt;
    }
    std::vector<HistoryController> result;
    while (query.next())
        result.push_back(controllerAt(query));
    return result;
}

std::optional<HistoryController> HistoryQuery::controller(const QString& deviceNumber)
{
    const std::optional<std::vector<HistoryController>> all = controllers();
    if (!all)
        return std::nullopt;
    for (const HistoryController& c : *all) {
        if (c.deviceNumber == deviceNumber)
            return c;
    }
    return HistoryController {};
}

bool HistoryQuery::appendEntries(std::vector<QByteArray>& out, const QString& statement, const QVariantList& values)
{
    QSqlQuery query(m_database.connection());
    query.setForwardOnly(true);
    if (!m_database.prepare(query, statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!m_database.run(query))
        return false;
    while (query.next())
        out.push_back(query.value(0).toByteArray());
    return true;
}

std::optional<std::vector<QByteArray>> HistoryQuery::entries(qint64 controllerId, const QDate& from, const QDate& to,
                                                             bool withUndated)
{
    if (!m_database.isOpen() && !m_database.open())
        return std::nullopt;
    QString dated = QStringLiteral("SELECT raw FROM entries WHERE controller_id = ? AND entry_day IS NOT NULL");
    QVariantList values {controllerId};
    if (from.isValid()) {
        dated += QStringLiteral(" AND entry_day >= ?");
        values << from.toJulianDay();
    }
    if (to.isValid()) {
        dated += QStringLiteral(" AND entry_day <= ?");
        values << to.toJulianDay();
    }
    std::vector<QByteArray> result;
    if (!appendEntries(result, dated + QStringLiteral(" ORDER BY sort_key, id"), values))
        return std::nullopt;
    if (withUndated
        && !appendEntries(result,
                          QStringLiteral("SELECT raw FROM entries WHERE controller_id = ? AND entry_day IS NULL ORDER BY id"),
                          {controllerId}))
        return std::nullopt;
    return result;
}

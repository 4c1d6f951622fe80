#include "HistoryTransaction.h"

#include "HistoryDatabase.h"

#include <QSqlQuery>

HistoryTransaction::HistoryTransaction(HistoryDatabase& database)
    : m_database(database)
{
}

HistoryTransaction::~HistoryTransaction()
{
    rollback();
}

bool HistoryTransaction::begin()
{
    const bool sqlite = m_database.location().backend() == HistoryLocation::Backend::Sqlite;
    m_active = m_database.execute(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    return m_active;
}

bool HistoryTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_database.execute(QStringLiteral("COMMIT")))
        return false; // still active: the destructor rolls back what the failed commit left
    m_active = false;
    return true;
}

void HistoryTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // Its failure keeps the first error: the one the user must read.
    QSqlQuery query(m_database.connection());
    query.exec(QStringLiteral("ROLLBACK"));
}

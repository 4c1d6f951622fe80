#pragma once

#include "HistoryLocation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

class QSqlQuery;

// One connection to the history, its schema brought up to date on opening.
// Every failure leaves a message for the user in errorText(): what failed,
// where, and why in words, followed by the driver's own text.
class HistoryDatabase
{
public:
    // How long SQLite waits for a file another program is writing.
    static constexpr int DefaultBusyTimeoutMs = 5000;

    explicit HistoryDatabase(const HistoryLocation& location, int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Connects and makes or upgrades the schema; false with errorText() set.
    bool open();
    bool isOpen() const { return m_open; }

    const HistoryLocation& location() const { return m_location; }
    QSqlDatabase connection() const;
    QString errorText() const { return m_errorText; }

    // Runs one statement without results; on failure sets errorText().
    bool execute(const QString& statement);
    // Prepares or runs a query; on failure sets errorText() from the query's error.
    bool prepare(QSqlQuery& query, const QString& statement);
    bool run(QSqlQuery& query);

    // "Ошибка записи в историю <where>" and the reason, kept as errorText().
    void fail(const QSqlError& error);
    void failWith(const QString& text)
    {
        m_errorText = text;
        m_failedOnUniqueKey = false;
    }
    // Whether the last failure was a row that another connection added first
    // under the same unique key: the same work done again then finds it.
    bool failedOnUniqueKey() const { return m_failedOnUniqueKey; }
    // Turns the next failure's heading into the given one (reading, writing).
    void setAction(const QString& heading) { m_action = heading; }

    // The types of the one schema in this back end's words.
    QString dialect(QString statement) const;

private:
    bool connect();
    void disconnect();
    QString reason(const QSqlError& error) const;

    HistoryLocation m_location;
    int m_busyTimeoutMs;
    QString m_connectionName;
    QString m_errorText;
    QString m_action;
    bool m_open = false;
    bool m_failedOnUniqueKey = false;
};

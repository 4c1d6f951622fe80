#pragma once

class HistoryDatabase;

// One transaction: commit() makes it stick; leaving the scope without a
// successful commit rolls it back. SQLite takes its write lock at the start,
// so a file another program holds fails at once rather than halfway through.
class HistoryTransaction
{
public:
    explicit HistoryTransaction(HistoryDatabase& database);
    ~HistoryTransaction();
    HistoryTransaction(const HistoryTransaction&) = delete;
    HistoryTransaction& operator=(const HistoryTransaction&) = delete;

    bool begin();
    bool commit();
    void rollback();

private:
    HistoryDatabase& m_database;
    bool m_active = false;
};

#pragma once

#include <QString>

class HistoryDatabase;
struct HistoryRead;

// Adds a read to the history in one transaction: its controller, the read,
// every entry not kept yet, and the configuration snapshot. A read is known
// by its memory image: the same read added again (the same dump imported
// twice, or the dump of a read already added) changes nothing.
class HistoryWriter
{
public:
    enum class Status { Added, AlreadyKept, Failed };

    struct Result
    {
        Status status = Status::Failed;
        int newEntries = 0;
        QString errorText; // for the user, when Failed
    };

    // Tries of an add that lost a race for a unique key to another connection.
    static constexpr int ConcurrentAddAttempts = 3;

    explicit HistoryWriter(HistoryDatabase& database);

    Result add(const HistoryRead& read);

private:
    HistoryDatabase& m_database;
};

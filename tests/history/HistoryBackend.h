#pragma once

#include "HistoryLocation.h"
#include "TempDir.h"

#include <QString>
#include <optional>

// The history's two back ends for tests. SQLite is a file in a fresh folder.
// PostgreSQL is the server the PG* variables name (pg_virtualenv sets them),
// each test in a schema of its own, so that tests may run side by side.
class HistoryBackend
{
public:
    enum class Kind { Sqlite, Postgres };

    explicit HistoryBackend(Kind kind);
    ~HistoryBackend();

    // Why this back end cannot run here (no server named), or nothing.
    std::optional<QString> unavailable() const { return m_unavailable; }
    // Why a server that is named could not be used: a failure, not a skip.
    std::optional<QString> broken() const { return m_broken; }

    HistoryLocation location() const { return m_location; }
    const TempDir& folder() const { return m_folder; }

    // One value of a statement on a connection of its own, -1 on failure.
    qint64 scalar(const QString& statement) const;
    bool execute(const QString& statement) const;

    static QString name(Kind kind) { return kind == Kind::Sqlite ? QStringLiteral("Sqlite") : QStringLiteral("Postgres"); }

private:
    Kind m_kind;
    TempDir m_folder;
    HistoryLocation m_location;
    QString m_schema;
    std::optional<QString> m_unavailable;
    std::optional<QString> m_broken;
};

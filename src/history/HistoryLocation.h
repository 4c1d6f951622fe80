#pragma once

#include <QString>

// Where the history lives: an SQLite file (history.sqlite in the program's
// folder unless Settings.ini names another), or a PostgreSQL database that
// several engineers and collection hosts share. A PostgreSQL address needs no
// password in any file the program writes: what it leaves out comes from
// libpq's own sources (~/.pgpass, the PG* variables, a peer login).
class HistoryLocation
{
public:
    static constexpr const char* Section = "History";
    static constexpr const char* DatabaseKey = "Database";
    static constexpr const char* DefaultFileName = "history.sqlite";

    enum class Backend { Sqlite, Postgres };

    // setting is the value of Database in section History: empty for the
    // default file, "postgresql://user[:password]@host[:port]/dbname" (any part
    // may be left out, "postgresql:///dbname" too), or the path of an SQLite
    // file, relative to the program's folder. programDir ends with '/'.
    static HistoryLocation fromSetting(const QString& setting, const QString& programDir);
    static HistoryLocation sqliteFile(const QString& path);

    Backend backend() const { return m_backend; }
    QString filePath() const { return m_filePath; }
    QString host() const { return m_host; }
    int port() const { return m_port; } // -1: libpq's default
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString databaseName() const { return m_databaseName; }

    // For messages: the file's path, or the address without its password.
    QString describe() const;

private:
    Backend m_backend = Backend::Sqlite;
    QString m_filePath;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_databaseName;
};

/*
 * Opens the history store, either a SQLite file or a PostgreSQL server, under a uniquely named Qt
 * connection, then brings its schema up to date. Every driver failure becomes a message for the
 * user. execute, prepare and run all report through fail(), which notes whether a unique key
 * clashed and builds m_errorText from the current heading, the location and a reason. m_action
 * holds the open heading until open() succeeds and the write heading after that, so later failures
 * read as write errors. dialect() fills in the column types that differ between the two back ends.
 */
#include "HistoryDatabase.h"

#include "HistorySchema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

namespace {
// A unique key another connection took first: PostgreSQL's SQLSTATE, and
// SQLite's constraint code, plain and extended (unique, primary key).
const QStringList UniqueViolationCodes = {QStringLiteral("23505"), QStringLiteral("19"), QStringLiteral("2067"),
                                          QStringLiteral("1555")};

const QString SqliteDriver = QStringLiteral("QSQLITE");
const QString PostgresDriver = QStringLiteral("QPSQL");
const QString OpenHeading = QStringLiteral("Ошибка при открытии истории ");
const QString WriteHeading = QStringLiteral("Ошибка записи в историю ");
// connect() appends the busy timeout in milliseconds to this option.
const QString BusyTimeoutOption = QStringLiteral("QSQLITE_BUSY_TIMEOUT=");
// A server that does not answer must not hold a read's end for long.
const QString ConnectTimeoutOption = QStringLiteral("connect_timeout=10");

// driverText is matched as a substring of the lowercased driver message, and the first matching
// entry in table order wins.
struct Reason
{
    const char* driverText; // a part of the driver's message, lower case
    const char16_t* words;
};

// SQLite's and libpq's own words for the failures a user can act on.
constexpr Reason Reasons[] = {
    {"disk is full", u"Нет места на диске."},
    {"no space left", u"Нет места на диске."},
    {"not a database", u"Файл не является базой данных SQLite."},
    {"database is locked", u"Файл истории занят другой программой."},
    {"database table is locked", u"Файл истории занят другой программой."},
    {"unable to open database", u"Файл истории не удаётся открыть или создать."},
    {"readonly database", u"Файл истории открыт только для чтения."},
    {"disk i/o error", u"Ошибка ввода-вывода."},
    {"malformed", u"Файл истории повреждён."},
    {"terminating connection", u"Соединение с сервером PostgreSQL прервано."},
    {"server closed the connection", u"Соединение с сервером PostgreSQL прервано."},
    {"no connection to the server", u"Соединение с сервером PostgreSQL прервано."},
    {"connection to server", u"Нет соединения с сервером PostgreSQL."},
    {"could not connect", u"Нет соединения с сервером PostgreSQL."},
    {"password authentication failed", u"Сервер PostgreSQL не принял имя или пароль."},
    {"does not exist", u"Нет такой базы данных или пользователя на сервере PostgreSQL."},
};

// Names the package given in the message when the needed Qt driver is missing.
QString driverPackage(const QString& driver)
{
    return driver == SqliteDriver ? QStringLiteral("libqt6sql6-sqlite") : QStringLiteral("libqt6sql6-psql");
}

} // namespace

// The UUID makes each object's connection name unique in Qt's process-wide connection registry, so
// several HistoryDatabase objects can coexist.
HistoryDatabase::HistoryDatabase(const HistoryLocation& location, int busyTimeoutMs)
    : m_location(location)
    , m_busyTimeoutMs(busyTimeoutMs)
    , m_connectionName(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_action(OpenHeading)
{
}

HistoryDatabase::~HistoryDatabase()
{
    disconnect();
}

// The handle lives in an inner scope so it is destroyed before removeDatabase. Qt warns when that
// call runs while handles to the connection still exist.
void HistoryDatabase::disconnect()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase HistoryDatabase::connection() const
{
    // Passing false returns the registered handle without opening it.
    return QSqlDatabase::database(m_connectionName, false);
}

bool HistoryDatabase::open()
{
    // Resetting here makes a repeated open() report its failures under the open heading.
    m_action = OpenHeading;
    m_open = false;
    if (!connect())
        return false;
    const HistorySchema::Result schema = HistorySchema::bringUpToDate(*this);
    if (schema.outcome == HistorySchema::Outcome::Failed) {
        // A message already set by a failing statement takes precedence over the schema's own
        // text.
        if (m_errorText.isEmpty())
            m_errorText = schema.errorText;
        return false;
    }
    // For a newer incompatible schema, the schema's text replaces any earlier message.
    if (schema.outcome == HistorySchema::Outcome::NewerIncompatible) {
        m_errorText = schema.errorText;
        return false;
    }
    // From here on, any failure is reported as a write error.
    m_action = WriteHeading;
    m_open = true;
    return true;
}

bool HistoryDatabase::connect()
{
    disconnect(); // a second open() after a failed one starts afresh
    const bool sqlite = m_location.backend() == HistoryLocation::Backend::Sqlite;
    const QString driver = sqlite ? SqliteDriver : PostgresDriver;
    // The driver is checked before addDatabase, so no connection is registered when it is missing.
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        // '\r' separates the heading and location from the reason in the message.
        m_errorText = m_action + m_location.describe() + QLatin1Char('\r')
                    + QStringLiteral("Не установлен драйвер %1 (пакет %2).").arg(driver, driverPackage(driver));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    if (sqlite) {
        const QFileInfo file(m_location.filePath());
        // This covers a folder, or any other non-file, at the path.
        if (file.exists() && !file.isFile()) {
            m_errorText = m_action + m_location.describe() + QLatin1Char('\r')
                        + QStringLiteral("Это не файл.");
            return false;
        }
        QDir().mkpath(file.absolutePath()); // a failure shows when the file cannot be opened
        db.setDatabaseName(m_location.filePath());
        // With a busy timeout, SQLite waits up to this many milliseconds for a lock held by
        // another connection instead of failing at once.
        db.setConnectOptions(BusyTimeoutOption + QString::number(m_busyTimeoutMs));
    } else {
        // Only what the address names; libpq takes the rest from its own sources.
        if (!m_location.host().isEmpty())
            db.setHostName(m_location.host());
        // A negative port leaves the choice of port to libpq.
        if (m_location.port() >= 0)
            db.setPort(m_location.port());
        if (!m_location.user().isEmpty())
            db.setUserName(m_location.user());
        if (!m_location.password().isEmpty())
            db.setPassword(m_location.password());
        if (!m_location.databaseName().isEmpty())
            db.setDatabaseName(m_location.databaseName());
        db.setConnectOptions(ConnectTimeoutOption);
    }
    // This failure is still reported under the open heading.
    if (!db.open()) {
        fail(db.lastError());
        return false;
    }
    if (sqlite)
        return execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Notices of the server (such as "relation already exists") are no failures.
    return execute(QStringLiteral("SET client_min_messages = WARNING"));
}

bool HistoryDatabase::execute(const QString& statement)
{
    QSqlQuery query(connection());
    if (query.exec(statement))
        return true;
    fail(query.lastError());
    return false;
}

bool HistoryDatabase::prepare(QSqlQuery& query, const QString& statement)
{
    if (query.prepare(statement))
        return true;
    fail(query.lastError());
    return false;
}

bool HistoryDatabase::run(QSqlQuery& query)
{
    if (query.exec())
        return true;
    fail(query.lastError());
    return false;
}

void HistoryDatabase::fail(const QSqlError& error)
{
    // This is set on every failure, so it describes only the most recent failed statement.
    m_failedOnUniqueKey = UniqueViolationCodes.contains(error.nativeErrorCode());
    const QString details = error.text().trimmed();
    // The result reads as heading, location, '\r', then the reason, followed by the driver's own
    // text in parentheses when it has any.
    m_errorText = m_action + m_location.describe() + QLatin1Char('\r') + reason(error)
                + (details.isEmpty() ? QString() : QStringLiteral(" (") + details + QLatin1Char(')'));
}

QString HistoryDatabase::reason(const QSqlError& error) const
{
    const QString text = error.text().toLower();
    for (const Reason& reason : Reasons) {
        if (text.contains(QLatin1String(reason.driverText)))
            return QString::fromUtf16(reason.words);
    }
    // A PostgreSQL connection error whose text matched no entry is still reported as no
    // connection.
    if (error.type() == QSqlError::ConnectionError && m_location.backend() == HistoryLocation::Backend::Postgres)
        return QStringLiteral("Нет соединения с сервером PostgreSQL.");
    return QStringLiteral("Ошибка базы данных.");
}

QString HistoryDatabase::dialect(QString statement) const
{
    const bool sqlite = m_location.backend() == HistoryLocation::Backend::Sqlite;
    // For example, "id %ID%" becomes an auto-assigned integer primary key on SQLite and an
    // identity column on PostgreSQL.
    statement.replace(QLatin1String("%ID%"), sqlite ? QLatin1String("INTEGER PRIMARY KEY")
                                                    : QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    statement.replace(QLatin1String("%BLOB%"), sqlite ? QLatin1String("BLOB") : QLatin1String("BYTEA"));
    return statement;
}

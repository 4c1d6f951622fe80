/*
 * Sets up a history back end for tests and runs single statements against it. For SQLite the
 * constructor only picks a file in the temp folder. For PostgreSQL it creates a fresh schema and
 * sets PGOPTIONS so that later connections land in that schema; the destructor unsets PGOPTIONS
 * and drops the schema with everything in it. scalar and execute each run on a connection of their
 * own, which withConnection creates and then removes.
 */
#include "HistoryBackend.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

const QString SchemaPrefix = QStringLiteral("history_test_");

// A connection used and removed within one call.
template <typename Use>
auto withConnection(const HistoryLocation& location, Use use)
{
    // A unique name keeps this connection apart from any other registered connection, including
    // ones open in other threads.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The handle lives only inside this lambda, so it is destroyed before removeDatabase runs, as
    // Qt requires.
    auto result = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            location.backend() == HistoryLocation::Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            name);
        if (location.backend() == HistoryLocation::Backend::Sqlite)
            db.setDatabaseName(location.filePath());
        // An open failure is not checked here; the query then fails, so scalar gives -1 and
        // execute gives false.
        db.open();
        auto value = use(db);
        db.close();
        return value;
    }();
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

HistoryBackend::HistoryBackend(Kind kind)
    : m_kind(kind)
{
    if (kind == Kind::Sqlite) {
        m_location = HistoryLocation::sqliteFile(m_folder.filePath(QStringLiteral("history.sqlite")));
        return;
    }
    // With neither variable set this is a skip, not a failure.
    if (qEnvironmentVariableIsEmpty("PGHOST") && qEnvironmentVariableIsEmpty("PGDATABASE")) {
        m_unavailable = QStringLiteral("no PostgreSQL server: PGHOST and PGDATABASE are not set "
                                       "(scripts/test runs these tests inside pg_virtualenv)");
        return;
    }
    m_location = HistoryLocation::fromSetting(QStringLiteral("postgresql://"), m_folder.programDir());
    // Id128 is plain hex with no braces or dashes, so it can be used as an unquoted schema name.
    m_schema = SchemaPrefix + QUuid::createUuid().toString(QUuid::Id128);
    // Runs before PGOPTIONS is set, on the default search path. If it fails, the schema name stays
    // set, so the destructor still tries to drop it.
    if (!execute(QStringLiteral("CREATE SCHEMA ") + m_schema))
        m_broken = QStringLiteral("the PostgreSQL server the PG* variables name does not answer");
    // libpq reads it at every connection, the program's own included.
    qputenv("PGOPTIONS", "-c search_path=" + m_schema.toLatin1());
}

HistoryBackend::~HistoryBackend()
{
    // SQLite, or a PostgreSQL back end that was not available, leaves no schema to drop.
    if (m_schema.isEmpty())
        return;
    qunsetenv("PGOPTIONS");
    // Lowering the message level silences the notice CASCADE gives for each dropped object.
    execute(QStringLiteral("SET client_min_messages = WARNING; DROP SCHEMA ") + m_schema + QStringLiteral(" CASCADE"));
}

qint64 HistoryBackend::scalar(const QString& statement) const
{
    return withConnection(m_location, [&](QSqlDatabase& db) -> qint64 {
        QSqlQuery query(db);
        // A statement that fails and one that returns no row both give -1.
        if (!query.exec(statement) || !query.next())
            return -1;
        return query.value(0).toLongLong();
    });
}

bool HistoryBackend::execute(const QString& statement) const
{
    return withConnection(m_location, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        return query.exec(statement);
    });
}

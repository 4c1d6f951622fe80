#include "HistoryLocation.h"

#include <QDir>
#include <QUrl>

namespace {

const QStringList PostgresSchemes {QStringLiteral("postgresql"), QStringLiteral("postgres")};
const QString SchemeSeparator = QStringLiteral("://");

bool namesPostgres(const QString& setting)
{
    for (const QString& scheme : PostgresSchemes) {
        if (setting.startsWith(scheme + SchemeSeparator, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

HistoryLocation HistoryLocation::fromSetting(const QString& setting, const QString& programDir)
{
    const QString value = setting.trimmed();
    if (value.isEmpty())
        return sqliteFile(programDir + QLatin1String(DefaultFileName));
    if (!namesPostgres(value))
        return sqliteFile(QDir(programDir).absoluteFilePath(value));

    const QUrl url(value, QUrl::StrictMode);
    HistoryLocation location;
    location.m_backend = Backend::Postgres;
    location.m_host = url.host(QUrl::FullyDecoded);
    location.m_port = url.port(-1);
    location.m_user = url.userName(QUrl::FullyDecoded);
    location.m_password = url.password(QUrl::FullyDecoded);
    location.m_databaseName = url.path(QUrl::FullyDecoded).mid(1);
    return location;
}

HistoryLocation HistoryLocation::sqliteFile(const QString& path)
{
    HistoryLocation location;
    location.m_backend = Backend::Sqlite;
    location.m_filePath = QDir::cleanPath(path);
    return location;
}

QString HistoryLocation::describe() const
{
    if (m_backend == Backend::Sqlite)
        return QDir::toNativeSeparators(m_filePath);
    QString text = PostgresSchemes.first() + SchemeSeparator;
    if (!m_user.isEmpty())
        text += m_user + QLatin1Char('@');
    text += m_host;
    if (m_port >= 0)
        text += QLatin1Char(':') + QString::number(m_port);
    return text + QLatin1Char('/') + m_databaseName;
}

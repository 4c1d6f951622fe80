/*
 * Builds one site's trace file from two sources: text written during the read into an anonymous
 * temporary stream, and the exchange events kept in the LinkLog. save() puts both under a header
 * and writes the whole text through AtomicFile into the chosen folder. The temporary stream lives
 * exactly as long as the object, so save() has to run before destruction.
 */
#include "SiteTrace.h"

#include "AtomicFile.h"
#include "FleetSite.h"
#include "LinkEventText.h"

#include <QDir>

namespace {

const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString FileTimeFormat = QStringLiteral("yyyy-MM-dd@HH-mm-ss");
const QString Extension = QStringLiteral(".log");

} // namespace

// std::tmpfile can return null; every use checks m_messages, so a trace without a message stream
// still saves, with an empty messages section.
SiteTrace::SiteTrace()
    : m_messages(std::tmpfile())
{
}

SiteTrace::~SiteTrace()
{
    if (m_messages)
        std::fclose(m_messages);
}

// The time part uses dashes instead of colons, which some file systems reject in names; the '@'
// separates date from time.
QString SiteTrace::fileName(const QString& site, const QDateTime& startedAt)
{
    return site + QLatin1Char('-') + startedAt.toString(FileTimeFormat) + Extension;
}

QString SiteTrace::messagesText()
{
    if (!m_messages)
        return {};
    // Flushing first pushes bytes still held in the stdio buffer into the file, so the read-back
    // sees everything written so far.
    std::fflush(m_messages);
    std::rewind(m_messages);
    QByteArray bytes;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, m_messages)) > 0;)
        bytes.append(buffer, qsizetype(got));
    // C requires a positioning call between reading and writing on one stream; seeking to the end
    // also makes later writes append rather than overwrite.
    std::fseek(m_messages, 0, SEEK_END);
    return QString::fromUtf8(bytes);
}

QString SiteTrace::eventsText() const
{
    QString text;
    // Each line carries its date and time to the millisecond.
    for (int i = 0; i < m_log.size(); ++i)
        text += LinkEventText::line(m_log.at(i)) + QLatin1Char('\n');
    return text;
}

bool SiteTrace::save(const QString& folder, const FleetSite& site, const Header& header, QString& reason)
{
    QString text = QStringLiteral("Объект: %1\n").arg(site.name)
                 + QStringLiteral("Начало: %1\n").arg(header.startedAt.toString(DateTimeFormat))
                 + QStringLiteral("Порт: %1\n").arg(header.port)
                 + QStringLiteral("Сетевой адрес: %1\n").arg(site.busAddress)
                 + QStringLiteral("Номер прибора: %1\n").arg(header.deviceNumber.isEmpty() ? QStringLiteral("не прочитан")
                                                                                          : header.deviceNumber)
                 + QStringLiteral("Итог: %1\n").arg(header.outcome);
    text += QStringLiteral("\nСообщения:\n") + messagesText();
    text += QStringLiteral("\nЖурнал обмена:\n") + eventsText();
    // mkpath also succeeds when the folder already exists, so repeated saves into one folder go
    // ahead.
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("папку не удалось создать");
        return false;
    }
    return AtomicFile::write(QDir(folder).filePath(fileName(site.name, header.startedAt)), text.toUtf8(), &reason);
}

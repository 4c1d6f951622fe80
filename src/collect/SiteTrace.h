#pragma once

#include "LinkLog.h"

#include <QDateTime>
#include <QString>
#include <cstdio>

struct FleetSite;

// What one site's read leaves for the morning after: the run's messages and
// the line log of its exchanges, each with date and time, under a header
// that says where and what was read. One file per site and run.
class SiteTrace
{
public:
    SiteTrace();
    ~SiteTrace();
    SiteTrace(const SiteTrace&) = delete;
    SiteTrace& operator=(const SiteTrace&) = delete;

    // Where the messages go while the read runs; null when none could be had.
    std::FILE* messages() const { return m_messages; }
    LinkLog& log() { return m_log; }

    struct Header
    {
        QDateTime startedAt;
        QString port;         // "COM3", with the number dialled for a modem site
        QString deviceNumber; // empty when the read did not get that far
        QString outcome;
    };
    // folder/<site>-<date>@<time>.log; false with reason set when it cannot be written.
    bool save(const QString& folder, const FleetSite& site, const Header& header, QString& reason);

    // The file's name for this site and start.
    static QString fileName(const QString& site, const QDateTime& startedAt);

private:
    QString messagesText();
    QString eventsText() const;

    std::FILE* m_messages = nullptr;
    LinkLog m_log;
};

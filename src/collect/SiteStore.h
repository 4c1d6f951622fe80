#pragma once

#include "FleetSite.h"
#include "HistoryDatabase.h"

#include <QList>
#include <chrono>
#include <optional>

// The sites of a fleet in the history, shared by every host and engineer on
// it. A host claims a due site in a short transaction that others skip (on
// PostgreSQL a row lock with SKIP LOCKED, on SQLite the file's write lock),
// and marks it with a lease: a host that dies mid-read holds it no longer
// than that. One connection, used on the thread that made it.
class SiteStore
{
public:
    // What one port of a host can reach: a direct site on that port, or any
    // modem site when it is a modem.
    struct Reach
    {
        int port = 0;
        bool modem = false;
    };

    struct Outcome
    {
        bool success = false;
        QString text;          // for the list: "прочитан" or the reason
        QString deviceNumber;  // as read, when the read got that far
    };

    explicit SiteStore(const HistoryLocation& location);

    bool open();
    QString errorText() const { return m_database.errorText(); }
    // The connection, for the reads this host adds to the history.
    HistoryDatabase& database() { return m_database; }

    // false with errorText(): a name already taken among them.
    bool add(const FleetSite& site);
    // found tells whether there was such a site.
    bool remove(const QString& name, bool& found);
    std::optional<QList<FleetSite>> list();

    // The most overdue site this reach takes, claimed until now + lease; none
    // when nothing is due (or on failure, with errorText() set).
    std::optional<FleetSite> claimNext(const Reach& reach, const QDateTime& now, const QString& host,
                                       std::chrono::seconds lease, bool& failed);
    bool renew(const QList<qint64>& ids, const QString& host, const QDateTime& until);
    // Gives a claimed site back untouched, as due as it was.
    bool release(qint64 id, const QString& host);
    // Records an attempt and when the site is due next, and gives its claim up.
    // A device number other than the site's last is kept beside it, flagged.
    bool record(const FleetSite& site, const Outcome& outcome, const QDateTime& at, const QString& host);

    // Times as the table holds them: UTC, of one width, so that they compare as text.
    static QString timeText(const QDateTime& time);
    static QDateTime timeOf(const QVariant& value);

private:
    bool sqlite() const;
    bool write(const QString& statement, const QVariantList& values);

    HistoryDatabase m_database;
};

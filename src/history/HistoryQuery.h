#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class HistoryDatabase;

// A controller the history knows, as the history window lists it.
struct HistoryController
{
    qint64 id = 0;
    QString deviceNumber;
    QString title1;
    QString title2;
    qint64 entryCount = 0;
    qint64 undatedCount = 0; // entries whose date is impossible: kept, outside every range
    QDate firstDay;          // of the dated entries; null when there are none
    QDate lastDay;
    QDateTime lastRead;
};

// What the history holds. Every function returns nothing on failure, with
// the message in the database's errorText().
class HistoryQuery
{
public:
    explicit HistoryQuery(HistoryDatabase& database);

    std::optional<std::vector<HistoryController>> controllers();
    // The controller of this device number (as the read shows it after "№").
    std::optional<HistoryController> controller(const QString& deviceNumber);

    // The stored bytes of one controller's entries dated from..to, whole days
    // (a null date leaves its end open), in the table's date order, equal
    // dates in the order first read; with withUndated, those without a valid
    // date follow in the order first read.
    std::optional<std::vector<QByteArray>> entries(qint64 controllerId, const QDate& from, const QDate& to,
                                                   bool withUndated);

private:
    bool appendEntries(std::vector<QByteArray>& out, const QString& statement, const QVariantList& values);

    HistoryDatabase& m_database;
};

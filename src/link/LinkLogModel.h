#pragma once

#include <QAbstractTableModel>
#include <cstdint>

class LinkLog;

// The line log as rows, one per event. The log fills with every exchange; the
// model takes in what came since the last refresh() in one go, so a view
// repaints per batch and never per event.
class LinkLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TimeColumn, DirectionColumn, BytesColumn, MeaningColumn, ColumnCount };

    explicit LinkLogModel(const LinkLog& log, QObject* parent = nullptr);

    // Appends the events logged since the last call and drops the rows whose
    // events the ring has overwritten meanwhile.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const LinkLog& m_log;
    std::int64_t m_firstShown = 0; // appended-count number of row 0
    int m_rows = 0;
};

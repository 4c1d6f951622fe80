#pragma once

#include <QList>
#include <QStringList>

// A table for a console: columns as wide as their widest cell, two spaces apart.
class TextTable
{
public:
    explicit TextTable(const QStringList& header);

    void addRow(const QStringList& cells);
    QString render() const;

private:
    QList<QStringList> m_rows;
};

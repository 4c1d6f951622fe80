/*
 * Lays rows out as console columns: render() measures each column's widest cell, then pads every
 * cell but a row's last to that width plus the gap, and strips trailing blanks from each line.
 */
#include "TextTable.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString ColumnGap = QStringLiteral("  ");

} // namespace

TextTable::TextTable(const QStringList& header)
{
    m_rows << header;
}

void TextTable::addRow(const QStringList& cells)
{
    m_rows << cells;
}

QString TextTable::render() const
{
    // The header row added by the constructor fixes the column count, so first() always exists;
    // cells past it in longer rows are dropped.
    QList<qsizetype> widths(m_rows.first().size(), 0);
    for (const QStringList& row : m_rows) {
        for (qsizetype column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    QString text;
    for (const QStringList& row : m_rows) {
        QString line;
        for (qsizetype column = 0; column < row.size() && column < widths.size(); ++column) {
            const bool last = column + 1 == widths.size();
            line += last ? row[column] : row[column].leftJustified(widths[column]) + ColumnGap;
        }
        // A line made only of spaces is kept as it is.
        text += line.trimmed().isEmpty() ? line : line.remove(QRegularExpression(QStringLiteral("\\s+$")));
        text += QLatin1Char('\n');
    }
    return text;
}

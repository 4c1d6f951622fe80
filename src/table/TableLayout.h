/*
 * Constants and small helpers for the statistics table's 18 columns: the number and date columns
 * come first, then, for each circuit, a measured group of columns 2 to 5 or 10 to 13 and a
 * calculated group of columns 6 to 9 or 14 to 17. Columns 8 and 16 belong to the calculated groups
 * but are hidden and have no header text, so a calculated group shows three columns. The group
 * widths count one grid line per column for the band drawn above.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Geometry and look of the statistics table and of the band above it.
namespace TableLayout {

constexpr int ColumnCount = 18;
constexpr int NumberColumn = 0;
constexpr int DateColumn = 1;
constexpr int FirstValueColumn = 2;
constexpr int HiddenColumn1 = 8;
constexpr int HiddenColumn2 = 16;

constexpr int DefaultColumnWidth = 30;
constexpr int DateColumnWidth = 95;
constexpr int RowHeight = 16;
constexpr int GridLine = 1;
constexpr int StartRowCount = 2; // header and one empty row

// One measured group (4 columns) and one calculated group (3 visible columns) per circuit.
constexpr int MeasuredGroupWidth = 4 * (DefaultColumnWidth + GridLine);
// Three visible columns give 3 * (30 + 1) = 93 pixels. A measured group is 124 pixels, so one
// circuit is 217.
constexpr int CalculatedGroupWidth = 3 * (DefaultColumnWidth + GridLine);
constexpr int CircuitGroupWidth = MeasuredGroupWidth + CalculatedGroupWidth;

inline bool isHiddenColumn(int column)
{
    return column == HiddenColumn1 || column == HiddenColumn2;
}

inline bool isCalculatedColumn(int column)
{
    // Both ranges include the hidden columns 8 and 16.
    return (column >= 6 && column <= 9) || (column >= 14 && column <= 17);
}

inline int columnWidth(int column)
{
    return column == DateColumn ? DateColumnWidth : DefaultColumnWidth;
}

inline QColor calculatedCellColor()
{
    return QColor(192, 160, 160);
}

inline QColor bandColor()
{
    return QColor(192, 192, 192);
}

inline QStringList headerTexts()
{
    // Eighteen entries, one per column in column order; the hidden columns get empty text.
    return {QStringLiteral("Nп/п"), QStringLiteral("Дата Время"),
            QStringLiteral("Tд1"), QStringLiteral("Tд2"), QStringLiteral("Tд3"), QStringLiteral("Tд4"),
            QStringLiteral("Tнор"), QStringLiteral("Tср"), QString(), QStringLiteral("Tкм"),
            QStringLiteral("Tд1"), QStringLiteral("Tд2"), QStringLiteral("Tд3"), QStringLiteral("Tд4"),
            QStringLiteral("Tнор"), QStringLiteral("Tср"), QString(), QStringLiteral("Tкм")};
}

inline QString measuredCaption() { return QStringLiteral("Измеренные"); }
inline QString calculatedCaption() { return QStringLiteral("Расчётные"); }

} // namespace TableLayout

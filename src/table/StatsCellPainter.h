#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// How every cell of the statistics table is drawn, header included:
// background by column group, black one-pixel frame on the grid lines, text
// centred one pixel below the top, selection and focus never shown.
class StatsCellPainter
{
public:
    // The background of the cell at (column, row), row 0 being the header.
    static QColor cellBackground(int column, int row);

    // sectionRect is the cell plus the grid lines to its right and below.
    static void paintCell(QPainter* painter, const QRect& sectionRect, const QString& text,
                          const QColor& background);
};

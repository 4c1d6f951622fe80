#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QPainter;

// Draws every cell of the statistics table itself (the grid draws nothing):
// background by column group, black one-pixel frame on the grid lines, text
// centred one pixel below the top, selection and focus never shown.
class StatsCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background of the cell at (column, row), row 0 being the header.
    static QColor cellBackground(int column, int row);

    // sectionRect is the cell plus the grid lines to its right and below.
    static void paintCell(QPainter* painter, const QRect& sectionRect, const QString& text,
                          const QColor& background);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

/*
 * Paints statistics cells for a standard item view. The background follows the column group, a
 * black one-pixel frame sits on the grid lines, and the text is centred one pixel below the top
 * and clipped to the cell. paint turns the view row into the table row, so the header stays row 0.
 */
#include "StatsCellDelegate.h"

#include "AppFont.h"
#include "TableLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

QColor StatsCellDelegate::cellBackground(int column, int row)
{
    const QPalette palette = QApplication::palette();
    // The header row and the number and date columns are tested first, so they get the button-face
    // colour even when a calculated column matches them too.
    if (row == 0 || column == TableLayout::NumberColumn || column == TableLayout::DateColumn)
        return palette.color(QPalette::Button);
    if (TableLayout::isCalculatedColumn(column))
        return TableLayout::calculatedCellColor();
    return palette.color(QPalette::Base);
}

void StatsCellDelegate::paintCell(QPainter* painter, const QRect& sectionRect, const QString& text,
                                  const QColor& background)
{
    // The section includes the grid lines to its right and below; the cell leaves them out, and
    // the frame is drawn onto them.
    const QRect cell(sectionRect.left(), sectionRect.top(),
                     sectionRect.width() - TableLayout::GridLine,
                     sectionRect.height() - TableLayout::GridLine);

    // The save and restore keep the pen, font and clip set here from reaching whatever the view
    // paints next.
    painter->save();
    painter->fillRect(cell, background);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // The frame lies on the grid lines around the cell.
    painter->drawRect(cell.adjusted(-1, -1, 0, 0));

    if (!text.isEmpty()) {
        const QFont font = AppFont::verdana();
        const int width = QFontMetrics(font).horizontalAdvance(text);
        const int cellRight = cell.left() + cell.width(); // one past the last pixel
        // A cell at 10 of width 40 and text of width 20 give left (10 + 50 - 20) / 2 = 20, which
        // leaves 20 pixels on each side.
        const int left = (cell.left() + cellRight - width) / 2;
        painter->setClipRect(cell);
        painter->setFont(font);
        painter->setPen(Qt::black);
        painter->drawText(QRect(left, cell.top() + 1, width, cell.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    painter->restore();
}

void StatsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // View row 0 is table row 1.
    const int tableRow = index.row() + 1;
    paintCell(painter, option.rect, index.data().toString(), cellBackground(index.column(), tableRow));
}

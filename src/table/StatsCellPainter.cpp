/*
 * Draws the statistics cells, header included, for the grid and its header view, which both call
 * paintCell. Each distinct text is laid out once as static text, together with its width, and kept
 * in a bounded cache that later repaints reuse. The background follows the column group, and the
 * text is centred one pixel below the top.
 */
#include "StatsCellPainter.h"

#include "AppFont.h"
#include "TableLayout.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

const QFont& cellFont()
{
    // The font is built once and used both to measure and to draw, so the cached width matches the
    // drawn text.
    static const QFont font = AppFont::verdana();
    return font;
}

} // namespace

const StatsCellPainter::LaidOutText& StatsCellPainter::laidOut(const QString& text)
{
    // A text that is already cached returns its layout and width with no new measuring.
    if (const LaidOutText* known = m_laidOut.object(text))
        return *known;
    auto* entry = new LaidOutText;
    entry->text.setText(text);
    entry->text.setTextFormat(Qt::PlainText);
    // The text is prepared with the cell font and no transform, so drawing it with that same font
    // needs no new layout.
    entry->text.prepare(QTransform(), cellFont());
    entry->width = QFontMetrics(cellFont()).horizontalAdvance(text);
    // The cache owns the entry from here; the least recently painted text
    // makes room for it.
    m_laidOut.insert(text, entry);
    return *entry;
}

QColor StatsCellPainter::cellBackground(int column, int row)
{
    const QPalette palette = QApplication::palette();
    if (row == 0 || column == TableLayout::NumberColumn || column == TableLayout::DateColumn)
        return palette.color(QPalette::Button);
    if (TableLayout::isCalculatedColumn(column))
        return TableLayout::calculatedCellColor();
    return palette.color(QPalette::Base);
}

void StatsCellPainter::paintCell(QPainter* painter, const QRect& sectionRect, const QString& text,
                                  const QColor& background)
{
    const QRect cell(sectionRect.left(), sectionRect.top(),
                     sectionRect.width() - TableLayout::GridLine,
                     sectionRect.height() - TableLayout::GridLine);

    // No save here: the pen and brush are set again for every cell, and only overflowing text pays
    // for a save and restore.
    painter->fillRect(cell, background);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    // The frame lies on the grid lines around the cell.
    painter->drawRect(cell.adjusted(-1, -1, 0, 0));
    if (text.isEmpty())
        return;

    const LaidOutText& shown = laidOut(text);
    const int cellRight = cell.left() + cell.width(); // one past the last pixel
    const int left = (cell.left() + cellRight - shown.width) / 2;
    // Text wider than the cell is clipped to it. IntersectClip keeps any clip the caller already
    // set, and the restore removes the added one.
    const bool overflows = shown.width > cell.width();
    if (overflows) {
        painter->save();
        painter->setClipRect(cell, Qt::IntersectClip);
    }
    painter->setFont(cellFont());
    // The point is the text's top left, one pixel below the cell's top.
    painter->drawStaticText(QPoint(left, cell.top() + 1), shown.text);
    if (overflows)
        painter->restore();
}

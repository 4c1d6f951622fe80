/*
 * Sets up a fixed-height, non-clickable, non-resizable horizontal header and paints each section
 * as table row 0 through the cell painter, taking the text from the model's header data.
 */
#include "StatsHeaderView.h"

#include "TableLayout.h"

#include <QPainter>

StatsHeaderView::StatsHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(0);
    setFixedHeight(TableLayout::RowHeight + TableLayout::GridLine);
}

void StatsHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    m_cellPainter.paintCell(painter, rect, text, StatsCellPainter::cellBackground(logicalIndex, 0));
}

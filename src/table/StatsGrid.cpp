#include "StatsGrid.h"

#include "StatsHeaderView.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

StatsGrid::StatsGrid(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new StatsHeaderView(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TableLayout::RowHeight + TableLayout::GridLine);

    // The cell frames are the grid lines: see paintEvent.
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // At the window's minimum width every column fits.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);

    // The area not covered by cells shows the button-face colour.
    viewport()->setBackgroundRole(QPalette::Button);
    viewport()->setAutoFillBackground(true);
}

void StatsGrid::setStatsModel(StatsTableModel* model)
{
    m_model = model;
    setModel(model);
    applyColumnLayout();
}

int StatsGrid::defaultRowHeight() const
{
    return TableLayout::RowHeight;
}

void StatsGrid::setTopRow(int tableRow)
{
    // Rows added since the last layout are not in the scroll range yet.
    updateGeometries();
    verticalScrollBar()->setValue(std::max(0, tableRow - 1));
}

int StatsGrid::topRow() const
{
    return verticalScrollBar()->value() + 1;
}

void StatsGrid::repaintNow()
{
    // Paints what is waiting to be painted (the new row among it) before
    // returning, without redrawing rows that are already on the screen.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

int StatsGrid::columnLineX(int column) const
{
    return viewport()->x() + columnViewportPosition(column) - TableLayout::GridLine;
}

void StatsGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        keepTopRowWhole();
}

void StatsGrid::updateGeometries()
{
    QTableView::updateGeometries();
    keepTopRowWhole();
}

// Scrolled to the end, Qt lines the last row up with the bottom edge, which
// leaves the top row half hidden under the header. Rows stand whole from the
// top instead; the range already ends where the last row shows whole.
void StatsGrid::keepTopRowWhole()
{
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (top >= rows->count() || rows->offset() == rows->sectionPosition(rows->logicalIndex(top)))
        return;
    rows->setOffsetToSectionPosition(top);
    viewport()->update();
}

void StatsGrid::applyColumnLayout()
{
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < TableLayout::ColumnCount; ++c) {
        header->resizeSection(c, TableLayout::columnWidth(c) + TableLayout::GridLine);
        setColumnHidden(c, TableLayout::isHiddenColumn(c));
    }
}

void StatsGrid::paintEvent(QPaintEvent* event)
{
    if (!m_model)
        return;
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int rows = m_model->rowCount();
    int first = rowAt(area.top());
    int last = rowAt(area.bottom());
    if (first < 0)
        return;
    if (last < 0)
        last = rows - 1;

    for (int row = first; row <= last; ++row) {
        const int y = rowViewportPosition(row);
        const int height = rowHeight(row);
        const int tableRow = row + 1;
        for (int column = 0; column < TableLayout::ColumnCount; ++column) {
            if (isColumnHidden(column))
                continue;
            const QRect section(columnViewportPosition(column), y, columnWidth(column), height);
            if (!section.intersects(area))
                continue;
            m_cellPainter.paintCell(&painter, section, m_model->cell(column, tableRow),
                                    StatsCellPainter::cellBackground(column, tableRow));
        }
    }
}

#include "StatsGrid.h"

#include "StatsCellDelegate.h"
#include "StatsHeaderView.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QHeaderView>
#include <QScrollBar>

StatsGrid::StatsGrid(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new StatsHeaderView(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(TableLayout::RowHeight + TableLayout::GridLine);

    setItemDelegate(new StatsCellDelegate(this));
    // The delegate draws the grid lines as cell frames.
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
    viewport()->repaint();
}

int StatsGrid::columnLineX(int column) const
{
    return viewport()->x() + columnViewportPosition(column) - TableLayout::GridLine;
}

void StatsGrid::applyColumnLayout()
{
    QHeaderView* header = horizontalHeader();
    for (int c = 0; c < TableLayout::ColumnCount; ++c) {
        header->resizeSection(c, TableLayout::columnWidth(c) + TableLayout::GridLine);
        setColumnHidden(c, TableLayout::isHiddenColumn(c));
    }
}

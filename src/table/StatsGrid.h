#pragma once

#include "StatsCellPainter.h"

#include <QTableView>

class StatsTableModel;

// The main window's statistics grid (Grid1): fixed 16-pixel rows, the header
// as row 0, hidden columns 8 and 16, whole-row selection without highlight.
class StatsGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StatsGrid(QWidget* parent = nullptr);

    void setStatsModel(StatsTableModel* model);

    int defaultRowHeight() const;
    // Table rows count the header as row 0; the first data row is 1.
    void setTopRow(int tableRow);
    int topRow() const;
    void repaintNow();

    // Left edge of a column in this widget's coordinates (the grid line before it).
    int columnLineX(int column) const;

protected:
    // Draws the visible cells straight from the model: a live read scrolls the
    // grid many times a second, and the per-cell item machinery is the cost.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    void applyColumnLayout();
    void keepTopRowWhole();

    StatsTableModel* m_model = nullptr;
    StatsCellPainter m_cellPainter;
};

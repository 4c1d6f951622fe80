#pragma once

#include "StatsCellPainter.h"

#include <QHeaderView>

// The table's row 0: drawn like every other cell, in the button-face colour.
class StatsHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit StatsHeaderView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    mutable StatsCellPainter m_cellPainter; // Qt paints sections through a const function
};

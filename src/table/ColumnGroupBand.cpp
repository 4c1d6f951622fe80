#include "ColumnGroupBand.h"

#include "AppFont.h"
#include "TableLayout.h"

#include <QPainter>

ColumnGroupBand::ColumnGroupBand(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(BandWidth, BandHeight);
}

void ColumnGroupBand::paintEvent(QPaintEvent*)
{
    using namespace TableLayout;
    QPainter painter(this);
    const int bottom = 2 * RowPitch;
    painter.fillRect(QRect(0, 0, 2 * CircuitGroupWidth + 1, bottom + 1), bandColor());
    painter.setPen(Qt::black);

    // Horizontal lines: top, between the rows, and on the table's top edge.
    for (int y : {0, RowPitch, bottom})
        painter.drawLine(0, y, 2 * CircuitGroupWidth, y);

    // Upper row: one cell per circuit.
    for (int x : {0, CircuitGroupWidth, 2 * CircuitGroupWidth})
        painter.drawLine(x, 0, x, RowPitch);

    // Lower row: measured and calculated groups of both circuits.
    painter.setFont(AppFont::verdana());
    int x = 0;
    for (int circuit = 0; circuit < 2; ++circuit) {
        for (int group = 0; group < 2; ++group) {
            const int width = group == 0 ? MeasuredGroupWidth : CalculatedGroupWidth;
            painter.drawLine(x, RowPitch, x, bottom);
            painter.drawText(QRect(x + 1, RowPitch + 1, width - 1, RowPitch - 1), Qt::AlignCenter,
                             group == 0 ? measuredCaption() : calculatedCaption());
            x += width;
        }
    }
    painter.drawLine(x, RowPitch, x, bottom);
}

/*
 * Paints the progress bar by hand inside a one-pixel black border: the inside is filled white,
 * then a dark blue bar is drawn from the left in proportion to value within minimum to maximum.
 */
#include "ProgressGauge.h"

#include <QPainter>

namespace {
const QColor BarColour(0, 0, 128);
}

ProgressGauge::ProgressGauge(QWidget* parent)
    : QProgressBar(parent)
{
    // Every pixel is painted here, so nothing beneath needs repainting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);
    // The difference is taken in 64 bits, so a range as wide as the whole int range cannot
    // overflow.
    const qint64 span = qint64(maximum()) - minimum();
    // An empty range, or a value at or below the minimum, leaves the gauge white.
    if (span > 0 && value() > minimum()) {
        // For example, an inner width of 198 with value 50 of 0 to 100 fills 198 * 50 / 100 = 99
        // pixels.
        const int filled = int(qint64(inside.width()) * (value() - minimum()) / span);
        painter.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), BarColour);
    }
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

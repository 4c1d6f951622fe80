#include "BusyAnimation.h"

#include <QPainter>
#include <QtMath>

BusyAnimation::BusyAnimation(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(Size, Size);
    // It repaints ten times a second: painting its own background spares the panel's.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(FrameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &BusyAnimation::advance);
}

void BusyAnimation::start()
{
    m_timer.start();
}

void BusyAnimation::advance()
{
    m_frame = (m_frame + 1) % FrameCount;
    if (isVisible())
        update();
}

// Six dots on a circle; the current one is dark and the two behind it fade out,
// which reads as a turning wheel.
void BusyAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(Size / 2.0, Size / 2.0);
    const qreal radius = Size / 2.0 - 6;
    const qreal dot = 4.5;
    for (int i = 0; i < FrameCount; ++i) {
        const qreal angle = 2 * M_PI * i / FrameCount - M_PI / 2;
        const int behind = (m_frame - i + FrameCount) % FrameCount;
        const int shade = behind == 0 ? 40 : behind == 1 ? 110 : behind == 2 ? 160 : 200;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(shade, shade, shade + 30 > 255 ? 255 : shade + 30));
        painter.drawEllipse(centre + QPointF(radius * qCos(angle), radius * qSin(angle)), dot, dot);
    }
}

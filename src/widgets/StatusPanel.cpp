/*
 * Builds a fixed-size panel with the busy animation, a text label and a 0–100 gauge at fixed
 * positions. It draws its own frame, and setText widens the label to the left.
 */
#include "StatusPanel.h"

#include "AppFont.h"
#include "BusyAnimation.h"
#include "ProgressGauge.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <QProgressBar>
#include <qdrawutil.h>

namespace {
constexpr int BorderWidth = 1;
constexpr int BevelWidth = 2;
constexpr int LabelPixelSize = 16;
const QRect LabelPlace(49, 14, 179, 18);
} // namespace

StatusPanel::StatusPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel1"));
    setFixedSize(PanelWidth, PanelHeight);
    setAutoFillBackground(true);

    Anima1 = new BusyAnimation(this);
    Anima1->setObjectName(QStringLiteral("Anima1"));
    Anima1->move(13, 6);

    PBar = new ProgressGauge(this);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setGeometry(7, 40, 222, 16);
    PBar->setTextVisible(false);
    PBar->setRange(0, 100);
    PBar->setValue(0);

    Label1 = new QLabel(QStringLiteral("Чтение Статистики"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(LabelPlace);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setFont(AppFont::verdana(LabelPixelSize, true));
}

void StatusPanel::setText(const QString& text)
{
    Label1->setText(text);
    // Left edge of the room inside the border and both bevels: 1 + 2 × 2 = 5.
    const int innerLeft = BorderWidth + 2 * BevelWidth;
    // LabelPlace ends at x 228, so the width stays between 179 and 223. A 200 px text gets x 28, a
    // 100 px text keeps 179 at x 49, and a 300 px text is held to 223 at x 5.
    const int width = std::clamp(Label1->fontMetrics().horizontalAdvance(text), LabelPlace.width(),
                                 LabelPlace.right() + 1 - innerLeft);
    Label1->setGeometry(LabelPlace.right() + 1 - width, LabelPlace.y(), width, LabelPlace.height());
}

// A single-line border, then a raised outer and a lowered inner bevel.
void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect r = rect();
    painter.setPen(Qt::black);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // The bevels start inside the one-pixel border.
    r.adjust(1, 1, -1, -1);
    qDrawShadePanel(&painter, r, pal, false, BevelWidth);
    qDrawShadePanel(&painter, r.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth), pal, true, BevelWidth);
}

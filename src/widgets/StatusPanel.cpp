#include "StatusPanel.h"

#include "AppFont.h"
#include "BusyAnimation.h"
#include "ProgressGauge.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <qdrawutil.h>

namespace {
constexpr int BevelWidth = 2;
constexpr int LabelPixelSize = 16;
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
    Label1->setGeometry(49, 14, 179, 18);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(AppFont::verdana(LabelPixelSize, true));
}

// A single-line border, then a raised outer and a lowered inner bevel.
void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    QRect r = rect();
    painter.setPen(Qt::black);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
    qDrawShadePanel(&painter, r, pal, false, BevelWidth);
    qDrawShadePanel(&painter, r.adjusted(BevelWidth, BevelWidth, -BevelWidth, -BevelWidth), pal, true, BevelWidth);
}

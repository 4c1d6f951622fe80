#pragma once

#include <QProgressBar>

// The status panel's gauge: a black border and a plain bar. Painted by hand
// because a long read moves it hundreds of times and the styled bar is slow.
class ProgressGauge : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

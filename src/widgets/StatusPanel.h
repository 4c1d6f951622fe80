#pragma once

#include <QFrame>

class BusyAnimation;
class QLabel;
class QProgressBar;

// The floating panel a long operation shows: animation, text and gauge.
class StatusPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 238;
    static constexpr int PanelHeight = 67;

    explicit StatusPanel(QWidget* parent = nullptr);

    BusyAnimation* Anima1 = nullptr;
    QProgressBar* PBar = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

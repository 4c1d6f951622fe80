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

    // Sets Label1's text. A text wider than the label's place beside the
    // animation takes room to the left, as far as the bevel, and stays centred
    // in that room, so that it is never cut off.
    void setText(const QString& text);

    BusyAnimation* Anima1 = nullptr;
    QProgressBar* PBar = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

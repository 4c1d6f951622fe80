#pragma once

#include <QTimer>
#include <QWidget>

// A small looping animation: six frames, one every 110 ms, for as long as the
// program runs; it is seen only while the status panel is shown.
class BusyAnimation : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FrameCount = 6;
    static constexpr int FrameIntervalMs = 110;
    static constexpr int Size = 32;

    explicit BusyAnimation(QWidget* parent = nullptr);

    void start();
    bool isRunning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advance();

    QTimer m_timer;
    int m_frame = 0;
};

#pragma once

#include <QWidget>

// The two-row band above the table naming its column groups: one cell per
// circuit (the circuit titles are labels placed over it), then the measured and
// calculated groups of each circuit.
class ColumnGroupBand : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BandWidth = 435;
    static constexpr int BandHeight = 39;
    static constexpr int RowPitch = 17; // a table row plus its grid line

    explicit ColumnGroupBand(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

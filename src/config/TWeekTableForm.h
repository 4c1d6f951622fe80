#pragma once

#include "WeekSchedule.h"

#include <QDialog>
#include <cstdint>
#include <span>

class QLabel;
class QPushButton;
class WeekGrid;
class WeekTableModel;

// "График нормированной температуры": the weekly schedule of one circuit as a
// grid of days (columns, Sunday first) by hours (rows). It edits the caller's
// schedule bytes in place: only "Применить" and "Установить" change them.
class TWeekTableForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 505;
    static constexpr int ClientHeight = 426;
    static constexpr int CellWidth = 50;
    static constexpr int CellHeight = 16;
    static constexpr int GridLine = 1;
    // Grid1DrawCell's text inset from a cell's right edge.
    static constexpr int TextRightInset = 3;

    explicit TWeekTableForm(QWidget* mainWindow);
    ~TWeekTableForm() override;

    // The inputs of the next showing, kept until they are set again: the
    // circuit's 168 schedule bytes (edited in place; they must outlive the
    // showing), the lowest and highest value the user may set, the offset from
    // stored byte to shown value, and the remark (a non-empty one also shows
    // 19 as "OFF").
    void setSchedule(WeekSchedule::Bytes schedule, std::int8_t lowLimit, std::int8_t highLimit,
                     std::int8_t valueOffset, const QString& remark);
    // setSchedule, then shows the window modally over the main window.
    void EditSchedule(WeekSchedule::Bytes schedule, std::int8_t lowLimit, std::int8_t highLimit,
                      std::int8_t valueOffset, const QString& remark);

    std::span<std::uint8_t> Schedule;
    std::int8_t LowLimit = 0;
    std::int8_t HighLimit = 0;
    std::int8_t ValueOffset = 0;

    WeekTableModel* Cells = nullptr;
    WeekGrid* Grid1 = nullptr;
    QPushButton* FB_Set = nullptr;
    QPushButton* FB_Aply = nullptr;
    QPushButton* FB_Cancel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* L_Remark = nullptr;
    QLabel* L_w = nullptr;

public slots:
    void FormShow();
    void FillGrid();
    void FB_AplyClick();
    void FB_SetClick();
    void FB_CancelClick();

public:
    // Draws cell [column, row]; cell is its rectangle inside the grid lines.
    void Grid1DrawCell(QPainter* painter, int column, int row, const QRect& cell) const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool hasSchedule() const { return Schedule.size() == std::size_t(WeekSchedule::ValueCount); }
    WeekSchedule::Bytes scheduleBytes() const { return WeekSchedule::Bytes(Schedule.data(), WeekSchedule::ValueCount); }
    bool isHighlighted(int column, int row) const;
};

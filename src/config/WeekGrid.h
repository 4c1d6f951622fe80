#pragma once

#include <QAbstractItemDelegate>
#include <QTableView>

class WeekCellDelegate;

// The schedule grid's keyboard and mouse, spreadsheet style: typing replaces a
// cell, Enter keeps it and goes one row down, a block of cells is selected with
// Shift or by dragging; a value typed into a selected block fills the block, and
// Ctrl+C / Ctrl+V copy and paste a block as tab-separated text.
class WeekGrid : public QTableView
{
    Q_OBJECT
public:
    explicit WeekGrid(QWidget* parent = nullptr);

    void setCellDelegate(WeekCellDelegate* delegate);

    // Takes over the text of a cell still being edited, as leaving it would.
    void commitEditing();

    void copySelection();
    void pasteClipboard();
    // Drops any block selection and puts the current cell on the first value.
    void resetSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click on a day's header (row 0) selects that day's column, on an
    // hour's header (column 0) that hour's row.
    void mousePressEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Bounding rectangle (x = column, y = row) of the selected cells, or of the
    // current cell when nothing is selected.
    QRect selectedBlock() const;

    WeekCellDelegate* m_delegate = nullptr;
    bool m_filledBlock = false;
};

/*
 * Extends QTableView with spreadsheet behaviour on top of WeekCellDelegate's record of the open
 * editor. Clicks on header cells select a whole day or hour. Copy and Paste go through CellBlock
 * text over the bounding block of the selection. commitData copies an edited value into every
 * other selected cell, and closeEditor uses the resulting m_filledBlock flag to decide whether
 * Enter moves one row down. Code that changes the selection or reads the model commits any open
 * editor first through commitEditing.
 */
#include "WeekGrid.h"

#include "CellBlock.h"
#include "WeekCellDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

WeekGrid::WeekGrid(QWidget* parent)
    : QTableView(parent)
{
    // ContiguousSelection allows only one rectangular block, so selectedBlock's bounding rectangle
    // is exactly the selection.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
}

// Must be used instead of setItemDelegate: otherwise m_delegate stays null, and commitEditing and
// the block fill do nothing.
void WeekGrid::setCellDelegate(WeekCellDelegate* delegate)
{
    m_delegate = delegate;
    setItemDelegate(delegate);
}

void WeekGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const int lastRow = model() ? model()->rowCount() - 1 : 0;
    const int lastColumn = model() ? model()->columnCount() - 1 : 0;
    // The corner cell [0, 0] is neither header, so a click there falls through to QTableView.
    const bool dayHeader = at.isValid() && at.row() == 0 && at.column() > 0;
    const bool hourHeader = at.isValid() && at.column() == 0 && at.row() > 0;
    if (event->button() != Qt::LeftButton || !(dayHeader || hourHeader)) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Committing before the selection changes keeps an open edit from filling the newly selected
    // day or hour.
    commitEditing();
    // A click on the day header in column 3 selects rows 1..24 of column 3 and makes row 1
    // current.
    const QModelIndex first = dayHeader ? model()->index(1, at.column()) : model()->index(at.row(), 1);
    const QModelIndex last = dayHeader ? model()->index(lastRow, at.column()) : model()->index(at.row(), lastColumn);
    // NoUpdate moves the current cell without touching the selection that ClearAndSelect then
    // sets.
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
    // Highlighting depends on the selection and current cell, both painted by the form's callback.
    viewport()->update();
    event->accept();
}

void WeekGrid::resetSelection()
{
    if (!model())
        return;
    clearSelection();
    selectionModel()->setCurrentIndex(model()->index(1, 1), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void WeekGrid::commitEditing()
{
    if (!m_delegate)
        return;
    if (QWidget* editor = m_delegate->openEditor()) {
        commitData(editor);
        // NoHint, unlike Enter's SubmitModelCache, keeps closeEditor from moving the cursor down.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Selected cells at columns 2..3 and rows 5..6 give QRect(2, 5, 2, 2), the union of their 1x1
// rectangles. The result is empty when nothing is selected and there is no valid current cell.
QRect WeekGrid::selectedBlock() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        const QModelIndex current = currentIndex();
        return current.isValid() ? QRect(current.column(), current.row(), 1, 1) : QRect();
    }
    QRect block;
    for (const QModelIndex& index : selected)
        block |= QRect(index.column(), index.row(), 1, 1);
    return block;
}

void WeekGrid::copySelection()
{
    const QRect block = selectedBlock();
    if (block.isEmpty())
        return;
    CellBlock::Rows rows;
    for (int row = block.top(); row <= block.bottom(); ++row) {
        QStringList cells;
        for (int column = block.left(); column <= block.right(); ++column)
            cells << model()->index(row, column).data(Qt::EditRole).toString();
        rows << cells;
    }
    QApplication::clipboard()->setText(CellBlock::toText(rows));
}

void WeekGrid::pasteClipboard()
{
    const QRect block = selectedBlock();
    if (block.isEmpty())
        return;
    // fitted receives the block's size and the room left before the grid's right and bottom edges.
    const CellBlock::Rows rows = CellBlock::fitted(CellBlock::fromText(QApplication::clipboard()->text()),
                                                   block.height(), block.width(),
                                                   model()->rowCount() - block.top(),
                                                   model()->columnCount() - block.left());
    if (rows.isEmpty())
        return;
    int widest = 0;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            model()->setData(model()->index(block.top() + r, block.left() + c), rows[r][c], Qt::EditRole);
        widest = std::max(widest, int(rows[r].size()));
    }
    if (widest == 0)
        return;
    // The pasted cells end up selected, as in a spreadsheet.
    const QModelIndex first = model()->index(block.top(), block.left());
    // Rows may differ in length, so the widest row sets the selection's width: 2 rows of up to 3
    // cells pasted at column 2, row 5 select columns 2..4 and rows 5..6.
    const QModelIndex last = model()->index(block.top() + int(rows.size()) - 1, block.left() + widest - 1);
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}

void WeekGrid::keyPressEvent(QKeyEvent* event)
{
    // Handled here without calling QTableView, whose own Copy handling would copy only the current
    // cell.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
        return;
    }
    QTableView::keyPressEvent(event);
}

void WeekGrid::commitData(QWidget* editor)
{
    // The base class writes the editor's text to the edited cell first; that stored text is then
    // copied into each other selected cell.
    QTableView::commitData(editor);
    m_filledBlock = false;
    if (!m_delegate || editor != m_delegate->openEditor())
        return;
    const QModelIndex edited = m_delegate->editedIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // A fill happens only for the delegate's open editor, with at least two cells selected and the
    // edited cell among them.
    if (!edited.isValid() || selected.size() < 2 || !selectionModel()->isSelected(edited))
        return;
    const QVariant text = edited.data(Qt::EditRole);
    for (const QModelIndex& index : selected) {
        if (index != edited)
            model()->setData(index, text, Qt::EditRole);
    }
    m_filledBlock = true;
}

void WeekGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Runs after the base class so openEditor is null afterwards, and a later commitEditing does
    // not commit the same editor again.
    if (m_delegate)
        m_delegate->editorClosed(editor);
    // Enter ends an edit with SubmitModelCache; like a spreadsheet, it then
    // moves one row down, unless it has just filled a selected block.
    if (hint == QAbstractItemDelegate::SubmitModelCache && !m_filledBlock) {
        // moveCursor only computes the cell below. On the last row it yields the current or an
        // invalid index, so the cursor stays.
        const QModelIndex below = moveCursor(QAbstractItemView::MoveDown, Qt::NoModifier);
        if (below.isValid() && below != currentIndex())
            setCurrentIndex(below);
    }
    // Reset so the next close starts without a stale fill.
    m_filledBlock = false;
}

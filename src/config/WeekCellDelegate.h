#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// Leaves the drawing of every cell to the window (its Grid1DrawCell) and keeps
// the in-place editor inside the cell's grid lines; remembers the open editor
// and its cell, so that the grid can commit it and fill a block from it.
class WeekCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // cell: the cell's own pixels, without the grid lines to its right and below.
    using DrawCell = std::function<void(QPainter* painter, const QModelIndex& index, const QRect& cell)>;

    WeekCellDelegate(DrawCell drawCell, int gridLine, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The editor while it is open; null once the view has closed it, even
    // before the toolkit gets round to deleting it.
    QWidget* openEditor() const { return m_editor; }
    QModelIndex editedIndex() const { return m_edited; }
    void editorClosed(QWidget* editor);

private:
    QRect cellRect(const QRect& section) const;

    DrawCell m_drawCell;
    int m_gridLine;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_edited;
};

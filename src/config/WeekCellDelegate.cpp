/*
 * Sits between WeekGrid and the dialog: painting is handed to the DrawCell callback with the
 * cell's own rectangle, and editors are placed in that same rectangle. createEditor is const, so
 * it records the new editor and its cell in mutable members. WeekGrid reads them to commit or
 * block-fill, then calls editorClosed to clear them.
 */
#include "WeekCellDelegate.h"

#include <QLineEdit>

WeekCellDelegate::WeekCellDelegate(DrawCell drawCell, int gridLine, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_drawCell(std::move(drawCell))
    , m_gridLine(gridLine)
{
}

QRect WeekCellDelegate::cellRect(const QRect& section) const
{
    // With a grid line of 1, a 51x17 section becomes the 50x16 cell.
    return section.adjusted(0, 0, -m_gridLine, -m_gridLine);
}

void WeekCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_drawCell(painter, index, cellRect(option.rect));
}

QWidget* WeekCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setFrame(false);
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // QPointer turns null by itself if the editor is deleted before editorClosed runs.
    m_editor = editor;
    m_edited = index;
    return editor;
}

void WeekCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(cellRect(option.rect));
}

void WeekCellDelegate::editorClosed(QWidget* editor)
{
    // The record is cleared only when the closing editor is the recorded one, so an older editor
    // closing late cannot wipe a newer one.
    if (editor == m_editor) {
        m_editor = nullptr;
        m_edited = QPersistentModelIndex();
    }
}

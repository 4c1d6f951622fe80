/*
 * Shows one circuit's weekly schedule bytes as editable text cells of a WeekTableModel inside a
 * WeekGrid, in a fixed-size modal dialog with three buttons and a remark label beside the grid.
 * The caller passes a span of schedule bytes, the limits, the offset and the remark through
 * setSchedule or EditSchedule. Each show made by the program resets the selection, writes the
 * headers and refills the value cells from those bytes. Applying commits any open cell editor,
 * writes every value cell back into the span through the limits and offset, then refills the grid.
 * Painting goes from WeekCellDelegate back to Grid1DrawCell, which reads the model, the grid's
 * selection and the hidden L_w label's font.
 */
#include "TWeekTableForm.h"

#include "ReturnKey.h"

#include "Accessibility.h"
#include "AppFont.h"
#include "WeekCellDelegate.h"
#include "WeekGrid.h"
#include "WeekTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace {

constexpr int CourierPixelSize = 13; // 10 pt at 96 DPI
// Background of selected cells and of the current cell in Grid1DrawCell; it wins over both the
// base and the button colour.
const QColor Highlight(96, 96, 208);

// Courier where the system has it, otherwise the closest monospaced face, so
// that the numbers still line up at the right edge of their cells.
QFont courier()
{
    QFont font;
    font.setFamilies({QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Nimbus Mono PS"),
                      QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A pixel size rather than a point size keeps the text height independent of the screen's DPI,
    // so it stays within the fixed 16-pixel cell height.
    font.setPixelSize(CourierPixelSize);
    return font;
}

// Buttons to the right of the grid, top to bottom; the remark at the bottom.
constexpr int SideLeft = 413;
constexpr int SideWidth = 88;
constexpr int ButtonHeight = 25;
constexpr int ButtonTop = 8;
constexpr int ButtonSpacing = 33;
constexpr int RemarkCaptionTop = 372;
constexpr int RemarkTop = 392;
constexpr int LabelHeight = 16;

// slot is the button's position counted from the top: slot 2 gives a top of 8 + 2 * 33 = 74, so
// each 25-pixel button is followed by an 8-pixel gap. With autoDefault off, QDialog does not make
// the focused button its default, so Return alone does not click it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int slot)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(AppFont::verdana(AppFont::NormalPixelSize, true));
    button->setGeometry(SideLeft, ButtonTop + slot * ButtonSpacing, SideWidth, ButtonHeight);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// CustomizeWindowHint with only the title, system menu and close hints gives a title bar with a
// close box but no minimize or maximize buttons.
TWeekTableForm::TWeekTableForm(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("WeekTableForm"));
    setWindowTitle(QStringLiteral("График нормированной температуры"));
    setFont(AppFont::verdana());
    // Children are placed by absolute geometry with no layout, so a new client size needs SideLeft
    // and the top constants changed with it.
    setFixedSize(ClientWidth, ClientHeight);
    setModal(true);

    // Never shown: it only carries the Courier font that Grid1DrawCell measures and draws with.
    L_w = new QLabel(this);
    L_w->setObjectName(QStringLiteral("L_w"));
    L_w->setFont(courier());
    L_w->hide();

    Cells = new WeekTableModel(this);
    Grid1 = new WeekGrid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setModel(Cells);
    // The lambda captures this and hands the model index's column and row to Grid1DrawCell in the
    // form's [column, row] order. The delegate is parented to Grid1.
    Grid1->setCellDelegate(new WeekCellDelegate(
        [this](QPainter* painter, const QModelIndex& index, const QRect& cell) {
            Grid1DrawCell(painter, index.column(), index.row(), cell);
        },
        GridLine, Grid1));
    Grid1->setFont(courier());
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid1->horizontalHeader()->setMinimumSectionSize(1);
    Grid1->verticalHeader()->setMinimumSectionSize(1);
    // Each section includes one grid line: 50 + 1 = 51 pixels wide and 16 + 1 = 17 high. The
    // delegate trims the line back off before drawing or placing an editor.
    Grid1->horizontalHeader()->setDefaultSectionSize(CellWidth + GridLine);
    Grid1->verticalHeader()->setDefaultSectionSize(CellHeight + GridLine);
    // Every cell draws its own frame on the grid lines.
    Grid1->setShowGrid(false);
    Grid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid1->setAutoScroll(false);
    Grid1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Grid1->setLineWidth(GridLine);
    // The frame's own line stands in for the grid line below the last row and
    // right of the last column.
    Grid1->setGeometry(0, 0, WeekTableModel::ColumnCount * (CellWidth + GridLine) + GridLine,
                       WeekTableModel::RowCount * (CellHeight + GridLine) + GridLine);
    Grid1->setAccessibleName(windowTitle());
    // Starts on the first value cell, Sunday hour 0; header cells have no item flags.
    Grid1->setCurrentIndex(Cells->index(1, 1));

    FB_Set = makeButton(this, "FB_Set", QStringLiteral("Установить"), 0);
    FB_Aply = makeButton(this, "FB_Aply", QStringLiteral("Применить"), 1);
    FB_Cancel = makeButton(this, "FB_Cancel", QStringLiteral("Закрыть"), 2);

    Label1 = new QLabel(QStringLiteral("Примечания:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(SideLeft, RemarkCaptionTop, SideWidth, LabelHeight);

    L_Remark = new QLabel(this);
    L_Remark->setObjectName(QStringLiteral("L_Remark"));
    L_Remark->setGeometry(SideLeft, RemarkTop, SideWidth, LabelHeight);
    L_Remark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Remark->setFont(AppFont::verdana(AppFont::NormalPixelSize, true));
    QPalette remarkPalette = L_Remark->palette();
    remarkPalette.setColor(QPalette::WindowText, Qt::red);
    L_Remark->setPalette(remarkPalette);

    // Tab inside the grid moves between cells (WeekGrid enables tab key navigation), so this order
    // mostly governs focus among the buttons.
    setTabOrder(Grid1, FB_Set);
    setTabOrder(FB_Set, FB_Aply);
    setTabOrder(FB_Aply, FB_Cancel);

    connect(FB_Set, &QPushButton::clicked, this, &TWeekTableForm::FB_SetClick);
    connect(FB_Aply, &QPushButton::clicked, this, &TWeekTableForm::FB_AplyClick);
    connect(FB_Cancel, &QPushButton::clicked, this, &TWeekTableForm::FB_CancelClick);

    ReturnKey::install(this);
    Accessibility::describeControls(this);
}

TWeekTableForm::~TWeekTableForm() = default;

// Schedule keeps a view of the caller's bytes, not a copy. The grid is not redrawn from them until
// the next show calls FormShow; only the remark label changes at once.
void TWeekTableForm::setSchedule(WeekSchedule::Bytes schedule, std::int8_t lowLimit, std::int8_t highLimit,
                                 std::int8_t valueOffset, const QString& remark)
{
    Schedule = schedule;
    LowLimit = lowLimit;
    HighLimit = highLimit;
    ValueOffset = valueOffset;
    L_Remark->setText(remark);
}

// For a top-level parent, geometry() is in screen coordinates, so the move centres this window
// over it. exec() blocks until the dialog is closed.
void TWeekTableForm::EditSchedule(WeekSchedule::Bytes schedule, std::int8_t lowLimit, std::int8_t highLimit,
                                  std::int8_t valueOffset, const QString& remark)
{
    setSchedule(schedule, lowLimit, highLimit, valueOffset, remark);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    exec();
}

// A spontaneous show comes from the window system, for example when a minimized window is
// restored. Only shows made by the program refill the grid, so restoring the window keeps the
// values typed so far.
void TWeekTableForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TWeekTableForm::keyPressEvent(QKeyEvent* event)
{
    // Only the buttons and the close box end this window: Esc, meant to undo
    // a cell's edit, must not throw away every value typed so far.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The selection is reset before the refill. setHeaders runs on every show, but setCell ignores
// unchanged text, so repeated calls emit no change signals.
void TWeekTableForm::FormShow()
{
    // A block chosen in one circuit's schedule means nothing in the next one's.
    Grid1->resetSelection();
    Cells->setHeaders();
    FillGrid();
}

// While Schedule is not exactly 168 bytes long (for example, the empty span before any
// setSchedule), the value cells keep whatever they already hold.
void TWeekTableForm::FillGrid()
{
    if (hasSchedule())
        Cells->fill(scheduleBytes(), ValueOffset);
}

// The commit comes first so that text still in an open editor, and any block fill made from it,
// reaches the model before storeInto reads it. The refill then shows what was actually stored:
// with limits 5..30 and offset 0, a typed "45" stores 30 and the cell shows 30, and "abc" becomes
// 5.
void TWeekTableForm::FB_AplyClick()
{
    Grid1->commitEditing();
    if (!hasSchedule())
        return;
    Cells->storeInto(scheduleBytes(), {LowLimit, HighLimit, ValueOffset});
    FillGrid();
}

// Close on a modal dialog ends its exec() in EditSchedule.
void TWeekTableForm::FB_SetClick()
{
    FB_AplyClick();
    close();
}

// Nothing is stored: typed text stays in the model only until the next show refills it.
void TWeekTableForm::FB_CancelClick()
{
    close();
}

// The model indexes (row, column) while the form uses [column, row]. The current cell counts as
// highlighted even when nothing is selected.
bool TWeekTableForm::isHighlighted(int column, int row) const
{
    const QModelIndex index = Cells->index(row, column);
    return Grid1->selectionModel()->isSelected(index) || Grid1->currentIndex() == index;
}

// Header cells get the button colour and centred text. Value cells get the unit appended, or
// become "OFF" through drawnText while the remark is non-empty. A highlight overrides both
// colours.
void TWeekTableForm::Grid1DrawCell(QPainter* painter, int column, int row, const QRect& cell) const
{
    QString text = Cells->cell(column, row);
    QColor background = QApplication::palette().color(QPalette::Base);
    bool centred = false;
    if (WeekTableModel::isFixed(column, row)) {
        background = QApplication::palette().color(QPalette::Button);
        centred = true;
    } else {
        text = WeekSchedule::drawnText(text, !L_Remark->text().isEmpty());
    }
    if (isHighlighted(column, row))
        background = Highlight;

    painter->save();
    painter->fillRect(cell, background);
    // One pixel larger on every side, so that each cell is framed on the grid lines.
    painter->setPen(Qt::black);
    painter->setBrush(background);
    // Growing the rectangle up and left makes each cell draw the grid line above it and to its
    // left; the grid's frame supplies the last lines.
    painter->drawRect(cell.adjusted(-GridLine, -GridLine, 0, 0));

    const QFontMetrics metrics(L_w->font());
    const int width = metrics.horizontalAdvance(text);
    const int right = cell.left() + cell.width(); // one past the last pixel
    // With hypothetical widths, a header cell spanning x 51..100 (right = 101) with text 16 pixels
    // wide starts at (51 + 101 - 16 + 2) / 2 = 69. A value with text 32 pixels wide starts at 101
    // - 32 - 3 = 66.
    const int x = centred ? (cell.left() + right - width + 2) / 2 : right - width - TextRightInset;
    // Keeps long typed text from spilling over the grid lines into neighbouring cells.
    painter->setClipRect(cell);
    painter->setFont(L_w->font());
    // The baseline is set at top plus ascent, so the text hangs from the cell's top edge rather
    // than being centred vertically.
    painter->drawText(QPoint(x, cell.top() + metrics.ascent()), text);
    painter->restore();
}

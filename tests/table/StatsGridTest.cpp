/*
 * Tests the statistics grid widget with its model: the start-up shape, column widths and hidden
 * columns, the colour drawn for each column group, selection drawing, centred cell text, top-row
 * counting and the model's row operations. The fixture gives each test a fresh model bound to a
 * shown 600x200 grid, and waits for the window to be exposed before any pixels are read. Colours
 * are checked by grabbing the viewport or the header and sampling pixels at offsets from a cell's
 * top-left corner.
 */
#include "StatsCellPainter.h"
#include "StatsGrid.h"
#include "StatsTableModel.h"
#include "TableLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class StatsGridTest : public ::testing::Test
{
protected:
    StatsGridTest()
    {
        grid.setStatsModel(&model);
        grid.resize(600, 200);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // dx and dy are offsets from the cell's top-left corner in the viewport. Each call grabs the
    // whole viewport again, so it sees the latest painting.
    QColor viewportPixel(int column, int viewRow, int dx, int dy)
    {
        const QImage image = grid.viewport()->grab().toImage();
        return image.pixelColor(grid.columnViewportPosition(column) + dx, grid.rowViewportPosition(viewRow) + dy);
    }

    StatsTableModel model;
    StatsGrid grid;
};

TEST_F(StatsGridTest, StartsWithHeaderAndOneEmptyRow)
{
    // tableRowCount counts the header row, so 2 means the header plus one empty data row. column()
    // lists only the data rows, here that single empty one.
    EXPECT_EQ(model.tableRowCount(), 2);
    EXPECT_EQ(model.column(0), QStringList({""}));
    const QStringList headers = {"Nп/п", "Дата Время", "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм",
                                 "Tд1", "Tд2", "Tд3", "Tд4", "Tнор", "Tср", "", "Tкм"};
    for (int c = 0; c < TableLayout::ColumnCount; ++c) {
        EXPECT_EQ(model.cell(c, 0), headers[c]) << c;
        // Only the two unnamed columns, 8 and 16, are hidden.
        EXPECT_EQ(grid.isColumnHidden(c), c == 8 || c == 16) << c;
        if (!grid.isColumnHidden(c)) {
            // Column 1 holds the date and is 95 wide; every other visible column is 30. Example:
            // column 2 must report 31.
            EXPECT_EQ(grid.columnWidth(c), (c == 1 ? 95 : 30) + 1) << c; // cell plus its grid line
        }
    }
    // The first letter of the "T" headers and of "Nп/п" is Latin.
    EXPECT_EQ(model.cell(0, 0).at(0), QChar('N'));
    // cell() takes the column first and the table row second; row 0 is the header.
    EXPECT_EQ(model.cell(2, 0).at(0), QChar('T'));
    // Grid rows and the header share a height of 17, which is 16 pixels of cell plus the grid
    // line.
    EXPECT_EQ(grid.rowHeight(0), 17);
    EXPECT_EQ(grid.horizontalHeader()->height(), 17);
}

TEST_F(StatsGridTest, CellsAreDrawnInTheirGroupColours)
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor calculated(192, 160, 160);
    // Sample the empty start-up row away from any text.
    EXPECT_EQ(viewportPixel(0, 0, 3, 3), buttonFace);
    EXPECT_EQ(viewportPixel(1, 0, 3, 3), buttonFace);
    EXPECT_EQ(viewportPixel(2, 0, 3, 3), window);
    for (int c : {6, 7, 9, 14, 15, 17})
        EXPECT_EQ(viewportPixel(c, 0, 3, 3), calculated) << c;
    EXPECT_EQ(viewportPixel(10, 0, 3, 3), window);
    // One-pixel black frame on the grid lines to the right of and below a cell.
    EXPECT_EQ(viewportPixel(2, 0, 30, 5), QColor(Qt::black));
    EXPECT_EQ(viewportPixel(2, 0, 5, 16), QColor(Qt::black));

    const QImage header = grid.horizontalHeader()->grab().toImage();
    const int x6 = grid.horizontalHeader()->sectionViewportPosition(6);
    // Header sections use the same button face and the same one-pixel black frame.
    EXPECT_EQ(header.pixelColor(x6 + 1, 2), buttonFace);
    EXPECT_EQ(header.pixelColor(x6 + 30, 5), QColor(Qt::black));
    EXPECT_EQ(header.pixelColor(x6 + 5, 16), QColor(Qt::black));
}

TEST_F(StatsGridTest, SelectionIsNotHighlighted)
{
    // Three table rows give two view rows. Row 0 is selected, yet it must keep its base and
    // calculated colours.
    model.setTableRowCount(3);
    grid.selectRow(0);
    QApplication::processEvents();
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(0, {}));
    EXPECT_EQ(viewportPixel(2, 0, 3, 3), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(viewportPixel(6, 0, 3, 3), QColor(192, 160, 160));
}

TEST_F(StatsGridTest, TextIsCentredInItsCell)
{
    // 31 by 17 is one column cell with its lines; only the inner 30 by 16 is scanned for ink.
    QImage image(31, 17, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        StatsCellPainter().paintCell(&painter, image.rect(), "-", Qt::white);
    }
    // The dash is the only dark ink inside the cell; its span must be centred.
    int left = 31, right = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right);
    // left + right + 1 is twice the centre of the ink span, and 30 is twice the cell's centre. The
    // tolerance of 2 allows one pixel either way. Example: ink from 12 to 17 gives exactly 30.
    EXPECT_LE(std::abs((left + right + 1) - 30), 2);
}

TEST_F(StatsGridTest, TopRowCountsTheHeaderAsRowZero)
{
    // setTopRow and topRow count the header as table row 0, so table row 1 is the first data row.
    model.setTableRowCount(3841);
    grid.setTopRow(100);
    EXPECT_EQ(grid.topRow(), 100);
    grid.setTopRow(1);
    EXPECT_EQ(grid.topRow(), 1);
}

// Scrolled to the end, the top row used to be half hidden under the header.
TEST_F(StatsGridTest, RowsStandWholeAtTheEndOfTheTable)
{
    model.setTableRowCount(300);
    // These heights leave room for part of a row, which the assertion on viewHeight checks.
    for (const int height : {200, 213, 190}) {
        grid.resize(600, height);
        // Asking for a top row past the end must settle on a scroll position that shows the last
        // row whole and starts the first visible row at y = 0.
        grid.setTopRow(model.tableRowCount()); // as a read that ends at the bottom does
        QApplication::processEvents();
        const int viewHeight = grid.viewport()->height();
        ASSERT_NE(viewHeight % grid.rowHeight(0), 0) << "the case needs a part row of room";
        EXPECT_EQ(grid.rowViewportPosition(grid.rowAt(0)), 0) << height;
        const int last = model.rowCount() - 1;
        EXPECT_LE(grid.rowViewportPosition(last) + grid.rowHeight(last), viewHeight) << height;
        // View row r is table row r + 1, because the header is not a view row.
        EXPECT_EQ(grid.topRow() - 1, grid.rowAt(0)) << height;
    }
}

// After sortByDate, column 0 still reads 1, 2, 3 while the values move with their dates, so the
// numbering stays in place and is not carried with the rows. The two rows dated 01.01.08 keep
// their order in this case.
TEST(StatsTableModel, RowOperationsAndDateSort)
{
    StatsTableModel model;
    model.setTableRowCount(4);
    model.setRow(1, {"1", "02.01.08 10:00", "5"});
    model.setRow(2, {"2", "01.01.08 10:00", "6"});
    model.setRow(3, {"3", "01.01.08 10:00", "7"});
    model.sortByDate();
    EXPECT_EQ(model.column(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(model.column(2), QStringList({"6", "7", "5"}));

    // Table row 2 is now the row holding 7. Clearing it empties its date cell (column 1).
    model.clearRow(2);
    EXPECT_EQ(model.cell(1, 2), "");
    // clearDataRows keeps the three data rows and the header but empties every data cell.
    model.clearDataRows();
    EXPECT_EQ(model.column(2), QStringList({"", "", ""}));
    EXPECT_EQ(model.cell(2, 0), "Tд1");

    // Out-of-range cells read empty and ignore writes.
    model.setCell(18, 1, "x");
    model.setCell(0, 99, "x");
    EXPECT_EQ(model.cell(18, 1), "");
    // One table row is the header alone, which leaves no view rows; sorting that must not change
    // the count.
    model.setTableRowCount(1);
    EXPECT_EQ(model.rowCount(), 0);
    model.sortByDate();
    EXPECT_EQ(model.tableRowCount(), 1);
}

} // namespace

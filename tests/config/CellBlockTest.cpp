/*
 * Checks CellBlock's conversion between grids of cell strings and tab-and-newline text, and how it
 * fits a pasted block to a selection. toText and fromText round-trip, and fromText accepts the
 * line endings spreadsheets use. fitted repeats a single cell over the whole selection, but lays a
 * larger block down as it is, cut off at the grid's last row and column.
 */
#include "CellBlock.h"

#include <gtest/gtest.h>

namespace {

using Rows = CellBlock::Rows;

TEST(CellBlock, RowsAreLinesAndCellsAreTabSeparated)
{
    const Rows block = {{"45", "46"}, {"19", ""}};
    // Rows are joined without a final newline, so a trailing empty cell leaves a trailing tab.
    EXPECT_EQ(CellBlock::toText(block), "45\t46\n19\t");
    EXPECT_EQ(CellBlock::fromText(CellBlock::toText(block)), block);
}

TEST(CellBlock, ReadsWhatSpreadsheetsPutOnTheClipboard)
{
    struct Case { QString text; Rows rows; };
    // One final line ending is dropped, and a lone CR also separates rows. Cells are trimmed, so "
    // 20 " becomes "20". A lone "\n" still gives one row with one empty cell, while empty text
    // gives no rows.
    const Case cases[] = {
        {"", {}},
        {"45", {{"45"}}},
        {"45\r\n", {{"45"}}},
        {"45\n46\n47\n", {{"45"}, {"46"}, {"47"}}},
        {"1\t2\r\n3\t4\r\n", {{"1", "2"}, {"3", "4"}}},
        {"1\t2\r3\t4", {{"1", "2"}, {"3", "4"}}},
        {" 20 \t\t30", {{"20", "", "30"}}},
        {"\n", {{""}}},
        {"1\n\n2", {{"1"}, {""}, {"2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CellBlock::fromText(c.text), c.rows);
    }
}

TEST(CellBlock, OneCellFillsTheSelectionALargerBlockIsClippedToTheGrid)
{
    struct Case { const char* what; Rows block; int selRows, selColumns, roomRows, roomColumns; Rows result; };
    // The arguments are the block, the size of the selection, and the room left to the grid's
    // edge. An empty block gives an empty result whatever the selection is.
    const Case cases[] = {
        {"one cell, one selected", {{"5"}}, 1, 1, 24, 7, {{"5"}}},
        {"one cell fills a block", {{"5"}}, 2, 3, 24, 7, {{"5", "5", "5"}, {"5", "5", "5"}}},
        {"block lands as it is", {{"1", "2"}, {"3", "4"}}, 1, 1, 24, 7, {{"1", "2"}, {"3", "4"}}},
        {"block ignores a larger selection", {{"1", "2"}}, 3, 3, 24, 7, {{"1", "2"}}},
        {"block clipped at the last row", {{"1"}, {"2"}, {"3"}}, 1, 1, 2, 7, {{"1"}, {"2"}}},
        {"block clipped at the last column", {{"1", "2", "3"}}, 1, 1, 24, 1, {{"1"}}},
        {"ragged rows stay ragged", {{"1", "2"}, {"3"}}, 1, 1, 24, 7, {{"1", "2"}, {"3"}}},
        {"nothing", {}, 2, 2, 24, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CellBlock::fitted(c.block, c.selRows, c.selColumns, c.roomRows, c.roomColumns), c.result);
    }
}

} // namespace

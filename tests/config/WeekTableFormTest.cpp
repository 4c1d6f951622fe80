/*
 * Drives the weekly schedule window through real mouse clicks and key events and checks what ends
 * up in the byte block and on screen. The fixture either shows the window on its own with
 * setSchedule or opens it modally with EditSchedule. In the modal case a callback registered with
 * ModalDriver::whenModal does the typing, because EditSchedule returns only after the window
 * closes. Helpers address cells as column then row, with row 0 holding the day names and column 0
 * the hours. The tests cover clamping per kind, when edits are applied, keyboard navigation, block
 * selection, clipboard exchange, pixel-level drawing and the fixed layout.
 */
#include "AccessibleName.h"
#include "ModalDriver.h"
#include "TWeekTableForm.h"
#include "WeekCellDelegate.h"
#include "WeekGrid.h"
#include "WeekTableModel.h"
#include "WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace {

using Bytes = std::array<std::uint8_t, WeekSchedule::ValueCount>;

const QString HotWaterRemark = QStringLiteral("19°С = OFF"); // Cyrillic С

struct Kind
{
    // Lower limit, upper limit and offset, passed to the form as they stand; a non-empty remark is
    // what makes 19 draw as OFF.
    std::int8_t low, high, offset;
    QString remark;
};
const Kind HotWater {19, 70, 0, HotWaterRemark};
const Kind Heating {10, 30, 0, {}};
const Kind Mains {-10, 10, -10, {}};

// One edit of a cell: the byte before, the text typed, the byte applied and the cell's text after.
struct CellCase
{
    int column, row;
    std::uint8_t before;
    QString typed;
    std::uint8_t after;
    QString shownBefore, shownAfter;
};

class WeekTableFormTest : public ::testing::Test
{
protected:
    // Every byte starts at 0 unless a test fills the block first.
    WeekTableFormTest() { bytes.fill(0); }

    void showWindow(const Kind& kind)
    {
        form.setSchedule(bytes, kind.low, kind.high, kind.offset, kind.remark);
        form.show();
        waitActive();
    }

    // Keys reach the window only once it is active; under a real X server that takes a moment.
    void waitActive()
    {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The model's index takes the row first, so the arguments are swapped here.
    QModelIndex cellIndex(int column, int row) const { return form.Cells->index(row, column); }
    QPoint cellCentre(int column, int row) const { return form.Grid1->visualRect(cellIndex(column, row)).center(); }
    QString cell(int column, int row) const { return form.Cells->cell(column, row); }
    // Returns the editor the delegate has open, or null when no cell is being edited; the waits
    // below poll this to know an edit has been committed.
    QWidget* editor() const { return static_cast<WeekCellDelegate*>(form.Grid1->itemDelegate())->openEditor(); }

    void clickCell(int column, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(form.Grid1->viewport(), Qt::LeftButton, modifiers, cellCentre(column, row));
    }

    // Keys go where a user's keys go: to the focused widget (the grid, then its
    // cell editor). Cyrillic one character at a time, which QTest::keyClicks cannot.
    static void typeText(const QString& text)
    {
        for (QChar ch : text) {
            QWidget* target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            // Each character goes to whichever widget has focus at that moment, because the first
            // character opens a cell editor that then takes focus.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }

    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // Types into a cell as a user does: click, type, Enter; an empty text is
    // entered by opening the editor with F2 and deleting what it holds.
    void typeIntoCell(int column, int row, const QString& text)
    {
        clickCell(column, row);
        if (text.isEmpty()) {
            pressKey(Qt::Key_F2);
            // Select all and Delete clear the editor's current text, which is the only way to
            // commit an empty string.
            pressKey(Qt::Key_A, Qt::ControlModifier);
            pressKey(Qt::Key_Delete);
        } else {
            typeText(text);
        }
        ASSERT_NE(editor(), nullptr);
        pressKey(Qt::Key_Return);
        // Return commits the edit, but the editor may close later, so the helper waits rather than
        // checking once.
        ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    }

    // Opens the window modally as the settings window does, works through the
    // cases, and leaves with "Установить".
    void editAndSet(const Kind& kind, const std::vector<CellCase>& cases)
    {
        for (const CellCase& c : cases)
            bytes[std::size_t(WeekTableModel::scheduleIndex(c.column, c.row))] = c.before;
        const Bytes untouched = bytes;
        // EditSchedule blocks until the window closes, so the typing must be registered before the
        // call and run once the window is modal.
        ModalDriver::whenModal([&](QWidget*) {
            waitActive();
            for (const CellCase& c : cases) {
                EXPECT_EQ(cell(c.column, c.row), c.shownBefore) << c.column << "," << c.row;
                typeIntoCell(c.column, c.row, c.typed);
            }
            // Nothing is stored before the user applies.
            EXPECT_EQ(bytes, untouched);
            // "Установить" is expected both to apply the edits and to close the window, which the
            // isVisible check after EditSchedule confirms.
            QTest::mouseClick(form.FB_Set, Qt::LeftButton);
        });
        form.EditSchedule(bytes, kind.low, kind.high, kind.offset, kind.remark);
        EXPECT_FALSE(form.isVisible());

        Bytes expected = untouched;
        for (const CellCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "[" << c.column << "," << c.row << "] typed \"" << c.typed.toStdString() << "\"");
            // Only the edited bytes may change; every other byte must equal its untouched value.
            expected[std::size_t(WeekTableModel::scheduleIndex(c.column, c.row))] = c.after;
            EXPECT_EQ(cell(c.column, c.row), c.shownAfter);
        }
        EXPECT_EQ(bytes, expected);
    }

    // Pixels of a cell (its own 50 x 16, grid lines excluded) on a grab of the grid.
    struct CellPixels
    {
        QImage image;
        QRect rect;
        // dx and dy are relative to the cell's own rectangle, so -1 or CellWidth reach the grid
        // lines around it.
        QColor at(int dx, int dy) const { return image.pixelColor(rect.left() + dx, rect.top() + dy); }
        // Columns holding any pixel of another colour than the background: the text's ink.
        std::pair<int, int> inkColumns() const
        {
            // The pixel at (1, 1) is taken as the background, so text must not reach the cell's
            // top-left corner.
            const QColor background = at(1, 1);
            int first = -1, last = -1;
            for (int x = 0; x < rect.width(); ++x) {
                for (int y = 0; y < rect.height(); ++y) {
                    if (at(x, y) != background) {
                        if (first < 0)
                            first = x;
                        last = x;
                        // Once a column holds one ink pixel, the rest of it need not be scanned;
                        // an empty cell returns {-1, -1}.
                        break;
                    }
                }
            }
            return {first, last};
        }
    };

    CellPixels grabCell(int column, int row) const
    {
        const QRect section = form.Grid1->visualRect(cellIndex(column, row));
        // The grab covers the whole viewport; the rectangle picks out one cell from the top-left
        // of its visual rect.
        return {form.Grid1->viewport()->grab().toImage(),
                QRect(section.topLeft(), QSize(TWeekTableForm::CellWidth, TWeekTableForm::CellHeight))};
    }

    Bytes bytes;
    QWidget mainWindow;
    // The form has a parent widget, so it is created as a child window of mainWindow rather than
    // as a top-level window of its own.
    TWeekTableForm form {&mainWindow};
};

TEST_F(WeekTableFormTest, HotWaterValuesAreClampedAndNineteenIsOff)
{
    std::fill(bytes.begin(), bytes.end(), 45);
    // "OFF", "вс" and empty text are not numbers and store the lower limit 19; "007" is 7, clamped
    // up to 19. The model text stays "19", because OFF is only how it is drawn.
    editAndSet(HotWater, {
        {1, 1, 45, "80", 70, "45", "70"},
        {1, 2, 45, "300", 70, "45", "70"},
        {1, 3, 45, "5", 19, "45", "19"},
        {2, 1, 19, "OFF", 19, "19", "19"},
        {3, 5, 45, "вс", 19, "45", "19"},
        {4, 6, 45, "007", 19, "45", "19"},
        {5, 7, 45, "0055", 55, "45", "55"},
        {7, 24, 45, "", 19, "45", "19"},
    });
    EXPECT_EQ(form.L_Remark->text(), HotWaterRemark);
}

TEST_F(WeekTableFormTest, HeatingValuesAreClampedToTenAndThirty)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    editAndSet(Heating, {
        {1, 1, 20, "5", 10, "20", "10"},
        {1, 2, 20, "35", 30, "20", "30"},
        {2, 2, 19, "25", 25, "19", "25"}, // Monday 01:00 is byte 25
        {6, 12, 20, "-4", 10, "20", "10"},
        {7, 24, 20, "", 10, "20", "10"},
    });
    EXPECT_EQ(bytes[25], 25);
    EXPECT_EQ(form.L_Remark->text(), "");
}

TEST_F(WeekTableFormTest, MainsValuesAreShownTenDegreesBelowTheirBytes)
{
    std::fill(bytes.begin(), bytes.end(), 10);
    // The offset -10 means byte 0 shows -10 and byte 10 shows 0; "15" is clamped to 10 and stored
    // as 20.
    editAndSet(Mains, {
        {1, 1, 0, "-10", 0, "-10", "-10"},
        {1, 2, 0, "10", 20, "-10", "10"},
        {1, 3, 10, "15", 20, "0", "10"},
        {1, 4, 10, "-25", 0, "0", "-10"},
        {7, 24, 10, "", 0, "0", "-10"},
    });
}

TEST_F(WeekTableFormTest, CloseKeepsWhatWasAppliedAndDropsWhatWasNot)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    ModalDriver::whenModal([&](QWidget*) {
        waitActive();
        typeIntoCell(3, 4, "25");
        // "Применить" stores the edits so far but keeps the window open; the cell typed after it
        // is dropped by "Закрыть".
        QTest::mouseClick(form.FB_Aply, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        typeIntoCell(3, 5, "26");
        QTest::mouseClick(form.FB_Cancel, Qt::LeftButton);
    });
    form.EditSchedule(bytes, Heating.low, Heating.high, Heating.offset, Heating.remark);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(3, 4))], 25);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(3, 5))], 20);

    // The close box applies nothing either, and every showing shows the block again.
    QString shown;
    ModalDriver::whenModal([&](QWidget*) {
        // Read at the start of the second showing: the dropped "26" must not reappear, because
        // every showing reloads the cells from the bytes.
        shown = cell(3, 5);
        waitActive();
        typeIntoCell(3, 6, "27");
        form.close();
    });
    form.EditSchedule(bytes, Heating.low, Heating.high, Heating.offset, Heating.remark);
    EXPECT_EQ(shown, "20");
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(3, 6))], 20);
}

TEST_F(WeekTableFormTest, EscUndoesTheCellAndLeavesTheWindowOpen)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    showWindow(Heating);
    clickCell(2, 3);
    typeText("29");
    // The first Escape cancels the open editor and restores the cell. The second, sent once no
    // editor is open, must not close the window.
    pressKey(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(cell(2, 3), "20");
}

TEST_F(WeekTableFormTest, EnterGoesDownAndAButtonTakesOverACellStillBeingEdited)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    showWindow(Heating);
    typeIntoCell(4, 10, "21");
    // After Return the current cell moves one hour down, ready for the next value.
    EXPECT_EQ(form.Grid1->currentIndex(), cellIndex(4, 11));
    typeText("22");
    ASSERT_NE(editor(), nullptr);
    // Clicking a button while an editor is still open must commit that editor's text as well, so
    // both hours are stored.
    QTest::mouseClick(form.FB_Aply, Qt::LeftButton);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(4, 10))], 21);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(4, 11))], 22);
    // The corner is no cell to edit or select.
    clickCell(0, 0);
    EXPECT_EQ(form.Grid1->currentIndex(), cellIndex(4, 11));
}

TEST_F(WeekTableFormTest, TypingIntoASelectedBlockFillsIt)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    showWindow(Heating);
    clickCell(2, 3);
    // The shift-click extends the selection to a block of days 2-4 by hours 3-6. The check below
    // also covers a one-cell ring around the block, to show nothing outside it changed.
    clickCell(4, 6, Qt::ShiftModifier);
    typeText("28");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    for (int column = 1; column <= 5; ++column) {
        for (int row = 2; row <= 7; ++row) {
            const bool inBlock = column >= 2 && column <= 4 && row >= 3 && row <= 6;
            EXPECT_EQ(cell(column, row), inBlock ? "28" : "20") << column << "," << row;
        }
    }
    // Filling the block changes only the cells; the bytes change on Apply.
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(3, 4))], 20);
    QTest::mouseClick(form.FB_Aply, Qt::LeftButton);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(3, 4))], 28);
}

// A click on a day's header selects that day, on an hour's header that hour,
// and a block so chosen fills at once; it does not carry over into the next
// showing (the other circuit's schedule).
TEST_F(WeekTableFormTest, HeadersSelectADayOrAnHourAndTheSelectionEndsWithTheShowing)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    showWindow(Heating);
    // A click on a day name selects the whole day, so the value typed fills all 24 hours.
    clickCell(3, 0);
    typeText("25");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    for (int row = 1; row < WeekTableModel::RowCount; ++row)
        EXPECT_EQ(cell(3, row), "25") << row;
    EXPECT_EQ(cell(2, 5), "20");

    // A click on an hour label selects that hour in every day.
    clickCell(0, 8);
    typeText("12");
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return editor() == nullptr; }));
    for (int column = 1; column < WeekTableModel::ColumnCount; ++column)
        EXPECT_EQ(cell(column, 8), "12") << column;
    EXPECT_EQ(cell(1, 9), "20");
    EXPECT_GT(form.Grid1->selectionModel()->selectedIndexes().size(), 1);

    form.close();
    showWindow(Heating);
    // Reopening clears the selection and puts the current cell back at Sunday 00:00.
    EXPECT_TRUE(form.Grid1->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(form.Grid1->currentIndex(), cellIndex(1, 1));
}

// Return on a focused button presses it, as Space does.
TEST_F(WeekTableFormTest, ReturnOnAFocusedButtonPressesIt)
{
    std::fill(bytes.begin(), bytes.end(), 20);
    showWindow(Heating);
    typeIntoCell(1, 1, "27");
    form.FB_Aply->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_EQ(bytes[std::size_t(WeekTableModel::scheduleIndex(1, 1))], 27);
    form.FB_Cancel->setFocus();
    pressKey(Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WeekTableFormTest, ADayCopiesToAnotherDayAndBlocksPasteFromASpreadsheet)
{
    for (int i = 0; i < WeekSchedule::ValueCount; ++i)
        bytes[std::size_t(i)] = std::uint8_t(10 + i % 21);
    showWindow(Heating);

    // Monday (column 2) onto Thursday (column 5).
    clickCell(2, 1);
    clickCell(2, 24, Qt::ShiftModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // One column of 24 values is copied as lines with no tab and no trailing newline, hence 23
    // line breaks.
    EXPECT_EQ(copied.count('\n'), 23);
    EXPECT_FALSE(copied.contains('\t'));
    clickCell(5, 1);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(cell(5, row), cell(2, row)) << row;

    // A 2 x 2 block from a spreadsheet at Friday 22:00 loses what lies beyond Saturday 23:00.
    QApplication::clipboard()->setText("21\t22\t99\r\n23\t24\t99\r\n25\t26\t99\r\n");
    clickCell(6, 23);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell(6, 23), "21");
    EXPECT_EQ(cell(7, 23), "22");
    EXPECT_EQ(cell(6, 24), "23");
    EXPECT_EQ(cell(7, 24), "24");

    // One value pasted into a selected block fills it.
    QApplication::clipboard()->setText("17\n");
    clickCell(1, 1);
    clickCell(1, 3, Qt::ShiftModifier);
    pressKey(Qt::Key_V, Qt::ControlModifier);
    // A single value fills all three selected cells; row 4 keeps its byte 3 value, 10 + 3 = 13.
    EXPECT_EQ(QStringList({cell(1, 1), cell(1, 2), cell(1, 3), cell(1, 4)}), QStringList({"17", "17", "17", "13"}));

    QTest::mouseClick(form.FB_Aply, Qt::LeftButton);
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(bytes[std::size_t(WeekSchedule::indexOf(4, hour))], bytes[std::size_t(WeekSchedule::indexOf(1, hour))]);
    EXPECT_EQ(bytes[167], 24);
    EXPECT_EQ(bytes[0], 17);

    // A block copied back out of the grid reads as rows of days.
    clickCell(6, 23);
    clickCell(7, 24, Qt::ShiftModifier);
    pressKey(Qt::Key_C, Qt::ControlModifier);
    // Copying out puts tabs between days and newlines between hours, with no trailing newline.
    EXPECT_EQ(QApplication::clipboard()->text(), "21\t22\n23\t24");
}

TEST_F(WeekTableFormTest, CellsAreDrawnWithUnitOffFrameAndHighlight)
{
    bytes.fill(45);
    bytes[0] = 19;  // [1,1] Sunday 00:00
    bytes[25] = 45; // [2,2]
    showWindow(HotWater);
    clickCell(7, 24);

    const int charWidth = QFontMetrics(form.L_w->font()).horizontalAdvance(QLatin1Char('0'));
    // Text must end inside this right inset. Its last ink column must lie within half a character
    // of the inset, and its width must fit the number of characters measured in L_w's font.
    const int textRight = TWeekTableForm::CellWidth - TWeekTableForm::TextRightInset; // one past the text
    auto expectRightAligned = [&](const CellPixels& pixels, int characters) {
        const auto [first, last] = pixels.inkColumns();
        EXPECT_LT(last, textRight);
        EXPECT_GE(last, textRight - charWidth / 2);
        EXPECT_GT(last - first + 1, (characters - 1) * charWidth);
        EXPECT_LE(last - first + 1, characters * charWidth);
    };

    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    {
        SCOPED_TRACE("stored 19 with the remark: OFF");
        const CellPixels off = grabCell(1, 1);
        EXPECT_EQ(off.at(1, 1), base);
        // "OFF" is drawn as three characters on the plain base colour.
        expectRightAligned(off, 3);
    }
    {
        SCOPED_TRACE("stored 45: 45°C");
        expectRightAligned(grabCell(2, 2), 4);
    }
    {
        SCOPED_TRACE("header: centred on button face");
        const CellPixels header = grabCell(2, 0);
        EXPECT_EQ(header.at(1, 1), buttonFace);
        const auto [first, last] = header.inkColumns();
        // The ink's midpoint must be within two pixels of the cell's centre; the corner cell draws
        // no text at all.
        EXPECT_NEAR((first + last + 1) / 2.0, TWeekTableForm::CellWidth / 2.0, 2.0);
        EXPECT_EQ(grabCell(0, 0).inkColumns().first, -1);
    }
    {
        SCOPED_TRACE("the selected cell, framed on the grid lines");
        const CellPixels current = grabCell(7, 24);
        // The current cell is filled with this highlight colour and framed in black on the grid
        // lines just outside its own rectangle.
        EXPECT_EQ(current.at(1, 1), QColor(96, 96, 208));
        EXPECT_EQ(current.at(-1, 5), QColor(Qt::black));
        EXPECT_EQ(current.at(5, -1), QColor(Qt::black));
        // Grid lines around an ordinary cell are black too, while its inside stays the base
        // colour.
        EXPECT_EQ(grabCell(3, 3).at(TWeekTableForm::CellWidth, 8), QColor(Qt::black));
        EXPECT_EQ(grabCell(3, 3).at(8, TWeekTableForm::CellHeight), QColor(Qt::black));
        EXPECT_EQ(grabCell(3, 3).at(1, 1), base);
    }

    // The same byte without a remark (a heating schedule) is a temperature.
    form.hide();
    showWindow(Heating);
    SCOPED_TRACE("stored 19 without a remark: 19°C");
    // Without a remark, byte 19 is drawn as four characters, "19°C".
    expectRightAligned(grabCell(1, 1), 4);
}

TEST_F(WeekTableFormTest, LayoutCaptionsAndAccessibleNames)
{
    EXPECT_EQ(form.windowTitle(), "График нормированной температуры");
    EXPECT_EQ(form.objectName(), "WeekTableForm");
    EXPECT_EQ(form.size(), QSize(505, 426));
    EXPECT_EQ(form.Grid1->model()->columnCount(), 8);
    EXPECT_EQ(form.Grid1->model()->rowCount(), 25);
    // 51 and 17 are the cell's 50 x 16 plus one grid line.
    EXPECT_EQ(form.Grid1->columnWidth(3), 51);
    EXPECT_EQ(form.Grid1->rowHeight(3), 17);
    EXPECT_LE(form.Grid1->geometry().right(), form.FB_Set->geometry().left());
    EXPECT_EQ(form.Grid1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.Grid1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(form.L_w->isVisibleTo(&form));
    EXPECT_TRUE(form.L_Remark->font().bold());
    EXPECT_EQ(form.L_Remark->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(form.L_Remark->alignment() & Qt::AlignRight);

    struct Control { QWidget* widget; QString name; };
    const Control controls[] = {
        {form.FB_Set, "Установить"}, {form.FB_Aply, "Применить"}, {form.FB_Cancel, "Закрыть"},
        {form.Label1, "Примечания:"}, {form.Grid1, "График нормированной температуры"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.widget->objectName().toStdString());
        EXPECT_EQ(accessibleNameOf(c.widget), c.name);
        // Each control's accessible description is expected to repeat its object name.
        EXPECT_EQ(c.widget->accessibleDescription(), c.widget->objectName());
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(button->text(), c.name);
            EXPECT_TRUE(button->font().bold());
        }
    }
}

} // namespace

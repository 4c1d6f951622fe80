/*
 * Drives the mains temperature curve window through real mouse and keyboard events, and checks
 * both what it draws and what it writes back into a 53-byte curve. The fixture gives the form its
 * own curve array, shows it under a parent widget and waits until the chart has a real plot area,
 * so pointPos can turn series positions into viewport pixels. Series position p holds byte 52 - p
 * and is drawn at x = p - 34 °C outdoors and y = byte + 18 °C mains. The warmest byte therefore
 * comes first in the array but last in the series. The tests double click, drag, press or type at
 * those pixels, then compare the array, the series, the floating value box and the label.
 */
#include "CurveChartView.h"
#include "IntSpinBox.h"
#include "ModalDriver.h"
#include "TGraficForm.h"
#include "WaitFor.h"

#include <QApplication>
#include <QChart>
#include <QImage>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>
#include <array>
#include <gtest/gtest.h>

namespace {

// One byte for each whole outdoor degree from +18 down to -34: 18 - (-34) + 1 = 53.
constexpr int Points = 53;
// Series positions: 0 is -34 °C outdoors (byte 52), 52 is +18 °C (byte 0).
constexpr int Coldest = 0;
constexpr int Warmest = 52;

class GraficFormTest : public ::testing::Test
{
protected:
    GraficFormTest() { curve.fill(32); } // 50 °C everywhere

    // Hands the curve to the form before it is shown, then waits for the window to become active
    // and for the plot area to grow wider than 100 pixels; until the layout has run, positionOf
    // gives no usable pixels. A failed ASSERT here returns from this helper only, so the calling
    // test records the failure but goes on.
    void showWindow()
    {
        form.setCurve(curve);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(waitFor([&] { return form.Chart->plotArea().width() > 100; }));
    }

    QWidget* viewport() const { return form.DecisionGraph1->viewport(); }
    // Finds the pixel from the series' current point, so it follows any change of the axes.
    QPoint pointPos(int position) const { return form.DecisionGraph1->positionOf(form.Series1->at(position)); }
    // Returns the mains °C the chart shows at a position, truncated to int.
    int shownValue(int position) const { return int(form.Series1->at(position).y()); }

    // What a real double click sends: press, release, double click, release.
    void doubleClick(const QPoint& pos, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, pos);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, pos);
        QTest::mouseDClick(viewport(), Qt::LeftButton, modifiers, pos);
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, pos);
    }

    // Types into the value box through the keyboard, then Enter; an empty
    // text deletes what the box holds.
    void enterValue(const QString& text)
    {
        // The box must already have the focus, as a double click leaves it. Ctrl+A and then Delete
        // clear its text, so the typed digits replace the old value instead of joining it.
        ASSERT_TRUE(form.FSE_Value->hasFocus());
        QTest::keyClick(form.FSE_Value, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.FSE_Value, Qt::Key_Delete);
        QTest::keyClicks(form.FSE_Value, text);
        QTest::keyClick(form.FSE_Value, Qt::Key_Return);
    }

    // Byte 0 is +18 °C outdoors and byte 52 is -34 °C, and each byte is the mains temperature
    // minus 18. The tests expect edits made in the form to show up in this array.
    std::array<std::uint8_t, Points> curve;
    // Declared before form so it is built first, as form's parent, and destroyed after form. In
    // the other order the parent would delete form, and then form's own destructor would run a
    // second time.
    QWidget mainWindow;
    TGraficForm form {&mainWindow};
};

TEST_F(GraficFormTest, PointsRunFromColdToWarmWithBytesPlusEighteen)
{
    // Each mapping can be traced from these bytes. Byte 0 = 0 shows 18 at position 52, and byte 52
    // = 73 shows 91 at position 0. Byte 23 = 42 is position 29, drawn at -5 °C and 60 °C. Byte 1 =
    // 255 shows 273 at position 51, drawn without any clamping.
    curve[0] = 0;
    curve[52] = 73;
    curve[23] = 42;
    curve[1] = 255;
    showWindow();
    ASSERT_EQ(form.Series1->count(), Points);
    // The x of position v is -34 + v, so the series runs from cold to warm.
    for (int v = 0; v < Points; ++v)
        EXPECT_EQ(form.Series1->at(v).x(), -34 + v) << v;
    EXPECT_EQ(shownValue(Warmest), 18);  // byte 0 at +18 °C
    EXPECT_EQ(shownValue(Coldest), 91);  // byte 52 at -34 °C
    EXPECT_EQ(form.Series1->at(29), QPointF(-5, 60));
    EXPECT_EQ(shownValue(51), 273);
}

TEST_F(GraficFormTest, DoubleClickOpensTheBoxAndEnterStoresTheValue)
{
    showWindow();
    // On the reversed outdoor axis the warmest point, byte 0, lies to the left of the coldest.
    const QPoint leftmost = pointPos(Warmest);
    EXPECT_LT(leftmost.x(), pointPos(Coldest).x()); // +18 °C is at the left

    doubleClick(leftmost);
    ASSERT_TRUE(form.FSE_Value->isVisible());
    EXPECT_TRUE(form.FSE_Value->hasFocus());
    // The box opens on the stored value, 32 + 18 = 50.
    EXPECT_EQ(form.FSE_Value->value(), 50);
    EXPECT_EQ(form.SelectedPoint, Warmest);
    // The box sits above the point with ValueBoxGap pixels between its bottom edge and the point,
    // and it is centred on the point horizontally.
    EXPECT_EQ(form.FSE_Value->geometry().bottom() + 1 + TGraficForm::ValueBoxGap, leftmost.y());
    EXPECT_EQ(form.FSE_Value->geometry().left(), leftmost.x() - form.FSE_Value->width() / 2);

    // 60 °C is stored as 60 - 18 = 42 in byte 0, and Enter closes the box.
    enterValue("60");
    EXPECT_FALSE(form.FSE_Value->isVisible());
    EXPECT_EQ(curve[0], 42);
    EXPECT_EQ(shownValue(Warmest), 60);

    struct Case { int position; QString typed; int byteIndex; int stored; };
    // Typed values are clamped to 18..91 before they are stored. 95 becomes 91 and is stored as 73
    // in byte 52, while 10 and 18 both become 18 and are stored as 0. An emptied box also stores
    // 0. Position p writes byte 52 - p.
    const Case cases[] = {{Coldest, "95", 52, 73}, {10, "10", 42, 0}, {20, "", 32, 0}, {30, "18", 22, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        doubleClick(pointPos(c.position));
        ASSERT_TRUE(form.FSE_Value->isVisible());
        enterValue(c.typed);
        EXPECT_EQ(curve[std::size_t(c.byteIndex)], c.stored);
        EXPECT_EQ(shownValue(c.position), 18 + c.stored);
    }
}

TEST_F(GraficFormTest, ArrowsStepByTenAndEscDoesNothingSpecial)
{
    showWindow();
    // Position 40 holds byte 12. Up and Down move the box by its single step of 10, from 50 to 60
    // and then down to 40, without storing anything.
    doubleClick(pointPos(40));
    QTest::keyClick(form.FSE_Value, Qt::Key_Up);
    EXPECT_EQ(form.FSE_Value->value(), 60);
    QTest::keyClick(form.FSE_Value, Qt::Key_Down);
    QTest::keyClick(form.FSE_Value, Qt::Key_Down);
    EXPECT_EQ(form.FSE_Value->value(), 40);
    // Esc goes to the box. Once the event queue has drained, the window and the box are still
    // shown and byte 12 still holds 32.
    QTest::keyClick(form.FSE_Value, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.FSE_Value->isVisible());
    EXPECT_EQ(form.FSE_Value->value(), 40);
    EXPECT_EQ(curve[12], 32);

    // A click anywhere on the chart closes the box without storing.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(form.FSE_Value->isVisible());
    EXPECT_EQ(curve[12], 32);
}

TEST_F(GraficFormTest, PressShowsTheCoordinatesWhileTheButtonIsHeld)
{
    curve[23] = 42; // -5 °C outdoors, 60 °C mains
    showWindow();
    const QPoint at = pointPos(29);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(form.L_Value->isVisible());
    // The label shows the outdoor and mains degrees of the pressed point, with a space on each
    // side. It sits LabelGap pixels above the point and is centred on it to within a pixel.
    EXPECT_EQ(form.L_Value->text(), " (-5,60) ");
    EXPECT_EQ(form.L_Value->geometry().bottom() + 1 + TGraficForm::LabelGap, at.y());
    EXPECT_NEAR(form.L_Value->geometry().center().x(), at.x(), 1);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(form.L_Value->isVisible());
    // Pressing alone changes no byte.
    EXPECT_EQ(curve[23], 42);
}

TEST_F(GraficFormTest, CtrlDoubleClickSmoothsAnInnerPointOnly)
{
    struct Case { int position; int before, after; int expected; };
    const Case cases[] = {
        {20, 50, 51, 50},
        {21, 51, 52, 52},
        {Coldest, 0, 70, -1},  // an end point keeps its value
        {Warmest, 70, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Each case starts from 58 °C everywhere and a fresh window. For position p, the point
        // before is p - 1 at byte Points - p, the point after is p + 1 at byte Points - 2 - p, and
        // the point itself is byte Points - 1 - p.
        curve.fill(40); // 58 °C
        if (c.position > 0)
            curve[std::size_t(Points - c.position)] = std::uint8_t(c.before - 18);
        if (c.position < Points - 1)
            curve[std::size_t(Points - 2 - c.position)] = std::uint8_t(c.after - 18);
        const auto before = curve;
        showWindow();
        doubleClick(pointPos(c.position), Qt::ControlModifier);
        EXPECT_FALSE(form.FSE_Value->isVisible());
        auto expected = before;
        // An expected value of -1 marks an end point: no byte may change there, and the point
        // keeps 58 °C. For position 20, neighbours 50 and 51 average 50.5, which rounds to the
        // even 50. For position 21, 51.5 rounds to 52.
        if (c.expected > 0)
            expected[std::size_t(Points - 1 - c.position)] = std::uint8_t(c.expected - 18);
        EXPECT_EQ(curve, expected);
        EXPECT_EQ(shownValue(c.position), c.expected > 0 ? c.expected : 58);
        // Hidden so that the next case's showWindow shows and activates the window anew.
        form.hide();
    }
}

// A byte no working controller holds still has its point inside the chart:
// the axis grows to hold it, so the point can be opened and set like any
// other, and the axis returns to 15..95 once every point lies inside that.
TEST_F(GraficFormTest, AnOutOfRangeByteIsDrawnInsideTheGrownAxisAndCanBeSet)
{
    // Byte 10 = 100 is position 52 - 10 = 42 at 118 °C, above the usual maximum of 95.
    curve[10] = 100; // position 42
    showWindow();
    EXPECT_EQ(shownValue(42), 118);
    EXPECT_GE(form.AxisMains->max(), 118 + 1);
    EXPECT_EQ(form.AxisMains->min(), 15);
    // The grown maximum stays 15 plus a whole number of tens, with one tick every 10 °C. A maximum
    // of 125, for example, gives (125 - 15) / 10 + 1 = 12 ticks.
    EXPECT_EQ(int(form.AxisMains->max() - 15) % 10, 0); // ticks stay every 10 °C
    EXPECT_EQ(form.AxisMains->tickCount(), int(form.AxisMains->max() - 15) / 10 + 1);
    const QPoint point = pointPos(42);
    EXPECT_TRUE(form.Chart->plotArea().toRect().contains(point)) << point.x() << "," << point.y();

    doubleClick(point);
    ASSERT_TRUE(form.FSE_Value->isVisible());
    // The box cannot show 118, so it opens at its maximum, 91.
    EXPECT_EQ(form.FSE_Value->value(), 91);
    EXPECT_TRUE(viewport()->rect().contains(form.FSE_Value->geometry()));
    enterValue("60");
    EXPECT_EQ(curve[10], 42);
    EXPECT_EQ(shownValue(42), 60);
    EXPECT_EQ(form.AxisMains->min(), 15);
    // Once every byte is back within range, the axis returns to 15..95.
    EXPECT_EQ(form.AxisMains->max(), 95);
}

TEST_F(GraficFormTest, ShiftDragSetsAWholeDegreeWithinTheRange)
{
    showWindow();
    const int position = 30; // byte 22
    const QPoint start = pointPos(position);
    // Gives the pixel on the vertical line through the dragged point at a given mains temperature,
    // so a move changes only the value and not the point.
    const auto positionOfValue = [&](double value) {
        return QPoint(start.x(), form.DecisionGraph1->positionOf(QPointF(form.Series1->at(position).x(), value)).y());
    };

    // Without Shift a press and a move change nothing.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(viewport(), positionOfValue(70));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, positionOfValue(70));
    EXPECT_EQ(curve[22], 32);

    // With Shift held at the press, each move stores the dragged value rounded to a whole degree
    // and clamped to 18..91. So 70.2 gives 70, stored as 52; 120 gives 91, stored as 73; -10 gives
    // 18, stored as 0; and 44.8 gives 45, stored as 27.
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::ShiftModifier, start);
    QTest::mouseMove(viewport(), positionOfValue(70.2));
    EXPECT_EQ(curve[22], 52);
    EXPECT_EQ(shownValue(position), 70);
    // While the drag lasts, the label shows the point's outdoor degree and its new mains value.
    ASSERT_TRUE(form.L_Value->isVisible());
    EXPECT_EQ(form.L_Value->text(), QString(" (%1,70) ").arg(int(form.Series1->at(position).x())));
    QTest::mouseMove(viewport(), positionOfValue(120));
    EXPECT_EQ(curve[22], 73);
    QTest::mouseMove(viewport(), positionOfValue(-10));
    EXPECT_EQ(curve[22], 0);
    QTest::mouseMove(viewport(), positionOfValue(44.8));
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::ShiftModifier, positionOfValue(44.8));
    // Releasing the button hides the label and keeps the last value.
    EXPECT_FALSE(form.L_Value->isVisible());
    EXPECT_EQ(curve[22], 27);
    EXPECT_EQ(shownValue(position), 45);
    // Nothing but the dragged point changed.
    for (std::size_t i = 0; i < curve.size(); ++i) {
        if (i != 22) {
            EXPECT_EQ(curve[i], 32) << i;
        }
    }
}

TEST_F(GraficFormTest, ReversedAxisPutsPlusTwentyOnTheLeftOfTheImage)
{
    // With every byte 0 except byte 0 = 73, the only high point is the warmest one, at 91 °C.
    curve.fill(0);
    curve[0] = 73; // +18 °C outdoors at 91 °C: the one high point
    showWindow();
    const QImage image = form.DecisionGraph1->grab().toImage();
    int highestY = image.height(), highestX = -1;
    // Scans rows from the top for the first strongly red pixel. The outer loop stops as soon as
    // one is found, so highestY is the topmost red row and highestX is its leftmost red pixel.
    for (int y = 0; y < image.height() && highestX < 0; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60) {
                highestY = y;
                highestX = x;
                break;
            }
        }
    }
    ASSERT_GE(highestX, 0) << "no red on the chart";
    // On a reversed outdoor axis that high point lands in the left third and the top third of the
    // grab.
    EXPECT_LT(highestX, image.width() / 3);
    EXPECT_LT(highestY, image.height() / 3);
    EXPECT_TRUE(form.AxisOutdoor->isReverse());
}

TEST_F(GraficFormTest, ModalShowingFromTheSettingsWindowsPointOfView)
{
    // A 768-byte block with the curve at bytes 64..116 and byte 64 = 10, which puts the warmest
    // point at 28 °C.
    std::array<std::uint8_t, 768> block {};
    block[64] = 10;
    int shownWarmest = 0;
    // Runs once the form has gone modal inside EditCurve. It reads what the chart shows, sets the
    // warmest point to 75 through the real box, and closes the form so that EditCurve can return.
    ModalDriver::whenModal([&](QWidget*) {
        shownWarmest = shownValue(Warmest);
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(waitFor([&] { return form.Chart->plotArea().width() > 100; }));
        doubleClick(pointPos(Warmest));
        enterValue("75");
        form.close();
    });
    form.EditCurve(std::span(block).subspan(64, Points));
    EXPECT_EQ(shownWarmest, 28);
    // 75 is stored as 57 in block[64]. The other 767 bytes stay zero, so nothing outside the span
    // was written.
    EXPECT_EQ(block[64], 57);
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), 767);
}

TEST_F(GraficFormTest, ChartLayoutCaptionsAndAccessibleNames)
{
    EXPECT_EQ(form.windowTitle(), "GraficForm");
    EXPECT_EQ(form.objectName(), "GraficForm");
    EXPECT_EQ(form.size(), QSize(559, 399));
    EXPECT_EQ(form.Chart->title(), "График температуры магистрали.");
    EXPECT_FALSE(form.Chart->legend()->isVisible());
    EXPECT_EQ(form.Chart->series().size(), 1);
    EXPECT_EQ(form.Series1->color(), QColor(Qt::red));
    EXPECT_TRUE(form.Series1->pointsVisible());
    EXPECT_FALSE(form.Series1->pointLabelsVisible());
    EXPECT_EQ(form.AxisMains->titleText(), "Температура магистрали, °C");
    EXPECT_EQ(form.AxisMains->min(), 15);
    EXPECT_EQ(form.AxisMains->max(), 95);
    EXPECT_EQ(form.AxisMains->minorTickCount(), 0);
    EXPECT_EQ(form.AxisOutdoor->titleText(), "Наружная температура, °C");
    EXPECT_EQ(form.AxisOutdoor->min(), -36);
    EXPECT_EQ(form.AxisOutdoor->max(), 20);
    EXPECT_EQ(form.DecisionGraph1->rubberBand(), QChartView::NoRubberBand);
    EXPECT_FALSE(form.L_Value->isVisibleTo(&form));
    EXPECT_FALSE(form.FSE_Value->isVisibleTo(&form));
    // The box covers the mains range a byte can be set to, 18..91, in steps of 10.
    EXPECT_EQ(form.FSE_Value->minimum(), 18);
    EXPECT_EQ(form.FSE_Value->maximum(), 91);
    EXPECT_EQ(form.FSE_Value->singleStep(), 10);
    EXPECT_EQ(form.FSE_Value->value(), 18);
    // Both controls must carry an accessible name, and each one's accessible description must
    // equal its object name.
    for (QWidget* control : {static_cast<QWidget*>(form.DecisionGraph1), static_cast<QWidget*>(form.FSE_Value)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->accessibleName().isEmpty());
        EXPECT_EQ(control->accessibleDescription(), control->objectName());
    }
}

} // namespace

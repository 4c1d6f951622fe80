/*
 * Checks the arithmetic behind the curve window: outdoor degrees are 18 minus the byte index, the
 * byte index is 52 minus the series position, mains degrees are the byte plus 18, typed values are
 * clamped before storing, and the smoothed mean rounds halves to even.
 */
#include "MainsCurve.h"

#include <gtest/gtest.h>

namespace {

TEST(MainsCurve, ByteIndexOutdoorTemperatureAndSeriesPosition)
{
    using namespace MainsCurve;
    EXPECT_EQ(outdoorTemperature(0, PointCount), 18);
    EXPECT_EQ(outdoorTemperature(52, PointCount), -34);
    EXPECT_EQ(outdoorTemperature(23, PointCount), -5);
    EXPECT_EQ(byteIndexOfPosition(0, PointCount), 52);   // coldest point
    EXPECT_EQ(byteIndexOfPosition(52, PointCount), 0);   // warmest point
    EXPECT_EQ(mainsTemperature(0), 18);
    EXPECT_EQ(mainsTemperature(73), 91);
    EXPECT_EQ(mainsTemperature(100), 118);
    EXPECT_EQ(mainsTemperature(255), 273);
}

TEST(MainsCurve, EnteredValuesAreClampedBeforeTheyAreStored)
{
    struct Case { int entered; int stored; };
    // Each value is clamped to 18..91 and then reduced by 18. So 60 stores 42, 95 and 1000 store
    // 73, and 10 and -300 store 0.
    const Case cases[] = {{60, 42}, {95, 73}, {10, 0}, {18, 0}, {91, 73}, {-300, 0}, {1000, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ(MainsCurve::storedByte(MainsCurve::clampedTemperature(c.entered)), c.stored);
    }
}

TEST(MainsCurve, SmoothingTakesTheMeanWithHalvesToEven)
{
    struct Case { int before, after, result; };
    // Halves go to the even neighbour: 50.5 to 50, 51.5 to 52, -1.5 to -2 and -0.5 to 0. Each pair
    // is also checked in the reverse order.
    const Case cases[] = {{50, 51, 50}, {51, 52, 52}, {50, 52, 51}, {18, 19, 18}, {90, 91, 90},
                          {91, 91, 91}, {272, 273, 272}, {-3, 0, -2}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.after);
        EXPECT_EQ(MainsCurve::smoothed(c.before, c.after), c.result);
        EXPECT_EQ(MainsCurve::smoothed(c.after, c.before), c.result);
    }
}

} // namespace

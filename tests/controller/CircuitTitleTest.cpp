/*
 * Checks circuit titles: base names a circuit by its number, and extended adds a kind name only
 * when the entry's mask and half allow it, and otherwise gives an empty title.
 */
#include "CircuitTitle.h"

#include <gtest/gtest.h>

namespace {

TEST(CircuitTitle, BaseAndExtended)
{
    EXPECT_EQ(CircuitTitle::base(1), "Контур 1");
    EXPECT_EQ(CircuitTitle::base(2), "Контур 2");

    // In these cases a low-nibble mask bit lets circuit 1 be named and a high-nibble bit lets
    // circuit 2 be named; kinds 3 and 5 give no title.
    struct Case { std::uint8_t mask; bool firstHalf; int circuit; std::uint8_t kind; QString title; };
    const Case cases[] {
        { 0x0F, true, 1, 2, "Контур 1 - МАГИСТРАЛЬ" },
        { 0x01, true, 1, 1, "Контур 1 - ТЕПЛО" },
        { 0x10, true, 2, 0, "Контур 2 - ГВС" },
        { 0x0F, true, 1, 5, "" },
        { 0x0F, true, 1, 3, "" },
        { 0x0F, true, 2, 0, "" },  // no circuit 2 value present
        { 0xF0, true, 1, 0, "" },
        { 0x0F, false, 1, 1, "" }, // a second-half entry never names a circuit
    };
    for (const Case& c : cases) {
        ArchiveEntry entry;
        entry.mask = c.mask;
        entry.fromFirstHalf = c.firstHalf;
        EXPECT_EQ(CircuitTitle::extended(entry, c.circuit, c.kind), c.title)
            << "mask " << int(c.mask) << " circuit " << c.circuit << " kind " << int(c.kind);
    }
}

} // namespace

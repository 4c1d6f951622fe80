/*
 * Checks that ConfigDifference compares a written block with the one read back, and describes the
 * differing 8-byte blocks as address runs.
 */
#include "ConfigBlock.h"
#include "ConfigDifference.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigDifference, NamesTheDifferingBlocksInRuns)
{
    struct Case
    {
        QList<int> changedBytes;
        QList<int> blocks;
        QString text;
    };
    // A changed byte marks the block that starts at its address rounded down to a multiple of 8.
    // For example, 9 gives 8 and 23 gives 16, and the adjacent blocks 0, 8 and 16 merge into 0–23.
    // A count out of 96 blocks appears only when more than one block differs.
    const Case cases[] = {
        {{}, {}, ""},
        {{0}, {0}, "в блоке по адресу 0–7"},
        {{767}, {760}, "в блоке по адресу 760–767"},
        {{1, 9, 23, 766}, {0, 8, 16, 760}, "в блоках по адресам 0–23, 760–767 (4 из 96)"},
        {{40, 47, 56}, {40, 56}, "в блоках по адресам 40–47, 56–63 (2 из 96)"},
    };
    for (const Case& c : cases) {
        ConfigBlock written;
        ConfigBlock readBack;
        for (const int byte : c.changedBytes)
            readBack.set(byte, 0x5A);
        const ConfigDifference difference = ConfigDifference::between(written, readBack);
        EXPECT_EQ(difference.isEmpty(), c.blocks.isEmpty());
        EXPECT_EQ(difference.blockAddresses(), c.blocks);
        if (!c.blocks.isEmpty()) {
            EXPECT_EQ(difference.describe(), c.text);
        }
    }

    ConfigBlock all;
    for (int i = 0; i < ConfigBlock::Size; ++i)
        all.set(i, 1);
    EXPECT_EQ(ConfigDifference::between(ConfigBlock(), all).describe(), "в блоках по адресам 0–767 (96 из 96)");
}

} // namespace

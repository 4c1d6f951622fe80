/*
 * Checks the pump-mode and archive-interval tables and where ConfigBlock keeps the archive
 * interval for each controller model.
 */
#include "ArchiveInterval.h"
#include "ConfigBlock.h"
#include "PumpMode.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigCodec, PumpModes)
{
    const QStringList texts = PumpMode::texts();
    ASSERT_EQ(texts.size(), PumpMode::Count);
    EXPECT_EQ(texts[0], "выключен постоянно");
    EXPECT_EQ(texts[2], "вкл/выкл по времени");
    EXPECT_EQ(texts[3], "вкл/выкл по алгоритму");
    EXPECT_EQ(texts[7], "вкл при t4 > tвкл");
    EXPECT_EQ(texts[8], "вкл при t1 < tвкл");
    EXPECT_EQ(texts[11], "вкл при t4 < tвкл");
    using P = PumpMode::Parameters;
    // An index of -1 is out of range and gets Parameters::None, the same as the modes that need no
    // parameters.
    const std::pair<int, P> uses[] = {{-1, P::None}, {0, P::None}, {1, P::None}, {2, P::Hours},
                                      {3, P::None},  {4, P::Temperature}, {11, P::Temperature}};
    for (const auto& [index, parameters] : uses)
        EXPECT_EQ(PumpMode::parametersOf(index), parameters) << index;
}

TEST(ConfigCodec, ArchiveIntervalByModification)
{
    EXPECT_EQ(ArchiveInterval::texts(),
              QStringList({"выключен", "1 минута", "5 минут", "10 минут", "30 минут", "60 минут"}));
    ConfigBlock block;
    // The one-circuit model reads the interval from byte 43 and the two-circuit model from byte
    // 54, so each model gets a different value here.
    block.set(43, 4);
    block.set(54, 5);
    EXPECT_EQ(block.archiveInterval(ConfigBlock::OneCircuitModel), 4);
    EXPECT_EQ(block.archiveInterval(ConfigBlock::TwoCircuitModel), 5);
    // Byte 43 is also the kind of circuit 2 in a two-circuit controller.
    EXPECT_EQ(block.kind(2), 4);
}

} // namespace

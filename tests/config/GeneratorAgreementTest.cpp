// The virtual controller builds its memory from its own reading of the layout;
// the codec reads the same bytes back. Where the two disagree, one of them is wrong.
#include "ArchiveInterval.h"
#include "CircuitKind.h"
#include "ConfigBlock.h"
#include "ImageGenerator.h"
#include "MemoryImage.h"
#include "PumpMode.h"

#include <gtest/gtest.h>

namespace {

ConfigBlock generatedBlock()
{
    const QByteArray image = ImageGenerator().generate();
    ConfigBlock block;
    std::copy_n(image.constData() + MemoryImage::ConfigOffset, ConfigBlock::Size, reinterpret_cast<char*>(block.data()));
    return block;
}

TEST(GeneratorAgreement, DeviceNumberAndArchiveInterval)
{
    const ConfigBlock block = generatedBlock();
    EXPECT_EQ(block.deviceNumber(), QString::fromLatin1(ImageGenerator().deviceNumber()));
    EXPECT_EQ(ArchiveInterval::texts().value(block.archiveInterval(ConfigBlock::TwoCircuitModel)), "30 минут");
}

TEST(GeneratorAgreement, CircuitRecords)
{
    const ConfigBlock block = generatedBlock();
    // Circuit 1 heats by the schedule, circuit 2 keeps hot water at 55 °C with the pump on a clock.
    ASSERT_EQ(CircuitKinds::fromByte(block.kind(1)), CircuitKind::Heating);
    ASSERT_EQ(CircuitKinds::fromByte(block.kind(2)), CircuitKind::HotWater);
    EXPECT_EQ(block.field(1, CircuitField::Pk), 25); // 2.5 s/°C
    EXPECT_EQ(block.field(1, CircuitField::Dk), 10);
    EXPECT_EQ(block.field(1, CircuitField::Ik), 30);
    EXPECT_EQ(CircuitKinds::tnormTexts(CircuitKind::Heating)
                  .value(CircuitKinds::tnormIndex(CircuitKind::Heating, block.field(1, CircuitField::Tnorm))),
              "по графику");
    EXPECT_EQ(block.field(1, CircuitField::Tnorm25pod), 95);
    EXPECT_EQ(block.field(1, CircuitField::Tnorm25obr), 70);
    EXPECT_EQ(block.field(1, CircuitField::MinKontrTemp) - ConfigBlock::MinKontrTempBias, -2);
    EXPECT_EQ(PumpMode::texts().value(block.field(1, CircuitField::PumpCfg)), "вкл/выкл по алгоритму");

    EXPECT_EQ(CircuitKinds::tnormTexts(CircuitKind::HotWater)
                  .value(CircuitKinds::tnormIndex(CircuitKind::HotWater, block.field(2, CircuitField::Tnorm))),
              "55°C");
    EXPECT_EQ(block.field(2, CircuitField::MinKontrTemp) - ConfigBlock::MinKontrTempBias, 0);
    EXPECT_EQ(PumpMode::parametersOf(block.field(2, CircuitField::PumpCfg)), PumpMode::Parameters::Hours);
    EXPECT_EQ(block.field(2, CircuitField::PumpOn), 6);
    EXPECT_EQ(block.field(2, CircuitField::OffTime), 23);
}

TEST(GeneratorAgreement, MainsCurvesRiseTowardsTheCold)
{
    ConfigBlock block = generatedBlock();
    for (int circuit = 1; circuit <= 2; ++circuit) {
        const auto curve = block.mainsCurve(circuit);
        EXPECT_EQ(curve[0] + ConfigBlock::MainsCurveBias, 40) << "at +18 °C outdoors";
        EXPECT_EQ(curve[52] + ConfigBlock::MainsCurveBias, circuit == 1 ? 90 : 80) << "at -34 °C outdoors";
        for (int i = 1; i < ConfigBlock::MainsCurvePoints; ++i)
            EXPECT_GE(curve[i], curve[i - 1]);
    }
}

TEST(GeneratorAgreement, WeekTablesStartOnSunday)
{
    ConfigBlock block = generatedBlock();
    const auto heating = block.weekTable(1);
    const auto hotWater = block.weekTable(2);
    const auto at = [](auto table, int day, int hour) { return table[ConfigBlock::weekTableIndex(day, hour)]; };
    // The heating sleeps in at weekends: 07:00 is still night on Sunday and Saturday only.
    EXPECT_EQ(at(heating, 0, 7), 18);
    EXPECT_EQ(at(heating, 1, 7), 21);
    EXPECT_EQ(at(heating, 5, 7), 21);
    EXPECT_EQ(at(heating, 6, 7), 18);
    EXPECT_EQ(at(heating, 0, 12), 22);
    EXPECT_EQ(at(heating, 3, 23), 18);
    // Hot water is off (19) at night, 55 °C by day, within the hot-water limits.
    EXPECT_EQ(at(hotWater, 1, 1), 19);
    EXPECT_EQ(at(hotWater, 1, 12), 55);
    const ScheduleSlice slice = block.scheduleSlice(2);
    for (std::uint8_t value : hotWater) {
        EXPECT_GE(value, slice.lowLimit);
        EXPECT_LE(value, slice.highLimit);
    }
}

} // namespace

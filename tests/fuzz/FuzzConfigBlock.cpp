// Arbitrary bytes as a controller's configuration area: the block goes
// through a dump file and back unchanged, its codes map to list entries and
// back, and the settings window fills its controls from it (offscreen) without
// touching any byte but the two pump parameters it brings into range.
#include "CircuitKind.h"
#include "ConfigBlock.h"
#include "FuzzFiles.h"
#include "LinkSetup.h"
#include "LoadConfigBlockFromDump.h"
#include "MainsCurve.h"
#include "SettingsBackup.h"
#include "TOptionsForm.h"
#include "Tmcf.h"
#include "WeekSchedule.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* why)
{
    fprintf(stderr, "configuration block: %s\n", why);
    std::abort();
}

// The window needs a link setup to be built; nothing here talks to a controller.
class IdleLinkSetup : public LinkSetup
{
public:
    // The form finds its files in the fuzz folder.
    QString programDir() const override { return FuzzFiles::folder(); }
    Tmcf& link() override { return m_link; }
    void selectLinkTimeouts() override {}
    int comPortNumber() const override { return 0; }
    int busAddress() const override { return 0; }

private:
    // The link is built but never opened; the form only needs a Tmcf to refer to.
    Tmcf m_link{FuzzFiles::folder()};
};

TOptionsForm& window()
{
    // The setup is declared first, so it is destroyed after the form that holds a reference to it.
    static IdleLinkSetup setup;
    static TOptionsForm form(setup, nullptr);
    return form;
}

// True for the PumpOn and OffTime addresses of circuits 1 to model, the only bytes FillControls
// may bring into range.
bool isPumpParameter(int address, int model)
{
    for (int circuit = 1; circuit <= model; ++circuit)
        if (address == ConfigBlock::fieldAddress(circuit, CircuitField::PumpOn)
            || address == ConfigBlock::fieldAddress(circuit, CircuitField::OffTime))
            return true;
    return false;
}

void checkCodecs(ConfigBlock& block)
{
    (void)block.deviceNumber();
    // Both circuits are checked even for the one-circuit model, since the codecs must hold for any
    // bytes.
    for (int circuit = 1; circuit <= 2; ++circuit) {
        const std::optional<CircuitKind> kind = CircuitKinds::fromByte(block.kind(circuit));
        const ScheduleSlice schedule = block.scheduleSlice(circuit);
        // A schedule slice must have bytes exactly when the kind byte names a known kind.
        if (kind.has_value() != (schedule.bytes != nullptr))
            fail("schedule slice disagrees with the kind");
        if (kind) {
            const std::uint8_t code = block.field(circuit, CircuitField::Tnorm);
            // The list index of the Tnorm code must map back to the same code.
            if (CircuitKinds::tnormCode(*kind, CircuitKinds::tnormIndex(*kind, code)) != code)
                fail("Tnorm code does not come back from its list index");
            const WeekSchedule::Scale scale{std::int8_t(schedule.lowLimit), std::int8_t(schedule.highLimit),
                                            std::int8_t(schedule.valueOffset)};
            // Each value goes to text and back to a byte; the value shown from that byte must lie
            // within the slice's limits.
            for (int i = 0; i < WeekSchedule::ValueCount; ++i) {
                const QString text = WeekSchedule::shownText(schedule.bytes[i], scale.ValueOffset);
                const int shown = WeekSchedule::shownValue(WeekSchedule::storedByte(text, scale), scale.ValueOffset);
                if (shown < schedule.lowLimit || shown > schedule.highLimit)
                    fail("schedule value stored outside its limits");
                (void)WeekSchedule::drawnText(text, true);
            }
        }
        const CurveSlice curve = block.curveSlice(circuit);
        for (int i = 0; i < curve.pointCount; ++i) {
            const int temperature = MainsCurve::mainsTemperature(curve.bytes[i]);
            // Only bytes whose temperature is at most MaxTemperature must come back from
            // storedByte.
            if (temperature <= MainsCurve::MaxTemperature && MainsCurve::storedByte(temperature) != curve.bytes[i])
                fail("curve point does not come back");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The platform must be set before QApplication exists, so that no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    window();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no byte to choose the model from.
    if (size == 0)
        return 0;
    const int model = data[0] & 1 ? ConfigBlock::TwoCircuitModel : ConfigBlock::OneCircuitModel;
    ConfigBlock block;
    // A short input is repeated over the whole area, so that every field sees fuzzed bytes.
    for (int i = 0; i < ConfigBlock::Size; ++i)
        block.set(i, size > 1 ? data[1 + std::size_t(i) % (size - 1)] : 0);

    // This call only yields the path and empties the file; the dump bytes go in by the second
    // call.
    const QString dump = FuzzFiles::write("settings.zls", nullptr, 0);
    {
        const QByteArray bytes = SettingsBackup::dumpBytes(block);
        FuzzFiles::write("settings.zls", reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size()));
    }
    ConfigBlock loaded;
    // The block read back must equal the original byte for byte.
    if (!LoadConfigBlockFromDump(dump, loaded) || !(loaded == block))
        fail("block changed on its way through a dump file");

    checkCodecs(block);

    TOptionsForm& form = window();
    form.FRB_Art1->setChecked(model == ConfigBlock::OneCircuitModel);
    form.FRB_Art2->setChecked(model == ConfigBlock::TwoCircuitModel);
    // Loaded is set before FillControls, which leaves it false when it refuses the block.
    form.Block = block;
    form.Loaded = true;
    form.FillControls();

    // Circuit 2's kind matters only to the two-circuit model.
    bool kindsValid = CircuitKinds::fromByte(block.kind(1)).has_value();
    if (model == ConfigBlock::TwoCircuitModel && kindsValid)
        kindsValid = CircuitKinds::fromByte(block.kind(2)).has_value();
    if (form.Loaded != kindsValid)
        fail("window takes a block with a bad kind, or refuses a good one");
    for (int i = 0; i < ConfigBlock::Size; ++i)
        if (form.Block.at(i) != block.at(i) && !isPumpParameter(i, model))
            fail("filling the window changed a byte");
    if (form.Loaded) {
        for (int circuit = 1; circuit <= model; ++circuit) {
            const auto* list = form.circuitControl<QComboBox>(QStringLiteral("FCB_Tnorm"), circuit);
            const auto kind = *CircuitKinds::fromByte(block.kind(circuit));
            const int index = CircuitKinds::tnormIndex(kind, block.field(circuit, CircuitField::Tnorm));
            // The list must show the code's index, or nothing when that index is past the list's
            // end.
            if (list->currentIndex() != (index < list->count() ? index : -1))
                fail("normalized temperature list shows another entry");
        }
    }
    return 0;
}

#pragma once

#include "MemoryImage.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>

// Offsets inside an 11-byte circuit record, in stored order (P, D, I).
enum class CircuitField : int {
    Kind = 0,
    Pk = 1,          // tenths of s/°C
    Dk = 2,          // s
    Ik = 3,          // min
    Tnorm = 4,       // code, list index + the kind's base
    Tnorm25pod = 5,  // °C
    Tnorm25obr = 6,  // °C
    MinKontrTemp = 7, // °C + 50
    PumpCfg = 8,     // pump mode
    PumpOn = 9,      // °C or hour, by the pump mode
    OffTime = 10,    // hour
};

// The schedule window edits the 168 hourly bytes of one circuit within limits
// that follow from the circuit's kind.
struct ScheduleSlice
{
    std::uint8_t* bytes = nullptr; // day * 24 + hour, day 0 = Sunday
    int lowLimit = 0;
    int highLimit = 0;
    int valueOffset = 0; // shown value = (signed) byte + valueOffset
    QString remark;
};

// The curve window edits the mains temperature curve of one circuit.
struct CurveSlice
{
    std::uint8_t* bytes = nullptr; // byte i: mains temperature - 18 at outdoor pointCount - 35 - i
    int pointCount = 0;
};

// The in-memory copy of the controller's 768-byte settings area (device
// addresses 0..767). Bytes nobody interprets are carried unchanged, because a
// write always sends the whole area.
class ConfigBlock
{
public:
    static constexpr int Size = MemoryImage::ConfigSize;

    static constexpr int DeviceNumberAddress = 0;
    static constexpr int DeviceNumberSize = 8;

    // Modifications: one circuit ("ЗУЛАН-1") or two ("ЗУЛАН-2"). The records are
    // packed from 32 on and the archive interval byte follows the last one, so
    // byte 43 is the interval of a one-circuit and the kind of circuit 2 of a
    // two-circuit controller.
    static constexpr int OneCircuitModel = 1;
    static constexpr int TwoCircuitModel = 2;
    static constexpr int CircuitRecordBase = 32;
    static constexpr int CircuitRecordSize = 11;

    static constexpr int MainsCurveBase = 64;
    static constexpr int MainsCurveStride = 64;
    static constexpr int MainsCurvePoints = 53;
    static constexpr int MainsCurveBias = 18;          // byte = mains temperature - 18
    static constexpr int MainsCurveOutdoorShift = 35;  // outdoor of byte i = points - 35 - i

    static constexpr int WeekTableBase = 280;
    static constexpr int WeekTableStride = 256;
    static constexpr int HoursPerDay = 24;
    static constexpr int DaysPerWeek = 7;
    static constexpr int WeekTableSize = HoursPerDay * DaysPerWeek;

    static constexpr int PkScale = 10;       // Pk is stored in tenths
    static constexpr int MinKontrTempBias = 50;

    static constexpr int circuitRecordAddress(int circuit)
    {
        return CircuitRecordBase + CircuitRecordSize * (circuit - 1);
    }
    static constexpr int fieldAddress(int circuit, CircuitField field)
    {
        return circuitRecordAddress(circuit) + static_cast<int>(field);
    }
    static constexpr int archiveIntervalAddress(int model)
    {
        return CircuitRecordBase + CircuitRecordSize * model;
    }
    static constexpr int mainsCurveAddress(int circuit) { return MainsCurveBase + MainsCurveStride * (circuit - 1); }
    static constexpr int weekTableAddress(int circuit) { return WeekTableBase + WeekTableStride * (circuit - 1); }
    static constexpr int weekTableIndex(int day, int hour) { return day * HoursPerDay + hour; }
    static constexpr int mainsCurveOutdoor(int index) { return MainsCurvePoints - MainsCurveOutdoorShift - index; }

    // The low 8 bits of value rounded to the nearest integer, halves to the
    // even neighbour: how every fractional field goes back into its byte.
    static std::uint8_t roundedByte(double value);
    static std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

    ConfigBlock() = default; // all zero

    std::uint8_t* data() { return m_bytes.data(); }
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::uint8_t at(int address) const { return m_bytes.at(static_cast<std::size_t>(address)); }
    void set(int address, std::uint8_t value) { m_bytes.at(static_cast<std::size_t>(address)) = value; }

    // Bytes 0..7 up to the first zero byte, read as Windows-1251.
    QString deviceNumber() const;

    std::uint8_t field(int circuit, CircuitField f) const { return at(fieldAddress(circuit, f)); }
    void setField(int circuit, CircuitField f, std::uint8_t value) { set(fieldAddress(circuit, f), value); }
    std::uint8_t kind(int circuit) const { return field(circuit, CircuitField::Kind); }

    std::uint8_t archiveInterval(int model) const { return at(archiveIntervalAddress(model)); }
    void setArchiveInterval(int model, std::uint8_t value) { set(archiveIntervalAddress(model), value); }

    std::span<std::uint8_t, MainsCurvePoints> mainsCurve(int circuit);
    std::span<std::uint8_t, WeekTableSize> weekTable(int circuit);

    // What the schedule window gets for circuit 1 or 2, its limits chosen by the
    // kind byte; bytes is null when that byte names no kind.
    ScheduleSlice scheduleSlice(int circuit);
    CurveSlice curveSlice(int circuit);

    bool operator==(const ConfigBlock&) const = default;

private:
    std::array<std::uint8_t, Size> m_bytes {};
};

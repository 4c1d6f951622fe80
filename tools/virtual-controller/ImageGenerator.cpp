/*
 * Builds a memory image from a seed. The configuration area gets a device number, two circuit
 * records, the archive interval, mains curves and weekly tables, and a ring archive of 32-byte
 * slots is filled with simulated readings. A splitmix64 generator drives every random choice, so
 * one seed always gives the same bytes. The order of random calls is part of that: adding or
 * moving a call changes every later record. Records carry BCD time stamps and check bytes that
 * bring their byte sum to 255 modulo 256.
 */
#include "ImageGenerator.h"

#include "ControllerMemory.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int DeviceNumberLength = 8;
constexpr int CircuitRecordBase = 32;
constexpr int CircuitRecordSize = 11;
constexpr int ArchiveIntervalAddress = 54; // after the two circuit records
constexpr std::uint8_t ArchiveEvery30Minutes = 4;
constexpr int MainsCurveBase = 64;
constexpr int MainsCurveStride = 64;
constexpr int MainsCurvePoints = 53;
constexpr int MainsCurveOffset = 18; // bytes hold the mains temperature minus 18
constexpr int WeekTableBase = 280;
constexpr int WeekTableStride = 256;
constexpr int HoursPerDay = 24;
constexpr int DaysPerWeek = 7;

constexpr int SlotCount = 1920;
constexpr int SlotSize = 32;
constexpr int HalfRecordSize = 16;
constexpr int ExtensionSize = 8;
constexpr std::uint8_t Unset = 0xFF;
constexpr int TkmBias = 50;
constexpr std::uint8_t AllSensorsMask = 0x7F; // t1..t4 of circuit 1, t1..t3 of circuit 2
constexpr std::uint8_t RoomSensorBit = 0x04;

// Percentages and odds that shape the archive.
constexpr int ExtendedFormPercent = 60;
constexpr int ScatteredUnsetPerMille = 8;
constexpr int DamagedPerMille = 6;
constexpr int GapPerMille = 15;
constexpr int MissingRoomSensorPercent = 5;
constexpr std::uint8_t DamageDelta = 0x40;

constexpr std::array<std::uint8_t, CircuitRecordSize> HeatingRecord = {
    1,   // kind: heating
    25,  // P 2.5 s/°C
    10,  // D 10 s
    30,  // I 30 min
    31,  // normalized temperature: by the weekly schedule
    95,  // supply norm at -25 °C
    70,  // return norm at -25 °C
    48,  // minimum control temperature -2 °C
    3,   // pump by the controller's algorithm
    0, 0};
constexpr std::array<std::uint8_t, CircuitRecordSize> HotWaterRecord = {
    0,   // kind: hot water
    15, 5, 20,
    55,  // normalized temperature 55 °C
    70, 50,
    50,  // minimum control temperature 0 °C
    2,   // pump on and off by the clock
    6,   // on at 06:00
    23}; // off at 23:00

// splitmix64: small, and the same numbers on every platform and library.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Reduces by modulo; between is inclusive, so between(3, 6) yields 3 to 6.
    int below(int bound) { return int(next() % std::uint64_t(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // Per mille odds: chance(15) is true for about 15 of every 1000 draws.
    bool chance(int perMille) { return below(1000) < perMille; }

private:
    std::uint64_t m_state;
};

std::uint8_t bcd(int value)
{
    // Packs two decimal digits, so 45 becomes 0x45; values must lie in 0..99.
    return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10));
}

std::uint8_t checkByte(const std::uint8_t* bytes, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // Makes the record's byte sum plus this byte 255 modulo 256. Bytes summing to 300 give 211,
    // and 300 + 211 = 511 = 2*256 - 1.
    return static_cast<std::uint8_t>(255 - sum % 256);
}

std::uint8_t signedByte(double value)
{
    // Rounds, clamps to -128..127 and stores as two's complement: -3.4 becomes 0xFD.
    return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(std::lround(value), -128L, 127L)));
}

// Outdoor temperature over the year (coldest in mid-January) and the day.
double outdoorAt(const QDateTime& time, Random& random)
{
    // The season term peaks on day 15, giving about 5 - 17 = -12 °C, and reaches about +22 °C half
    // a year later. The daily term adds +3 at 15:00 and -3 at 03:00, and noise adds up to ±2 °C in
    // 0.1 steps.
    const double season = std::cos(2 * std::numbers::pi * (time.date().dayOfYear() - 15) / 365.0);
    const double daily = std::cos(2 * std::numbers::pi * (time.time().hour() - 15) / 24.0);
    return 5 - 17 * season + 3 * daily + random.between(-20, 20) / 10.0;
}

struct Reading
{
    double outdoor;
    double supply;
    double hotWater;
};

Reading readingAt(const QDateTime& time, Random& random)
{
    Reading r;
    r.outdoor = outdoorAt(time, random);
    // Supply rises 1.4 °C for each degree below 20 outdoors and is kept within 25..95: at -12 °C
    // outdoors it is 64.8, plus up to ±1 °C.
    r.supply = std::clamp(20 + (20 - r.outdoor) * 1.4, 25.0, 95.0) + random.between(-10, 10) / 10.0;
    r.hotWater = 55 + random.between(-25, 25) / 10.0;
    return r;
}

std::array<std::uint8_t, HalfRecordSize> halfRecord(const QDateTime& time, const Reading& r, Random& random)
{
    std::array<std::uint8_t, HalfRecordSize> h{};
    h[0] = bcd(time.time().minute());
    h[1] = bcd(time.time().hour());
    // Qt numbers Monday 1 to Sunday 7, and the modulo turns Sunday into 0, matching weekend days 0
    // and 6 in the weekly table.
    h[2] = static_cast<std::uint8_t>(time.date().dayOfWeek() % DaysPerWeek);
    h[3] = bcd(time.date().day());
    h[4] = bcd(time.date().month());
    h[5] = bcd(time.date().year() - 2000);
    const bool roomSensorMissing = random.below(100) < MissingRoomSensorPercent;
    // A missing room sensor clears its bit in the mask, and its reading below is written as 0.
    h[6] = roomSensorMissing ? AllSensorsMask & ~RoomSensorBit : AllSensorsMask;
    h[7] = signedByte(r.supply);
    // Follows supply at 60% of its rise above 20: supply 64.8 gives 46.88, stored as 47.
    h[8] = signedByte(20 + (r.supply - 20) * 0.6);
    h[9] = roomSensorMissing ? 0 : signedByte(21 + random.between(-12, 12) / 10.0);
    h[10] = signedByte(r.outdoor);
    h[11] = signedByte(r.hotWater);
    h[12] = signedByte(8 + random.between(0, 60) / 10.0);
    h[13] = signedByte(r.hotWater - 8 + random.between(-20, 20) / 10.0);
    h[14] = 0;
    // Covers bytes 0..14; byte 14 is always 0.
    h[15] = checkByte(h.data(), HalfRecordSize - 1);
    return h;
}

std::array<std::uint8_t, ExtensionSize> extension(int normalized, double controlled, int average)
{
    std::array<std::uint8_t, ExtensionSize> e{};
    e[0] = signedByte(normalized);
    // Stored with a bias of 50: a controlled value of -3.6 rounds to -4 and becomes 46. Bytes 1,
    // 2, 5 and 6 stay 0.
    e[3] = static_cast<std::uint8_t>(std::lround(controlled) + TkmBias);
    e[4] = static_cast<std::uint8_t>(std::clamp(average, 0, 255));
    e[7] = checkByte(e.data(), ExtensionSize - 1);
    return e;
}

void put(QByteArray& image, int offset, const std::uint8_t* bytes, int count)
{
    // The caller must keep offset + count within the image; no bounds are checked.
    std::copy_n(reinterpret_cast<const char*>(bytes), count, image.data() + offset);
}

void putConfig(QByteArray& image, int address, std::uint8_t value)
{
    image[ControllerMemory::ConfigImageOffset + address] = static_cast<char>(value);
}

} // namespace

ImageGenerator::ImageGenerator(std::uint32_t seed)
    : m_seed(seed)
{
}

QByteArray ImageGenerator::deviceNumber() const
{
    // Seed 42 gives 00000042; larger seeds keep their last eight digits.
    return QByteArray::number(m_seed % 100000000u).rightJustified(DeviceNumberLength, '0');
}

QDate ImageGenerator::firstRecordDate() const
{
    // Days 1..28 exist in every month, so the date is always valid. Seed 42 gives month 7, day 15.
    return QDate(2007, 1 + int(m_seed % 12), 1 + int(m_seed % 28));
}

QByteArray ImageGenerator::generate() const
{
    QByteArray image(ControllerMemory::ImageSize, '\0');
    const QByteArray number = deviceNumber();
    // The device number takes configuration addresses 0..7 and the circuit records 32..42 and
    // 43..53, so the archive interval at 54 follows them.
    image.replace(ControllerMemory::ConfigImageOffset, DeviceNumberLength, number);
    put(image, ControllerMemory::ConfigImageOffset + CircuitRecordBase, HeatingRecord.data(), CircuitRecordSize);
    put(image, ControllerMemory::ConfigImageOffset + CircuitRecordBase + CircuitRecordSize, HotWaterRecord.data(),
        CircuitRecordSize);
    putConfig(image, ArchiveIntervalAddress, ArchiveEvery30Minutes);

    for (int circuit = 0; circuit < 2; ++circuit) {
        // Mains temperature 40..90 °C as the outdoors falls from +18 to -34 °C.
        for (int i = 0; i < MainsCurvePoints; ++i) {
            // Uses integer division. Circuit 0 runs from 40 to 90 (point 26 is 65) and circuit 1
            // from 40 to 80; each byte holds the value minus 18.
            const int mains = 40 + (circuit == 0 ? 50 : 40) * i / (MainsCurvePoints - 1);
            putConfig(image, MainsCurveBase + MainsCurveStride * circuit + i, std::uint8_t(mains - MainsCurveOffset));
        }
        for (int day = 0; day < DaysPerWeek; ++day) {
            const bool weekend = day == 0 || day == 6;
            for (int hour = 0; hour < HoursPerDay; ++hour) {
                // Night is before 06:00 on weekdays, before 08:00 on weekend days 0 and 6, and
                // from 23:00 on.
                const bool night = hour < (weekend ? 8 : 6) || hour >= 23;
                const std::uint8_t value = circuit == 0 ? (night ? 18 : weekend ? 22 : 21) // heating, °C
                                                        : (night ? 19 : 55);               // hot water, 19 = off
                // The two circuit tables start 256 apart at 280 and take 168 bytes each, ending
                // below ConfigSize.
                putConfig(image, WeekTableBase + WeekTableStride * circuit + day * HoursPerDay + hour, value);
            }
        }
    }

    // 1920 slots of 32 bytes fill addresses 4096..65535 exactly, and 0xFF marks a slot that was
    // never written.
    std::fill(image.begin() + ControllerMemory::ArchiveStart,
              image.begin() + ControllerMemory::ArchiveStart + SlotCount * SlotSize, char(Unset));
    Random random(m_seed);
    // A ring archive: the oldest record sits somewhere in the middle and the
    // slots after the newest one have never been written.
    const int oldestSlot = int(m_seed % SlotCount);
    // Leaves 24 to 63 slots unwritten after the newest record. Example: seed 42 gives oldestSlot
    // 42 and 1894 records ending in slot 15, so slots 16..41 stay 0xFF.
    const int written = SlotCount - 24 - int(m_seed % 40);
    QDateTime time(firstRecordDate(), QTime(0, 0), QTimeZone::utc());
    const auto step = [&] {
        // Each step advances 1.5 to 3 hours, and 1.5% of steps add a gap of 2 to 12 days.
        time = time.addSecs(qint64(30 * 60) * random.between(3, 6));
        if (random.chance(GapPerMille))
            time = time.addDays(random.between(2, 12)); // the controller was off
    };
    for (int k = 0; k < written; ++k) {
        step();
        // A skipped record still uses up its slot and its time step, leaving a scattered 0xFF
        // slot.
        if (random.chance(ScatteredUnsetPerMille))
            continue;
        std::array<std::uint8_t, SlotSize> slot{};
        const Reading first = readingAt(time, random);
        const auto head = halfRecord(time, first, random);
        std::copy(head.begin(), head.end(), slot.begin());
        // 60% of slots use the extended form: one reading followed by two 8-byte extensions, one
        // for heating and one for hot water.
        if (random.below(100) < ExtendedFormPercent) {
            const auto heating = extension(21, first.supply - 3, int(first.supply));
            const auto hotWater = extension(55, first.hotWater - 55, int(first.hotWater));
            std::copy(heating.begin(), heating.end(), slot.begin() + HalfRecordSize);
            std::copy(hotWater.begin(), hotWater.end(), slot.begin() + HalfRecordSize + ExtensionSize);
        } else {
            // The plain form holds two readings, the second one step later.
            step();
            const auto tail = halfRecord(time, readingAt(time, random), random);
            std::copy(tail.begin(), tail.end(), slot.begin() + HalfRecordSize);
        }
        if (random.chance(DamagedPerMille)) {
            constexpr std::array<int, 3> checkBytes = {15, 23, 31};
            // Adds 0x40, wrapping, to byte 15, 23 or 31. In the extended form these are the check
            // bytes of the head and of both extensions, so that record fails its check.
            slot[checkBytes[random.below(3)]] += DamageDelta;
        }
        // Slots follow the ring from oldestSlot, wrapping past slot 1919 back to 0.
        const int offset = ControllerMemory::ArchiveStart + SlotSize * ((oldestSlot + k) % SlotCount);
        put(image, offset, slot.data(), SlotSize);
    }
    return image;
}

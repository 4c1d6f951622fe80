#pragma once

#include <QByteArray>
#include <QDate>
#include <cstdint>

// Builds the memory image of a working two-circuit controller (heating on
// circuit 1, hot water on circuit 2): device number, circuit records, archive
// interval, mains curves, weekly schedules, and a ring archive of dated records
// in both slot forms spread over months, with gaps, unset (0xFF) slots and a few
// damaged check bytes. The same seed always gives the same image.
class ImageGenerator
{
public:
    static constexpr std::uint32_t DefaultSeed = 12345;

    explicit ImageGenerator(std::uint32_t seed = DefaultSeed);

    QByteArray generate() const;

    // "00012345" for seed 12345: the seed's last eight decimal digits.
    QByteArray deviceNumber() const;
    // Date of the oldest archive record.
    QDate firstRecordDate() const;

private:
    std::uint32_t m_seed;
};

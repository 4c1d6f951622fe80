#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Everything a statistics read takes from a controller: the archive at its
// device addresses, then the configuration area. Also the exact content of a dump file.
class MemoryImage
{
public:
    static constexpr int Size = 66560;
    static constexpr int ConfigOffset = 65536;
    static constexpr int ConfigSize = 768;
    static constexpr int DeviceNumberSize = 8;
    static constexpr int Circuit1KindAddress = 32;
    static constexpr int Circuit2KindAddress = 43;

    MemoryImage(); // all zero

    std::uint8_t* data();
    const std::uint8_t* data() const;
    std::uint8_t* config();             // data() + ConfigOffset
    const std::uint8_t* config() const;

    // The first min(bytes.size(), Size) bytes replace the image's; the rest stays zero.
    void load(const QByteArray& bytes);
    QByteArray toByteArray() const;

    // Configuration bytes 0-7 up to the first zero byte, read as Windows-1251.
    QString deviceNumber() const;
    // Configuration byte 32 (circuit 1) or 43 (circuit 2).
    std::uint8_t circuitKind(int circuit) const;

private:
    std::vector<std::uint8_t> m_bytes;
};

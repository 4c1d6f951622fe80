#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// The controller's memory held as a memory image. Not thread-safe on its own.
class ControllerMemory
{
public:
    static constexpr int ImageSize = 66560;
    static constexpr int ConfigImageOffset = 65536;
    static constexpr int ConfigSize = 768;
    static constexpr int ArchiveStart = 4096;
    static constexpr int AddressSpace = 65536;
    static constexpr int BlockSize = 8;
    using Block = std::array<std::uint8_t, BlockSize>;

    explicit ControllerMemory(const QByteArray& image);

    const QByteArray& image() const { return m_image; }
    void setImage(const QByteArray& image);

    Block readBlock(std::uint16_t address) const;
    void writeBlock(std::uint16_t address, const Block& data);

    // Image offset of one device address, or -1 where the controller has no memory.
    static int imageOffset(int deviceAddress);

private:
    QByteArray m_image;
};

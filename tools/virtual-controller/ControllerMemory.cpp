/*
 * Keeps the controller's memory as a fixed-size image and maps device addresses onto it.
 * Configuration addresses sit past the archive in the image, and archive addresses map to
 * themselves. Block reads and writes go byte by byte through that map.
 */
#include "ControllerMemory.h"

ControllerMemory::ControllerMemory(const QByteArray& image)
{
    setImage(image);
}

void ControllerMemory::setImage(const QByteArray& image)
{
    // Longer input is cut and shorter input zero-padded, so the image is always ImageSize bytes
    // and every offset from imageOffset is in range.
    m_image = image.left(ImageSize);
    if (m_image.size() < ImageSize)
        m_image.append(QByteArray(ImageSize - m_image.size(), '\0'));
}

int ControllerMemory::imageOffset(int deviceAddress)
{
    // Example: address 5 maps to 65541, 4100 stays 4100, and 1000 gets -1.
    if (deviceAddress >= 0 && deviceAddress < ConfigSize)
        return ConfigImageOffset + deviceAddress;
    if (deviceAddress >= ArchiveStart && deviceAddress < AddressSpace)
        return deviceAddress;
    return -1;
}

ControllerMemory::Block ControllerMemory::readBlock(std::uint16_t address) const
{
    Block block{};
    for (int i = 0; i < BlockSize; ++i) {
        // Computed in int, so a block at 65532 does not wrap: its last four bytes fall outside the
        // address space and read as 0.
        const int offset = imageOffset(address + i);
        if (offset >= 0)
            block[i] = static_cast<std::uint8_t>(m_image[offset]);
    }
    return block;
}

void ControllerMemory::writeBlock(std::uint16_t address, const Block& data)
{
    for (int i = 0; i < BlockSize; ++i) {
        const int offset = imageOffset(address + i);
        // Writes to unmapped bytes are dropped.
        if (offset >= 0)
            m_image[offset] = static_cast<char>(data[i]);
    }
}

/*
 * Holds the fixed 66560-byte image as a zero-filled vector, with the configuration area starting
 * at 65536. A file loads into it, and it is written back whole, always as exactly Size bytes. The
 * device number and kind accessors read bytes inside the configuration area.
 */
#include "MemoryImage.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {
const char* const DeviceNumberCharset = "windows-1251";
}

MemoryImage::MemoryImage()
    : m_bytes(Size, 0)
{
}

std::uint8_t* MemoryImage::data()
{
    return m_bytes.data();
}

const std::uint8_t* MemoryImage::data() const
{
    return m_bytes.data();
}

std::uint8_t* MemoryImage::config()
{
    return data() + ConfigOffset;
}

const std::uint8_t* MemoryImage::config() const
{
    return data() + ConfigOffset;
}

void MemoryImage::load(const QByteArray& bytes)
{
    // Zeroing first means a short file leaves none of the earlier image behind.
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
    const auto count = std::min<qsizetype>(bytes.size(), Size);
    std::memcpy(m_bytes.data(), bytes.constData(), static_cast<std::size_t>(count));
}

QByteArray MemoryImage::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char*>(m_bytes.data()), Size);
}

QString MemoryImage::deviceNumber() const
{
    const auto* begin = config();
    const auto* end = std::find(begin, begin + DeviceNumberSize, 0);
    QStringDecoder decoder(DeviceNumberCharset);
    return decoder(QByteArrayView(begin, end - begin));
}

std::uint8_t MemoryImage::circuitKind(int circuit) const
{
    // Any circuit number other than 2 reads circuit 1's kind byte.
    return config()[circuit == 2 ? Circuit2KindAddress : Circuit1KindAddress];
}

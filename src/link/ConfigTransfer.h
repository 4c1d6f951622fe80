#pragma once

#include <cstdint>
#include <functional>

class Tmcf;

// The controller's settings always move whole: the 768-byte configuration area
// at device addresses 0..767, as 96 blocks of 8 bytes in ascending order.
namespace ConfigArea {
constexpr int Size = 768;
constexpr int BlockSize = 8;
constexpr int BlockCount = Size / BlockSize;
} // namespace ConfigArea

// Before each block: the percent done, a * 100 div 768 for device address a.
// Returning false stops the transfer before that block.
using ConfigProgress = std::function<bool(int percent)>;
// Asked before each block, so an address changed during the transfer counts
// from the next block on.
using BusAddressSource = std::function<std::uint8_t()>;

// Returned when the progress callback stopped the transfer; never a code of the link.
constexpr int ConfigTransferStopped = -1;

// Each returns the LastError of the last block moved (0 when all 96 moved), or
// ConfigTransferStopped. Both stop at the first failing block; after a failed
// read the caller treats the whole block as not loaded.
int ReadConfigBlock(Tmcf& link, const BusAddressSource& busAddress, std::uint8_t* block,
                    const ConfigProgress& progress);
int WriteConfigBlock(Tmcf& link, const BusAddressSource& busAddress, const std::uint8_t* block,
                     const ConfigProgress& progress);

/*
 * Moves the whole configuration area between a caller's buffer and the device, block by block in
 * ascending address order. Reading and writing share one loop and differ only in the per-block
 * link call, so progress, stopping and error handling are the same for both.
 */
#include "ConfigTransfer.h"

#include "Tmcf.h"

namespace {

constexpr int PercentScale = 100;

template <typename MoveBlock>
int transfer(Tmcf& link, const BusAddressSource& busAddress, const ConfigProgress& progress,
             MoveBlock moveBlock)
{
    for (int address = 0; address < ConfigArea::Size; address += ConfigArea::BlockSize) {
        // Integer division gives the percent before each block: address 8 reports 8 * 100 / 768 =
        // 1, and the last block (760) reports 98.
        if (progress && !progress(address * PercentScale / ConfigArea::Size))
            return ConfigTransferStopped;
        moveBlock(busAddress(), address);
        // A failing block ends the loop with its code, so later blocks are never moved.
        if (link.LastError() != LinkOk)
            return link.LastError();
    }
    return LinkOk;
}

} // namespace

int ReadConfigBlock(Tmcf& link, const BusAddressSource& busAddress, std::uint8_t* block,
                    const ConfigProgress& progress)
{
    return transfer(link, busAddress, progress, [&](std::uint8_t bus, int address) {
        // The buffer is indexed by device address, so it must hold ConfigArea::Size bytes.
        link.ReadBlock(bus, block + address, std::uint16_t(address));
    });
}

int WriteConfigBlock(Tmcf& link, const BusAddressSource& busAddress, const std::uint8_t* block,
                     const ConfigProgress& progress)
{
    return transfer(link, busAddress, progress, [&](std::uint8_t bus, int address) {
        link.WriteBlock(bus, block + address, std::uint16_t(address));
    });
}

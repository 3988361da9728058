// Address and I/O space: see bus.h.
#include "pc/bus.h"

#include <algorithm>
#include <cstring>

namespace lumi::pc {

// Splits the megabyte three ways: RAM below the video region, a table of 4 KiB pages that hands
// video addresses to cards, and stored bytes above it that ignore bus writes. Ports have no table;
// devices are asked in turn. The page table is only as fresh as the last remapVideo(), so a card
// whose window moves must call it or accesses still reach the old owner.
Bus::Bus(Clock& clock) : clock_(clock), memory_(kMemorySize, 0) {}

uint8_t Bus::read8(uint32_t linear) {
  linear &= kMemorySize - 1;
  if (linear >= kVideoStart && linear < kVideoEnd) {
    MemoryDevice* dev = deviceAt(linear);
    return dev ? dev->read8(linear) : 0xFF;
  }
  return memory_[linear];
}

void Bus::write8(uint32_t linear, uint8_t value) {
  linear &= kMemorySize - 1;
  if (linear >= kVideoStart && linear < kVideoEnd) {
    // Counted even when no card answers, as writeRuns does.
    ++activity_;
    if (MemoryDevice* dev = deviceAt(linear)) dev->write8(linear, value);
    return;
  }
  if (linear >= 0xC0000) return;  // ROM
  memory_[linear] = value;
}

uint16_t Bus::read16(uint32_t linear) {
  // Each byte wraps by itself: at 0xFFFFF the high byte comes from address 0.
  return static_cast<uint16_t>(read8(linear) | read8(linear + 1) << 8);
}

void Bus::write16(uint32_t linear, uint16_t value) {
  write8(linear, static_cast<uint8_t>(value));
  write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

void Bus::readBlock(uint32_t linear, uint8_t* dst, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) dst[i] = read8(linear + i);
}

void Bus::writeRuns(uint32_t linear, const uint8_t* src, uint32_t n) {
  // A card sees the whole run on the pages it answers at; the address wraps at 1 MiB as
  // write8 does.
  while (n > 0) {
    linear &= kMemorySize - 1;
    uint32_t run = 0;
    if (linear < kVideoStart) {
      run = std::min(n, kVideoStart - linear);
      std::memcpy(&memory_[linear], src, run);
    } else if (linear < kVideoEnd) {
      MemoryDevice* dev = deviceAt(linear);
      // Grows page by page while the owner stays the same. From 0xA0FF0 with n = 0x2000 under one
      // card, end goes 0xA1000, 0xA2000, 0xA3000, and the run is all 0x2000 bytes.
      uint32_t end = (linear / kVideoPageSize + 1) * kVideoPageSize;
      while (end - linear < n && end < kVideoEnd && deviceAt(end) == dev) end += kVideoPageSize;
      run = std::min(n, end - linear);
      activity_ += run;
      if (dev) dev->writeBlock(linear, src, run);
    } else {
      run = std::min(n, kMemorySize - linear);  // ROM takes nothing
    }
    linear += run;
    src += run;
    n -= run;
  }
}

uint8_t Bus::in8(uint16_t port) {
  ++activity_;
  uint8_t v = 0xFF;
  for (PortDevice* dev : portDevices_) {
    // The first device to accept the port ends the search, so attachment order settles overlaps.
    if (dev->in8(port, v)) return v;
  }
  return 0xFF;
}

void Bus::out8(uint16_t port, uint8_t value) {
  ++activity_;
  for (PortDevice* dev : portDevices_) {
    if (dev->out8(port, value)) return;
  }
}

void Bus::attachMemory(MemoryDevice* dev) {
  memoryDevices_.push_back(dev);
  remapVideo();
}

void Bus::attachPorts(PortDevice* dev) { portDevices_.push_back(dev); }

void Bus::remapVideo() {
  for (uint32_t i = 0; i < videoPages_.size(); ++i) {
    const uint32_t page = kVideoStart + i * kVideoPageSize;
    videoPages_[i] = nullptr;
    for (MemoryDevice* dev : memoryDevices_) {
      // Only the page's first address is tested, and the earliest attached claimant gets the whole
      // page.
      if (dev->claims(page)) {
        videoPages_[i] = dev;
        break;
      }
    }
  }
}

}  // namespace lumi::pc

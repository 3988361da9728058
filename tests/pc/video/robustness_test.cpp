// Garbage from a program never breaks a card: every profile survives arbitrary port
// writes, memory writes and BIOS arguments, and still renders a sane picture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "machine_fixture.h"

namespace lumi::pc {
namespace {

using testing::VideoMachine;

TEST(Robustness, RandomPortAndMemoryTrafficStillRenders) {
  for (const std::string& name : profileNames()) {
    SCOPED_TRACE(name);
    VideoMachine m(name);
    uint32_t seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 4; ++round) {
      for (int i = 0; i < 3000; ++i) {
        const uint16_t port = static_cast<uint16_t>(0x3B0 + next() % 0x30);
        if (next() & 1) {
          m.bus.out8(port, next());
        } else {
          m.bus.in8(port);
        }
        m.bus.write8(0xA0000 + (static_cast<uint32_t>(next()) << 9 | next()), next());
      }
      m.bios->setCursorPos(next(), next(), next());
      m.bios->setCursorShape(next(), next());
      m.bios->setMode(next());
      m.bios->writeDot(0, 0xFFFF, 0xFFFF, 0xFF);
      m.bios->setDacBlock(250, 1000, std::array<uint8_t, 3000>{}.data());
      for (size_t c = 0; c < m.cards.size(); ++c) {
        const host::Frame f = m.render(c);
        ASSERT_GT(f.width, 0);
        ASSERT_GT(f.height, 0);
        ASSERT_EQ(f.pixels.size(), static_cast<size_t>(f.width) * f.height);
      }
    }
  }
}

}  // namespace
}  // namespace lumi::pc

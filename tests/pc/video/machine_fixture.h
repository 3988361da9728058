// A bare virtual PC for the video tests: a virtual clock, the bus, the cards of a
// machine profile and the video BIOS, powered on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/video/adapter.h"
#include "pc/video/profiles.h"
#include "pc/video/video_bios.h"

namespace lumi::pc::testing {

struct VideoMachine {
  Clock clock{ClockKind::Virtual, DateTime{}};      // moves only when charged
  Bus bus{clock};                                   // memory and ports
  std::vector<std::unique_ptr<Adapter>> cards;      // in the profile's order
  std::unique_ptr<VideoBios> bios;                  // drives the cards

  explicit VideoMachine(const std::vector<AdapterSpec>& specs, bool powerOn = true) {
    std::vector<Adapter*> raw;
    bool ps2 = false;
    for (const AdapterSpec& s : specs) {
      cards.push_back(makeAdapter(bus, s));
      raw.push_back(cards.back().get());
      ps2 |= s.kind == CardKind::Vga || s.kind == CardKind::Mcga;
    }
    bios = std::make_unique<VideoBios>(bus, raw, ps2);
    if (powerOn) bios->powerOn();
  }
  explicit VideoMachine(const std::string& profile, bool powerOn = true)
      : VideoMachine(specsOf(profile), powerOn) {}

  static std::vector<AdapterSpec> specsOf(const std::string& profile) {
    const MachineProfile* p = findProfile(profile);
    EXPECT_NE(p, nullptr) << profile;
    return p ? p->cards : std::vector<AdapterSpec>{};
  }

  // Selects the colour or the mono card for the BIOS, as the programs do.
  void useMono(bool mono) {
    const uint16_t eq = bus.bda16(bda::kEquipment);
    bus.setBda16(bda::kEquipment, static_cast<uint16_t>((eq & ~0x30) | (mono ? 0x30 : 0x20)));
  }

  host::Frame render(size_t card = 0) const {
    host::Frame f;
    cards.at(card)->render(f);
    return f;
  }

  // Character and attribute into text memory at a segment, row and column.
  void poke(uint16_t seg, int row, int col, uint8_t ch, uint8_t attr) {
    const uint32_t at = FarPtr{seg, static_cast<uint16_t>((row * 80 + col) * 2)}.linear();
    bus.write8(at, ch);
    bus.write8(at + 1, attr);
  }
};

inline uint32_t pixel(const host::Frame& f, int x, int y) {
  return f.pixels.at(static_cast<size_t>(y) * f.width + x);
}

}  // namespace lumi::pc::testing

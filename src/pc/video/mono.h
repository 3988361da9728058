// The monochrome cards: the MDA and the Hercules family. Both have a 6845 at 0x3B4,
// mode control 0x3B8 and status 0x3BA. The MDA has 4 KB at 0xB0000 (mirrored to
// 0xB7FFF) and a status bit 7 that never moves. A Hercules card adds 64 KB in two 32 KB
// pages (the second at 0xB8000 once the configuration switch 0x3BF allows it), a
// 720x348 graphics mode, a vertical-sync bit 7 and its model number in bits 4-6.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/video/adapter.h"
#include "pc/video/crtc6845.h"

namespace lumi::pc {

// Bits of the mode control register 0x3B8.
namespace monomode {
inline constexpr uint8_t kHiRes = 0x01;     // MDA: must be set
inline constexpr uint8_t kGraphics = 0x02;  // Hercules: 720x348 graphics
inline constexpr uint8_t kVideoOn = 0x08;   // video enabled
inline constexpr uint8_t kBlink = 0x20;     // attribute bit 7 blinks
inline constexpr uint8_t kPage1 = 0x80;     // Hercules: show page 1
}  // namespace monomode

// Bits of the Hercules configuration switch 0x3BF.
namespace hercconfig {
inline constexpr uint8_t kAllowGraphics = 0x01;  // mode control bit 1 takes effect
inline constexpr uint8_t kEnablePage1 = 0x02;    // page 1 answers at 0xB8000
}  // namespace hercconfig

// Bits of the status register 0x3BA.
namespace monostatus {
inline constexpr uint8_t kHorizontalDrive = 0x01;  // inside horizontal retrace
inline constexpr uint8_t kVideo = 0x08;            // the beam is drawing
inline constexpr uint8_t kIdMask = 0x70;           // Hercules model number
inline constexpr uint8_t kNotVerticalSync = 0x80;  // Hercules: clear during vertical sync
}  // namespace monostatus

class MonoCard : public Adapter {
 public:
  MonoCard(Bus& bus, const AdapterSpec& build);

  bool claims(uint32_t linear) const override;
  uint8_t read8(uint32_t linear) override;
  void write8(uint32_t linear, uint8_t value) override;
  bool in8(uint16_t port, uint8_t& value) override;
  bool out8(uint16_t port, uint8_t value) override;
  void render(host::Frame& out) const override;

  bool hercules() const { return kind() != CardKind::Mda; }
  // The status register as it reads now (no time charged).
  uint8_t status() const;
  uint8_t modeControl() const { return mode_; }
  uint8_t config() const { return config_; }
  const Crtc6845& crtc() const { return crtc_; }
  const std::vector<uint8_t>& memory() const { return mem_; }

 private:
  bool graphicsOn() const;
  uint32_t offsetOf(uint32_t linear) const;
  BeamTiming timing() const;
  void renderTextScreen(host::Frame& out) const;
  void renderGraphicsScreen(host::Frame& out) const;

  Crtc6845 crtc_;             // timing, start address, cursor
  uint8_t mode_ = 0;          // mode control 0x3B8
  uint8_t config_ = 0;        // Hercules configuration switch 0x3BF
  std::vector<uint8_t> mem_;  // 4 KB (MDA) or 64 KB (Hercules)
};

}  // namespace lumi::pc

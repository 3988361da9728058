// The MCGA of the PS/2 models 25 and 30: a CGA-style CRTC at 0x3D4 whose registers read
// back, mode control 0x3D8, colour select 0x3D9, status 0x3DA and a DAC at 0x3C6-0x3C9;
// 64 KB of memory at 0xA0000 whose first 32 KB also answer at 0xB8000. Its text is
// 400 lines of 8x16 cells at 70 Hz, coloured through the DAC. Its CRTC's register 0x10
// selects the two modes beyond the CGA's: 640x480 in two colours and 320x200 in 256,
// both read linearly from 0xA0000; the CGA graphics modes show as the CGA's do.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/video/adapter.h"
#include "pc/video/crtc6845.h"
#include "pc/video/dac.h"

namespace lumi::pc {

// The MCGA's mode control register (CRTC index 0x10).
namespace mcgactl {
inline constexpr uint8_t kModeControl = 0x10;
inline constexpr uint8_t kColour256 = 0x01;  // 320x200, one byte per pixel through the DAC
inline constexpr uint8_t kTwoColour480 = 0x02;  // 640x480, one bit per pixel
}  // namespace mcgactl

class McgaCard : public Adapter {
 public:
  McgaCard(Bus& bus, const AdapterSpec& build);

  bool claims(uint32_t linear) const override;
  uint8_t read8(uint32_t linear) override;
  void write8(uint32_t linear, uint8_t value) override;
  bool in8(uint16_t port, uint8_t& value) override;
  bool out8(uint16_t port, uint8_t value) override;
  void render(host::Frame& out) const override;

  // The status register as it reads now (no time charged).
  uint8_t status() const;
  uint8_t modeControl() const { return mode_; }
  const Crtc6845& crtc() const { return crtc_; }
  const std::array<uint8_t, 256 * 3>& dac() const { return dac_.rgb; }

 private:
  uint32_t offsetOf(uint32_t linear) const;
  void renderGraphicsScreen(host::Frame& out) const;

  Crtc6845 crtc_;                      // start address, cursor
  uint8_t mode_ = 0;                   // mode control 0x3D8 (CGA bits)
  uint8_t colour_ = 0;                 // colour select 0x3D9
  Dac dac_;                            // 0x3C6-0x3C9
  std::vector<uint8_t> mem_;           // 64 KB
};

}  // namespace lumi::pc

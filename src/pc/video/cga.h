// The colour graphics adapter (and the PCjr-compatible variant): a 6845 at 0x3D4, mode
// control 0x3D8, colour select 0x3D9, status 0x3DA and 16 KB of memory at 0xB8000
// mirrored to 0xBFFFF. The 8088 waits for every memory access, and a byte written in
// 80-column text while the card reads its memory for the screen makes snow, which the
// card counts. The PCjr variant adds the video gate array (address and data through
// 0x3DA, page register 0x3DF) with its 16-colour palette and the 320x200x16 and
// 640x200x4 modes, shown from 32 KB in four interleaved 8 KB banks; on the real
// machine that memory is the top of system RAM, here the card keeps its own 32 KB at
// 0xB8000 (the window the CGA-compatible page register gives the CPU).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/video/adapter.h"
#include "pc/video/crtc6845.h"

namespace lumi::pc {

// Bits of the mode control register 0x3D8.
namespace cgamode {
inline constexpr uint8_t kHiResText = 0x01;      // 80-column text
inline constexpr uint8_t kGraphics = 0x02;       // graphics instead of text
inline constexpr uint8_t kMonochrome = 0x04;     // colour burst off; palette of mode 5
inline constexpr uint8_t kVideoOn = 0x08;        // video enabled
inline constexpr uint8_t kHiResGraphics = 0x10;  // 640x200 two colours
inline constexpr uint8_t kBlink = 0x20;          // attribute bit 7 blinks
}  // namespace cgamode

// Registers of the PCjr video gate array, reached through 0x3DA.
namespace gate {
inline constexpr uint8_t kModeControl1 = 0x00;  // bits below
inline constexpr uint8_t kPaletteMask = 0x01;   // palette index bits that count
inline constexpr uint8_t kBorder = 0x02;        // border colour
inline constexpr uint8_t kModeControl2 = 0x03;  // bits below
inline constexpr uint8_t kPalette = 0x10;       // 0x10..0x1F: RGBI colour per index
inline constexpr uint8_t kCount = 0x20;
inline constexpr uint8_t kHighBandwidth = 0x01;  // mode control 1: 80-column/high-res timing
inline constexpr uint8_t kGraphics = 0x02;       // mode control 1: graphics
inline constexpr uint8_t kVideoOn = 0x08;        // mode control 1: video enabled
inline constexpr uint8_t kSixteenColour = 0x10;  // mode control 1: 320x200x16
inline constexpr uint8_t kBlink = 0x02;          // mode control 2: attribute bit 7 blinks
inline constexpr uint8_t kFourColourHiRes = 0x08;  // mode control 2: 640x200x4
}  // namespace gate

// Bits of the status register 0x3DA.
namespace cgastatus {
inline constexpr uint8_t kDisplayInactive = 0x01;  // horizontal or vertical blank
inline constexpr uint8_t kVerticalSync = 0x08;
}  // namespace cgastatus

inline constexpr uint64_t kCgaMemoryCostNs = 8000;  // the 8088's wait per access
inline constexpr uint64_t kStatusReadCostNs = 1000;  // every status-port read

class CgaCard : public Adapter {
 public:
  static constexpr uint32_t kBase = 0xB8000;
  static constexpr uint32_t kSize = 0x4000;      // the CGA's memory
  static constexpr uint32_t kPcjrSize = 0x8000;  // what the PCjr modes show

  CgaCard(Bus& bus, const AdapterSpec& build);

  bool claims(uint32_t linear) const override;
  uint8_t read8(uint32_t linear) override;
  void write8(uint32_t linear, uint8_t value) override;
  void writeBlock(uint32_t linear, const uint8_t* src, uint32_t n) override;
  bool in8(uint16_t port, uint8_t& value) override;
  bool out8(uint16_t port, uint8_t value) override;
  void render(host::Frame& out) const override;

  // Bytes written while the card was showing its memory in 80-column text.
  uint64_t snowCount() const { return snow_; }
  // The status register as it reads now (no time charged).
  uint8_t status() const;
  uint8_t modeControl() const { return mode_; }
  uint8_t colourSelect() const { return colour_; }
  const Crtc6845& crtc() const { return crtc_; }
  const uint8_t* memory() const { return mem_.data(); }
  bool pcjr() const { return kind() == CardKind::PcJr; }
  const std::array<uint8_t, gate::kCount>& gateArray() const { return gate_; }
  uint8_t pageRegister() const { return page_; }

 private:
  BeamTiming timing() const;
  bool pcjrGraphics() const;
  bool textShown() const;
  void renderTextScreen(host::Frame& out) const;
  void renderGraphicsScreen(host::Frame& out) const;
  void renderPcjrScreen(host::Frame& out) const;

  Crtc6845 crtc_;                  // timing, start address, cursor
  uint8_t mode_ = 0;               // mode control 0x3D8
  uint8_t colour_ = 0;             // colour select 0x3D9
  std::vector<uint8_t> mem_;       // video memory: 16 KB, 32 KB on the PCjr
  uint32_t memMask_ = kSize - 1;   // size minus one
  std::array<uint8_t, gate::kCount> gate_{};  // PCjr gate array registers
  uint8_t gateIndex_ = 0;          // selected gate array register
  bool gateData_ = false;          // flip-flop: next 0x3DA write is data
  uint8_t page_ = 0;               // PCjr page register 0x3DF
  uint64_t snow_ = 0;              // bytes written while the screen was being read
};

}  // namespace lumi::pc

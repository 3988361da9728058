// Mode set and restore: see mode_set.h.
#include "video/mode_set.h"

#include "video/context.h"
#include "video/driver.h"

namespace lumi::video {

namespace {

// Hercules: mode control for text, CRTC 0..11 for text, CRTC 0..10 for graphics.
constexpr uint8_t kHercTextControl = 0x20;
constexpr std::array<uint8_t, 12> kHercText{0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                            0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
constexpr std::array<uint8_t, 11> kHercGraphics{0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                                0x57, 0x57, 0x02, 0x03, 0x00};

void hercGraphics(pc::Bus& bus) {
  bus.out8(0x3BF, 0x01);
  bus.out8(0x3B8, kHercTextControl);
  for (size_t r = 0; r < kHercText.size(); ++r) {
    bus.out8(0x3B4, static_cast<uint8_t>(r));
    bus.out8(0x3B5, kHercText[r]);
  }
  bus.out8(0x3B8, 0x28);
  for (size_t r = 0; r < kHercGraphics.size(); ++r) {
    bus.out8(0x3B4, static_cast<uint8_t>(r));
    bus.out8(0x3B5, kHercGraphics[r]);
  }
  bus.out8(0x3B8, 0x0E);
  for (uint32_t i = 0; i < 0x8000; ++i) bus.write8(0xB0000 + i, 0);
}

}  // namespace

void enterGraphics(const VideoContext& s, uint8_t mode) {
  const OutputOptions& opts = s.opts;
  ModeSetState& m = s.video.modeSet;
  pc::Bus& bus = s.pc.bus();
  // The text screen's state is kept only while the BIOS still drives the mono card, so a
  // second entry without a return to text cannot overwrite it with the colour card's.
  const bool onMono = (bus.bda8(pc::bda::kEquipment) & 0x30) == 0x30;
  if (opts.dualScreen && onMono) {
    for (uint16_t i = 0; i < kSavedLowSize; ++i) {
      m.savedVideoState[i] = bus.bda8(static_cast<uint16_t>(kSavedLowAt + i));
    }
    for (uint16_t i = 0; i < kSavedHighSize; ++i) {
      m.savedVideoState[kSavedLowSize + i] = bus.bda8(static_cast<uint16_t>(kSavedHighAt + i));
    }
    m.videoStateSaved = true;
    textscreen::SetCursorHidden(s.ts);
    setEquipmentVideo(s, 3);
  } else if (opts.dualScreen) {
    setEquipmentVideo(s, 3);
  }
  m.lastGraphicsMode = mode;
  setModeRaw(s, mode);
  m.graphicsActive = true;
  s.ts.status.clockSuppressed = true;
  s.ts.status.keyStateSuppressed = true;
}

void setModeRaw(const VideoContext& s, uint8_t mode) {
  ModeSetState& m = s.video.modeSet;
  if (mode == kHerculesGraphics) {
    hercGraphics(s.pc.bus());
  } else if (mode == kDriverModeNumber) {
    driverSetMode(s, m.driverMode);
    m.driverModeFlags = driverModeEntry(s, m.driverMode).flags;
  } else {
    s.pc.video().setMode(mode);
  }
}

void setEquipmentVideo(const VideoContext& s, uint8_t mode) {
  pc::Bus& bus = s.pc.bus();
  const uint8_t eq = bus.bda8(pc::bda::kEquipment);
  bus.setBda8(pc::bda::kEquipment,
              static_cast<uint8_t>((eq & 0xCF) | (mode == 7 ? 0x30 : 0x20)));
}

void leaveGraphics(const VideoContext& s) {
  const OutputOptions& opts = s.opts;
  ModeSetState& m = s.video.modeSet;
  const uint8_t textMode = opts.textScreenKind == 1 ? 7 : 3;
  // Blanking and restoring need a picture mode entered before: without one there is
  // no picture to blank and no saved text state to put back.
  if (opts.dualScreen && m.videoStateSaved) {
    if (s.ts.keys.lastKey == 27) {
      if (!m.graphicsActive) setEquipmentVideo(s, 3);
      setModeRaw(s, m.lastGraphicsMode);
    }
    setEquipmentVideo(s, 7);
    pc::Bus& bus = s.pc.bus();
    for (uint16_t i = 0; i < kSavedLowSize; ++i) {
      bus.setBda8(static_cast<uint16_t>(kSavedLowAt + i), m.savedVideoState[i]);
    }
    for (uint16_t i = 0; i < kSavedHighSize; ++i) {
      bus.setBda8(static_cast<uint16_t>(kSavedHighAt + i), m.savedVideoState[kSavedLowSize + i]);
    }
    textscreen::SetCursorWork(s.ts);
  } else if (opts.dualScreen) {
    setEquipmentVideo(s, 7);
  } else {
    s.pc.video().setMode(textMode);
    s.pc.console().delay(s.video.textRestoreDelay);
  }
  m.graphicsActive = false;
  s.ts.status.clockSuppressed = false;
  s.ts.status.keyStateSuppressed = false;
}

void driverLeave(const VideoContext& s) {
  ModeSetState& m = s.video.modeSet;
  if ((m.driverModeFlags & pc::kDriverFlagLeave) != 0) {
    driverLeaveMode(s);
    m.driverModeFlags = 0;
  }
}

}  // namespace lumi::video

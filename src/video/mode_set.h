// Switching between the text screen and the picture modes: the raw mode switch (BIOS,
// Hercules ports or the driver), the equipment byte that tells a two-adapter BIOS
// which card to drive, and the way back to the text screen, which on two screens hands
// the text back to the monochrome card and leaves the picture where it is.
#pragma once

#include <array>
#include <cstdint>

namespace lumi::slides {
struct SlideShow;
}

namespace lumi::video {

// BIOS data bytes kept while a picture mode is on in dual-screen operation.
inline constexpr uint16_t kSavedLowAt = 0x49;   // 30 bytes: mode .. palette register
inline constexpr uint16_t kSavedLowSize = 30;
inline constexpr uint16_t kSavedHighAt = 0x84;  // 7 bytes: rows .. display combination
inline constexpr uint16_t kSavedHighSize = 7;

// Mode numbers with a meaning of their own.
inline constexpr uint8_t kHerculesGraphics = 7;
inline constexpr uint8_t kDriverModeNumber = 99;

struct ModeSetState {
  uint8_t lastGraphicsMode = 0;     // mode last handed to the graphics entry
  uint8_t driverMode = 0;           // driver mode of the current display set-up
  uint8_t driverModeFlags = 0;      // flags of the driver mode last entered, 0 once left
  std::array<uint8_t, kSavedLowSize + kSavedHighSize> savedVideoState{};  // BIOS bytes
  bool videoStateSaved = false;     // savedVideoState holds the text screen's bytes
};

// Switches into a picture mode (numbers as for setModeRaw); on two screens first keeps
// the text screen's BIOS state and points the BIOS at the colour card.
void enterGraphics(slides::SlideShow& s, uint8_t mode);
// 7: Hercules graphics; 99: the current driver mode; else a BIOS mode.
void setModeRaw(slides::SlideShow& s, uint8_t mode);
// 7 selects the monochrome card in the equipment byte, anything else the colour card.
void setEquipmentVideo(slides::SlideShow& s, uint8_t mode);
// Back to the text screen (see the file comment).
void leaveGraphics(slides::SlideShow& s);
// Tells the driver its mode is left when the mode's flags ask for it.
void driverLeave(slides::SlideShow& s);

}  // namespace lumi::video

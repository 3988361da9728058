// The card behind an external video driver file. A driver file is data: its first 19
// bytes name the virtual card that this PC implements, byte 19 holds the number of
// modes and a 10-byte entry per mode follows from byte 20. The program loads the file
// into its memory and calls it with a function code; the card answers every call by
// looking at that image through the bus, keeps its own frame buffer and palette, and
// renders them while one of its modes is on. Like the extended modes of a super-VGA
// chip it shares the VGA's ports: it listens (and never answers) to the DAC ports,
// which a mode flagged for the DAC loads directly, and to the attribute controller's
// palette registers, and a standard mode programmed through the misc output or mode
// control ports ends its mode. A 16-colour mode shows a pixel value as a real one
// does: through its palette register (the EGA's defaults at mode set) to the DAC,
// which the mode set loads with the 64 EGA colours. Every call but put row
// is kept in a log for tests; put rows are counted.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/display.h"
#include "pc/bus.h"
#include "pc/video/dac.h"

namespace lumi::pc {

// The only signature this PC implements.
inline constexpr std::string_view kDriverSignature = "LUMI VIRTUAL SVGA 1";
inline constexpr uint32_t kDriverModeCountAt = 19;
inline constexpr uint32_t kDriverModeTableAt = 20;
inline constexpr uint32_t kDriverModeEntrySize = 10;

// Function codes of a driver call.
namespace drvfn {
inline constexpr uint16_t kInit = 0x500;
inline constexpr uint16_t kSetMode = 0x100;  // plus the mode number
inline constexpr uint16_t kEgaPalette = 0x200;
inline constexpr uint16_t kDacPalette = 0x201;
inline constexpr uint16_t kPutRow = 0x300;
inline constexpr uint16_t kLeave = 0x400;
}  // namespace drvfn

// Mode flag bits.
inline constexpr uint8_t kDriverFlagDac = 0x02;    // palette may go straight to the DAC
inline constexpr uint8_t kDriverFlagLeave = 0x04;  // tell the driver when its mode is left

// One mode-table entry.
struct DriverModeInfo {
  uint16_t width = 0;     // pixels across
  uint16_t height = 0;    // rows
  uint16_t colours = 0;   // 16 or 256
  uint8_t dacBits = 6;    // bits per DAC component
  uint8_t flags = 0;      // kDriverFlag... bits
  uint8_t panStepX = 0;   // horizontal pan step in pixels
  uint8_t panStepY = 0;   // vertical pan step in rows
};

// One call as the program makes it; which arguments matter depends on the function.
struct DriverCall {
  uint16_t function = 0;  // drvfn code
  FarPtr data;            // palette bytes or row pixels
  uint16_t row = 0;       // put row: screen row
  uint16_t count = 0;     // put row: pixel count
  uint16_t column = 0;    // put row: first column
};

// The bytes of a driver file for this card with the given modes.
std::vector<uint8_t> buildDriverImage(const std::vector<DriverModeInfo>& modes);
// A mode-table entry from its 10 little-endian bytes.
DriverModeInfo decodeDriverMode(std::span<const uint8_t, kDriverModeEntrySize> entry);

class DriverCard : public PortDevice {
 public:
  // Listens on the bus's ports from construction on.
  explicit DriverCard(Bus& bus);
  DriverCard(const DriverCard&) = delete;
  DriverCard& operator=(const DriverCard&) = delete;

  // True when the bytes are a whole driver image for this card.
  static bool accepts(std::span<const uint8_t> image);

  // A call entering the driver image at `image`. An image this card does not
  // recognise does nothing, nor does any call before initialise.
  void call(FarPtr image, const DriverCall& c);

  bool initialised() const { return initialised_; }
  const std::vector<DriverModeInfo>& modes() const { return modes_; }
  // The mode set last, -1 for none (or after leave, or after a standard mode set).
  int currentMode() const { return currentMode_; }
  // True while a driver mode is on: the colour screen shows this card's frame.
  bool active() const { return currentMode_ >= 0; }
  const std::vector<DriverCall>& calls() const { return calls_; }
  // Put-row calls answered since initialise.
  uint64_t rowsPut() const { return rowsPut_; }
  // Changes whenever the rendered frame may have changed.
  uint64_t generation() const { return generation_; }
  // The current mode's picture at its own resolution; a black 640x480 frame when off.
  void render(host::Frame& out) const;

  // PortDevice: the card only listens.
  bool in8(uint16_t port, uint8_t& value) override;
  bool out8(uint16_t port, uint8_t value) override;

 private:
  bool recognised(FarPtr image);
  void setMode(size_t mode);
  void putRow(const DriverCall& c);
  void loadEgaPalette(FarPtr regs17);
  void loadDacPalette(FarPtr rgb768);
  void endMode();

  Bus& bus_;
  bool initialised_ = false;            // initialise has been called
  std::vector<DriverModeInfo> modes_;   // read from the image at initialise
  int currentMode_ = -1;                // mode number set, -1 none
  std::vector<DriverCall> calls_;       // every accepted call but put row, in order
  uint64_t rowsPut_ = 0;                // put-row calls answered
  uint64_t generation_ = 0;             // bumped by every visible change
  std::vector<uint8_t> frame_;          // one colour value per pixel of the mode
  std::array<uint32_t, 256> dac_{};     // palette as 0xRRGGBB
  std::array<uint8_t, 17> egaRegs_{};   // EGA palette registers and overscan
  bool acData_ = false;                 // shared attribute port: next 0x3C0 write is data
  uint8_t acIndex_ = 0;                 // shared attribute port: register addressed
  Dac dacPorts_;                        // the shared DAC ports as the VGA's DAC sees them
};

}  // namespace lumi::pc

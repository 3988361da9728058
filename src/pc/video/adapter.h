// A display adapter plugged into the PC: its registers, its video memory and what its
// monitor shows. One object per card; the card answers its own ports and its memory
// window on the bus, and renders its current state on request (scan-out is a reader of
// the state, never a writer). The video BIOS programs cards through their ports only.
#pragma once

#include <cstdint>
#include <memory>

#include "host/display.h"
#include "pc/bus.h"

namespace lumi::pc {

enum class CardKind : uint8_t {
  Mda,           // IBM Monochrome Display Adapter
  Cga,           // IBM Color Graphics Adapter
  PcJr,          // CGA-compatible with BIOS modes 9 and 10 (PCjr / Tandy 1000)
  Hercules,      // Hercules Graphics Card, ID bits 000
  HerculesPlus,  // Hercules Graphics Card Plus, ID bits 001
  InColor,       // Hercules InColor Card, ID bits 101
  Ega,           // IBM Enhanced Graphics Adapter
  Mcga,          // PS/2 Multi-Color Graphics Array
  Vga,           // PS/2 Video Graphics Array
  Plain,         // a colour text adapter that answers no probe
};

enum class Monitor : uint8_t {
  Mono,          // TTL monochrome (MDA-type)
  CgaColour,     // TTL RGBI colour (CGA-type)
  EgaColour,     // enhanced colour display
  AnalogColour,  // PS/2 analogue colour
};

enum class Phosphor : uint8_t { White, Green, Amber };

// How a card is built and what it is connected to.
struct AdapterSpec {
  CardKind kind = CardKind::Vga;
  Monitor monitor = Monitor::AnalogColour;
  uint16_t memoryKb = 256;   // EGA: 64, 128 or 256
  uint8_t switches = 9;      // EGA configuration switches (0..15)
  Phosphor phosphor = Phosphor::White;  // colour of a mono monitor
  uint8_t mode480 = 0;       // EGA-class card: BIOS number of its 640x480x16 mode, 0 none
};

class Adapter : public MemoryDevice, public PortDevice {
 public:
  Adapter(Bus& bus, const AdapterSpec& build) : bus_(bus), build_(build) {}
  const AdapterSpec& build() const { return build_; }
  CardKind kind() const { return build_.kind; }
  // True when the card drives a monochrome monitor: it is the mode-7 side of a PC.
  bool monochrome() const { return build_.monitor == Monitor::Mono; }
  // Changes whenever anything visible may have changed.
  uint64_t generation() const { return generation_; }
  // What the monitor shows now, at the mode's native resolution.
  virtual void render(host::Frame& out) const = 0;

 protected:
  void touched() { ++generation_; }
  Bus& bus_;
  AdapterSpec build_;
  uint64_t generation_ = 0;  // bumped by every visible change
};

// Builds the card an AdapterSpec describes and attaches it to the bus (memory and ports).
std::unique_ptr<Adapter> makeAdapter(Bus& bus, const AdapterSpec& build);

}  // namespace lumi::pc

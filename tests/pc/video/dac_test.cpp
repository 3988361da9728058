// The DAC ports 0x3C6-0x3C9 as a program sees them: the MCGA and the VGA answer the same
// sequence with the same reads, and the driver's card, which only listens, takes the
// same entries into its palette as the VGA it shares the ports with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "pc/video/driver_card.h"

namespace lumi::pc::testing {
namespace {

struct PortStep {
  bool out;       // true: write value; false: read and expect value
  uint16_t port;
  uint8_t value;
};

PortStep out(uint16_t port, uint8_t v) { return {true, port, v}; }
PortStep in(uint16_t port, uint8_t want) { return {false, port, want}; }

struct DacCase {
  const char* name;
  std::vector<PortStep> steps;
};

const std::vector<DacCase> kCases = {
    {"an entry reads back as written, then the next one",
     {out(0x3C8, 5), out(0x3C9, 63), out(0x3C9, 32), out(0x3C9, 1), out(0x3C9, 7), out(0x3C9, 8), out(0x3C9, 9),
      out(0x3C7, 5), in(0x3C9, 63), in(0x3C9, 32), in(0x3C9, 1), in(0x3C9, 7), in(0x3C9, 8), in(0x3C9, 9)}},
    {"the write index moves on after each whole entry",
     {out(0x3C8, 40), in(0x3C8, 40), out(0x3C9, 1), out(0x3C9, 2), in(0x3C8, 40), out(0x3C9, 3), in(0x3C8, 41)}},
    {"the state read says which index was set last",
     {out(0x3C7, 3), in(0x3C7, 0x03), out(0x3C8, 3), in(0x3C7, 0x00), out(0x3C7, 3), in(0x3C7, 0x03)}},
    {"components keep six bits",
     {out(0x3C8, 9), out(0x3C9, 0xFF), out(0x3C9, 0x40), out(0x3C9, 0x81), out(0x3C7, 9), in(0x3C9, 0x3F),
      in(0x3C9, 0x00), in(0x3C9, 0x01)}},
    {"setting an index starts a fresh entry",
     {out(0x3C8, 12), out(0x3C9, 50), out(0x3C8, 12), out(0x3C9, 10), out(0x3C9, 11), out(0x3C9, 12),
      out(0x3C7, 12), in(0x3C9, 10), out(0x3C7, 12), in(0x3C9, 10), in(0x3C9, 11), in(0x3C9, 12)}},
    {"both indexes wrap from the last entry to the first",
     {out(0x3C8, 255), out(0x3C9, 1), out(0x3C9, 2), out(0x3C9, 3), out(0x3C9, 4), out(0x3C9, 5), out(0x3C9, 6),
      in(0x3C8, 1), out(0x3C7, 255), in(0x3C9, 1), in(0x3C9, 2), in(0x3C9, 3), in(0x3C9, 4), in(0x3C9, 5),
      in(0x3C9, 6)}},
    {"the pel mask reads back", {out(0x3C6, 0x0F), in(0x3C6, 0x0F), out(0x3C6, 0xFF), in(0x3C6, 0xFF)}},
};

TEST(DacPorts, TheMcgaAndTheVgaAnswerTheSameSequenceAlike) {
  for (const char* profile : {"vga", "mcga"}) {
    for (const DacCase& c : kCases) {
      SCOPED_TRACE(std::string(profile) + ": " + c.name);
      VideoMachine m(profile);
      for (size_t i = 0; i < c.steps.size(); ++i) {
        const PortStep& s = c.steps[i];
        if (s.out) {
          m.bus.out8(s.port, s.value);
        } else {
          EXPECT_EQ(m.bus.in8(s.port), s.value) << "step " << i << ", port " << std::hex << s.port;
        }
      }
    }
  }
}

// A VGA with the driver's card listening before it, as the PC builds them, both in a
// 320x200 256-colour mode.
struct DriverAndVga {
  Clock clock{ClockKind::Virtual, DateTime{}};  // moves only when charged
  Bus bus{clock};                               // memory and ports
  DriverCard driver{bus};                       // the card behind the driver file
  std::unique_ptr<Adapter> vga = makeAdapter(bus, AdapterSpec{});
  VideoBios bios{bus, {vga.get()}, true};
  FarPtr image{0x2000, 0};  // where the program loaded the driver file

  DriverAndVga() {
    bios.powerOn();
    bios.setMode(0x13);
    const std::vector<uint8_t> file = buildDriverImage({{320, 200, 256, 6, kDriverFlagDac, 8, 8}});
    bus.writeBlock(image.linear(), file.data(), static_cast<uint32_t>(file.size()));
    call(drvfn::kInit);
    call(drvfn::kSetMode);
  }
  void call(uint16_t function, uint32_t data = 0, uint16_t count = 0) {
    DriverCall c;
    c.function = function;
    c.data = FarPtr::fromLinear(data);
    c.count = count;
    driver.call(image, c);
  }
  // The colours of values 0..255 on the first row of each card's screen.
  std::vector<uint32_t> vgaRow() {
    for (uint32_t x = 0; x < 256; ++x) bus.write8(0xA0000 + x, static_cast<uint8_t>(x));
    host::Frame f;
    vga->render(f);
    return {f.pixels.begin(), f.pixels.begin() + 256};
  }
  std::vector<uint32_t> driverRow() {
    constexpr uint32_t kRow = 0x30000;
    for (uint32_t x = 0; x < 256; ++x) bus.write8(kRow + x, static_cast<uint8_t>(x));
    call(drvfn::kPutRow, kRow, 256);
    host::Frame f;
    driver.render(f);
    return {f.pixels.begin(), f.pixels.begin() + 256};
  }
};

TEST(DacPorts, TheDriversCardTakesTheEntriesTheVgaTakes) {
  DriverAndVga m;
  ASSERT_TRUE(m.driver.active());
  // Every case's writes in turn; the driver's card answers no read and shows no pel mask.
  for (const DacCase& c : kCases) {
    for (const PortStep& s : c.steps) {
      if (s.out && s.port != 0x3C6) m.bus.out8(s.port, s.value);
    }
  }
  const std::vector<uint32_t> want = m.vgaRow();
  const std::vector<uint32_t> got = m.driverRow();
  for (size_t x = 0; x < 256; ++x) EXPECT_EQ(got[x], want[x]) << "entry " << x;
}

}  // namespace
}  // namespace lumi::pc::testing

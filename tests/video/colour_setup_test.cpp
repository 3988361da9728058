// The colour set-up on a virtual PC: what the palette registers, the DAC and the CGA
// palette hold afterwards, read back through the ports and the BIOS data area; palette
// files present, missing, short and read-only; the DAC loaded in retrace groups.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decode/read_block.h"
#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "pc/video/ega_vga.h"
#include "pc/video/profiles.h"
#include "pc/video/video_bios.h"
#include "slides/show.h"
#include "video/colour_setup.h"
#include "video/palette_hw.h"

namespace lumi::video {
namespace {

using Bytes = std::vector<uint8_t>;

// A virtual PC with a slide show on it and a private directory for palette files. A test calls
// mode() first, then adjusts the display fields and fills the colour table, and calls setup()
// last; afterwards mapped(), dac() and paletteRegs() read the results back.
struct ColourRig {
  explicit ColourRig(const std::string& profile, AdapterClass adapterClass) {
    pc::MachineConfig config;
    config.profile = profile;
    config.clock = pc::ClockKind::Virtual;
    config.memoryKb = 600;
    machine = std::make_unique<pc::Machine>(config, display, out);
    s = std::make_unique<slides::SlideShow>(*machine);
    s->show.output.adapterClass = adapterClass;
    // The row output lives in the virtual machine's memory, not the host's, so mapped() has to
    // fetch the colour map from it over the bus.
    s->decode.mem.rowOutput = machine->heap().allocate(sizeof(decode::RowOutput)).value_or(pc::FarPtr{});
    // mkdtemp overwrites the X's in place, so the template must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/lumiColXXXXXX";
    EXPECT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    s->video.paletteFileName = machine->dos().dosPath(dir + "/PIC.VPX");
  }
  // Both calls take an error code, so a failed clean-up cannot throw out of the destructor.
  ~ColourRig() {
    std::error_code ec;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  // An empty byte list still creates a file of length zero, which is a different case from a
  // missing file.
  void file(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The colour set-up on the display set-up as the test left it.
  void setup() {
    // The path is worked out here and not in mode(), because it depends on display fields that
    // tests may change after mode() returns.
    s->video.display.colourPath = colourPathFor(s->video.display, s->show.output.adapterClass);
    colourSetup(s->output());
  }
  // The card really switches mode, and then the display set-up is replaced as a whole. Fields such
  // as paletteFileAllowed or monoFamily must therefore be set after this call or they are lost.
  // Clearing firstImageDone makes the next setup() treat its image as the first.
  void mode(uint8_t bios, uint16_t modeId, WriterKind kind, char letter) {
    machine->video().setMode(bios);
    s->video.display = DisplaySetup{};
    s->video.display.modeId = modeId;
    s->video.display.writerKind = kind;
    s->video.display.modeLetter = letter;
    s->decode.firstImageDone = false;
  }
  // A global table of n colours (n a power of two) from a list, background index bg.
  void globalTable(const std::vector<std::array<uint8_t, 3>>& colours, uint8_t bg = 0) {
    decode::GifValues& g = s->decode.gif;
    g.globalTableFlag = 1;
    g.globalColours = static_cast<uint16_t>(colours.size());
    g.localTableFlag = 0;
    g.backgroundIndex = bg;
    for (size_t i = 0; i < colours.size(); ++i) {
      for (size_t c = 0; c < 3; ++c) g.globalTable[i * 3 + c] = colours[i][c];
    }
  }
  uint8_t mapped(int i) {
    return machine->bus().read8(s->decode.mem.rowOutput.linear() + offsetof(decode::RowOutput, colourMap) + i);
  }
  // Writing the index to 0x3C7 selects the entry to read, and three reads of 0x3C9 then give its
  // red, green and blue. The braces matter: an initialiser list is evaluated left to right, so the
  // components cannot be swapped.
  std::array<uint8_t, 3> dac(uint8_t i) {
    pc::Bus& b = machine->bus();
    b.out8(0x3C7, i);
    return {b.in8(0x3C9), b.in8(0x3C9), b.in8(0x3C9)};
  }
  // The attribute controller's palette registers as the card holds them (an EGA's
  // cannot be read back through its ports).
  std::array<uint8_t, 16> paletteRegs() {
    // If card 0 is not an EGA or VGA, the expectation fails and the zeros are returned, so the
    // test carries on without a null dereference.
    std::array<uint8_t, 16> regs{};
    const auto* card = dynamic_cast<const pc::EgaVgaCard*>(&machine->card(0));
    EXPECT_NE(card, nullptr);
    if (card != nullptr) std::copy(card->attribute().begin(), card->attribute().begin() + 16, regs.begin());
    return regs;
  }

  // Members are destroyed in reverse order, so the show goes before the machine it was built on,
  // and the machine before the display and the stream it was given.
  host::NullDisplay display;
  std::ostringstream out;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<slides::SlideShow> s;
  std::string dir;
};

// The red component equals the index, so no two colours are alike for n up to 256, and a DAC value
// can be traced back to its source. Colour 9, for example, is (9, 246, 63).
std::vector<std::array<uint8_t, 3>> ramp(int n) {
  std::vector<std::array<uint8_t, 3>> c;
  for (int i = 0; i < n; ++i) c.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  return c;
}

// Background 9 swaps places with colour 0. Entry 0 then holds (9, 246, 63) shifted right by two
// for the 6-bit DAC, which is (2, 61, 15).
TEST(ColourSetup, Mode19LoadsTheDacBackgroundFirst) {
  ColourRig r("vga", AdapterClass::Vga);
  r.mode(0x13, 19, WriterKind::Linear256, '8');
  r.globalTable(ramp(256), 9);
  r.setup();
  EXPECT_EQ(r.mapped(9), 0);
  EXPECT_EQ(r.mapped(0), 9);
  EXPECT_EQ(r.dac(0), (std::array<uint8_t, 3>{2, 61, 15}));
  EXPECT_EQ(r.dac(200), (std::array<uint8_t, 3>{50, 13, uint8_t((200 * 7 % 256) >> 2)}));
  // A second image without a local table reuses the mapping and leaves the DAC.
  r.s->video.colour.dacTable.fill(0);
  // The table in memory has just been zeroed, so a reload would show: entry 200 would turn black
  // instead of keeping (50, 13, 30).
  r.setup();
  EXPECT_EQ(r.dac(200), (std::array<uint8_t, 3>{50, 13, uint8_t((200 * 7 % 256) >> 2)}));
}

// Entry 1 tells the two sources apart: the file's bytes 3 to 5 are 3, 4, 5, while the computed
// colour (0, 252, 0) gives (0, 63, 0). The short file does contain those three bytes, so the case
// proves that 700 of 768 bytes are refused as a whole and not used in part.
TEST(ColourSetup, DacFilesPresentMissingShortAndReadOnly) {
  Bytes w(768);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<uint8_t>(i % 64);
  struct Case {
    std::string what;
    Bytes bytes;
    bool readOnly;
    bool fromFile;
  };
  const Case cases[] = {{"missing", {}, false, false},
                        {"full", w, false, true},
                        {"read-only", w, true, true},
                        {"short", Bytes(w.begin(), w.begin() + 700), false, false},
                        {"empty", Bytes{}, false, false}};
  for (const Case& c : cases) {
    ColourRig r("vga", AdapterClass::Vga);
    // "missing" and "empty" carry the same empty byte list, so the name decides whether a file is
    // made.
    if (c.what != "missing") r.file("PIC.VPW", c.bytes);
    if (c.readOnly) ::chmod((r.dir + "/PIC.VPW").c_str(), 0444);
    r.mode(0x13, 19, WriterKind::Linear256, '8');
    r.globalTable({{252, 0, 0}, {0, 252, 0}});
    r.setup();
    if (c.fromFile) {
      EXPECT_EQ(r.dac(1), (std::array<uint8_t, 3>{3, 4, 5})) << c.what;
      EXPECT_EQ(r.s->video.colour.allocatedCount, 256) << c.what;
    } else {
      EXPECT_EQ(r.dac(1), (std::array<uint8_t, 3>{0, 63, 0})) << c.what;
      EXPECT_EQ(r.s->video.colour.allocatedCount, 2) << c.what;
    }
  }
}

TEST(ColourSetup, SixteenColoursOnVgaShowExactSlotOwnersAndTheVFile) {
  ColourRig r("vga", AdapterClass::Vga);
  r.mode(0x10, 16, WriterKind::Planar16, '7');
  r.globalTable(ramp(256), 3);
  r.setup();
  // With identity registers, pixel value n selects DAC entry n, so the sixteen colours are held in
  // the DAC alone.
  std::array<uint8_t, 16> identity{};
  for (uint8_t i = 0; i < 16; ++i) identity[i] = i;
  EXPECT_EQ(r.paletteRegs(), identity);
  EXPECT_EQ(r.dac(0), (std::array<uint8_t, 3>{0, 63, 5}));  // colour 3: (3, 252, 21) >> 2
  EXPECT_TRUE(r.s->video.colour.sixteenColourPalette);

  ColourRig v("vga", AdapterClass::Vga);
  // 48 bytes are sixteen entries of three. Byte 3 is the red of entry 1, and its 33 arrives in the
  // DAC unshifted, so the file holds 6-bit values.
  Bytes pal(48, 0);
  pal[3] = 33;
  v.file("PIC.VPV", pal);
  v.mode(0x10, 16, WriterKind::Planar16, '7');
  v.globalTable(ramp(256), 3);
  v.setup();
  EXPECT_EQ(v.dac(1), (std::array<uint8_t, 3>{33, 0, 0}));
}

TEST(ColourSetup, EgaPaletteFileOnlyWhereAllowedAndWhole) {
  // A whole file has 17 bytes, one more than the sixteen registers. The "short" case has all the
  // register values and lacks only the last byte, yet it must be refused.
  Bytes vpx{0x3F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x2A, 0};
  struct Case {
    std::string what;
    Bytes bytes;
    bool allowed;
    uint8_t reg0;
  };
  // Two colours: black (background) and red; black gives register 0 = 0 when computed.
  const Case cases[] = {{"file", vpx, true, 0x3F},
                        {"not allowed", vpx, false, 0x00},
                        {"short", Bytes(vpx.begin(), vpx.begin() + 16), true, 0x00},
                        {"missing", {}, true, 0x00}};
  for (const Case& c : cases) {
    ColourRig r("ega", AdapterClass::Ega);
    if (c.what != "missing") r.file("PIC.VPX", c.bytes);
    r.mode(0x10, 16, WriterKind::Planar16, '7');
    // This has to follow mode(), which resets the display set-up.
    r.s->video.display.paletteFileAllowed = c.allowed;
    r.globalTable({{0, 0, 0}, {255, 0, 0}});
    r.setup();
    const std::array<uint8_t, 16> regs = r.paletteRegs();
    EXPECT_EQ(regs[0], c.reg0) << c.what;
    // Red at level 3 sets both its primary bit 4 and its secondary bit 32, which makes 0x24.
    // Register 0 shows which source was used: 0x3F means the file, whose second byte is 0x01.
    EXPECT_EQ(regs[1], c.reg0 == 0x3F ? 0x01 : 0x24) << c.what;  // red: levels 3, 0, 0
  }
}

TEST(ColourSetup, LetterPShowsTwoColours) {
  ColourRig r("vga", AdapterClass::Vga);
  r.mode(0x10, 16, WriterKind::Planar16, 'P');
  r.s->video.display.monoFamily = true;
  r.globalTable({{0, 0, 0}, {120, 120, 120}, {130, 130, 130}, {255, 255, 255}});
  r.setup();
  const std::array<uint8_t, 16> regs = r.paletteRegs();
  // The pixels keep sixteen grey levels and the registers do the thresholding: 0 to 7 show black,
  // 8 to 15 white. Greys 120 and 130 land on levels 7 and 8, either side of the split.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(regs[i], i < 8 ? 0 : 63) << i;
  EXPECT_EQ(r.mapped(1), 7);
  EXPECT_EQ(r.mapped(2), 8);
}

TEST(ColourSetup, CgaLetter3BackgroundIsIntenseNearestStandard) {
  ColourRig r("cga", AdapterClass::Cga);
  r.mode(4, 4, WriterKind::Cga4, '3');
  r.globalTable({{0, 0, 0}, {0x10, 0x10, 0xB0}, {0xFF, 0xFF, 0xFF}, {0, 0xAA, 0xAA}}, 1);
  r.setup();
  // Colour select: background 1 (blue) + intensity 16, palette set 1 (0x20).
  EXPECT_EQ(r.machine->bus().bda8(pc::bda::kPalette), 0x20 | 0x10 | 0x01);
  // Cyan is entry 1 and white entry 3 of the chosen palette set, whatever their places in the
  // image's table.
  EXPECT_EQ(r.mapped(3), 1);
  EXPECT_EQ(r.mapped(2), 3);
}

TEST(ColourSetup, GreyDefaultsWithoutAGlobalTable) {
  ColourRig r("vga", AdapterClass::Vga);
  r.mode(0x13, 19, WriterKind::Linear256, '8');
  decode::GifValues& g = r.s->decode.gif;
  g.globalTableFlag = 0;
  g.bitsPerPixel = 2;
  g.globalColours = 4;
  // A background other than 0 shows that the grey defaults override it. If it still counted, entry
  // 0 would hold colour 2's grey, 47, and not 15.
  g.backgroundIndex = 2;
  r.setup();
  for (uint8_t i = 0; i < 4; ++i) {
    // The four greys are 63, 127, 191 and 255, which become 15, 31, 47 and 63 in the DAC.
    const uint8_t v = static_cast<uint8_t>((64 * (i + 1) - 1) >> 2);
    EXPECT_EQ(r.dac(i), (std::array<uint8_t, 3>{v, v, v})) << int(i);
  }
}

// Watches the DAC data port ahead of the card: the retrace state at every write and
// the status reads between writes.
struct DacSpy : pc::PortDevice {
  pc::EgaVgaCard* card = nullptr;          // the card whose status is looked at
  std::vector<bool> inRetrace;             // per 0x3C9 write
  std::vector<int> freshRetraces;          // status reads seeing clear then set, per write
  bool sawClear = false;                   // a clear status was read since the last write
  int risings = 0;                         // clear-to-set changes since the last write
  bool in8(uint16_t port, uint8_t&) override {
    if (port == 0x3DA) {
      // Bit 3 of the status port is the vertical retrace. A rise counts only after a clear status
      // was seen, so polling on through one long retrace adds nothing.
      const bool set = (card->inputStatus1() & 0x08) != 0;
      if (!set) sawClear = true;
      if (set && sawClear) ++risings, sawClear = false;
    }
    return false;
  }
  bool out8(uint16_t port, uint8_t) override {
    if (port == 0x3C9) {
      const bool set = (card->inputStatus1() & 0x08) != 0;
      // The retrace may also begin between the loader's last status read and this write, so the
      // same check is made here before the count is stored.
      if (set && sawClear) ++risings, sawClear = false;
      inRetrace.push_back((card->inputStatus1() & 0x08) != 0);
      freshRetraces.push_back(risings);
      risings = 0;
    }
    return false;
  }
};

// The machine is put together by hand, not with ColourRig, so that the spy can be attached to the
// bus before the card exists.
TEST(LoadDac, EachGroupOf32FollowsTheStartOfARetrace) {
  pc::Clock clock{pc::ClockKind::Virtual, pc::DateTime{}};
  pc::Bus bus{clock};
  DacSpy spy;
  bus.attachPorts(&spy);
  const pc::MachineProfile* p = pc::findProfile("vga");
  ASSERT_NE(p, nullptr);
  std::unique_ptr<pc::Adapter> card = pc::makeAdapter(bus, p->cards.at(0));
  // The spy looks through this pointer at each access to 0x3DA and 0x3C9, so it must be set before
  // powerOn() and setMode() touch the ports.
  spy.card = dynamic_cast<pc::EgaVgaCard*>(card.get());
  ASSERT_NE(spy.card, nullptr);
  pc::VideoBios bios(bus, {card.get()}, true);
  bios.powerOn();
  bios.setMode(0x13);  // loads the DAC itself: watch only what follows
  spy.inRetrace.clear();
  spy.freshRetraces.clear();
  spy.risings = 0;
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 5 % 64);
  loadDac(bus, dac);
  // This is fatal because the loop below indexes both lists up to 767.
  ASSERT_EQ(spy.inRetrace.size(), 768u);
  for (size_t w = 0; w < 768; ++w) {
    EXPECT_TRUE(spy.inRetrace[w]) << w;
    // A group is 32 entries of three bytes, so writes 0, 96, 192 and so on up to 672 each follow
    // exactly one new retrace. The other writes must see none, which shows that a group fits
    // within the retrace it started in.
    EXPECT_EQ(spy.freshRetraces[w], w % 96 == 0 ? 1 : 0) << w;
  }
  // The spy only watches: the card must still have received all 768 bytes in order.
  EXPECT_EQ(spy.card->dac(), dac);
}

}  // namespace
}  // namespace lumi::video

// What the programs' adapter probes see on every machine profile: the PS/2 display
// combination call, the EGA information call, the 6845 register test at both CRTC
// ports, the Hercules vertical-sync bit and ID bits, and empty ports. A copy of the
// programs' detection procedure then shows that these answers lead to the expected
// primary and secondary adapters.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <algorithm>
#include <iterator>

#include "pc/video/profiles.h"
#include "machine_fixture.h"

namespace lumi::pc {
namespace {

using testing::VideoMachine;

// The 6845 check: write the cursor-low register and read it back.
bool crtcAnswers(Bus& bus, uint16_t port) {
  // Selects register 0x0F through the index port, so the reads and writes at port + 1 below all
  // reach that register. The index stays at 0x0F afterwards.
  bus.out8(port, 0x0F);
  const uint8_t old = bus.in8(static_cast<uint16_t>(port + 1));
  bus.out8(static_cast<uint16_t>(port + 1), 0x66);
  const uint8_t v = bus.in8(static_cast<uint16_t>(port + 1));
  // The old value goes back whether or not the test passes, so probing a live card leaves its
  // cursor where it was. An empty port reads 0xFF, which can't equal 0x66.
  bus.out8(static_cast<uint16_t>(port + 1), old);
  return v == 0x66;
}

// Bit 7 of 0x3BA changes within 32768 reads.
bool verticalSyncToggles(Bus& bus) {
  // Compares against the first reading, not a fixed level, so the loop may start inside or outside
  // a sync. A port that reads 0xFF throughout runs the full count and yields false.
  const uint8_t first = bus.in8(0x3BA) & 0x80;
  for (int i = 0; i < 32768; ++i) {
    if ((bus.in8(0x3BA) & 0x80) != first) return true;
  }
  return false;
}

// The defaulted comparison lets the tests compare whole entries; a zero subsystem marks a free
// slot in detect().
struct Entry {
  uint8_t subsystem = 0;  // adapter code
  uint8_t display = 0;    // display code
  bool operator==(const Entry&) const = default;
};

struct Pair {
  Entry primary;    // the adapter showing the current mode
  Entry secondary;  // the other one, or zero
};

// The programs' detection procedure, step by step.
Pair detect(VideoMachine& m) {
  // Indexed by the low four bits of the EGA information's CL, halved: 9 gives index 4 and display
  // 3, 7 gives index 3 and display 2, 11 gives index 5 and display 1.
  static constexpr uint8_t kSwitchDisplay[8] = {2, 3, 1, 2, 3, 1, 0, 0};
  // Indexed by display combination code: 8 gives {6, 5} and 12 gives {5, 5}. Codes with no entry,
  // and those above 12, come out as zero.
  static constexpr Entry kCombination[13] = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {4, 3}, {4, 1}, {0, 0},
                                             {6, 4}, {6, 5}, {0, 0}, {5, 3}, {5, 4}, {5, 5}};
  auto fromCode = [](uint8_t code) { return code <= 12 ? kCombination[code] : Entry{}; };
  Pair p;
  // Fills the primary while it is free, then the secondary, so the order of the probes below sets
  // the provisional order of the cards.
  auto store = [&p](Entry e) { (p.primary.subsystem == 0 ? p.primary : p.secondary) = e; };
  bool egaProbe = true, cgaProbe = true, monoProbe = true;

  const DisplayCombination dcc = m.bios->readDisplayCombination();
  if (dcc.al == 0x1A) {
    p.primary = fromCode(dcc.active);
    if (dcc.alternate != 0) p.secondary = fromCode(dcc.alternate);
    // The combination call already names both cards, so the port probes are needed only when one
    // of them is code 1.
    egaProbe = cgaProbe = monoProbe = false;
    for (Entry* e : {&p.primary, &p.secondary}) {
      // Code 1 can't tell an MDA from a Hercules, so the entry is emptied and the mono probe
      // refills the same slot. With mda+vga, {1, 1} is cleared from the primary while {6, 5} stays
      // secondary, and store() then finds the primary free.
      if (e->subsystem == 1) {
        *e = Entry{};
        monoProbe = true;
      }
    }
  }
  if (egaProbe) {
    const EgaInfo info = m.bios->egaInfo();
    // BL still holding 0x10 means that no EGA answered the call.
    if (info.bl != 0x10) {
      const uint8_t display = kSwitchDisplay[(info.cl & 15) / 2];
      // An EGA answers the 6845 test itself, at 0x3B4 with a mono display and at 0x3D4 otherwise.
      // The matching probe is switched off below so that the same card isn't stored twice.
      store(Entry{static_cast<uint8_t>(info.bl == 3 ? 4 : 3), display});
      (display == 1 ? monoProbe : cgaProbe) = false;
    }
  }
  if (cgaProbe && crtcAnswers(m.bus, 0x3D4)) store(Entry{2, 2});
  if (monoProbe && crtcAnswers(m.bus, 0x3B4)) {
    if (!verticalSyncToggles(m.bus)) {
      store(Entry{1, 1});
    } else {
      const int id = (m.bus.in8(0x3BA) >> 4) & 7;
      // An InColor reads 5 here and so lands in the last branch.
      store(id == 0 ? Entry{128, 1} : id == 1 ? Entry{129, 1} : Entry{130, 3});
    }
  }
  // As signed bytes 128 to 130 turn negative, so Hercules cards pass the test below 5 and can be
  // swapped. Subsystems 5 and 6 fail it, which keeps the order the BIOS reported.
  if (p.secondary.subsystem != 0 && static_cast<int8_t>(p.primary.subsystem) < 5 &&
      static_cast<int8_t>(p.secondary.subsystem) < 5) {
    const bool monoMode = (m.bios->getMode().mode & 7) == 7;
    // For herc+cga the CGA was stored first; in mode 7 monoMode is true but the primary's display
    // is 2, so the two change places.
    if (monoMode != (p.primary.display == 1)) std::swap(p.primary, p.secondary);
  }
  return p;
}

// The combination codes count only when dccAl is 0x1A, and egaCl only when egaBl isn't 0x10;
// elsewhere their zeros are fillers that no test compares.
struct ProfileCase {
  const char* profile;
  uint8_t dccAl, dccActive, dccAlternate;  // AH=1A
  uint8_t egaBl, egaCl;                    // AH=12 BL=10
  bool crtc3D4, crtc3B4, syncToggles;      // port probes
  Entry primary, secondary;                // detection result
};

const ProfileCase kCases[] = {
    {"vga", 0x1A, 8, 0, 3, 9, true, false, false, {6, 5}, {0, 0}},
    {"mcga", 0x1A, 12, 0, 0x10, 0, true, false, false, {5, 5}, {0, 0}},
    {"ega", 0, 0, 0, 3, 9, true, false, false, {4, 3}, {0, 0}},
    {"ega64", 0, 0, 0, 0, 9, true, false, false, {3, 3}, {0, 0}},
    {"ega-on-cga-monitor", 0, 0, 0, 3, 7, true, false, false, {4, 2}, {0, 0}},
    {"ega-mono", 0, 0, 0, 3, 11, false, true, false, {4, 1}, {0, 0}},
    {"cga", 0, 0, 0, 0x10, 0, true, false, false, {2, 2}, {0, 0}},
    {"pcjr", 0, 0, 0, 0x10, 0, true, false, false, {2, 2}, {0, 0}},
    {"herc", 0, 0, 0, 0x10, 0, false, true, true, {128, 1}, {0, 0}},
    {"herc-plus", 0, 0, 0, 0x10, 0, false, true, true, {129, 1}, {0, 0}},
    {"incolor", 0, 0, 0, 0x10, 0, false, true, true, {130, 3}, {0, 0}},
    {"mda", 0, 0, 0, 0x10, 0, false, true, false, {1, 1}, {0, 0}},
    {"mda+cga", 0, 0, 0, 0x10, 0, true, true, false, {1, 1}, {2, 2}},
    {"mda+ega", 0, 0, 0, 3, 9, true, true, false, {1, 1}, {4, 3}},
    {"mda+vga", 0x1A, 1, 8, 3, 9, true, true, false, {1, 1}, {6, 5}},
    {"herc+cga", 0, 0, 0, 0x10, 0, true, true, true, {128, 1}, {2, 2}},
    {"vga+mda", 0x1A, 8, 1, 3, 9, true, true, false, {6, 5}, {1, 1}},
    {"cga+herc", 0, 0, 0, 0x10, 0, true, true, true, {2, 2}, {128, 1}},
    {"unknown", 0, 0, 0, 0x10, 0, false, false, false, {0, 0}, {0, 0}},
};

class ProfileProbes : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileProbes, ProbesAnswerAsTheCardsDo) {
  const ProfileCase& c = GetParam();
  VideoMachine m(c.profile);
  const DisplayCombination dcc = m.bios->readDisplayCombination();
  EXPECT_EQ(dcc.al, c.dccAl);
  if (c.dccAl == 0x1A) {
    EXPECT_EQ(dcc.active, c.dccActive);
    EXPECT_EQ(dcc.alternate, c.dccAlternate);
  }
  const EgaInfo ega = m.bios->egaInfo();
  EXPECT_EQ(ega.bl, c.egaBl);
  if (c.egaBl != 0x10) {
    EXPECT_EQ(ega.cl, c.egaCl);
  }
  EXPECT_EQ(crtcAnswers(m.bus, 0x3D4), c.crtc3D4);
  EXPECT_EQ(crtcAnswers(m.bus, 0x3B4), c.crtc3B4);
  EXPECT_EQ(verticalSyncToggles(m.bus), c.syncToggles);
}

TEST_P(ProfileProbes, DetectionFindsTheExpectedPair) {
  const ProfileCase& c = GetParam();
  // Uses its own machine, so clock time and register writes from the other test's probes can't
  // affect the result.
  VideoMachine m(c.profile);
  const Pair p = detect(m);
  EXPECT_EQ(p.primary, c.primary);
  EXPECT_EQ(p.secondary, c.secondary);
}

INSTANTIATE_TEST_SUITE_P(AllProfiles, ProfileProbes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& pinfo) {
                           // GoogleTest rejects '-' and '+' in parameter names. Two profiles
                           // differing only in those characters would collide after the
                           // replacement.
                           std::string n = pinfo.param.profile;
                           for (char& ch : n) {
                             if (ch == '-' || ch == '+') ch = '_';
                           }
                           return n;
                         });

TEST(Profiles, EveryNameHasACaseAndUnknownNamesFail) {
  const auto names = profileNames();
  EXPECT_EQ(names.front(), "vga");
  // Together with the lookup in the loop, equal sizes make names and cases match one to one,
  // provided no name repeats.
  EXPECT_EQ(names.size(), std::size(kCases));
  for (const std::string& n : names) {
    EXPECT_NE(findProfile(n), nullptr);
    EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases),
                            [&n](const ProfileCase& c) { return n == c.profile; }))
        << n;
  }
  EXPECT_EQ(findProfile("vga2"), nullptr);
  EXPECT_EQ(findProfile(""), nullptr);
}

TEST(Detection, HerculesIdBitsAndEmptyPorts) {
  VideoMachine herc("herc-plus");
  EXPECT_EQ((herc.bus.in8(0x3BA) >> 4) & 7, 1);
  EXPECT_EQ(herc.bus.in8(0x3DA), 0xFF);  // no colour card
  EXPECT_EQ(herc.bus.in8(0x3D5), 0xFF);
  VideoMachine incolor("incolor");
  EXPECT_EQ((incolor.bus.in8(0x3BA) >> 4) & 7, 5);
  VideoMachine cga("cga");
  EXPECT_EQ(cga.bus.in8(0x3BA), 0xFF);
  EXPECT_EQ(cga.bus.read8(0xB0000), 0xFF);  // no mono memory either
  VideoMachine plain("unknown");
  for (uint16_t port : {0x3B4, 0x3B5, 0x3BA, 0x3C0, 0x3C2, 0x3C5, 0x3D4, 0x3D5, 0x3DA}) {
    EXPECT_EQ(plain.bus.in8(port), 0xFF) << std::hex << port;
  }
}

TEST(Detection, DualScreenPrimaryFollowsTheCurrentMode) {
  // herc+cga starts in mode 7 on the Hercules card; after mode 3 on the CGA the CGA leads.
  VideoMachine m("herc+cga");
  m.useMono(false);
  m.bios->setMode(3);
  // The CGA is probed first and mode 3 isn't monochrome, so detect() leaves the order as stored.
  const Pair p = detect(m);
  EXPECT_EQ(p.primary, (Entry{2, 2}));
  EXPECT_EQ(p.secondary, (Entry{128, 1}));
}

TEST(Detection, MonochromeEgaMemoryDecidesTheSubsystem) {
  AdapterSpec ega;
  ega.kind = CardKind::Ega;
  ega.monitor = Monitor::Mono;
  // 11 / 2 is index 5, a mono display. With 64 KB the result is subsystem 3, where the ega-mono
  // profile, whose BL is 3, gives 4.
  ega.switches = 11;
  ega.memoryKb = 64;
  VideoMachine m(std::vector<AdapterSpec>{ega});
  EXPECT_EQ(detect(m).primary, (Entry{3, 1}));
}

}  // namespace
}  // namespace lumi::pc

// The cards' fast ways through runs of writes (whole rows into chain-4 memory, a row
// into the planes the map mask picks, a row of one CGA bank, a driver row read from
// ordinary memory) against the byte-by-byte way, over random card states and writes:
// both leave the same memory, latches and registers, charge the same time and call
// the clock's listener at the same moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "machine_fixture.h"
#include "pc/video/cga.h"
#include "pc/video/driver_card.h"
#include "pc/video/ega_vga.h"

namespace lumi::pc {
namespace {

using testing::VideoMachine;

// Two machines alike, the second without the fast ways.
struct Pair {
  explicit Pair(const std::string& profile) : fast(profile), slow(profile) { slow.bus.setFastWrites(false); }
  template <typename F>
  void both(F f) {
    f(fast);
    f(slow);
  }
  VideoMachine fast;
  VideoMachine slow;
};

// A value that is mostly one of the usual ones, now and then anything.
uint8_t usually(std::mt19937& rng, std::initializer_list<uint8_t> usual) {
  if (rng() % 4 == 0) return static_cast<uint8_t>(rng());
  return *(usual.begin() + rng() % usual.size());
}

void expectSameEgaVga(VideoMachine& a, VideoMachine& b) {
  auto& x = static_cast<EgaVgaCard&>(*a.cards.front());
  auto& y = static_cast<EgaVgaCard&>(*b.cards.front());
  EXPECT_EQ(x.latches(), y.latches());
  EXPECT_EQ(x.sequencer(), y.sequencer());
  EXPECT_EQ(x.graphics(), y.graphics());
  EXPECT_EQ(x.attribute(), y.attribute());
  EXPECT_EQ(x.crtcRegs(), y.crtcRegs());
  EXPECT_EQ(x.miscOutput(), y.miscOutput());
  for (int p = 0; p < 4; ++p) {
    for (uint32_t off = 0; off < 0x10000; ++off) {
      if (x.plane(p, off) != y.plane(p, off)) {
        ADD_FAILURE() << "plane " << p << " offset " << off;
        return;
      }
    }
  }
}

TEST(FastWrites, EgaVgaRunsLeaveWhatByteByByteLeaves) {
  std::mt19937 rng(32);
  for (const char* profile : {"vga", "ega", "ega64"}) {
    SCOPED_TRACE(profile);
    for (const uint8_t mode : {0x13, 0x12, 0x10, 0x0D, 0x03}) {
      Pair m(profile);
      // Every plane full of its own bytes, so that a write that touched the wrong byte
      // of a plane would show.
      std::vector<uint8_t> fill(0x13000);
      for (auto& b : fill) b = static_cast<uint8_t>(rng());
      m.both([&](VideoMachine& v) {
        v.bios->setMode(mode);
        v.bus.out8(0x3C4, 4);
        v.bus.out8(0x3C5, 0x06);
        for (uint8_t plane = 0; plane < 4; ++plane) {
          v.bus.out8(0x3C4, 2);
          v.bus.out8(0x3C5, static_cast<uint8_t>(1u << plane));
          v.bus.writeBlock(0xA0000, fill.data() + plane * 0x1000, 0xF000);
        }
      });
      for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " step " << step);
        // A card state: half the time a plain write (write mode 0, no rotation, function,
        // set/reset or bit mask) as the writers and the BIOS leave it, else anything.
        const bool plain = rng() % 2 == 0;
        const uint8_t seqRegs[][2] = {{2, usually(rng, {0x0F, 0x0F, 0x0F, 0x01, 0x02, 0x04, 0x08, 0x05})},
                                      {4, usually(rng, {0x0E, 0x06, 0x02, 0x0A})}};
        const uint8_t gcRegs[][2] = {
            {0, usually(rng, {0x00, 0x0F})},
            {1, plain ? uint8_t{0} : usually(rng, {0x00, 0x0F, 0x03})},
            {3, plain ? uint8_t{0} : usually(rng, {0x00, 0x08, 0x10, 0x18, 0x03})},
            {4, usually(rng, {0, 1, 2, 3})},
            {5, static_cast<uint8_t>(usually(rng, {0x00, 0x40, 0x10, 0x01, 0x02, 0x03}) & (plain ? 0xFC : 0xFF))},
            {8, plain ? uint8_t{0xFF} : usually(rng, {0xFF, 0x80, 0x0F})}};
        const uint8_t misc = static_cast<uint8_t>(rng() % 8 == 0 ? (rng() & 0x0C) | 0x01 : 0xFF);
        // The latches from a read somewhere, then a run of bytes from a random place,
        // now and then written twice (a plain write of the same bytes changes nothing).
        const uint32_t readAt = 0xA0000 + rng() % 0x20000;
        const uint32_t at = 0xA0000 + rng() % 0x20000;
        const uint32_t n = rng() % 3 == 0 ? rng() % 8 : rng() % 700;
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
        const int times = rng() % 4 == 0 ? 2 : 1;
        std::vector<bool> changed[2];
        m.both([&](VideoMachine& v) {
          for (const auto& r : seqRegs) {
            v.bus.out8(0x3C4, r[0]);
            v.bus.out8(0x3C5, r[1]);
          }
          for (const auto& r : gcRegs) {
            v.bus.out8(0x3CE, r[0]);
            v.bus.out8(0x3CF, r[1]);
          }
          if (misc != 0xFF) {
            v.bus.out8(0x3CE, 6);
            v.bus.out8(0x3CF, misc);
          }
          v.bus.read8(readAt);
          for (int t = 0; t < times; ++t) {
            const uint64_t before = v.cards.front()->generation();
            v.bus.writeBlock(at, bytes.data(), n);
            changed[&v == &m.slow].push_back(v.cards.front()->generation() != before);
          }
        });
        EXPECT_EQ(changed[0], changed[1]);
        if (::testing::Test::HasFailure()) return;
        expectSameEgaVga(m.fast, m.slow);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}


TEST(FastWrites, CgaRunsChargeAndShowWhatByteByByteDoes) {
  std::mt19937 rng(4);
  for (const char* profile : {"cga", "pcjr"}) {
    SCOPED_TRACE(profile);
    Pair m(profile);
    // A listener that wants to hear of the time every so often, as a front end does.
    std::vector<uint64_t> heard[2];
    m.both([&](VideoMachine& v) {
      std::vector<uint64_t>& log = heard[&v == &m.slow];
      Clock& clock = v.clock;
      clock.setListener([&log, &clock](uint64_t now) {
        log.push_back(now);
        clock.setQuietUntil(now + 100000 + (now / 1000 % 7) * 150000);
      });
    });
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(step);
      // Graphics, 80-column text on screen (snow), 40-column text, or the PCjr's modes.
      const uint8_t mode = usually(rng, {0x0A, 0x0E, 0x1E, 0x29, 0x09, 0x28, 0x21});
      const uint64_t wait = rng() % 3 == 0 ? rng() % 20000000 : 0;
      const uint32_t at = 0xB8000 + rng() % 0x8000;
      const uint32_t n = rng() % 3 == 0 ? rng() % 8 : rng() % 200;
      std::vector<uint8_t> bytes(n);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng() % 2 == 0 ? 0x55 : rng());
      std::vector<bool> changed[2];
      m.both([&](VideoMachine& v) {
        v.bus.out8(0x3D8, mode);
        v.clock.charge(wait);
        for (int t = 0; t < 2; ++t) {
          const uint64_t before = v.cards.front()->generation();
          v.bus.writeBlock(at, bytes.data(), n);
          changed[&v == &m.slow].push_back(v.cards.front()->generation() != before);
        }
      });
      EXPECT_EQ(changed[0], changed[1]);
      const auto& a = static_cast<CgaCard&>(*m.fast.cards.front());
      const auto& b = static_cast<CgaCard&>(*m.slow.cards.front());
      EXPECT_EQ(m.fast.clock.now(), m.slow.clock.now());
      EXPECT_EQ(a.snowCount(), b.snowCount());
      EXPECT_EQ(heard[0], heard[1]);
      const uint32_t size = a.pcjr() ? CgaCard::kPcjrSize : CgaCard::kSize;
      EXPECT_TRUE(std::equal(a.memory(), a.memory() + size, b.memory()));
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(heard[0].size(), 100u);
  }
}

// A run through the bus reaches memory and every card as its bytes written one by one
// do: runs over several pages of one card, from one card onto another or none, from
// ordinary memory into the video region, into the ROM and around the 1 MiB wrap.
TEST(FastWrites, BusRunsLandWhereTheirBytesLand) {
  std::mt19937 rng(7);
  for (const char* profile : {"mda+vga", "herc+cga", "mda+ega"}) {
    SCOPED_TRACE(profile);
    VideoMachine runs(profile);
    VideoMachine bytes(profile);
    for (const uint8_t mode : {0x13, 0x12, 0x04, 0x03}) {
      for (VideoMachine* v : {&runs, &bytes}) {
        v->useMono(false);
        v->bios->setMode(mode);
      }
      for (int step = 0; step < 40; ++step) {
        const uint32_t starts[] = {0xA0000, 0x9F000, 0xAF000, 0xB0000, 0xB7000, 0xBF000, 0xFF000};
        const uint32_t at = starts[rng() % std::size(starts)] + rng() % 0x2000;
        const uint32_t n = rng() % 3 == 0 ? rng() % 16 : rng() % 0x3000;
        std::vector<uint8_t> data(n);
        for (auto& b : data) b = static_cast<uint8_t>(rng());
        runs.bus.writeBlock(at, data.data(), n);
        for (uint32_t i = 0; i < n; ++i) bytes.bus.write8(at + i, data[i]);
      }
      SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
      EXPECT_EQ(runs.bus.activity(), bytes.bus.activity());
      EXPECT_EQ(runs.clock.now(), bytes.clock.now());
      for (uint32_t a = 0; a < 0x10000; ++a) {
        if (*runs.bus.ram(0x90000 + a) != *bytes.bus.ram(0x90000 + a) || *runs.bus.ram(a) != *bytes.bus.ram(a)) {
          ADD_FAILURE() << "memory at " << a;
          break;
        }
      }
      for (size_t c = 0; c < runs.cards.size(); ++c) {
        EXPECT_EQ(runs.render(c).pixels, bytes.render(c).pixels) << "card " << c;
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(FastWrites, DriverRowsReadWhatByteByByteReads) {
  Pair m("vga");
  DriverCard fast(m.fast.bus);
  DriverCard slow(m.slow.bus);
  const FarPtr image{0x1000, 0};
  const std::vector<uint8_t> bytes = buildDriverImage({{640, 480, 256, 6, 0, 8, 1}, {640, 480, 16, 6, 0, 8, 1}});
  std::mt19937 rng(12);
  m.both([&](VideoMachine& v) {
    v.bios->setMode(0x13);
    v.bus.writeBlock(image.linear(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Rows from the top of ordinary memory run on into the card's.
    for (uint32_t a = 0x9F000; a < 0xA1000; ++a) v.bus.write8(a, static_cast<uint8_t>(a * 7 + (a >> 8)));
  });
  for (const uint16_t mode : {0, 1}) {
    for (DriverCard* card : {&fast, &slow}) {
      DriverCall init;
      init.function = drvfn::kInit;
      DriverCall set;
      set.function = static_cast<uint16_t>(drvfn::kSetMode + mode);
      card->call(image, init);
      card->call(image, set);
    }
    for (int step = 0; step < 200; ++step) {
      DriverCall c;
      c.function = drvfn::kPutRow;
      c.data = FarPtr::fromLinear(rng() % 2 ? 0x9F000 + rng() % 0x1800 : rng() % 0x9F000);
      c.row = static_cast<uint16_t>(rng() % 500);
      c.column = static_cast<uint16_t>(rng() % 700);
      c.count = static_cast<uint16_t>(rng() % 800);
      fast.call(image, c);
      slow.call(image, c);
    }
    host::Frame a, b;
    fast.render(a);
    slow.render(b);
    EXPECT_EQ(a.pixels, b.pixels) << "mode " << mode;
    EXPECT_EQ(fast.rowsPut(), slow.rowsPut());
  }
}

}  // namespace
}  // namespace lumi::pc

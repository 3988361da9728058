// Keyboard BIOS: the key buffer and flags as a program finds them in the BIOS data area.
#include "pc/keyboard/keyboard_bios.h"

#include <gtest/gtest.h>

namespace lumi::pc {
namespace {

// Drives KeyboardBios through its calls and checks the outcome there and in the raw BIOS data
// area. The buffer is a ring of sixteen words at offsets 0x1E to 0x3C: head points at the next key
// to read, tail at the next free word. Equal pointers mean empty, so one word stays unused and
// fifteen keys fit. powerOn comes before any other use, as it sets both pointers to 0x1E and
// clears the flags.
constexpr uint32_t kFlags = bda::kBase + bda::kKbdFlags;
constexpr uint32_t kHead = bda::kBase + bda::kKbdHead;
constexpr uint32_t kTail = bda::kBase + bda::kKbdTail;

class KeyboardBiosTest : public ::testing::Test {
 protected:
  KeyboardBiosTest() {
    bios.powerOn();
  }
  uint16_t head() { return bus.read16(kHead); }
  uint16_t tail() { return bus.read16(kTail); }

  // The order of these members matters: bus is built on clock and bios on bus, so each has to be
  // declared before the one that uses it.
  Clock clock{ClockKind::Virtual, DateTime{}};
  Bus bus{clock};
  int idleCalls = 0;
  int pumpCalls = 0;
  KeyboardBios bios{bus, {[this] { ++pumpCalls; }, [this] { ++idleCalls; }}};
};

TEST_F(KeyboardBiosTest, HoldsFifteenKeysInOrderAndRefusesTheSixteenth) {
  EXPECT_EQ(head(), 0x1E);
  EXPECT_EQ(tail(), 0x1E);
  for (uint8_t i = 0; i < 15; ++i) {
    EXPECT_FALSE(bios.full()) << int{i};
    ASSERT_TRUE(bios.press(0x10 + i, 'a' + i)) << int{i};
  }
  EXPECT_TRUE(bios.full());
  EXPECT_FALSE(bios.press(0x01, 0x1B));
  EXPECT_EQ(head(), 0x1E);
  EXPECT_EQ(tail(), 0x3C);
  EXPECT_EQ(bios.buffered(), 15);
  // The first key sits in the first buffer word, scan in the high byte.
  EXPECT_EQ(bus.read16(bda::kBase + 0x1E), 0x1061);
  for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(bios.readKey(), (0x10 + i) << 8 | ('a' + i));
  EXPECT_EQ(head(), 0x3C);
  EXPECT_EQ(bios.buffered(), 0);
}

TEST_F(KeyboardBiosTest, PointersWrapAroundTheEndOfTheBuffer) {
  for (int i = 0; i < 12; ++i) {
    bios.press(0x39, ' ');
    bios.readKey();
  }
  // Twelve keys of two bytes each put the head at 0x36. Of the next fifteen, the first four fill
  // 0x36 to 0x3C and the fifth goes to 0x1E.
  EXPECT_EQ(head(), 0x1E + 24);
  for (uint8_t i = 0; i < 15; ++i) {
    EXPECT_FALSE(bios.full()) << int{i};
    ASSERT_TRUE(bios.press(0x02 + i, '1' + i));
  }
  EXPECT_TRUE(bios.full());
  EXPECT_FALSE(bios.press(0x02, '1'));
  // Tail wrapped past 0x3C back to the start and stops one word behind the head.
  EXPECT_EQ(tail(), 0x1E + 22);
  EXPECT_EQ(bus.read16(bda::kBase + 0x3C), (0x02 + 3) << 8 | ('1' + 3));
  EXPECT_EQ(bus.read16(bda::kBase + 0x1E), (0x02 + 4) << 8 | ('1' + 4));
  for (uint8_t i = 0; i < 15; ++i) EXPECT_EQ(bios.readKey() & 0xFF, '1' + i);
  EXPECT_EQ(head(), tail());
}

TEST_F(KeyboardBiosTest, PeekLeavesTheKeyAndIdlesOnlyWhenEmpty) {
  EXPECT_EQ(bios.peekKey(), std::nullopt);
  EXPECT_EQ(idleCalls, 1);
  EXPECT_EQ(pumpCalls, 1);
  bios.press(0x1C, 0x0D);
  EXPECT_EQ(bios.peekKey(), 0x1C0D);
  EXPECT_EQ(bios.peekKey(), 0x1C0D);
  EXPECT_EQ(idleCalls, 1);
  EXPECT_EQ(bios.readKey(), 0x1C0D);
  EXPECT_EQ(bios.peekKey(), std::nullopt);
}

TEST(KeyboardBiosWait, ReadKeyIdlesUntilThePumpDeliversAKey) {
  Clock clock{ClockKind::Virtual, DateTime{}};
  Bus bus{clock};
  KeyboardBios* self = nullptr;
  int idle = 0;
  KeyboardBios bios{bus,
                    {[&] {
                       // The pump runs before the idle hook in each round, so it finds idle at 0,
                       // 1 and 2 without acting and delivers Esc at 3. The pointer is needed
                       // because the hook is written before the keyboard exists.
                       if (idle == 3) self->press(0x01, 0x1B);
                     },
                     [&] { ++idle; }}};
  self = &bios;
  bios.powerOn();
  EXPECT_EQ(bios.readKey(), 0x011B);
  EXPECT_EQ(idle, 3);
}

TEST(KeyboardBiosWait, ReadKeyWithoutAnIdleHookDoesNotHang) {
  Clock clock{ClockKind::Virtual, DateTime{}};
  Bus bus{clock};
  KeyboardBios bios{bus};
  bios.powerOn();
  // Without an idle hook nothing can bring a key while waiting, so readKey returns 0, which stands
  // for no key.
  EXPECT_EQ(bios.readKey(), 0);
}

TEST_F(KeyboardBiosTest, FlagsByteFollowsTogglesHoldsAndReleases) {
  using K = host::HostKey::Kind;
  struct Case {
    host::HostKey key;  // what the front end sends
    uint8_t flags;      // the flags byte afterwards
  };
  // The rows build on each other: Toggle flips a bit, Hold sets it, Release clears it. Releasing
  // Ctrl (0x04) turns 0x7E into 0x7A, and Close leaves the byte alone.
  const Case cases[] = {
      {{K::Toggle, 0, 0, kbd::kCapsLock}, 0x40},
      {{K::Toggle, 0, 0, kbd::kNumLock}, 0x60},
      {{K::Hold, 0, 0, kbd::kLeftShift}, 0x62},
      {{K::Hold, 0, 0, kbd::kCtrl}, 0x66},
      {{K::Hold, 0, 0, kbd::kAlt}, 0x6E},
      {{K::Toggle, 0, 0, kbd::kScrollLock}, 0x7E},
      {{K::Release, 0, 0, kbd::kCtrl}, 0x7A},
      {{K::Hold, 0, 0, kbd::kRightShift}, 0x7B},
      {{K::Release, 0, 0, kbd::kLeftShift}, 0x79},
      {{K::Toggle, 0, 0, kbd::kCapsLock}, 0x39},
      {{K::Toggle, 0, 0, kbd::kInsert}, 0xB9},
      {{K::Close, 0, 0, 0}, 0xB9},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(bios.apply(c.key));
    EXPECT_EQ(bus.read8(kFlags), c.flags);
    EXPECT_EQ(bios.shiftFlags(), c.flags);
  }
  EXPECT_EQ(bios.buffered(), 0);
  bios.powerOn();
  EXPECT_EQ(bus.read8(kFlags), 0);
}

TEST_F(KeyboardBiosTest, InsKeyTogglesInsertStateOnlyWhenItGoesIn) {
  EXPECT_TRUE(bios.apply({host::HostKey::Kind::Press, 0x52, 0, 0}));
  EXPECT_EQ(bus.read8(kFlags), 0x80);
  bios.press(0x52, 0);
  EXPECT_EQ(bus.read8(kFlags), 0x00);
  bios.press(0x52, '0');  // keypad 0 under Num Lock types a digit
  EXPECT_EQ(bus.read8(kFlags), 0x00);
  while (bios.press(0x39, ' ')) {
  }
  // With the buffer full the key is refused, and the insert bit must not flip for a key the
  // program will not see.
  EXPECT_FALSE(bios.apply({host::HostKey::Kind::Press, 0x52, 0, 0}));
  EXPECT_EQ(bus.read8(kFlags), 0x00);
  EXPECT_EQ(bios.readKey(), 0x5200);
}

TEST_F(KeyboardBiosTest, PointersScribbledOverByAProgramGiveAnEmptyBuffer) {
  bios.press(0x1E, 'a');
  // Far out of range, odd, one word past the end, and zero: each makes the keyboard drop what was
  // buffered and start again empty.
  for (uint16_t bad : {uint16_t{0x1234}, uint16_t{0x1F}, uint16_t{0x3E}, uint16_t{0}}) {
    bus.write16(kHead, bad);
    EXPECT_EQ(bios.peekKey(), std::nullopt) << bad;
    EXPECT_TRUE(bios.press(0x30, 'b'));
    EXPECT_EQ(bios.readKey(), 0x3062);
  }
}

}  // namespace
}  // namespace lumi::pc

// The keyboard unit over the BIOS: key translation, the queue and its limits.
#include "textscreen/keyboard.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace lumi::textscreen {
namespace {

using testing::Started;

TEST(TranslateKey, FollowsTheTable) {
  struct Case {
    uint8_t c, s;    // BIOS character and scan code
    uint8_t code;    // key code
  };
  const Case cases[] = {
      {'a', 0x1E, 'a'}, {5, 0x12, 5},      {'+', 0x4E, 13},   {'+', 0x0D, '+'},
      {0, 0x0F, 9},     {0, 0x47, 128},    {0, 0x48, 5},      {0, 0x49, 18},
      {0, 0x4B, 19},    {0, 0x4C, '5'},    {0, 0x4D, 4},      {0, 0x4F, 129},
      {0, 0x50, 24},    {0, 0x51, 3},      {0, 0x53, 127},    {0, 0x73, 1},
      {0, 0x74, 6},     {0, 0x84, 133},    {0, 0x10, 146},    {0, 0x19, 155},
      {0, 0x1E, 156},   {0, 0x26, 164},    {0, 0x2C, 165},    {0, 0x32, 171},
      {0, 0x3B, 172},   {0, 0x44, 181},    {0, 0x54, 182},    {0, 0x71, 211},
      {0, 0x75, 130},   {0, 0x77, 132},    {0, 0x78, 134},    {0, 0x83, 145},
      {0, 0x85, 255},   {0, 0x52, 255},    {0, 0x1A, 255},    {0, 0x45, 255},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TranslateKey(k.c, k.s), k.code) << "char " << int(k.c) << " scan " << int(k.s);
  }
}

TEST(KeyQueue, KeysFromTheBiosAreTranslatedQueuedAndTaken) {
  pc::MachineConfig c = Started::config("vga");
  c.keys = pc::parseKeyScript("wait:10 Up Plus F10 Ins \"x\"");
  Started s(c);
  s.machine->clock().wait(20 * pc::kNsPerMs);
  ASSERT_TRUE(PollKeys(s.ts));
  std::string got;
  while (PollKeys(s.ts)) {
    WaitKey(s.ts);
    got.push_back(static_cast<char>(s.ts.keys.lastKey));
  }
  // Ins gives no code; the arrow is the same code as Ctrl-E.
  EXPECT_EQ(got, std::string("\x05\x0D\xB5x"));
}

TEST(KeyQueue, HoldsAt255AndWrapsAround) {
  Started s(Started::config("vga"));
  KeyboardUnit& k = s.ts.keys;
  k.head = k.tail = 200;  // so the ring wraps
  PushKeys(s.ts, std::string(300, 'k'));
  EXPECT_EQ(static_cast<uint8_t>(k.tail - k.head), 255);
  // A pushed "Quit" on a full queue must not make it look empty.
  PushKeys(s.ts, "Quit");
  EXPECT_TRUE(PollKeys(s.ts));
  // A key from the BIOS does not fit either.
  s.machine->keyboard().press(0x1E, 'a');
  PollKeys(s.ts);
  EXPECT_EQ(static_cast<uint8_t>(k.tail - k.head), 255);
  int taken = 0;
  while (PollKeys(s.ts)) {
    WaitKey(s.ts);
    ++taken;
  }
  EXPECT_EQ(taken, 255);
}

TEST(KeyQueue, FlushDropsQueuedAndBiosKeysAndPushMakesAKeyWait) {
  Started s(Started::config("vga"));
  PushKeys(s.ts, "ab");
  s.machine->keyboard().press(0x2E, 'c');
  FlushKeys(s.ts);
  EXPECT_FALSE(PollKeys(s.ts));
  EXPECT_EQ(s.machine->keyboard().buffered(), 0);
  PushKeys(s.ts, "Quit");
  EXPECT_TRUE(PollKeys(s.ts));
  WaitKey(s.ts);
  EXPECT_EQ(s.ts.keys.lastKey, 'Q');
}

TEST(KeyQueue, IdleHandlerRunsOncePerPoll) {
  Started s(Started::config("vga"));
  int calls = 0;
  SetIdleHandler(s.ts, [&] { ++calls; });
  PollKeys(s.ts);
  s.machine->keyboard().press(0x1E, 'a');
  PollKeys(s.ts);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace lumi::textscreen

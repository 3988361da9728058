// Key scripts: what each token types, where errors point, and how the feeder paces keys
// into the BIOS buffer as machine time passes.
#include "pc/keyboard/keyscript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pc/keyboard/keyboard_bios.h"

namespace lumi::pc {
namespace {

using Kind = host::HostKey::Kind;

// Follows keys from script text to the BIOS buffer. parseKeyScript turns text into a list of key
// and wait steps or throws an error that names the place; KeyFeeder holds such a list and, at each
// pump, hands the keys due by the given machine time to KeyboardBios. The parser tests look at the
// steps directly, the feeder tests pump by hand at chosen times, and the last test hooks the
// feeder to the keyboard so that the program's own polling moves the clock.
host::HostKey onlyKey(std::string_view script) {
  const auto steps = parseKeyScript(script);
  EXPECT_EQ(steps.size(), 1u) << script;
  // EXPECT_EQ lets the function go on, so a wrong count has to return here before steps[0] is
  // touched.
  if (steps.size() != 1) return {};
  EXPECT_EQ(steps[0].kind, KeyStep::Kind::Key) << script;
  return steps[0].key;
}

TEST(KeyScriptParse, NamesTypeTheirBiosKeys) {
  struct Case {
    std::string_view name;  // token
    uint8_t scan;           // BIOS scan code
    uint8_t ch;             // character
  };
  // Names match in any mix of case. Keys that type nothing have character 0, while Ctrl with a
  // letter keeps the letter's scan code and gives its place in the alphabet: Ctrl-C is 3 and
  // Ctrl-Z is 26.
  const Case cases[] = {
      {"Enter", 0x1C, 0x0D},     {"esc", 0x01, 0x1B},        {"TAB", 0x0F, 0x09},
      {"Shift-Tab", 0x0F, 0},    {"Backspace", 0x0E, 0x08},  {"Del", 0x53, 0},
      {"Ins", 0x52, 0},          {"Home", 0x47, 0},          {"End", 0x4F, 0},
      {"Up", 0x48, 0},           {"Down", 0x50, 0},          {"Left", 0x4B, 0},
      {"Right", 0x4D, 0},        {"PgUp", 0x49, 0},          {"pgdn", 0x51, 0},
      {"F1", 0x3B, 0},           {"f10", 0x44, 0},           {"Shift-F1", 0x54, 0},
      {"Ctrl-F1", 0x5E, 0},      {"Alt-F10", 0x71, 0},       {"Ctrl-Left", 0x73, 0},
      {"Ctrl-Right", 0x74, 0},   {"Ctrl-End", 0x75, 0},      {"Ctrl-PgDn", 0x76, 0},
      {"Ctrl-Home", 0x77, 0},    {"Ctrl-PgUp", 0x84, 0},     {"Ctrl-A", 0x1E, 1},
      {"Ctrl-C", 0x2E, 3},       {"ctrl-y", 0x15, 25},       {"Ctrl-Z", 0x2C, 26},
      {"Ctrl-F", 0x21, 6},       {"Alt-X", 0x2D, 0},         {"Alt-Q", 0x10, 0},
      {"Alt-1", 0x78, 0},        {"Alt-9", 0x80, 0},         {"Alt-0", 0x81, 0},
      {"Alt--", 0x82, 0},        {"Alt-=", 0x83, 0},         {"Space", 0x39, ' '},
      {"Pad5", 0x4C, 0},         {"Plus", 0x4E, '+'},        {"Ctrl-Break", 0, 0},
  };
  for (const Case& c : cases) {
    const host::HostKey k = onlyKey(c.name);
    EXPECT_EQ(k.kind, Kind::Press) << c.name;
    EXPECT_EQ(k.scan, c.scan) << c.name;
    EXPECT_EQ(k.ch, c.ch) << c.name;
  }
}

TEST(KeyScriptParse, QuotedTextTypesEachCharacterWithItsUsKey) {
  // Three quoted strings make 7 + 2 + 3 = 12 keys; the spaces between them type nothing. A shifted
  // character is a single press with no Shift step around it. "é" is two UTF-8 bytes, and each
  // becomes a key with scan code 0 because no US key types it.
  const auto steps = parseKeyScript(R"("Ab 0!~?" "\"\\" "é#")");
  const std::vector<std::pair<uint8_t, uint8_t>> want = {
      {0x1E, 'A'}, {0x30, 'b'}, {0x39, ' '},  {0x0B, '0'},  {0x02, '!'}, {0x29, '~'},
      {0x35, '?'}, {0x28, '"'}, {0x2B, '\\'}, {0x00, 0xC3}, {0x00, 0xA9}, {0x04, '#'}};
  ASSERT_EQ(steps.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(steps[i].key.kind, Kind::Press) << i;
    EXPECT_EQ(steps[i].key.scan, want[i].first) << i;
    EXPECT_EQ(steps[i].key.ch, want[i].second) << i;
  }
  EXPECT_TRUE(parseKeyScript(R"("")").empty());
}

TEST(KeyScriptParse, FlagsWaitsSeparatorsAndComments) {
  // Commas, blanks, tabs and line ends all separate tokens, and a quote starts or ends one without
  // any separator. A comment runs to the end of its line, quotes included.
  const auto steps = parseKeyScript(
      "CapsLock,NumLock ScrollLock\tInsert  # toggles \"not text\"\n"
      "hold:Shift release:SHIFT hold:RShift hold:ctrl release:Alt\r\n"
      "wait:250,Esc\"x\"wait:0");
  struct Want {
    KeyStep::Kind step;  // key or wait
    Kind kind;           // key event kind
    uint8_t mask;        // flag bits
    uint64_t waitNs;     // wait length
  };
  const Want want[] = {
      {KeyStep::Kind::Key, Kind::Toggle, 0x40, 0},  {KeyStep::Kind::Key, Kind::Toggle, 0x20, 0},
      {KeyStep::Kind::Key, Kind::Toggle, 0x10, 0},  {KeyStep::Kind::Key, Kind::Toggle, 0x80, 0},
      {KeyStep::Kind::Key, Kind::Hold, 0x02, 0},    {KeyStep::Kind::Key, Kind::Release, 0x02, 0},
      {KeyStep::Kind::Key, Kind::Hold, 0x01, 0},    {KeyStep::Kind::Key, Kind::Hold, 0x04, 0},
      {KeyStep::Kind::Key, Kind::Release, 0x08, 0}, {KeyStep::Kind::Wait, Kind::Press, 0, 250 * kNsPerMs},
      {KeyStep::Kind::Key, Kind::Press, 0, 0},      {KeyStep::Kind::Key, Kind::Press, 0, 0},
      {KeyStep::Kind::Wait, Kind::Press, 0, 0},
  };
  ASSERT_EQ(steps.size(), std::size(want));
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, want[i].step) << i;
    if (steps[i].kind == KeyStep::Kind::Wait) {
      EXPECT_EQ(steps[i].waitNs, want[i].waitNs) << i;
    } else {
      EXPECT_EQ(steps[i].key.kind, want[i].kind) << i;
      EXPECT_EQ(steps[i].key.flagMask, want[i].mask) << i;
    }
  }
  // The table compares kinds and masks but not characters, so the two plain keys, Esc and x, are
  // told apart here.
  EXPECT_EQ(steps[10].key.ch, 0x1B);
  EXPECT_EQ(steps[11].key.ch, 'x');
}

TEST(KeyScriptParse, ErrorsQuoteTheTokenAndItsPlace) {
  struct Case {
    std::string_view script;  // bad script
    std::string_view quoted;  // token the message must quote
    std::string_view where;   // its position
  };
  // Lines and columns count from 1, and a bad escape is reported at its backslash, not at the
  // opening quote: in "ab\n" that is column 4. An unclosed string ends at the line break and
  // points to its opening quote. A wait too large for 64 bits is an error and does not wrap.
  const Case cases[] = {
      {"Enter Foo", "\"Foo\"", "line 1, column 7"},
      {"Enter\n  F11", "\"F11\"", "line 2, column 3"},
      {"Ctrl-1", "\"Ctrl-1\"", "line 1, column 1"},
      {"Alt-", "\"Alt-\"", "line 1, column 1"},
      {"wait:abc", "\"wait:abc\"", "line 1, column 1"},
      {"wait:", "\"wait:\"", "line 1, column 1"},
      {"wait:-5", "\"wait:-5\"", "line 1, column 1"},
      {"wait:99999999999999999999", "\"wait:99999999999999999999\"", "column 1"},
      {"Esc hold:Q", "\"hold:Q\"", "line 1, column 5"},
      {"release:", "\"release:\"", "line 1, column 1"},
      {"Esc \"abc\nEnter", "\"\"abc\"", "line 1, column 5"},
      {"\"ab\\n\"", "\"\\n\"", "line 1, column 4"},
      {"\"ab\\", "\"\\\"", "line 1, column 4"},
  };
  for (const Case& c : cases) {
    try {
      parseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(c.quoted), std::string::npos) << msg;
      EXPECT_NE(msg.find(c.where), std::string::npos) << msg;
    }
  }
}

TEST(KeyScriptParse, FileErrorsNameTheFile) {
  EXPECT_THROW(readKeyScriptFile("/nonexistent/keys.txt"), KeyScriptError);
  const std::string path = ::testing::TempDir() + "keyscript_test_keys.txt";
  {
    // The stream is a temporary, destroyed at the end of the statement, so the text is on disk
    // before the file is read.
    std::ofstream(path) << "# keys\n\"ok\" Enter\nBogus\n";
  }
  try {
    readKeyScriptFile(path);
    ADD_FAILURE() << "accepted";
  } catch (const KeyScriptError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(path), std::string::npos) << msg;
    EXPECT_NE(msg.find("\"Bogus\" at line 3, column 1"), std::string::npos) << msg;
  }
  {
    std::ofstream(path) << "\"ok\" Enter\n";
  }
  EXPECT_EQ(readKeyScriptFile(path).size(), 3u);
  std::remove(path.c_str());
}

TEST(KeyScriptParse, HelpFitsOneScreen) {
  std::istringstream help{std::string(keyScriptHelp())};
  int lines = 0;
  for (std::string line; std::getline(help, line); ++lines) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_GT(lines, 3);
  EXPECT_LE(lines, 24);
}

// A keyboard with a feeder, pumped by hand at chosen machine times.
class KeyFeederTest : public ::testing::Test {
 protected:
  KeyFeederTest() { bios.powerOn(); }
  void feed(std::string_view script) { feeder = KeyFeeder(parseKeyScript(script)); }
  // The time is absolute, not a step since the last pump, so calls in one test go forward.
  void pumpAtMs(uint64_t ms) { feeder.pump(ms * kNsPerMs, bios); }
  // The characters waiting in the BIOS buffer, taken out.
  std::string typed() {
    // buffered() is asked before each read because readKey on an empty buffer returns 0 here,
    // which would end up in the string as a character.
    std::string s;
    while (bios.buffered() > 0) s += static_cast<char>(bios.readKey() & 0xFF);
    return s;
  }

  Clock clock{ClockKind::Virtual, DateTime{}};
  Bus bus{clock};
  KeyboardBios bios{bus};
  KeyFeeder feeder;
};

TEST_F(KeyFeederTest, KeysArriveWhenTheWaitsSinceThePreviousKeyHavePassed) {
  feed("\"a\" wait:100 \"b\" wait:50 wait:50 \"c\" wait:30");
  EXPECT_EQ(feeder.nextDueNs(), 0u);
  pumpAtMs(0);
  EXPECT_EQ(typed(), "a");
  pumpAtMs(99);
  EXPECT_EQ(typed(), "");
  EXPECT_EQ(feeder.nextDueNs(), 100 * kNsPerMs);
  pumpAtMs(100);
  EXPECT_EQ(typed(), "b");
  pumpAtMs(150);
  pumpAtMs(199);
  EXPECT_EQ(typed(), "");
  pumpAtMs(200);
  EXPECT_EQ(typed(), "c");
  EXPECT_FALSE(feeder.exhausted());
  pumpAtMs(229);
  EXPECT_FALSE(feeder.exhausted());
  EXPECT_EQ(feeder.exhaustedAt(), 0u);
  pumpAtMs(500);
  EXPECT_TRUE(feeder.exhausted());
  // The script ends when its last wait runs out, 200 + 30 = 230 ms, and not at 500 ms when a pump
  // happens to notice it.
  EXPECT_EQ(feeder.exhaustedAt(), 230 * kNsPerMs);
  EXPECT_EQ(feeder.nextDueNs(), std::nullopt);
}

TEST_F(KeyFeederTest, AWaitCountsFromTheLateDeliveryOfTheKeyBeforeIt) {
  feed("wait:100 \"a\" wait:100 \"b\"");
  pumpAtMs(500);  // the machine was busy: "a" goes in late
  EXPECT_EQ(typed(), "a");
  // Counted from the script's own times, "b" would be due at 200 ms and would already be in. It is
  // due 100 ms after the real delivery at 500.
  pumpAtMs(599);
  EXPECT_EQ(typed(), "");
  pumpAtMs(600);
  EXPECT_EQ(typed(), "b");
  EXPECT_EQ(feeder.exhaustedAt(), 600 * kNsPerMs);
}

TEST_F(KeyFeederTest, KeysThatDoNotFitWaitForRoomAndAreNeverLost) {
  feed("\"abcdefghijklmnopqrst\" wait:10 \"!\"");
  pumpAtMs(0);
  EXPECT_EQ(bios.buffered(), 15);
  pumpAtMs(50);
  EXPECT_EQ(bios.buffered(), 15);
  std::string got;
  for (int i = 0; i < 3; ++i) got += static_cast<char>(bios.readKey() & 0xFF);
  // Fifteen of the twenty letters went in at first. Three reads make room for p, q and r, which
  // leaves s and t pending, and "!" cannot overtake them because its wait has not begun.
  pumpAtMs(60);  // room for three: the rest stays pending behind them
  EXPECT_EQ(bios.buffered(), 15);
  got += typed();
  pumpAtMs(70);  // the last two letters go in; the wait starts now
  got += typed();
  pumpAtMs(79);
  EXPECT_FALSE(feeder.exhausted());
  pumpAtMs(80);
  got += typed();
  EXPECT_EQ(got, "abcdefghijklmnopqrst!");
  EXPECT_EQ(feeder.exhaustedAt(), 80 * kNsPerMs);
}

TEST_F(KeyFeederTest, AnEmptyScriptIsUsedUpAtTimeZero) {
  feed("  # nothing\n");
  EXPECT_TRUE(feeder.exhausted());
  // Zero is also what exhaustedAt gives while steps remain, so exhausted() has to be asked first
  // to tell the two apart.
  EXPECT_EQ(feeder.exhaustedAt(), 0u);
  pumpAtMs(10);
  EXPECT_EQ(bios.buffered(), 0);
}

TEST(KeyFeederMachine, AProgramWaitingForAKeyGetsItAtItsMachineTime) {
  // Wired as a machine does: the pump hook feeds due keys, an empty poll costs 1 ms.
  Clock clock{ClockKind::Virtual, DateTime{}};
  Bus bus{clock};
  KeyFeeder feeder(parseKeyScript("wait:20 hold:Shift \"X\" release:Shift CapsLock"));
  KeyboardBios* self = nullptr;
  KeyboardBios bios{bus,
                    {[&] { feeder.pump(clock.now(), *self); }, [&] { clock.charge(kNsPerMs); }}};
  self = &bios;
  bios.powerOn();
  EXPECT_EQ(bios.readKey(), 0x2D58);
  // Twenty empty polls of 1 ms each bring the clock to exactly the scripted wait.
  EXPECT_EQ(clock.now(), 20 * kNsPerMs);
  // No wait stands between the last four steps, so one pump delivers them all. Shift is released
  // again before the program reads its X, and Caps Lock alone is left.
  EXPECT_EQ(bios.shiftFlags(), kbd::kCapsLock);
  EXPECT_TRUE(feeder.exhausted());
  EXPECT_EQ(feeder.exhaustedAt(), 20 * kNsPerMs);
}

}  // namespace
}  // namespace lumi::pc

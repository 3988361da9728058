// The CP437 table and UTF-8 encoder, checked against characters typed as UTF-8 here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/cp437.h"

namespace lumi::host {
namespace {

TEST(Cp437, CodesShowAsOnAPc) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x00, " "},  {0x01, "☺"}, {0x07, "•"}, {0x0D, "♪"}, {0x10, "►"}, {0x1F, "▼"},
      {0x20, " "},  {'A', "A"},  {'~', "~"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"},
      {0xA9, "⌐"},  {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"},
      {0xD9, "┘"},  {0xDB, "█"}, {0xDF, "▀"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"},
      {0xFA, "·"},  {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  // The cast makes a failure print the code as a number, since a uint8_t streams as a character.
  for (auto [code, text] : cases) EXPECT_EQ(cp437ToUtf8(code), text) << int(code);
}

TEST(Cp437, EveryCodeIsADistinctPrintableCharacter) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shows as a space, like 0x20, and would count as a repeat.
  for (int code = 1; code < 256; ++code) {
    char32_t cp = kCp437[static_cast<size_t>(code)];
    // Rules out the control ranges below 0x20 and from 0x7F to 0x9F; U+00A0, which 0xFF gives,
    // just passes.
    EXPECT_TRUE(cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0)) << "code " << code;
    EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats U+" << std::hex << uint32_t{cp};
  }
}

TEST(Cp437, Utf8Lengths) {
  // One case for each length from one to four bytes, then a surrogate and the first value past
  // U+10FFFF, which both become U+FFFD.
  const std::pair<char32_t, std::string> cases[] = {
      {0x41, "A"},          {0xE9, "\xC3\xA9"},        {0x2500, "\xE2\x94\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},                   {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (auto [cp, bytes] : cases) {
    std::string s;
    appendUtf8(s, cp);
    EXPECT_EQ(s, bytes) << std::hex << uint32_t{cp};
  }
}

}  // namespace
}  // namespace lumi::host

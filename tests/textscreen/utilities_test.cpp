// Counted-string and cell routines shared by both programs.
#include "textscreen/utilities.h"

#include <gtest/gtest.h>

namespace lumi::textscreen {
namespace {

// Checks the string, cell and hook helpers directly, with no machine. The string routines change
// their argument in place or return a new text, and the cell routines work on words with the
// character in the low byte and the attribute in the high byte.
TEST(Strings, TrimPadCaseAndRepeat) {
  struct Case {
    std::string in;   // input
    std::string trim; // after TrimRight
  };
  for (const Case& c : {Case{"", ""}, Case{"   ", ""}, Case{"ab  ", "ab"}, Case{" a b", " a b"}}) {
    std::string s = c.in;
    TrimRight(s);
    EXPECT_EQ(s, c.trim) << '"' << c.in << '"';
  }
  std::string longer = "abcdef";
  // A text already longer than the width is left whole, not cut.
  PadRight(longer, 3);
  EXPECT_EQ(longer, "abcdef");
  std::string shorter = "ab";
  PadRight(shorter, 5);
  EXPECT_EQ(shorter, "ab   ");
  std::string mixed = "c:\\pics\\a.gif";
  UpCaseText(mixed);
  EXPECT_EQ(mixed, "C:\\PICS\\A.GIF");
  EXPECT_EQ(LoCase('Q'), 'q');
  // The bracket comes right after Z in ASCII, so it tests the upper end of the letter range.
  EXPECT_EQ(LoCase('['), '[');
  // Counts are held to 0 to 255, the most a length byte can express.
  EXPECT_EQ(CharString(300, '=').size(), 255u);
  EXPECT_EQ(CharString(-1, '='), "");
  EXPECT_EQ(CharString(0, '='), "");
  EXPECT_EQ(Spaces(3), "   ");
}

TEST(Cells, TextOverCellsKeepsOrSetsTheAttribute) {
  uint16_t cells[4];
  FillWords(cells, 4, 0x4E20);
  // Attribute 0 keeps what the cell has, so 0x4E20 becomes 0x4E61; 0x17 replaces it.
  TextToCells("ab", cells, 0);
  EXPECT_EQ(cells[0], 0x4E61);
  EXPECT_EQ(cells[1], 0x4E62);
  EXPECT_EQ(cells[2], 0x4E20);
  TextToCells("z", cells + 3, 0x17);
  EXPECT_EQ(cells[3], 0x177A);
}

TEST(Hooks, NilHooksAreNotCalled) {
  EXPECT_FALSE(CallFuncIfSet(nullptr, nullptr));
  int calls = 0;
  CallIfSet(nullptr);
  CallIfSet([&] { ++calls; });
  // Comparing addresses proves that the argument reaches the hook unchanged.
  EXPECT_TRUE(CallFuncIfSet([&](void* arg) { return arg == &calls; }, &calls));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lumi::textscreen

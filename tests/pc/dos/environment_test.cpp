// The environment block and program segment prefix, as the programs find them in memory.
#include <string>
#include <vector>

#include "pc/dos/dos_fixture.h"

namespace lumi::pc {
namespace {

using namespace std::string_literals;

// Checks read the laid-out bytes back through the bus, so a test sees the memory a program would
// see and not just what Dos reports about itself.
class EnvironmentTest : public DosTest {
 protected:
  // Bytes of PC memory from a segment on.
  std::string bytes(uint16_t seg, uint32_t n) {
    std::string s(n, '\0');
    for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(bus_.read8(FarPtr{seg, 0} + i));
    return s;
  }
  // The environment strings, walked from the prefix's pointer as a program walks them.
  std::vector<std::string> walk(const Dos& dos, uint32_t* end = nullptr) {
    // The word at offset 2Ch of the prefix holds the environment's segment; the strings start at
    // offset 0 there.
    const uint16_t env = bus_.read16(FarPtr{dos.psp(), 0x2C});
    std::vector<std::string> strings;
    uint32_t at = 0;
    for (;;) {
      std::string s;
      while (uint8_t c = bus_.read8(FarPtr{env, 0} + at++)) s += static_cast<char>(c);
      // The offset has already moved past the zero that ended the loop, so end is the offset just
      // after the empty string: for "A=1\0\0" it is 5, where the count word would begin.
      if (s.empty()) break;
      strings.push_back(s);
    }
    if (end) *end = at;
    return strings;
  }
};

TEST_F(EnvironmentTest, BlockHoldsStringsCountAndProgramPath) {
  DosConfig cfg;
  // The empty entry must not reach the block, since a program would take it for the end of the
  // list and miss TALMO.
  cfg.environment = {"PATH=C:\\DOS", "", "TALMO=C:\\SHARE", "lower=Case kept"};
  cfg.programHostPath = "/opt/Lumi/bin/vpslides";
  cfg.envSegment = 0x0100;
  cfg.pspSegment = 0x0900;
  Dos dos(bus_, cfg);
  EXPECT_EQ(dos.psp(), 0x0900);
  EXPECT_EQ(dos.envSegment(), 0x0100);
  EXPECT_EQ(bus_.read16(FarPtr{0x0900, 0x2C}), 0x0100);
  // The s suffix keeps the embedded zeros; the count word 1 is stored low byte first.
  const std::string expected =
      "PATH=C:\\DOS\0TALMO=C:\\SHARE\0lower=Case kept\0\0\x01\0C:\\OPT\\LUMI\\BIN\\VPSLIDES.EXE\0"s;
  EXPECT_EQ(bytes(0x0100, static_cast<uint32_t>(expected.size())), expected);
  EXPECT_EQ(dos.programPath(), "C:\\OPT\\LUMI\\BIN\\VPSLIDES.EXE");
}

// Only a dot in the last component counts as an extension: V1.2 is a directory, so its program
// still gets .EXE.
TEST_F(EnvironmentTest, ProgramPathKeepsAnExtension) {
  const struct {
    const char* host;      // the program's host file
    const char* expected;  // its DOS path
  } cases[] = {
      {"/usr/bin/vpsetup", "C:\\USR\\BIN\\VPSETUP.EXE"},
      {"/usr/lib/v1.2/vpsetup", "C:\\USR\\LIB\\V1.2\\VPSETUP.EXE"},
      {"/opt/tools/setup.bin", "C:\\OPT\\TOOLS\\SETUP.BIN"},
      {"/vp", "C:\\VP.EXE"},
  };
  for (const auto& c : cases) {
    DosConfig cfg;
    cfg.programHostPath = c.host;
    Dos dos(bus_, cfg);
    EXPECT_EQ(dos.programPath(), c.expected);
    uint32_t end = 0;
    walk(dos, &end);
    EXPECT_EQ(bus_.read16(FarPtr{dos.envSegment(), 0} + end), 1);
    // Skips the strings and the count word, then compares the path with its ending zero. The 40
    // bytes fetched limit a case to 39 characters.
    EXPECT_EQ(
        bytes(dos.envSegment(), end + 2 + 40).substr(end + 2, std::string(c.expected).size() + 1),
        std::string(c.expected) + std::string(1, '\0'));
  }
}

TEST_F(EnvironmentTest, Dos2HasNothingAfterTheEmptyString) {
  // Linear 0x1000 is segment 0x0100; the fill tells untouched bytes from written zeros.
  for (uint32_t i = 0; i < 0x200; ++i) bus_.write8(0x1000 + i, 0xAA);
  DosConfig cfg;
  cfg.major = 2;
  cfg.minor = 11;
  cfg.environment = {"A=1"};
  cfg.programHostPath = "/usr/bin/vpslides";
  cfg.envSegment = 0x0100;
  Dos dos(bus_, cfg);
  EXPECT_EQ(bytes(0x0100, 8), "A=1\0\0\xAA\xAA\xAA"s);
  EXPECT_EQ(dos.programPath(), "");
  EXPECT_EQ(dos.version().major, 2);
  EXPECT_EQ(dos.version().minor, 11);
}

TEST_F(EnvironmentTest, LargeEnvironmentIsCutToFitWithThePathKept) {
  DosConfig cfg;
  // About 40,000 bytes in all, more than the block may hold.
  for (int i = 0; i < 40; ++i)
    cfg.environment.push_back("BIG" + std::to_string(i) + "=" + std::string(1000, 'x'));
  cfg.environment.push_back("TALMO=C:\\SHARE");
  cfg.programHostPath = "/usr/bin/vpslides";
  Dos dos(bus_, cfg);
  uint32_t end = 0;
  const std::vector<std::string> strings = walk(dos, &end);
  ASSERT_FALSE(strings.empty());
  EXPECT_LT(strings.size(), 41u);
  EXPECT_EQ(strings.front(), cfg.environment.front());
  EXPECT_EQ(strings.back(), "TALMO=C:\\SHARE");  // a short string after the cut still fits
  const std::string path = "C:\\USR\\BIN\\VPSLIDES.EXE";
  EXPECT_EQ(bus_.read16(FarPtr{dos.envSegment(), 0} + end), 1);
  // The limit covers the count word, the path and its final zero too.
  EXPECT_LE(end + 2 + path.size() + 1, kMaxEnvironment);
  EXPECT_EQ(bytes(dos.envSegment(), end + 2 + static_cast<uint32_t>(path.size())).substr(end + 2),
            path);
}

TEST_F(EnvironmentTest, PrefixHoldsCommandTail) {
  DosConfig cfg;
  cfg.commandTail = " +SAB SHOW.SCR";
  cfg.pspSegment = 0x0900;
  Dos dos(bus_, cfg);
  EXPECT_EQ(bytes(0x0900, 2), "\xCD\x20");
  // The count leaves out the carriage return that follows the tail.
  EXPECT_EQ(bus_.read8(FarPtr{0x0900, 0x80}), 14);
  EXPECT_EQ(bytes(0x0900, 0x81 + 15).substr(0x81), " +SAB SHOW.SCR\r");

  cfg.commandTail = std::string(200, 'y');  // more than a prefix holds
  // Built at the same segment, so its prefix overwrites the first one.
  Dos longer(bus_, cfg);
  // The count at 80h, 126 characters from 81h and the return at FFh fill the prefix's last 128
  // bytes exactly.
  EXPECT_EQ(bus_.read8(FarPtr{0x0900, 0x80}), 126);
  EXPECT_EQ(bus_.read8(FarPtr{0x0900, 0xFF}), 0x0D);
}

}  // namespace
}  // namespace lumi::pc

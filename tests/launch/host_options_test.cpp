// The host's own options: a bad word is named with the choices it could have been, and
// the words that are not host options go to the DOS program in their order.
#include "launch/host_options.h"

#include <gtest/gtest.h>

namespace lumi::launch {
namespace {

TEST(HostOptions, BadWordsNameTheWordAndTheChoices) {
  struct Case {
    const char* arg;       // the offending option
    const char* mention;   // a choice the message must offer
  };
  const Case cases[] = {
      {"--machine=amiga", "herc+cga"},
      {"--display=tv", "png:DIR"},
      {"--clock=fast", "virtual"},
      {"--frobnicate=1", "--machine"},
      {"--country=999", "49"},
      {"--time=2026-02-30T00:00:00", "YYYY"},
  };
  for (const Case& c : cases) {
    const auto r = parseHostOptions({c.arg}, {}, "/bin/x");
    EXPECT_NE(r.error.find(c.arg), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
  }
  const auto ok = parseHostOptions({"+H", "--machine=cga", "SHOW.SCR", "--memory=300"}, {}, "/bin/x");
  ASSERT_EQ(ok.error, "");
  EXPECT_EQ(ok.options.machine.profile, "cga");
  EXPECT_EQ(ok.options.machine.memoryKb, 300u);
  EXPECT_EQ(ok.options.machine.args, (std::vector<std::string>{"+H", "SHOW.SCR"}));
}

TEST(HostOptions, Ega480TakesAModeNumberOnAMachineWithAnEnhancedEga) {
  struct Case {
    std::vector<std::string> args;
    uint8_t mode;         // what the machine gets, when accepted
    const char* mention;  // else: what the message must say
  };
  const Case cases[] = {
      {{"--machine=ega", "--ega480=38"}, 38, ""},
      {{"--ega480=255", "--machine=mda+ega"}, 255, ""},  // the machine may come later
      {{"--machine=ega", "--ega480=8"}, 8, ""},
      {{"--machine=ega", "--ega480=7"}, 0, "8 to 255"},
      {{"--machine=ega", "--ega480=256"}, 0, "8 to 255"},
      {{"--machine=ega", "--ega480=0x50"}, 0, "8 to 255"},
      {{"--ega480=38"}, 0, "--machine=ega"},  // the default VGA has no EGA
      {{"--machine=ega64", "--ega480=80"}, 0, "256 KB"},
      {{"--machine=ega-mono", "--ega480=80"}, 0, "enhanced colour display"},
  };
  for (const Case& c : cases) {
    const auto r = parseHostOptions(c.args, {}, "/bin/x");
    if (*c.mention == '\0') {
      EXPECT_EQ(r.error, "") << c.args.back();
      EXPECT_EQ(r.options.machine.ega480, c.mode) << c.args.back();
    } else {
      EXPECT_NE(r.error.find("--ega480"), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
    }
  }
}

}  // namespace
}  // namespace lumi::launch

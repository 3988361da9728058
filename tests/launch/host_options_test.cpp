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

}  // namespace
}  // namespace lumi::launch

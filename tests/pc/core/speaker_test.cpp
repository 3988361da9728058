// Speaker: the tone log as a run writes it, and the changes a front end hears.
#include "pc/speaker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace lumi::pc {
namespace {

class SpeakerTest : public ::testing::Test {
 protected:
  void tone(uint32_t hz, uint64_t ms) {
    speaker.on(hz);
    clock.wait(ms * kNsPerMs);
  }
  std::string logText() {
    std::ostringstream out;
    speaker.writeLog(out);
    return out.str();
  }

  Clock clock{ClockKind::Virtual, DateTime{}};
  Speaker speaker{clock};
};

TEST_F(SpeakerTest, LogsBeepChirpAndBuzzWithTheirMachineTimes) {
  tone(1044, 150);
  speaker.off();
  clock.wait(1000 * kNsPerMs);
  tone(3550, 40);
  tone(2850, 40);  // a new frequency ends the tone before it
  speaker.off();
  clock.charge(1234567);
  tone(50, 1200);
  speaker.on(50);  // the same frequency keeps sounding
  clock.wait(300 * kNsPerMs);
  speaker.finish();  // still sounding at the end of the run
  speaker.finish();
  EXPECT_EQ(logText(),
            "# start_ms hz duration_ms\n"
            "0.000 1044 150.000\n"
            "1150.000 3550 40.000\n"
            "1190.000 2850 40.000\n"
            "1231.235 50 1500.000\n");
}

TEST_F(SpeakerTest, SilenceIsNotATone) {
  speaker.off();
  tone(0, 10);
  tone(440, 10);
  speaker.on(0);
  clock.wait(10 * kNsPerMs);
  speaker.finish();
  ASSERT_EQ(speaker.log().size(), 1u);
  EXPECT_EQ(speaker.log()[0].startNs, 10 * kNsPerMs);
  EXPECT_EQ(speaker.log()[0].durationNs, 10 * kNsPerMs);
  EXPECT_EQ(speaker.hz(), 0u);
}

TEST_F(SpeakerTest, OutputHearsEveryChange) {
  std::vector<std::pair<uint64_t, uint32_t>> heard;
  speaker.setOutput([&](uint64_t ns, uint32_t hz) { heard.emplace_back(ns, hz); });
  tone(3550, 40);
  tone(3550, 10);
  tone(2850, 40);
  speaker.off();
  speaker.off();
  const std::vector<std::pair<uint64_t, uint32_t>> want = {
      {0, 3550}, {50 * kNsPerMs, 2850}, {90 * kNsPerMs, 0}};
  EXPECT_EQ(heard, want);
}

}  // namespace
}  // namespace lumi::pc

// Machine clock: the virtual clock's time and the calls of its listener.
#include "pc/clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumi::pc {
namespace {

// The machine's listener says after every call how long it has nothing to do; charges
// within that spell (a decoder's poll per row) must not call it, the first charge at or
// past its end must, with the time then.
TEST(Clock, ListenerIsQuietUntilTheTimeItNamedAndHearsTheFirstChargePastIt) {
  Clock clock{ClockKind::Virtual, DateTime{}};
  std::vector<uint64_t> heard;
  clock.setListener([&](uint64_t now) {
    heard.push_back(now / kNsPerMs);
    clock.setQuietUntil(now + 3 * kNsPerMs);
  });
  for (int i = 0; i < 8; ++i) clock.charge(kNsPerMs);
  EXPECT_EQ(heard, (std::vector<uint64_t>{1, 4, 7}));
  EXPECT_EQ(clock.now(), 8 * kNsPerMs);
  // A new listener starts without a quiet spell.
  clock.setListener([&](uint64_t now) { heard.push_back(now / kNsPerMs); });
  clock.charge(kNsPerMs);
  EXPECT_EQ(heard.back(), 9u);
  // Without a listener time still moves.
  clock.setListener(nullptr);
  clock.charge(kNsPerMs);
  EXPECT_EQ(clock.now(), 10 * kNsPerMs);
}

// A start-up run on the virtual clock hands over to real time: machine time goes on from
// where the virtual waits left it, never back.
TEST(Clock, AVirtualClockThatBecomesRealGoesOnFromItsTime) {
  Clock clock{ClockKind::Virtual, DateTime{}};
  clock.wait(2 * kNsPerSec);
  EXPECT_EQ(clock.now(), 2 * kNsPerSec);
  clock.becomeReal();
  EXPECT_EQ(clock.kind(), ClockKind::Real);
  const uint64_t from = clock.now();
  EXPECT_GE(from, 2 * kNsPerSec);
  clock.wait(kNsPerMs);
  EXPECT_GE(clock.now(), from + kNsPerMs);
  clock.becomeReal();  // once real, it stays as it is
  EXPECT_GE(clock.now(), from + kNsPerMs);
}

}  // namespace
}  // namespace lumi::pc

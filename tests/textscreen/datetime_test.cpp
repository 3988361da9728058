// Date and time texts in the country's order, separators and clock.
#include "textscreen/datetime.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace lumi::textscreen {
namespace {

using testing::Started;

// Patches the default country block and checks the date and time texts made from it, first by
// direct formatting calls and then through a started machine whose clock begins at 13:30:00 on 5
// March 2026. Byte 0 selects the date order, bytes 11 and 13 hold the date and time separators,
// and byte 17 chooses the 12 or 24 hour clock. The machine tests need RefreshDate before the date
// fields mean anything, while TimeText reads the clock at each call.
std::array<uint8_t, kCountryInfoSize> country(uint8_t format, char dateSep, char timeSep, bool h24) {
  auto c = DefaultCountryInfo();
  c[0] = format;
  c[11] = static_cast<uint8_t>(dateSep);
  c[13] = static_cast<uint8_t>(timeSep);
  c[17] = h24 ? 1 : 0;
  return c;
}

TEST(DateText, FollowsTheCountryOrderAndSeparator) {
  EXPECT_EQ(FormatDate(country(0, '-', ':', false), 1990, 3, 5), "03-05-1990");
  EXPECT_EQ(FormatDate(country(1, '.', ':', true), 1990, 3, 5), "05.03.1990");
  EXPECT_EQ(FormatDate(country(2, '-', ':', true), 1990, 3, 5), "1990-03-05");
  // Format 7 is outside 0 to 2 and is expected to give month, day, year, just as 0 does.
  EXPECT_EQ(FormatDate(country(7, '/', ':', true), 2026, 12, 16), "12/16/2026");
}

TEST(TimeText, TwelveAndTwentyFourHourClocks) {
  const auto us = country(0, '-', ':', false);
  EXPECT_EQ(FormatTime(us, 0, 5, 9), "12:05:09am");
  EXPECT_EQ(FormatTime(us, 12, 0, 0), "12:00:00pm");
  EXPECT_EQ(FormatTime(us, 13, 30, 0), "01:30:00pm");
  EXPECT_EQ(FormatTime(us, 11, 59, 59), "11:59:59am");
  // Two blanks stand in for am or pm, so both clocks give ten characters.
  EXPECT_EQ(FormatTime(country(1, '.', '.', true), 13, 30, 0), "13.30.00  ");
}

TEST(DateTimeUnit, NoneBeforeTheFirstRefreshThenTheMachineDate) {
  Started s(Started::config("vga"));
  EXPECT_EQ(s.ts.dates.todayText, "none");
  EXPECT_EQ(s.ts.dates.dayName, "none");
  RefreshDate(s.ts);
  EXPECT_EQ(s.ts.dates.todayText, "03-05-2026");
  EXPECT_EQ(s.ts.dates.dayName, "Thursday");
  EXPECT_EQ(TimeText(s.ts), "01:30:00pm");
  EXPECT_TRUE(s.ts.dates.secondChanged);
  EXPECT_EQ(TimeText(s.ts), "01:30:00pm");
  EXPECT_FALSE(s.ts.dates.secondChanged);
  s.machine->clock().wait(1000 * pc::kNsPerMs);
  // The text is dropped here; the call is made because TimeText is what updates secondChanged.
  TimeText(s.ts);
  EXPECT_TRUE(s.ts.dates.secondChanged);
}

TEST(DateTimeUnit, CountryFromDosThreeAndUsDefaultsOnDosTwo) {
  pc::MachineConfig german = Started::config("vga");
  german.country = 49;
  Started g(german);
  RefreshDate(g.ts);
  EXPECT_EQ(g.ts.dates.todayText, "05.03.2026");
  EXPECT_EQ(TimeText(g.ts), "13:30:00  ");

  // Country 49 stays set, so only the DOS version can account for the change to US texts.
  pc::MachineConfig old = german;
  old.dosMajor = 2;
  old.dosMinor = 11;
  Started o(old);
  RefreshDate(o.ts);
  EXPECT_EQ(o.ts.dates.todayText, "03-05-2026");
  EXPECT_EQ(TimeText(o.ts), "01:30:00pm");
}

}  // namespace
}  // namespace lumi::textscreen

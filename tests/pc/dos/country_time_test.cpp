// Country information, version and the date and time MS-DOS reports.
#include <algorithm>

#include "pc/dos/dos_fixture.h"

namespace lumi::pc {
namespace {

struct CountryCase {
  uint16_t code;         // country code
  uint8_t dateFormat;    // 0 m-d-y, 1 d-m-y, 2 y-m-d
  char dateSep;          // date separator
  char timeSep;          // time separator
  uint8_t timeFormat;    // 0 12-hour, 1 24-hour
  const char* currency;  // currency symbol
};

// Checks chosen fields of the records against a table in which only country 1 has the 12-hour
// clock.
TEST(Country, RecordsOfKnownCountries) {
  const CountryCase cases[] = {
      {1, 0, '-', ':', 0, "$"},     {44, 1, '/', ':', 1, "\x9C"}, {49, 1, '.', ':', 1, "DM"},
      {33, 1, '/', ':', 1, "F"},    {31, 1, '-', ':', 1, "\x9F"}, {46, 2, '-', '.', 1, "Kr"},
      {81, 2, '-', ':', 1, "\x9D"}, {39, 1, '/', '.', 1, "Lit."}, {2, 2, '-', ':', 1, "$"},
  };
  for (const CountryCase& c : cases) {
    SCOPED_TRACE(c.code);
    const auto r = countryRecord(c.code);
    ASSERT_TRUE(r.has_value());
    // The date format is a 16-bit word with its low byte first; the shift binds tighter than the
    // or.
    EXPECT_EQ((*r)[0] | (*r)[1] << 8, c.dateFormat);
    EXPECT_EQ((*r)[country::kDateSep], static_cast<uint8_t>(c.dateSep));
    EXPECT_EQ((*r)[country::kTimeSep], static_cast<uint8_t>(c.timeSep));
    EXPECT_EQ((*r)[country::kTimeFormat], c.timeFormat);
    // Reading the symbol as a C string relies on the zero byte that ends it within its field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->data() + country::kCurrency)),
              c.currency);
  }
  const auto us = countryRecord(1);
  EXPECT_EQ((*us)[country::kThousands], ',');
  EXPECT_EQ((*us)[country::kDecimal], '.');
  EXPECT_EQ((*us)[country::kCurrencyDigits], 2);
  EXPECT_EQ((*us)[country::kListSep], ',');
  // An unknown code gives an empty result, not a default country's record.
  EXPECT_FALSE(countryRecord(0).has_value());
  EXPECT_FALSE(countryRecord(999).has_value());
}

TEST(Country, EveryRecordIsWellFormed) {
  const std::vector<uint16_t> codes = knownCountryCodes();
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  // adjacent_find sees only neighbours, so it rules out every duplicate only because the list is
  // sorted.
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
  for (uint16_t code : codes) {
    SCOPED_TRACE(code);
    const auto r = countryRecord(code);
    ASSERT_TRUE(r.has_value());
    EXPECT_LE((*r)[country::kDateFormat], 2);
    EXPECT_EQ((*r)[country::kDateFormat + 1], 0);
    EXPECT_NE((*r)[country::kCurrency], 0);
    // The symbol has at most four characters before its zero byte; "Lit." uses all four.
    EXPECT_EQ((*r)[country::kCurrency + 4], 0);
    for (size_t sep : {country::kThousands, country::kDecimal, country::kDateSep, country::kTimeSep,
                       country::kListSep}) {
      EXPECT_NE((*r)[sep], 0);
      // Each separator is a single character followed by a zero, so a program can read it as a
      // string.
      EXPECT_EQ((*r)[sep + 1], 0);
    }
    for (size_t i = country::kCaseMap; i < country::kCaseMap + 4; ++i) EXPECT_EQ((*r)[i], 0);
    // From byte 24 to the end of the record nothing is filled in, and a program must find zeros
    // there.
    for (size_t i = 24; i < kCountryRecordSize; ++i) EXPECT_EQ((*r)[i], 0);
  }
}

class DosInfoTest : public DosTest {};

TEST_F(DosInfoTest, CountryCallFollowsVersionAndCode) {
  const struct {
    uint8_t major;  // DOS version
    uint16_t code;  // country
    bool answers;   // function 38h gives a record
  } cases[] = {{5, 1, true}, {3, 49, true}, {2, 1, false}, {2, 49, false}, {5, 999, false}};
  for (const auto& c : cases) {
    DosConfig cfg;
    cfg.major = c.major;
    cfg.country = c.code;
    Dos dos(bus_, cfg);
    const auto info = dos.countryInfo();
    ASSERT_EQ(info.has_value(), c.answers) << int(c.major) << " " << c.code;
    if (info) {
      // The call must hand out the table's record unchanged.
      EXPECT_EQ(*info, *countryRecord(c.code));
    }
  }
}

TEST_F(DosInfoTest, DateAndTimeFollowTheMachineClock) {
  // The test needs a clock with a chosen start, so it builds its own bus on it instead of using
  // the fixture's. It starts two seconds before the end of a leap day.
  Clock clock(ClockKind::Virtual, DateTime{2024, 2, 29, 23, 59, 58, 0, 0});
  Bus bus(clock);
  Dos dos(bus, DosConfig{});
  DosDate d = dos.getDate();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  // Weekdays count from Sunday as 0.
  EXPECT_EQ(d.weekday, 4);  // a Thursday
  DosTime t = dos.getTime();
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 58);
  EXPECT_EQ(t.hundredths, 0);

  // 58 s plus 2.37 s is 60.37 s, which carries through minute, hour, day and month to 1 March,
  // 00:00:00.37. The 370 ms left over become 37 hundredths.
  clock.wait(2 * kNsPerSec + 370 * kNsPerMs);
  // The date and time read earlier are copies that don't move with the clock, so both are asked
  // for again.
  d = dos.getDate();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.weekday, 5);
  t = dos.getTime();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 37);
}

}  // namespace
}  // namespace lumi::pc

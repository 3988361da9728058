// Date and time texts: see datetime.h.
#include "textscreen/datetime.h"

#include "pc/machine/machine.h"
#include "textscreen/services.h"

namespace lumi::textscreen {

namespace {

// Turns the DOS date and time into 10-character texts by the rules in the country record.
// InitDateTime has to run first, since it fills in the record that RefreshDate and TimeText format
// with. RefreshDate leaves its texts in the shared unit, while TimeText returns its own and notes
// there whether the second has changed.
constexpr size_t kDateFormat = 0;     // word: 0 mdy, 1 dmy, 2 ymd
constexpr size_t kDateSep = 11;       // character, then 0
constexpr size_t kTimeSep = 13;       // character, then 0
constexpr size_t kTimeFormat = 17;    // 0: 12-hour clock

const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// Keeps the two lowest decimal digits with a leading zero: 7 gives "07", 123 gives "23". Both
// places must already exist in s.
void put2(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>('0' + v / 10 % 10);
  s[at + 1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::array<uint8_t, kCountryInfoSize> DefaultCountryInfo() {
  std::array<uint8_t, kCountryInfoSize> c{};
  c[2] = '$';    // currency
  c[7] = ',';    // thousands
  c[9] = '.';    // decimal
  c[kDateSep] = '-';
  c[kTimeSep] = ':';
  c[15] = 0;     // currency format
  c[16] = 2;     // currency digits
  c[kTimeFormat] = 0;
  c[22] = ',';   // list separator
  return c;
}

std::string FormatDate(const std::array<uint8_t, kCountryInfoSize>& country, uint16_t year,
                       uint8_t month, uint8_t day) {
  // Starts as ten separators, of which the digits overwrite eight. 4 July 1991 becomes
  // "07-04-1991", "04-07-1991" or "1991-07-04" for formats 0, 1 and 2; other format values are
  // treated as 0.
  std::string s(10, static_cast<char>(country[kDateSep]));
  const unsigned format = country[kDateFormat] | country[kDateFormat + 1] << 8;
  size_t monthAt = 0, dayAt = 3, yearAt = 6;
  if (format == 1) {
    monthAt = 3;
    dayAt = 0;
  } else if (format == 2) {
    monthAt = 5;
    dayAt = 8;
    yearAt = 0;
  }
  put2(s, monthAt, month);
  put2(s, dayAt, day);
  put2(s, yearAt, year / 100u);
  put2(s, yearAt + 2, year % 100u);
  return s;
}

std::string FormatTime(const std::array<uint8_t, kCountryInfoSize>& country, uint8_t hour,
                       uint8_t minute, uint8_t second) {
  std::string s(10, static_cast<char>(country[kTimeSep]));
  std::string suffix = "  ";
  unsigned h = hour;
  if (country[kTimeFormat] == 0) {
    suffix = h >= 12 ? "pm" : "am";
    // Hour 13 becomes 1 pm and hour 0 becomes 12 am, while 12 stays 12 pm.
    if (h >= 13) h -= 12;
    if (h == 0) h = 12;
  }
  put2(s, 0, h);
  put2(s, 3, minute);
  put2(s, 6, second);
  // Overwrites the last two separators; the 24-hour clock puts blanks there, so the width stays
  // the same.
  s.replace(8, 2, suffix);
  return s;
}

void InitDateTime(TextServices& ts) {
  DateTimeUnit& d = ts.dates;
  d.todayText = "none";
  d.dayName = "none";
  // No real second is 61, so the first TimeText reports a change.
  d.lastSecond = 61;
  d.secondChanged = false;
  // Set before DOS is asked, so an older DOS or a query without an answer still leaves a usable
  // record.
  d.countryInfo = DefaultCountryInfo();
  if (ts.pc.dos().version().major >= 3) {
    if (auto info = ts.pc.dos().countryInfo()) d.countryInfo = *info;
  }
}

void RefreshDate(TextServices& ts) {
  const pc::DosDate date = ts.pc.dos().getDate();
  ts.dates.todayText = FormatDate(ts.dates.countryInfo, date.year, date.month, date.day);
  ts.dates.dayName = kDayNames[date.weekday % 7];
}

std::string TimeText(TextServices& ts) {
  const pc::DosTime time = ts.pc.dos().getTime();
  // Only the seconds are compared: two queries exactly a minute apart show no change.
  ts.dates.secondChanged = time.second != ts.dates.lastSecond;
  ts.dates.lastSecond = time.second;
  return FormatTime(ts.dates.countryInfo, time.hour, time.minute, time.second);
}

}  // namespace lumi::textscreen

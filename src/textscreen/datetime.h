// Date and time as fixed-width texts in the order and with the separators of the
// machine's country settings, and the day of the week by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumi::textscreen {

struct TextServices;

inline constexpr size_t kCountryInfoSize = 34;

struct DateTimeUnit {
  std::string todayText = "none";           // the date, 10 characters after RefreshDate
  std::string dayName = "none";             // the day's English name
  uint8_t lastSecond = 61;                  // seconds at the last time query
  bool secondChanged = false;               // the last query saw a new second
  std::array<uint8_t, kCountryInfoSize> countryInfo{};  // MS-DOS country record
};

// The country record's start values: United States, month-day-year, "-", ":", 12 hours.
std::array<uint8_t, kCountryInfoSize> DefaultCountryInfo();

void InitDateTime(TextServices& ts);
void RefreshDate(TextServices& ts);
std::string TimeText(TextServices& ts);

// The texts for given values (the units' formatting rules, without asking MS-DOS).
std::string FormatDate(const std::array<uint8_t, kCountryInfoSize>& country, uint16_t year,
                       uint8_t month, uint8_t day);
std::string FormatTime(const std::array<uint8_t, kCountryInfoSize>& country, uint8_t hour,
                       uint8_t minute, uint8_t second);

}  // namespace lumi::textscreen

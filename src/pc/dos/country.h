// The countries MS-DOS knows, with what function 38h reports for each: the 34-byte
// record that fixes date order, separators, the clock and the currency.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace lumi::pc {

inline constexpr size_t kCountryRecordSize = 34;

// Offsets within the record.
namespace country {
inline constexpr size_t kDateFormat = 0;       // word: 0 m-d-y, 1 d-m-y, 2 y-m-d
inline constexpr size_t kCurrency = 2;         // 5 bytes, ASCIIZ
inline constexpr size_t kThousands = 7;        // character, 0
inline constexpr size_t kDecimal = 9;          // character, 0
inline constexpr size_t kDateSep = 11;         // character, 0
inline constexpr size_t kTimeSep = 13;         // character, 0
inline constexpr size_t kCurrencyFormat = 15;  // bit 0 symbol after, bit 1 space, bit 2 as point
inline constexpr size_t kCurrencyDigits = 16;  // digits after the decimal point
inline constexpr size_t kTimeFormat = 17;      // bit 0: 1 for a 24-hour clock
inline constexpr size_t kCaseMap = 18;         // far pointer of the case-map routine
inline constexpr size_t kListSep = 22;         // character, 0
}  // namespace country

// One country's settings (characters in code page 437).
struct CountryEntry {
  uint16_t code;              // international dialling code, as DOS uses it
  std::string_view name;      // English name, for messages
  uint8_t dateFormat;         // 0 m-d-y, 1 d-m-y, 2 y-m-d
  std::string_view currency;  // up to 4 characters
  char thousands;             // thousands separator
  char decimal;               // decimal separator
  char dateSep;               // date separator
  char timeSep;               // time separator
  uint8_t currencyFormat;     // see country::kCurrencyFormat
  uint8_t currencyDigits;     // digits after the decimal point
  bool clock24;               // 24-hour clock
  char listSep;               // data-list separator
};

// All known countries, by code.
std::span<const CountryEntry> knownCountries();
std::vector<uint16_t> knownCountryCodes();
// The function 38h record of a country; nullopt for a code DOS does not know.
std::optional<std::array<uint8_t, kCountryRecordSize>> countryRecord(uint16_t code);

}  // namespace lumi::pc

// Country table and the function 38h record: see country.h.
#include "pc/dos/country.h"

#include <algorithm>

namespace lumi::pc {

namespace {

// Sorted by code. Currency symbols are code page 437 (0x9C pound, 0x9D yen, 0x9E
// peseta, 0x9F florin).
constexpr CountryEntry kCountries[] = {
    {1, "United States", 0, "$", ',', '.', '-', ':', 0, 2, false, ','},
    {2, "Canada (French)", 2, "$", ' ', ',', '-', ':', 3, 2, true, ';'},
    {31, "Netherlands", 1, "\x9F", '.', ',', '-', ':', 2, 2, true, ';'},
    {32, "Belgium", 1, "F", '.', ',', '/', ':', 3, 2, true, ';'},
    {33, "France", 1, "F", ' ', ',', '/', ':', 3, 2, true, ';'},
    {34, "Spain", 1, "\x9E", '.', ',', '/', ':', 3, 0, true, ';'},
    {39, "Italy", 1, "Lit.", '.', ',', '/', '.', 2, 0, true, ';'},
    {41, "Switzerland", 1, "Fr", '\'', '.', '.', '.', 2, 2, true, ';'},
    {44, "United Kingdom", 1, "\x9C", ',', '.', '/', ':', 0, 2, true, ','},
    {45, "Denmark", 1, "kr", '.', ',', '-', '.', 2, 2, true, ';'},
    {46, "Sweden", 2, "Kr", ' ', ',', '-', '.', 3, 2, true, ';'},
    {47, "Norway", 1, "Kr", '.', ',', '.', '.', 2, 2, true, ';'},
    {49, "Germany", 1, "DM", '.', ',', '.', ':', 3, 2, true, ';'},
    {61, "Australia", 1, "$", ',', '.', '-', ':', 0, 2, false, ','},
    {81, "Japan", 2, "\x9D", ',', '.', '-', ':', 0, 0, true, ','},
    {351, "Portugal", 1, "Esc.", '.', ',', '-', ':', 3, 2, true, ';'},
    {358, "Finland", 1, "mk", ' ', ',', '.', '.', 3, 2, true, ';'},
};

// A separator takes two bytes, the character and a zero, so that a program can read it as a
// string.
void putChar(std::array<uint8_t, kCountryRecordSize>& r, size_t at, char c) {
  r[at] = static_cast<uint8_t>(c);
  r[at + 1] = 0;
}

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run.
std::span<const CountryEntry> knownCountries() { return kCountries; }

std::vector<uint16_t> knownCountryCodes() {
  std::vector<uint16_t> codes;
  for (const CountryEntry& c : kCountries) codes.push_back(c.code);
  return codes;
}

// Looks for an exact match of the code. The record starts zeroed, so bytes not set below read as
// 0, among them the high byte of the date-format word and whatever follows a short currency
// symbol.
std::optional<std::array<uint8_t, kCountryRecordSize>> countryRecord(uint16_t code) {
  const auto it = std::find_if(std::begin(kCountries), std::end(kCountries),
                               [code](const CountryEntry& c) { return c.code == code; });
  if (it == std::end(kCountries)) return std::nullopt;
  std::array<uint8_t, kCountryRecordSize> r{};
  r[country::kDateFormat] = it->dateFormat;
  // Four characters at most, so the fifth byte always ends the string.
  for (size_t i = 0; i < it->currency.size() && i < 4; ++i) {
    // Spain's single character lands at offset 2 and leaves 3 to 6 zero; Portugal's "Esc." fills 2
    // to 5, with the zero at 6.
    r[country::kCurrency + i] = static_cast<uint8_t>(it->currency[i]);
  }
  // These four fields lie two bytes apart, at 7, 9, 11 and 13, so each zero from putChar ends just
  // before the next field begins. For Germany, bytes 7 to 14 hold '.', 0, ',', 0, '.', 0, ':', 0.
  putChar(r, country::kThousands, it->thousands);
  putChar(r, country::kDecimal, it->decimal);
  putChar(r, country::kDateSep, it->dateSep);
  putChar(r, country::kTimeSep, it->timeSep);
  // The bits combine: Germany's 3 puts the symbol after the amount (bit 0) with a space between
  // (bit 1), while 0 for the United States puts it directly in front.
  r[country::kCurrencyFormat] = it->currencyFormat;
  r[country::kCurrencyDigits] = it->currencyDigits;
  r[country::kTimeFormat] = it->clock24 ? 1 : 0;
  putChar(r, country::kListSep, it->listSep);
  return r;
}

}  // namespace lumi::pc

// Quoting of names for the terminal: see quote_name.h.
#include "host/quote_name.h"

#include <cstdint>
#include <cstdio>

namespace lumi::host {

namespace {

// The length of the printable UTF-8 character at `at`, or 0 for a control character or
// a byte that starts no well-formed character (overlong forms and surrogates included).
size_t printableLength(std::string_view s, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b = byte(at);
  if (b < 0x20 || b == 0x7F) return 0;
  if (b < 0x80) return 1;
  size_t n = 0;
  uint32_t cp = 0, least = 0;
  if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F, least = 0x80;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, least = 0x800;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, least = 0x10000;
  else return 0;
  if (at + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(at + i) & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls, CSI among them
  return n;
}

void escapeByte(std::string& out, uint8_t b) {
  switch (b) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(b));
      out += octal;
    }
  }
}

}  // namespace

std::string quoteName(std::string_view text) {
  bool plain = true;
  for (size_t i = 0; i < text.size() && plain;) {
    const size_t n = printableLength(text, i);
    plain = n > 0;
    i += n;
  }
  if (plain) return std::string(text);
  // Runs of printable characters in '...', runs of the others in $'...'; like ls, the
  // quoted form always begins with a quote.
  std::string out;
  bool inQuotes = false, inEscape = false;
  if (printableLength(text, 0) == 0) out += "''";
  for (size_t i = 0; i < text.size();) {
    const size_t n = printableLength(text, i);
    if (n == 0) {
      if (inQuotes) out += '\'', inQuotes = false;
      if (!inEscape) out += "$'", inEscape = true;
      escapeByte(out, static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    if (inEscape) out += '\'', inEscape = false;
    if (text[i] == '\'') {
      if (inQuotes) out += '\'', inQuotes = false;
      out += "\\'";
    } else {
      if (!inQuotes) out += '\'', inQuotes = true;
      out.append(text.substr(i, n));
    }
    i += n;
  }
  if (inQuotes || inEscape) out += '\'';
  return out;
}

}  // namespace lumi::host

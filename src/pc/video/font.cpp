// The CP437 character ROMs, rebuilt from the system's console fonts. The VGA-derived PSF
// fonts carry a Unicode table, so each CP437 code takes the glyph of its code point; the
// Uni2 font covers nearly everything and related fonts of the same height fill the rest.
// Each font is read once per directory and height and then shared read-only.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "host/cp437.h"
#include "pc/video/text_render.h"

namespace lumi::pc {
namespace {

constexpr const char* kDefaultFontDir = "/usr/share/consolefonts";
constexpr size_t kMaxFontBytes = 4u << 20;  // far above any console font; stops runaway reads

// One PSF file reduced to what a character ROM needs.
struct PsfFont {
  int height = 0;                                  // scan lines per glyph
  size_t count = 0;                                // glyphs in the file
  std::vector<uint8_t> glyphs;                     // count * height rows, 8 pixels each
  std::unordered_map<char32_t, size_t> glyphOf;    // code point -> glyph index
};

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
  // gzread passes uncompressed files through unchanged, so plain .psf works too.
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t buf[16384];
  int n = 0;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    out.insert(out.end(), buf, buf + n);
    if (out.size() > kMaxFontBytes) break;
  }
  gzclose(f);
  return n == 0 && !out.empty();
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t{d[at]} | uint32_t{d[at + 1]} << 8 | uint32_t{d[at + 2]} << 16 |
         uint32_t{d[at + 3]} << 24;
}

// Decodes one UTF-8 sequence at d[i]; returns false on a malformed one.
bool decodeUtf8(const std::vector<uint8_t>& d, size_t& i, size_t end, char32_t& cp) {
  uint8_t b = d[i++];
  int more = 0;
  if (b < 0x80) { cp = b; return true; }
  if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; more = 1; }
  else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; more = 2; }
  else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; more = 3; }
  else return false;
  for (; more > 0; --more) {
    if (i >= end || (d[i] & 0xC0) != 0x80) return false;
    cp = cp << 6 | (d[i++] & 0x3F);
  }
  return true;
}

// Only single code points name a glyph; sequences (after the separator) are skipped.
void addMapping(PsfFont& font, char32_t cp, size_t glyph) {
  font.glyphOf.try_emplace(cp, glyph);
}

std::optional<PsfFont> parsePsf1(const std::vector<uint8_t>& d) {
  PsfFont font;
  uint8_t mode = d[2];
  font.height = d[3];
  font.count = (mode & 1) ? 512 : 256;
  if (font.height == 0 || (mode & 6) == 0) return std::nullopt;  // no Unicode table
  size_t glyphEnd = 4 + font.count * static_cast<size_t>(font.height);
  if (d.size() < glyphEnd) return std::nullopt;
  font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<std::ptrdiff_t>(glyphEnd));
  size_t at = glyphEnd;
  for (size_t g = 0; g < font.count && at + 1 < d.size(); ++g) {
    bool inSequence = false;
    while (at + 1 < d.size()) {
      uint16_t v = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
      at += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) { inSequence = true; continue; }
      if (!inSequence) addMapping(font, v, g);
    }
  }
  return font;
}

std::optional<PsfFont> parsePsf2(const std::vector<uint8_t>& d) {
  if (d.size() < 32) return std::nullopt;
  uint32_t headerSize = le32(d, 8);
  uint32_t flags = le32(d, 12);
  uint32_t count = le32(d, 16);
  uint32_t charSize = le32(d, 20);
  uint32_t height = le32(d, 24);
  uint32_t width = le32(d, 28);
  // Only fonts one byte wide fit an 8-pixel character ROM.
  if ((flags & 1) == 0 || width == 0 || width > 8 || height == 0 || height > 64 ||
      charSize != height || count == 0 || count > 65536 || headerSize < 32) {
    return std::nullopt;
  }
  uint64_t glyphEnd = uint64_t{headerSize} + uint64_t{count} * charSize;
  if (glyphEnd > d.size()) return std::nullopt;
  PsfFont font;
  font.height = static_cast<int>(height);
  font.count = count;
  font.glyphs.assign(d.begin() + headerSize, d.begin() + static_cast<std::ptrdiff_t>(glyphEnd));
  size_t at = static_cast<size_t>(glyphEnd);
  for (size_t g = 0; g < font.count && at < d.size(); ++g) {
    bool inSequence = false;
    while (at < d.size()) {
      uint8_t b = d[at];
      if (b == 0xFF) { ++at; break; }
      if (b == 0xFE) { ++at; inSequence = true; continue; }
      char32_t cp = 0;
      if (!decodeUtf8(d, at, d.size(), cp)) continue;  // skip the bad byte, keep going
      if (!inSequence) addMapping(font, cp, g);
    }
  }
  return font;
}

std::optional<PsfFont> loadPsf(const std::string& path) {
  std::vector<uint8_t> d;
  if (!readFile(path, d) || d.size() > kMaxFontBytes || d.size() < 4) return std::nullopt;
  if (d[0] == 0x36 && d[1] == 0x04) return parsePsf1(d);
  if (d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) return parsePsf2(d);
  return std::nullopt;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Font files of one height, best first: the fonts cut from the VGA ROM, then the other
// VGA-style fonts, then any other font of that height (another design, but a real glyph).
std::vector<std::string> candidates(const std::string& dir, int height) {
  const std::string vga = "VGA" + std::to_string(height);
  std::vector<std::string> ordered;
  for (const char* family : {"Uni2", "Uni1", "Uni3", "Lat15", "Lat2"}) {
    for (const char* ext : {".psf.gz", ".psf"}) {
      ordered.push_back(std::string(family) + "-" + vga + ext);
    }
  }
  std::vector<std::string> sameStyle;
  std::vector<std::string> others;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (const char* ext : {".psf.gz", ".psf"}) {
      if (endsWith(name, "-" + vga + ext)) sameStyle.push_back(name);
      else if (endsWith(name, vga + ext)) others.push_back(name);
    }
  }
  std::sort(sameStyle.begin(), sameStyle.end());
  std::sort(others.begin(), others.end());
  for (auto* list : {&sameStyle, &others}) {
    for (auto& name : *list) {
      if (std::find(ordered.begin(), ordered.end(), name) == ordered.end()) ordered.push_back(name);
    }
  }
  return ordered;
}

// Our own drawings of the few characters no 8-line console font has, as 8 scan lines.
const uint8_t* drawnGlyph(int code) {
  static const uint8_t peseta[8] = {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7};
  static const uint8_t reversedNot[8] = {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00};
  static const uint8_t infinity[8] = {0x00, 0x00, 0x6C, 0x92, 0x92, 0x6C, 0x00, 0x00};
  static const uint8_t intersection[8] = {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00, 0x00};
  static const uint8_t identical[8] = {0x00, 0xFE, 0x00, 0xFE, 0x00, 0xFE, 0x00, 0x00};
  switch (code) {
    case 0x9E: return peseta;
    case 0xA9: return reversedNot;
    case 0xEC: return infinity;
    case 0xEF: return intersection;
    case 0xF0: return identical;
    default: return nullptr;
  }
}

// The pointer triangles (codes 0x10 and 0x11), drawn to the height of the cell.
void drawTriangle(uint8_t* rows, int height, bool right) {
  const int span = height >= 16 ? 13 : height >= 14 ? 11 : 7;  // odd: one row is the tip
  const int half = span / 2;
  const int top = (height - span) / 2;
  for (int i = 0; i < span; ++i) {
    int width = 1 + 6 * (half - std::abs(i - half)) / half;
    uint8_t bits = static_cast<uint8_t>(0xFF00 >> width);
    rows[top + i] = right ? bits : static_cast<uint8_t>(bits >> (7 - width));
  }
}

// A hollow box: what a missing glyph looks like, plainly not a real character.
void drawBox(uint8_t* rows, int height) {
  int top = height >= 8 ? 1 : 0;
  int bottom = height >= 8 ? height - 2 : height - 1;
  for (int y = top; y <= bottom; ++y) rows[y] = (y == top || y == bottom) ? 0x7E : 0x42;
}

std::shared_ptr<const Font> buildFont(const std::string& dir, int height) {
  auto font = std::make_shared<Font>();
  font->height = height;
  font->rows.assign(256 * static_cast<size_t>(height), 0);
  std::vector<bool> found(256, false);
  found[0] = true;  // code 0 is blank on every adapter
  size_t missing = 255;
  bool anyFont = false;
  for (const auto& name : candidates(dir, height)) {
    if (missing == 0) break;
    auto psf = loadPsf(dir + "/" + name);
    if (!psf || psf->height != height) continue;
    anyFont = true;
    for (int code = 1; code < 256; ++code) {
      if (found[code]) continue;
      auto it = psf->glyphOf.find(host::kCp437[code]);
      if (it == psf->glyphOf.end() || it->second >= psf->count) continue;
      auto src = psf->glyphs.begin() + static_cast<std::ptrdiff_t>(it->second * height);
      std::copy(src, src + height, font->rows.begin() + code * height);
      found[code] = true;
      --missing;
    }
  }
  if (!anyFont) {
    throw FontError("no console font of height " + std::to_string(height) + " found in " + dir +
                    ": install the Debian package console-setup-linux");
  }
  for (int code = 1; code < 256; ++code) {
    // Spaces stay blank; anything else missing gets our drawing or, failing that, a box.
    if (found[code] || code == 0x20 || code == 0xFF) continue;
    uint8_t* rows = &font->rows[code * height];
    if (code == 0x10 || code == 0x11) {
      drawTriangle(rows, height, code == 0x10);
    } else if (const uint8_t* drawn = drawnGlyph(code)) {
      std::copy(drawn, drawn + 8, rows + (height - 8) / 2);
    } else {
      drawBox(rows, height);
    }
  }
  return font;
}

// Fonts already read, by directory and height. Immutable once stored.
struct FontCache {
  std::mutex lock;                                                     // guards fonts
  std::map<std::pair<std::string, int>, std::shared_ptr<const Font>> fonts;  // loaded fonts
};

FontCache& fontCache() {
  static FontCache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const Font> consoleFont(int height) {
  if (height != 8 && height != 14 && height != 16) {
    throw FontError("no console font of height " + std::to_string(height) +
                    " (the adapters use 8, 14 or 16)");
  }
  const char* env = std::getenv("LUMI_FONT_DIR");
  std::string dir = (env != nullptr && *env != '\0') ? env : kDefaultFontDir;
  FontCache& cache = fontCache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto key = std::make_pair(dir, height);
  auto it = cache.fonts.find(key);
  if (it != cache.fonts.end()) return it->second;
  auto font = buildFont(dir, height);  // a failure is not cached: installing the fonts fixes it
  cache.fonts.emplace(key, font);
  return font;
}

}  // namespace lumi::pc

// Small shared routines: see utilities.h.
#include "textscreen/utilities.h"

#include "pc/machine/machine.h"

namespace lumi::textscreen {

void CallIfSet(const std::function<void()>& proc) {
  // Calling an empty std::function would throw bad_function_call.
  if (proc) proc();
}

bool CallFuncIfSet(const std::function<bool(void*)>& func, void* arg) {
  return func ? func(arg) : false;
}

void UpCaseText(std::string& s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void PadRight(std::string& s, uint8_t n) {
  // A string already n characters long or longer is left whole, not cut.
  if (s.size() < n) s.append(n - s.size(), ' ');
}

void TrimRight(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

char LoCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void FillWords(uint16_t* dst, size_t count, uint16_t value) {
  for (size_t i = 0; i < count; ++i) dst[i] = value;
}

void TextToCells(const std::string& text, uint16_t* cells, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the cast a character above 127 could be sign-extended and overwrite the attribute
    // byte.
    const auto ch = static_cast<uint8_t>(text[i]);
    // Attribute 0 means keep, so black on black cannot be asked for here; 0x1E with 'A' gives
    // 0x1E41.
    const uint16_t keep = attr == 0 ? static_cast<uint16_t>(cells[i] & 0xFF00) : static_cast<uint16_t>(attr << 8);
    cells[i] = static_cast<uint16_t>(keep | ch);
  }
}

std::string CharString(int count, char c) {
  if (count <= 0) return {};
  return std::string(count > 255 ? 255 : static_cast<size_t>(count), c);
}

std::string Spaces(int count) { return CharString(count, ' '); }

namespace {

// Linear address of the environment block.
uint32_t envBase(pc::Machine& pc) {
  const uint16_t seg = pc.bus().read16(pc::FarPtr{pc.dos().psp(), 0x2C});
  return uint32_t{seg} << 4;
}

// A zero-ended string at a; never reads past the 32 KB block.
std::string readZ(pc::Machine& pc, uint32_t base, uint32_t& at) {
  std::string s;
  while (at < pc::kMaxEnvironment) {
    const uint8_t b = pc.bus().read8(base + at++);
    if (b == 0) break;
    // Characters past the limit are dropped but still read, so at ends just behind the terminator
    // and the next string starts in the right place.
    if (s.size() < kMaxCounted) s.push_back(static_cast<char>(b));
  }
  return s;
}

}  // namespace

int EnvCount(pc::Machine& pc) {
  const uint32_t base = envBase(pc);
  uint32_t at = 0;
  int count = 0;
  // An empty string ends the block, so a zero byte where a name would begin stops the count.
  while (at < pc::kMaxEnvironment && pc.bus().read8(base + at) != 0) {
    readZ(pc, base, at);
    ++count;
  }
  return count;
}

std::string EnvStr(pc::Machine& pc, int index) {
  const uint32_t base = envBase(pc);
  uint32_t at = 0;
  int number = 0;
  while (at < pc::kMaxEnvironment && pc.bus().read8(base + at) != 0) {
    std::string s = readZ(pc, base, at);
    // Numbers start at 1, so index 0 never matches and the loop runs on until at stands on the
    // closing zero byte.
    if (++number == index) return s;
  }
  if (index == 0 && pc.dos().version().major >= 3) {
    // With "A=1" as the only string, at is 4 on the closing zero, and the path begins at 4 + 3 =
    // 7.
    at += 1 + 2;  // the empty string, then the count word
    return readZ(pc, base, at);
  }
  return {};
}

}  // namespace lumi::textscreen

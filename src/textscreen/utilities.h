// Small routines both programs share: optional hooks, counted-string helpers, 16-bit
// cell fills, text laid over screen cells, and the MS-DOS environment block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lumi::pc {
class Machine;
}

namespace lumi::textscreen {

// Counted strings hold at most 255 characters; file names at most 78.
inline constexpr size_t kMaxCounted = 255;
inline constexpr size_t kMaxFileName = 78;

// Cuts a string to n characters.
inline std::string Cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

// Calls proc unless it is empty.
void CallIfSet(const std::function<void()>& proc);
// Calls func with arg and returns its result; false when func is empty.
bool CallFuncIfSet(const std::function<bool(void*)>& func, void* arg);

void UpCaseText(std::string& s);
void PadRight(std::string& s, uint8_t n);
void TrimRight(std::string& s);
char LoCase(char c);
char UpCase(char c);

// count copies of value at dst.
void FillWords(uint16_t* dst, size_t count, uint16_t value);
// Characters of text into consecutive cells (low byte character, high byte attribute);
// attribute 0 keeps each cell's attribute.
void TextToCells(const std::string& text, uint16_t* cells, uint8_t attr);
// count copies of c: empty for count <= 0, at most 255.
std::string CharString(int count, char c);
std::string Spaces(int count);

// The environment block of the running program, walked in the PC's memory from the
// segment its prefix holds at offset 0x2C.
int EnvCount(pc::Machine& pc);
// String number index from 1 (name=value); index 0: the program's full path after the
// block on MS-DOS 3 and later; beyond the last: empty. At most 255 characters.
std::string EnvStr(pc::Machine& pc, int index);

}  // namespace lumi::textscreen

// The keyboard unit: BIOS keys translated into one-byte key codes and kept in a queue of
// the program's own, so a program can look ahead without losing a key, wait, flush, and
// push text as if it had been typed. While no key waits, an idle handler runs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace lumi::textscreen {

struct TextServices;

// Key codes of the cursor keys and the keys the programs test for.
namespace key {
inline constexpr uint8_t kCtrlLeft = 1;
inline constexpr uint8_t kPgDn = 3;   // also Ctrl-C
inline constexpr uint8_t kRight = 4;
inline constexpr uint8_t kUp = 5;
inline constexpr uint8_t kCtrlRight = 6;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;   // also Shift-Tab
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kPgUp = 18;
inline constexpr uint8_t kLeft = 19;
inline constexpr uint8_t kDown = 24;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kDel = 127;
inline constexpr uint8_t kHome = 128;
inline constexpr uint8_t kEnd = 129;
inline constexpr uint8_t kNone = 255;  // never queued
}  // namespace key

struct KeyboardUnit {
  std::array<uint8_t, 256> queue{};    // ring of waiting key codes
  uint8_t head = 0;                    // next key to take
  uint8_t tail = 0;                    // next free slot; empty when equal to head
  std::function<void()> idleHandler;   // called when a poll finds no key
  uint8_t lastKey = 0;                 // the key the last WaitKey took
};

// The key code of a BIOS key (character c, scan code s).
uint8_t TranslateKey(uint8_t c, uint8_t s);

void InitKeyboard(TextServices& ts);
bool PollKeys(TextServices& ts);
void WaitKey(TextServices& ts);
void FlushKeys(TextServices& ts);
void PushKeys(TextServices& ts, const std::string& text);
void SetIdleHandler(TextServices& ts, std::function<void()> handler);

}  // namespace lumi::textscreen

// The US keyboard as the PC BIOS sees it: which scan code types a character, and the
// scan codes of the named keys. Key scripts and the live front ends both build their
// (scan code, character) pairs from these tables, so a key typed by hand and the same key
// in a script reach the program alike.
#pragma once

#include <array>
#include <cstdint>

#include "host/display.h"

namespace lumi::host::pckeys {

// Scan codes of the letters a..z.
inline constexpr std::array<uint8_t, 26> kLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys without a character of their own.
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;          // F1..F10 follow on
inline constexpr uint8_t kShiftF1 = 0x54;
inline constexpr uint8_t kCtrlF1 = 0x5E;
inline constexpr uint8_t kAltF1 = 0x68;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kPadMinus = 0x4A;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kPad5 = 0x4C;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kPadPlus = 0x4E;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kPadStar = 0x37;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt1 = 0x78;        // Alt-1..Alt-9, Alt-0, Alt--, Alt-= follow on
inline constexpr uint8_t kCtrlPgUp = 0x84;

// The key that types a character on a US keyboard; 0 for anything else.
constexpr uint8_t scanOfChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return kLetterScans[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetterScans[c - 'A'];
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x02 + (c - '1'));
  switch (c) {
    case '0': case ')': return 0x0B;
    case '!': return 0x02;
    case '@': return 0x03;
    case '#': return 0x04;
    case '$': return 0x05;
    case '%': return 0x06;
    case '^': return 0x07;
    case '&': return 0x08;
    case '*': return 0x09;
    case '(': return 0x0A;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    default: return 0;
  }
}

// The character a US key gives with Shift held ('a' -> 'A', '1' -> '!'); c itself when
// Shift changes nothing.
constexpr uint8_t shiftedChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 'A');
  constexpr const char* plain = "1234567890-=[];'`\\,./";
  constexpr const char* shifted = "!@#$%^&*()_+{}:\"~|<>?";
  for (int i = 0; plain[i]; ++i) {
    if (plain[i] == static_cast<char>(c)) return static_cast<uint8_t>(shifted[i]);
  }
  return c;
}

constexpr HostKey press(uint8_t scan, uint8_t ch) {
  HostKey k;
  k.kind = HostKey::Kind::Press;
  k.scan = scan;
  k.ch = ch;
  return k;
}

constexpr HostKey flagKey(HostKey::Kind kind, uint8_t mask) {
  HostKey k;
  k.kind = kind;
  k.flagMask = mask;
  return k;
}

// Bits of the BIOS flags byte, as front ends set them (the keyboard BIOS names them too).
inline constexpr uint8_t kRightShiftFlag = 0x01;
inline constexpr uint8_t kLeftShiftFlag = 0x02;
inline constexpr uint8_t kCtrlFlag = 0x04;
inline constexpr uint8_t kAltFlag = 0x08;
inline constexpr uint8_t kScrollLockFlag = 0x10;
inline constexpr uint8_t kNumLockFlag = 0x20;
inline constexpr uint8_t kCapsLockFlag = 0x40;
inline constexpr uint8_t kInsertFlag = 0x80;

}  // namespace lumi::host::pckeys

// Keyboard unit: see keyboard.h.
#include "textscreen/keyboard.h"

#include "pc/machine/machine.h"
#include "textscreen/services.h"
#include "textscreen/utilities.h"

namespace lumi::textscreen {

namespace {

// Extended keys (character 0) by scan code: single keys, then ranges with an offset.
struct ExtendedRange {
  uint8_t first;  // first scan code
  uint8_t last;   // last scan code
  int offset;     // code = scan + offset
};

constexpr ExtendedRange kRanges[] = {
    {0x10, 0x19, 130},  // Alt-Q .. Alt-P
    {0x1E, 0x26, 126},  // Alt-A .. Alt-L
    {0x2C, 0x32, 121},  // Alt-Z .. Alt-M
    {0x3B, 0x44, 113},  // F1 .. F10
    {0x54, 0x71, 98},   // Shift-F1 .. Alt-F10
    {0x75, 0x77, 13},   // Ctrl-End, Ctrl-PgDn, Ctrl-Home
    {0x78, 0x83, 14},   // Alt-1 .. Alt-=
};

uint8_t extendedKey(uint8_t s) {
  switch (s) {
    case 0x0F: return key::kTab;       // Shift-Tab
    case 0x47: return key::kHome;
    case 0x48: return key::kUp;
    case 0x49: return key::kPgUp;
    case 0x4B: return key::kLeft;
    case 0x4C: return '5';             // keypad 5
    case 0x4D: return key::kRight;
    case 0x4F: return key::kEnd;
    case 0x50: return key::kDown;
    case 0x51: return key::kPgDn;
    case 0x53: return key::kDel;
    case 0x73: return key::kCtrlLeft;
    case 0x74: return key::kCtrlRight;
    case 0x84: return 133;             // Ctrl-PgUp
    default: break;
  }
  for (const ExtendedRange& r : kRanges) {
    if (s >= r.first && s <= r.last) return static_cast<uint8_t>(s + r.offset);
  }
  return key::kNone;
}

bool queueFull(const KeyboardUnit& k) { return static_cast<uint8_t>(k.tail + 1) == k.head; }

}  // namespace

uint8_t TranslateKey(uint8_t c, uint8_t s) {
  if (c != 0) return s == 0x4E ? key::kEnter : c;  // keypad "+" acts as Enter
  return extendedKey(s);
}

void InitKeyboard(TextServices& ts) {
  ts.keys.queue.fill(255);
  ts.keys.head = 0;
  ts.keys.tail = 0;
  ts.keys.idleHandler = nullptr;
}

bool PollKeys(TextServices& ts) {
  KeyboardUnit& k = ts.keys;
  pc::KeyboardBios& bios = ts.pc.keyboard();
  while (bios.peekKey()) {
    const uint16_t word = bios.readKey();
    const uint8_t code = TranslateKey(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8));
    if (code != key::kNone && !queueFull(k)) {
      k.queue[k.tail] = code;
      ++k.tail;
    }
  }
  CallIfSet(k.idleHandler);  // the BIOS buffer is empty now
  return k.head != k.tail;
}

void WaitKey(TextServices& ts) {
  while (!PollKeys(ts)) {
  }
  ts.keys.lastKey = ts.keys.queue[ts.keys.head];
  ++ts.keys.head;
}

void FlushKeys(TextServices& ts) {
  if (PollKeys(ts)) ts.keys.head = ts.keys.tail;
}

// Pushing into a full ring would make it read as empty and lose everything in it (a
// pushed "Quit" with it), so what does not fit is dropped instead.
void PushKeys(TextServices& ts, const std::string& text) {
  KeyboardUnit& k = ts.keys;
  for (const char c : text) {
    if (queueFull(k)) break;
    k.queue[k.tail] = static_cast<uint8_t>(c);
    ++k.tail;
  }
}

void SetIdleHandler(TextServices& ts, std::function<void()> handler) {
  ts.keys.idleHandler = std::move(handler);
}

}  // namespace lumi::textscreen

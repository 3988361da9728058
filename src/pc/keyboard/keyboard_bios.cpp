// Keyboard BIOS: see keyboard_bios.h.
#include "pc/keyboard/keyboard_bios.h"

namespace lumi::pc {

namespace {

// Held-key bits of the second flags byte (0x40:0x18) that follow the first byte's
// Ctrl and Alt bits, as an enhanced keyboard's BIOS keeps them for the left keys.
constexpr uint8_t kHeldLeftCtrl = 0x01;
constexpr uint8_t kHeldLeftAlt = 0x02;

uint8_t heldBits(uint8_t mask) {
  uint8_t bits = 0;
  if (mask & kbd::kCtrl) bits |= kHeldLeftCtrl;
  if (mask & kbd::kAlt) bits |= kHeldLeftAlt;
  return bits;
}

}  // namespace

KeyboardBios::KeyboardBios(Bus& bus, Hooks hooks)
    : bus_(bus), pointersAt_(bus.ram(bda::kBase + bda::kKbdHead)), hooks_(std::move(hooks)) {}

void KeyboardBios::powerOn() {
  bus_.setBda16(bda::kKbdHead, bda::kKbdBuffer);
  bus_.setBda16(bda::kKbdTail, bda::kKbdBuffer);
  for (uint16_t off = bda::kKbdBuffer; off < bda::kKbdBufferEnd; off += 2) bus_.setBda16(off, 0);
  bus_.setBda8(bda::kKbdFlags, 0);
  bus_.setBda8(bda::kKbdFlags2, 0);
}

void KeyboardBios::emptyAfterScribble(uint16_t& head, uint16_t& tail) {
  // Pointers outside the buffer would send us through the rest of the data area;
  // a real BIOS would, we start over with an empty buffer.
  head = tail = bda::kKbdBuffer;
  bus_.setBda16(bda::kKbdHead, head);
  bus_.setBda16(bda::kKbdTail, tail);
}

void KeyboardBios::pump() {
  if (hooks_.pump) hooks_.pump();
}

uint16_t KeyboardBios::readKey() {
  for (;;) {
    pump();
    uint16_t head = 0;
    uint16_t tail = 0;
    pointers(head, tail);
    if (head != tail) {
      const uint16_t key = bus_.bda16(head);
      bus_.setBda16(bda::kKbdHead, advance(head));
      return key;
    }
    if (!hooks_.idle) return 0;
    hooks_.idle();
  }
}

std::optional<uint16_t> KeyboardBios::headKey() {
  uint16_t head = 0;
  uint16_t tail = 0;
  pointers(head, tail);
  if (head != tail) return bus_.bda16(head);
  return std::nullopt;
}

std::optional<uint16_t> KeyboardBios::peekQuietly() {
  if (const std::optional<uint16_t> key = headKey()) return key;
  quietClock_->charge(kNsPerMs);
  return std::nullopt;
}

std::optional<uint16_t> KeyboardBios::peekThroughHooks() {
  pump();
  if (const std::optional<uint16_t> key = headKey()) return key;
  if (hooks_.idle) hooks_.idle();
  return std::nullopt;
}

uint8_t KeyboardBios::shiftFlags() {
  pump();
  return bus_.bda8(bda::kKbdFlags);
}

bool KeyboardBios::press(uint8_t scan, uint8_t ch) {
  uint16_t head = 0;
  uint16_t tail = 0;
  pointers(head, tail);
  const uint16_t next = advance(tail);
  if (next == head) return false;
  bus_.setBda16(tail, static_cast<uint16_t>(scan << 8 | ch));
  bus_.setBda16(bda::kKbdTail, next);
  // Ins (not the keypad's 0 under Num Lock) flips the insert state as it goes in.
  if (scan == kbd::kInsScan && ch == 0) toggle(kbd::kInsert);
  return true;
}

void KeyboardBios::toggle(uint8_t mask) {
  bus_.setBda8(bda::kKbdFlags, bus_.bda8(bda::kKbdFlags) ^ mask);
}

void KeyboardBios::hold(uint8_t mask) {
  bus_.setBda8(bda::kKbdFlags, bus_.bda8(bda::kKbdFlags) | mask);
  bus_.setBda8(bda::kKbdFlags2, bus_.bda8(bda::kKbdFlags2) | heldBits(mask));
}

void KeyboardBios::release(uint8_t mask) {
  bus_.setBda8(bda::kKbdFlags, bus_.bda8(bda::kKbdFlags) & static_cast<uint8_t>(~mask));
  bus_.setBda8(bda::kKbdFlags2,
               bus_.bda8(bda::kKbdFlags2) & static_cast<uint8_t>(~heldBits(mask)));
}

bool KeyboardBios::apply(const host::HostKey& key) {
  switch (key.kind) {
    case host::HostKey::Kind::Press:
      return press(key.scan, key.ch);
    case host::HostKey::Kind::Toggle:
      toggle(key.flagMask);
      break;
    case host::HostKey::Kind::Hold:
      hold(key.flagMask);
      break;
    case host::HostKey::Kind::Release:
      release(key.flagMask);
      break;
    case host::HostKey::Kind::Close:
      break;
  }
  return true;
}

int KeyboardBios::buffered() {
  uint16_t head = 0;
  uint16_t tail = 0;
  pointers(head, tail);
  const int slots = (bda::kKbdBufferEnd - bda::kKbdBuffer) / 2;
  return ((tail - head) / 2 + slots) % slots;
}

}  // namespace lumi::pc

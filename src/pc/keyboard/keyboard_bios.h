// The keyboard BIOS (interrupt 0x16) of the virtual PC. Like the ROM it keeps all its
// state in the BIOS data area: the 16-word circular key buffer at 0x40:0x1E with its
// head and tail pointers, and the shift and lock flags at 0x40:0x17. Front ends and key
// scripts play the hardware side (press, toggle, hold, release); programs use the three
// services read, peek and flags.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "host/display.h"
#include "pc/bus.h"
#include "pc/clock.h"

namespace lumi::pc {

// Bits of the flags byte at 0x40:0x17.
namespace kbd {
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrl = 0x04;
inline constexpr uint8_t kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsert = 0x80;
inline constexpr uint8_t kInsScan = 0x52;
}  // namespace kbd

class KeyboardBios {
 public:
  // How the BIOS lets the rest of the machine run while a program polls.
  struct Hooks {
    std::function<void()> pump;  // before every look at the buffer: lets the machine deliver due keys
    std::function<void()> idle;  // after a status query found no key: the machine charges 1 ms or sleeps
  };

  KeyboardBios(Bus& bus, Hooks hooks = {});

  // Empties the buffer and clears both flag bytes.
  void powerOn();

  // AH=00: waits for a key and takes it; scan << 8 | char. Without an idle hook
  // nothing could ever arrive, so an empty buffer then gives 0 instead of hanging.
  uint16_t readKey();
  // AH=01: the next key without taking it, or nothing (after one idle call). A decoder
  // asks once per row, hence the quiet case inline.
  std::optional<uint16_t> peekKey() {
    if (!quietClock_) return peekThroughHooks();
    // Equal sound pointers are the empty buffer: by far the most common answer.
    static_assert(bda::kKbdTail == bda::kKbdHead + 2);
    const auto head = static_cast<uint16_t>(pointersAt_[0] | pointersAt_[1] << 8);
    const auto tail = static_cast<uint16_t>(pointersAt_[2] | pointersAt_[3] << 8);
    if (head != tail || !validPointer(head)) [[unlikely]] return peekQuietly();
    quietClock_->charge(kNsPerMs);
    return std::nullopt;
  }
  // Said by the machine while nothing can arrive but what the buffer holds (no front-end
  // keys, no key script left) and an empty poll only charges 1 ms of virtual `clock`:
  // peekKey then skips the hooks. nullptr goes back to them.
  void setQuietPolls(Clock* clock) { quietClock_ = clock; }
  // AH=02: the flags byte.
  uint8_t shiftFlags();

  // Hardware side. press() is false when the buffer is full (the key is not stored).
  bool press(uint8_t scan, uint8_t ch);
  void toggle(uint8_t mask);
  void hold(uint8_t mask);
  void release(uint8_t mask);
  // A front end's key; false only when a press did not fit. Close is left to the machine.
  bool apply(const host::HostKey& key);

  // Keys waiting in the buffer (0..15).
  int buffered();
  // No room for another key: buffered() == 15. Asked at every poll, hence inline.
  bool full() {
    uint16_t head = 0;
    uint16_t tail = 0;
    pointers(head, tail);
    return advance(tail) == head;
  }

 private:
  // Head and tail as they stand in memory, repaired if a program scribbled on them.
  // Every poll reads them, so the check is inline and the repair is not.
  void pointers(uint16_t& head, uint16_t& tail) {
    head = bus_.bda16(bda::kKbdHead);
    tail = bus_.bda16(bda::kKbdTail);
    if (!validPointer(head) || !validPointer(tail)) emptyAfterScribble(head, tail);
  }
  static bool validPointer(uint16_t p) {
    return p >= bda::kKbdBuffer && p < bda::kKbdBufferEnd && (p - bda::kKbdBuffer) % 2 == 0;
  }
  void emptyAfterScribble(uint16_t& head, uint16_t& tail);
  static uint16_t advance(uint16_t ptr) {
    ptr = static_cast<uint16_t>(ptr + 2);
    return ptr >= bda::kKbdBufferEnd ? bda::kKbdBuffer : ptr;
  }
  void pump();
  // The key at the buffer's head without taking it, or nothing when it is empty.
  std::optional<uint16_t> headKey();
  std::optional<uint16_t> peekThroughHooks();
  std::optional<uint16_t> peekQuietly();

  Bus& bus_;                     // BIOS data area
  const uint8_t* pointersAt_;    // head and tail in the PC's memory, which never moves
  Hooks hooks_;                  // the machine's pump and idle
  Clock* quietClock_ = nullptr;  // set while empty polls need no hooks
};

}  // namespace lumi::pc

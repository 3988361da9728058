// The video BIOS calls: see video_bios.h. Mode programming per card family lives in
// bios_modes.cpp; everything here works from the BIOS data area and the ports.
#include "pc/video/video_bios.h"

#include "pc/video/bios_tables.h"
#include "pc/video/ega_vga.h"
#include "pc/video/plain.h"

namespace lumi::pc {

namespace {

// Carries out the video calls by keeping their state in the BIOS data area and programming the
// card that activeCard() picks from the equipment word. powerOn() comes before the other calls,
// since it fills the switch and information bytes and sets a mode for the cards. setMode() records
// the geometry and CRTC port that the cursor methods later read back. A PlainCard is given its
// cursor directly; other cards get it through CRTC registers.
constexpr uint16_t kVideoBits = 0x30;
constexpr uint16_t kVideoMono = 0x30;
constexpr uint16_t kVideoColour80 = 0x20;
// Bits of the EGA information byte 0x87.
constexpr uint8_t kEgaNoClear = 0x80;
constexpr uint8_t kEgaInactive = 0x08;
constexpr uint8_t kEgaMono = 0x02;

bool isEgaVga(const Adapter* c) { return c->kind() == CardKind::Ega || c->kind() == CardKind::Vga; }

}  // namespace

VideoBios::VideoBios(Bus& bus, std::vector<Adapter*> cards, bool ps2)
    : bus_(bus), cards_(std::move(cards)), ps2_(ps2) {}

// Returns null only when there are no cards. With several, the first whose monochrome() agrees
// with the equipment bits wins, and the first card serves if none agrees.
Adapter* VideoBios::activeCard() {
  if (cards_.empty()) return nullptr;
  if (cards_.size() == 1) return cards_.front();
  const bool mono = (bus_.bda16(bda::kEquipment) & kVideoBits) == kVideoMono;
  for (Adapter* c : cards_) {
    if (c->monochrome() == mono) return c;
  }
  return cards_.front();
}

bool VideoBios::hasEgaVga() const {
  for (const Adapter* c : cards_) {
    if (isEgaVga(c)) return true;
  }
  return false;
}

// The card must be an EGA or VGA, because the cast is unchecked; powerOn() tests this. A VGA gets
// a fixed setting, while an EGA's switches are read through its ports.
void VideoBios::readEgaSwitches(Adapter& card) {
  auto& ega = static_cast<EgaVgaCard&>(card);
  uint8_t switches = card.monochrome() ? 0x0B : 0x09;
  if (!ega.vga()) {
    // Each clock-select setting routes one configuration switch to input status 0 bit 4.
    const uint8_t base = card.monochrome() ? 0x02 : 0x03;
    switches = 0;
    for (int sel = 0; sel < 4; ++sel) {
      bus_.out8(0x3C2, static_cast<uint8_t>(base | sel << 2));
      // Select 0 reads the highest switch bit and select 3 the lowest: setting 9 (binary 1001)
      // answers on selects 0 and 3, giving 8 + 1.
      if (bus_.in8(0x3C2) & 0x10) switches |= static_cast<uint8_t>(1 << (3 - sel));
    }
    bus_.out8(0x3C2, base);
  }
  const bool monoDisplay = biostables::kEgaSwitchDisplay[(switches & 15) >> 1] == 1;
  bus_.setBda8(bda::kEgaSwitches, switches);
  bus_.setBda8(bda::kEgaMisc, static_cast<uint8_t>(ega.memoryCode() << 5 | (monoDisplay ? kEgaMono : 0)));
  if (ega.vga()) {
    bus_.setBda8(bda::kVgaFlags, 0x11);  // VGA active, 400-line text
    bus_.setBda8(bda::kDccIndex, 0x0B);
  }
}

// The switches are read first because setMode() updates the information byte in place and would
// otherwise have its result overwritten.
void VideoBios::powerOn() {
  for (Adapter* c : cards_) {
    if (isEgaVga(c)) readEgaSwitches(*c);
  }
  // The first card's mode is set last so that it ends up the active one.
  for (auto it = cards_.rbegin(); it != cards_.rend(); ++it) {
    const bool mono = (*it)->monochrome();
    const uint16_t eq = bus_.bda16(bda::kEquipment);
    // The equipment bits must name this card's type before setMode(), which finds its card through
    // them. With mda+vga the VGA gets mode 3 first, then the MDA gets mode 7 and stays active.
    bus_.setBda16(bda::kEquipment,
                  static_cast<uint16_t>((eq & ~kVideoBits) | (mono ? kVideoMono : kVideoColour80)));
    setMode(mono ? 7 : 3);
  }
}

void VideoBios::setMode(uint8_t mode) {
  Adapter* card = activeCard();
  if (!card) return;
  bool clear = !(mode & 0x80);
  uint8_t m = mode & 0x7F;
  // A 480-line card's own mode number may have bit 7 set: it is that mode, cleared.
  if (card->build().mode480 >= 0x80 && mode == card->build().mode480) {
    clear = true;
    m = mode;
  }
  // Mode 0x83 normally arrives here as mode 3 with clear false. An empty result ends the call
  // before the fields below are changed.
  const std::optional<BiosModeState> st = programMode(*card, m, clear);
  if (!st) return;
  bus_.setBda8(bda::kVideoMode, m);
  bus_.setBda16(bda::kColumns, st->columns);
  bus_.setBda16(bda::kPageSize, st->pageSize);
  bus_.setBda16(bda::kPageStart, 0);
  for (int p = 0; p < 8; ++p) bus_.setBda16(static_cast<uint16_t>(bda::kCursorPos + 2 * p), 0);
  bus_.setBda16(bda::kCursorShape, st->cursorShape);
  bus_.setBda8(bda::kActivePage, 0);
  bus_.setBda16(bda::kCrtcPort, st->crtcPort);
  bus_.setBda8(bda::kModeControl, st->modeControl);
  bus_.setBda8(bda::kPalette, st->palette);
  if (st->egaFamily) {
    bus_.setBda8(bda::kRows, static_cast<uint8_t>(st->rows - 1));
    bus_.setBda16(bda::kCharHeight, st->charHeight);
  }
  if (hasEgaVga()) {
    // Only these two flags are dropped, so memory size and display type survive. The byte is
    // updated even when another card is active, and then carries the inactive bit.
    uint8_t info = bus_.bda8(bda::kEgaMisc) & ~(kEgaNoClear | kEgaInactive);
    if (!clear) info |= kEgaNoClear;
    if (!isEgaVga(card)) {
      info |= kEgaInactive;
    } else if (static_cast<EgaVgaCard*>(card)->vga()) {
      // A VGA's mono bit follows the mode; an EGA keeps the one derived from its switches.
      info = static_cast<uint8_t>((info & ~kEgaMono) | (m == 7 ? kEgaMono : 0));
    }
    bus_.setBda8(bda::kEgaMisc, info);
  }
  // The cursor comes last because these calls read the port, columns, page start and character
  // height stored above.
  programCursorShape(*card, static_cast<uint8_t>(st->cursorShape >> 8),
                     static_cast<uint8_t>(st->cursorShape));
  programCursorPos(*card, 0, 0);
}

void VideoBios::setCursorShape(uint8_t start, uint8_t end) {
  bus_.setBda16(bda::kCursorShape, static_cast<uint16_t>(start << 8 | end));
  if (Adapter* card = activeCard()) programCursorShape(*card, start, end);
}

void VideoBios::programCursorShape(Adapter& card, uint8_t start, uint8_t end) {
  if (auto* plain = dynamic_cast<PlainCard*>(&card)) {
    // setCursor() takes position and shape together, so the position is read back from the active
    // page's word: row in the high byte, column in the low.
    const uint16_t pos = bus_.bda16(static_cast<uint16_t>(bda::kCursorPos + 2 * (bus_.bda8(bda::kActivePage) & 7)));
    plain->setCursor(static_cast<uint16_t>((pos >> 8) * 80 + (pos & 0xFF)), start, end);
    return;
  }
  // Cards with tall cells scale the CGA's eight-line shapes, as their ROMs do.
  const bool emulate = card.kind() == CardKind::Ega || card.kind() == CardKind::Vga ||
                       card.kind() == CardKind::Mcga;
  const int height = bus_.bda8(bda::kCharHeight);
  if (emulate && height > 8 && !(start & 0x20) && (start & 0x1F) < 8 && (end & 0x1F) < 8) {
    const int s = start & 0x1F;
    const int e = end & 0x1F;
    // A 16-line cell turns shape 6-7 into 13-14, near its bottom. Start 0 stays at the top, so the
    // full block 0-7 becomes 0-14.
    start = static_cast<uint8_t>((start & 0x60) | (s == 0 ? 0 : s + height - 9));
    end = static_cast<uint8_t>(e + height - 9);
  }
  const uint16_t port = bus_.bda16(bda::kCrtcPort);
  bus_.out8(port, 0x0A);
  bus_.out8(static_cast<uint16_t>(port + 1), start);
  bus_.out8(port, 0x0B);
  bus_.out8(static_cast<uint16_t>(port + 1), end);
}

void VideoBios::setCursorPos(uint8_t page, uint8_t row, uint8_t col) {
  page &= 7;
  bus_.setBda16(static_cast<uint16_t>(bda::kCursorPos + 2 * page), static_cast<uint16_t>(row << 8 | col));
  if (page != bus_.bda8(bda::kActivePage)) return;
  if (Adapter* card = activeCard()) programCursorPos(*card, row, col);
}

void VideoBios::programCursorPos(Adapter& card, uint8_t row, uint8_t col) {
  // The page start is in bytes and two bytes make a cell. Page start 0x1000, row 2, column 5 at 80
  // columns gives 2048 + 160 + 5 = 2213.
  const uint16_t cell = static_cast<uint16_t>(bus_.bda16(bda::kPageStart) / 2 +
                                              row * bus_.bda16(bda::kColumns) + col);
  if (auto* plain = dynamic_cast<PlainCard*>(&card)) {
    const uint16_t shape = bus_.bda16(bda::kCursorShape);
    plain->setCursor(cell, static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape));
    return;
  }
  writeCrtcPair(0x0E, cell);
}

void VideoBios::writeCrtcPair(uint8_t reg, uint16_t value) {
  const uint16_t port = bus_.bda16(bda::kCrtcPort);
  bus_.out8(port, reg);
  bus_.out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
  bus_.out8(port, static_cast<uint8_t>(reg + 1));
  bus_.out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value));
}

CursorInfo VideoBios::getCursor(uint8_t page) {
  const uint16_t pos = bus_.bda16(static_cast<uint16_t>(bda::kCursorPos + 2 * (page & 7)));
  // One shape serves all pages, and it is the shape as requested, before programCursorShape()
  // scales it.
  const uint16_t shape = bus_.bda16(bda::kCursorShape);
  return CursorInfo{static_cast<uint8_t>(pos >> 8), static_cast<uint8_t>(pos),
                    static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape)};
}

VideoModeInfo VideoBios::getMode() {
  return VideoModeInfo{bus_.bda8(bda::kVideoMode), bus_.bda8(bda::kColumns), bus_.bda8(bda::kActivePage)};
}

EgaInfo VideoBios::egaInfo() {
  if (!hasEgaVga()) return EgaInfo{};
  const uint8_t info = bus_.bda8(bda::kEgaMisc);
  const uint8_t switches = bus_.bda8(bda::kEgaSwitches);
  EgaInfo r;
  r.bh = (info & kEgaMono) ? 1 : 0;
  r.bl = (info >> 5) & 3;
  r.ch = switches >> 4;
  r.cl = switches & 0x0F;
  return r;
}

uint8_t VideoBios::combinationCode(const Adapter* card) const {
  if (!card) return 0;
  const bool mono = card->monochrome();
  switch (card->kind()) {
    case CardKind::Mda:
    case CardKind::Hercules:
    case CardKind::HerculesPlus:
    case CardKind::InColor: return 1;
    case CardKind::Cga:
    case CardKind::PcJr: return 2;
    case CardKind::Ega: return mono ? 5 : 4;
    case CardKind::Vga: return mono ? 7 : 8;
    case CardKind::Mcga: return mono ? 0x0B : 0x0C;
    case CardKind::Plain: return 0;
  }
  return 0;
}

DisplayCombination VideoBios::readDisplayCombination() {
  if (!ps2_) return DisplayCombination{};
  const Adapter* active = activeCard();
  const Adapter* other = nullptr;
  // The first card that is not active becomes the alternate; with one card it stays null and gives
  // code 0.
  for (const Adapter* c : cards_) {
    if (c != active) {
      other = c;
      break;
    }
  }
  return DisplayCombination{0x1A, combinationCode(active), combinationCode(other)};
}

}  // namespace lumi::pc

// The frame of vpslides: see main.h.
#include "slides/main.h"

#include <ostream>
#include <string_view>

#include "decode/read_block.h"
#include "slides/script.h"
#include "slides/settings.h"
#include "slides/show.h"
#include "slides/title.h"
#include "video/driver.h"
#include "video/mode_set.h"

namespace lumi::slides {

namespace {

constexpr uint32_t kScriptPauseMs = 2000;

void alignHeap(SlideShow& s) {
  pc::Heap& heap = s.pc.heap();
  const uint32_t misalign = heap.nextFree() % 16;
  if (misalign != 0) heap.allocate(16 - misalign);
}

void addLetters(std::bitset<256>& set, std::string_view letters) {
  for (const char c : letters) set.set(static_cast<unsigned char>(c));
}

void addRange(std::bitset<256>& set, char from, char to) {
  for (int c = from; c <= to; ++c) set.set(static_cast<size_t>(c));
}

void memoryPlan(SlideShow& s) {
  ShowState& show = s.show;
  pc::Heap& heap = s.pc.heap();
  show.startError = starterr::kMemory;
  const uint32_t b = uint32_t{show.readBufferKB} * 1024;
  // The heap is on a 16-byte boundary already, so the block takes exactly its size.
  if (heap.maxAvail() < decode::kBlockOverhead + b ||
      !decode::layoutReadBlock(s, static_cast<uint16_t>(b))) {
    FatalStartError(s);
  }

  show.memBeforeRows = heap.memAvail();
  if (heap.maxAvail() < kFirstStoreBlock) FatalStartError(s);
  show.pictureBuffer = *heap.allocate(kFirstStoreBlock);
  show.pictureRows = static_cast<uint16_t>(heap.memAvail() / kStoreRowBytes + 100);
  if (show.pictureRows > 100) {
    heap.allocate(kStoreRowBytes * 101 - kFirstStoreBlock);
    for (uint32_t row = 102; row <= show.pictureRows; ++row) heap.allocate(kStoreRowBytes);
  }
  show.memAfterRows = heap.memAvail();
}

void endOfShow(SlideShow& s) {
  TextClose(s.pc, s.show.scriptFile);
  ClosePicture(s);
  textscreen::FlushKeys(s.ts);
  video::driverLeave(s);
  s.ts.keys.lastKey = textscreen::key::kEsc;
  video::leaveGraphics(s);
  DrawTitleScreen(s, 2);
  s.pc.halt(0);
}

}  // namespace

void ClassifyAdapter(SlideShow& s) {
  ShowState& show = s.show;
  const textscreen::DisplayPair& pair = s.ts.screen.pair;
  show.dualScreen = pair.secondary.subsystem != 0;
  textscreen::DisplayEntry used = pair.primary;
  if (s.pc.console().startMode() == 7) {
    show.textScreenKind = 1;
    if (show.dualScreen) used = pair.secondary;
  } else {
    show.textScreenKind = 2;
    show.dualScreen = false;
  }
  show.adapterClass = 0;
  namespace sub = textscreen::subsystem;
  switch (used.subsystem) {
    case sub::kNone:
      show.startError = starterr::kUnknownVideo;
      break;
    case sub::kMda:
      show.startError = starterr::kNeedsGraphics;
      break;
    case sub::kCga:
      show.adapterClass = 2;
      break;
    case sub::kEgaSmall:
      show.startError = starterr::kSmallEga;
      break;
    case sub::kEga:
      if (used.display == 3) {
        show.adapterClass = 3;
      } else {
        show.startError = starterr::kEgaMonitor;
      }
      break;
    case sub::kMcga:
      show.adapterClass = 4;
      break;
    case sub::kVga:
      show.adapterClass = 5;
      break;
    case sub::kHercules:
    case sub::kHerculesPlus:
      show.adapterClass = 1;
      break;
    case sub::kInColor:
      show.startError = starterr::kInColor;
      break;
    default:
      break;
  }
}

void FatalStartError(SlideShow& s) {
  const uint8_t e = s.show.startError;
  s.pc.console().writeLn(std::string(e < kStartMessages.size() ? kStartMessages[e] : "") + "!");
  textscreen::Buzz(s.ts);
  s.pc.halt(2);
}

void BuildAllowedModes(SlideShow& s) {
  ShowState& show = s.show;
  std::bitset<256>& m = show.allowedModes;
  m.reset();
  const uint8_t c = show.adapterClass;
  if (c >= 1 && c <= 5) addRange(m, 'A', 'O');
  if (c >= 2 && c <= 5) addRange(m, '1', '4');
  if (c == 3 || c == 5) addLetters(m, "567PZ");
  if (c == 4 || c == 5) addLetters(m, "8");
  if (c == 5 || (c == 3 && show.mode480 > 0)) addLetters(m, "9");
  if (show.driver.driverLoaded) m |= show.driver.letters;
  if (show.pcjrModes) addLetters(m, "QR");
}

void Main(SlideShow& s) {
  ShowState& show = s.show;
  textscreen::StartTextServices(s.ts);
  ClassifyAdapter(s);
  ApplySettingsAndOptions(s);
  if (show.startError != 0) FatalStartError(s);
  alignHeap(s);
  video::LoadDriver(s);
  alignHeap(s);
  DrawTitleScreen(s, 0);
  show.soundsOn = false;
  if (show.pcjrModes) s.pc.heap().lowerTop(kPcjrReserve);
  memoryPlan(s);

  show.graphicsActive = false;
  s.ts.status.clockSuppressed = true;
  s.ts.status.keyStateSuppressed = true;
  show.imageKind = 0;
  show.pictureOpen = false;
  show.startError = starterr::kScript;
  if (TextOpen(s.pc, show.scriptFile, show.scriptFileName) != pc::DosError::None) {
    FatalStartError(s);
  }

  DrawTitleScreen(s, 1);
  pc::Console& con = s.pc.console();
  con.write("Reading script file " + show.scriptFileName + " . . .");
  con.delay(kScriptPauseMs);
  if (show.dualScreen) con.window(1, 5, 80, 25);
  BuildAllowedModes(s);
  textscreen::FlushKeys(s.ts);
  RunScript(s);
  endOfShow(s);
}

int RunSlides(pc::Machine& machine, std::ostream& diag) {
  // The show outlives the program's run: the exit procedures still reach its units.
  SlideShow show(machine);
  return pc::runProgram(machine, [&show](pc::Machine&) { Main(show); }, diag);
}

}  // namespace lumi::slides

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

// The cast keeps characters above 127 from becoming negative, which as a bit index would be far
// out of range.
void addLetters(std::bitset<256>& set, std::string_view letters) {
  for (const char c : letters) set.set(static_cast<unsigned char>(c));
}

void addRange(std::bitset<256>& set, char from, char to) {
  for (int c = from; c <= to; ++c) set.set(static_cast<size_t>(c));
}

}  // namespace

// Order matters here: the adapter is classified first, because the settings file or a command-line
// option may then force another class and clear the error that classification left.
bool StartUp(SlideShow& s) {
  ShowState& show = s.show;
  textscreen::StartTextServices(s.ts);
  ClassifyAdapter(s);
  ApplySettingsAndOptions(s);
  // Tested after the options, not right after ClassifyAdapter, so that a forced adapter or a
  // driver suffix can still rescue the start.
  if (show.startError != 0) return false;
  decode::alignHeap(s.pc.heap());
  video::LoadDriver(s.output(), show.driverFileName);
  // Aligned again after the driver is loaded, since PlanMemory counts on a 16-byte boundary when
  // it works out the size of the read block.
  decode::alignHeap(s.pc.heap());
  return true;
}

bool PlanMemory(SlideShow& s) {
  ShowState& show = s.show;
  pc::Heap& heap = s.pc.heap();
  if (show.pcjrModes) heap.lowerTop(kPcjrReserve);
  // Set ahead of the tests so that both failing returns carry it. After success the value stays
  // until Main replaces it with kScript.
  show.startError = starterr::kMemory;
  // The largest buffer is 50 KB, or 51200 bytes, which still fits the 16-bit size passed to
  // layoutReadBlock.
  const uint32_t b = uint32_t{show.readBufferKB} * 1024;
  // The heap is on a 16-byte boundary already, so the block takes exactly its size.
  if (heap.maxAvail() < decode::kBlockOverhead + b ||
      !decode::layoutReadBlock(s.pc, s.decode.mem, static_cast<uint16_t>(b))) {
    return false;
  }

  show.memBeforeRows = heap.memAvail();
  if (heap.maxAvail() < kFirstStoreBlock) return false;
  decode::PictureMemory& mem = s.decode.mem;
  mem.pictureBuffer = *heap.allocate(kFirstStoreBlock);
  // The first block holds 100 whole rows (64000 bytes) and 512 bytes of row 101. The remaining
  // heap is counted in rows on top of those 100: 64000 bytes left give 200 rows.
  mem.pictureRows = static_cast<uint16_t>(heap.memAvail() / kStoreRowBytes + 100);
  if (mem.pictureRows > 100) {
    // Completes row 101 with the 128 bytes it lacks (64640 - 64512). The loop then adds one block
    // per row from 102 on. With less than 640 bytes left the count stays at 100 and none of this
    // is taken.
    heap.allocate(kStoreRowBytes * 101 - kFirstStoreBlock);
    for (uint32_t row = 102; row <= mem.pictureRows; ++row) heap.allocate(kStoreRowBytes);
  }
  show.memAfterRows = heap.memAvail();
  return true;
}

namespace {

// Closes both files before it touches the screen, then leaves graphics and draws the closing
// title. The halt ends the program with exit code 0.
void endOfShow(SlideShow& s) {
  TextClose(s.pc, s.show.scriptFile);
  ClosePicture(s);
  textscreen::FlushKeys(s.ts);
  video::driverLeave(s.output());
  s.ts.keys.lastKey = textscreen::key::kEsc;
  video::leaveGraphics(s.output());
  DrawTitleScreen(s, 2);
  s.pc.halt(0);
}

}  // namespace

void ClassifyAdapter(SlideShow& s) {
  ShowState& show = s.show;
  video::OutputOptions& out = show.output;
  using video::AdapterClass;
  const textscreen::DisplayPair& pair = s.ts.screen.pair;
  out.dualScreen = pair.secondary.subsystem != 0;
  textscreen::DisplayEntry used = pair.primary;
  // Mode 7 is the monochrome text mode. With a second adapter present, the text stays on the
  // monochrome screen and the pictures go to the secondary one. Started in any other mode, the
  // program treats the machine as having one screen, even if two adapters were found.
  if (s.pc.console().startMode() == 7) {
    out.textScreenKind = 1;
    if (out.dualScreen) used = pair.secondary;
  } else {
    out.textScreenKind = 2;
    out.dualScreen = false;
  }
  // The error cases below leave the class at None; ForceAdapter can still set one later and clear
  // the error.
  out.adapterClass = AdapterClass::None;
  namespace sub = textscreen::subsystem;
  switch (used.subsystem) {
    case sub::kNone:
      show.startError = starterr::kUnknownVideo;
      break;
    case sub::kMda:
      show.startError = starterr::kNeedsGraphics;
      break;
    case sub::kCga:
      out.adapterClass = AdapterClass::Cga;
      break;
    case sub::kEgaSmall:
      show.startError = starterr::kSmallEga;
      break;
    case sub::kEga:
      if (used.display == 3) {
        out.adapterClass = AdapterClass::Ega;
      } else {
        show.startError = starterr::kEgaMonitor;
      }
      break;
    case sub::kMcga:
      out.adapterClass = AdapterClass::Mcga;
      break;
    case sub::kVga:
      out.adapterClass = AdapterClass::Vga;
      break;
    case sub::kHercules:
    case sub::kHerculesPlus:
      out.adapterClass = AdapterClass::Hercules;
      break;
    case sub::kInColor:
      show.startError = starterr::kInColor;
      break;
    default:
      break;
  }
}

void FatalStartError(SlideShow& s) {
  s.pc.console().writeLn(std::string(StartMessage(s.show.startError)) + "!");
  textscreen::Buzz(s.ts);
  s.pc.halt(2);
}

// Call after the options and the driver load, as it reads the final class, mode480 and the loaded
// driver's letters. The range tests need the classes in the order Hercules, Cga, Ega, Mcga, Vga,
// the same order ForceAdapter relies on.
void BuildAllowedModes(SlideShow& s) {
  using video::AdapterClass;
  video::OutputOptions& out = s.show.output;
  std::bitset<256>& m = out.allowedModes;
  m.reset();
  const AdapterClass c = out.adapterClass;
  if (c >= AdapterClass::Hercules && c <= AdapterClass::Vga) addRange(m, 'A', 'O');
  if (c >= AdapterClass::Cga && c <= AdapterClass::Vga) addRange(m, '1', '4');
  if (c == AdapterClass::Ega || c == AdapterClass::Vga) addLetters(m, "567PZ");
  if (c == AdapterClass::Mcga || c == AdapterClass::Vga) addLetters(m, "8");
  // An EGA gets "9" only when the settings file or a "/" option gave a positive mode number; a VGA
  // needs no such setting.
  if (c == AdapterClass::Vga || (c == AdapterClass::Ega && out.mode480 > 0)) addLetters(m, "9");
  const video::DriverState& driver = s.video.driver;
  // The driver's letters are added to the adapter's own and take none away.
  if (driver.driverLoaded) m |= driver.letters;
  if (s.show.pcjrModes) addLetters(m, "QR");
}

void Main(SlideShow& s) {
  ShowState& show = s.show;
  if (!StartUp(s)) FatalStartError(s);
  DrawTitleScreen(s, 0);
  show.output.soundsOn = false;
  if (!PlanMemory(s)) FatalStartError(s);

  s.video.modeSet.graphicsActive = false;
  s.ts.status.clockSuppressed = true;
  s.ts.status.keyStateSuppressed = true;
  show.imageKind = decode::ImageKind::None;
  show.pictureOpen = false;
  // Set before the open, so that FatalStartError finds the right message if the script cannot be
  // opened.
  show.startError = starterr::kScript;
  if (TextOpen(s.pc, show.scriptFile, show.scriptFileName) != pc::DosError::None) {
    FatalStartError(s);
  }

  DrawTitleScreen(s, 1);
  pc::Console& con = s.pc.console();
  con.write("Reading script file " + show.scriptFileName + " . . .");
  con.delay(kScriptPauseMs);
  if (show.output.dualScreen) con.window(1, 5, 80, 25);
  BuildAllowedModes(s);
  // Keys typed during the title and the pause are dropped; left waiting, they would end RunScript
  // after its first command.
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

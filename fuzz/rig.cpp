// Scratch directory, machine set-up and the show rig: see rig.h.
#include "fuzz/rig.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "decode/read_block.h"
#include "pc/keyboard/keyscript.h"
#include "slides/main.h"
#include "slides/script.h"
#include "textscreen/services.h"

namespace lumi::fuzz {

namespace {

// Runs as an exit handler. The process first steps out of the directory, because scratch() made it
// the working directory, and the error_code overloads keep a failed step from throwing during
// exit.
void removeScratch() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(scratch(), ec);
}

// 16x8, two colours, LZW code size 2 written as literals only, with a clear code before
// every pair so that the code width stays at three bits.
std::string smallGif() {
  std::string g = "GIF89a";
  // The lengths are spelled out because the literals hold NUL bytes, at which a plain C string
  // would end.
  g += std::string("\x10\x00\x08\x00\x80\x00\x00", 7);
  g += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
  g += std::string("\x2C\x00\x00\x00\x00\x10\x00\x08\x00\x00\x02", 11);
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int bits = 0;
  // Packs three-bit codes with the lowest bit first, as GIF wants. The first pair gives 4, 0, 0:
  // nine bits, so byte 0x04 goes out and one bit waits in acc.
  auto code = [&](uint32_t c) {
    acc |= c << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  // 64 clear codes, 128 pixels and the end code make 193 codes or 579 bits, thus 73 bytes: they
  // fit one sub-block, whose length byte can count to 255 at most.
  for (int i = 0; i < 128; ++i) {
    if (i % 2 == 0) code(4);
    // Stripes four pixels wide that swap colour on each row: x = 5, y = 2 gives (1 + 2) & 1 = 1.
    code(static_cast<uint32_t>(((i % 16) / 4 + i / 16) & 1));
  }
  code(5);
  if (bits > 0) data.push_back(static_cast<uint8_t>(acc));
  g += static_cast<char>(data.size());
  g.append(data.begin(), data.end());
  g += std::string("\x00\x3B", 2);
  return g;
}

}  // namespace

const std::string& scratch() {
  // Never destroyed: the exit handler that removes the directory still needs its name.
  static const std::string& dir = *new std::string([] {
    // In memory where the host has it: every input is written as a file.
    std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/lumiFuzzXXXXXX" : "/tmp/lumiFuzzXXXXXX";
    // mkdtemp replaces the X's in place, so tmpl holds the real name from here on.
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::filesystem::current_path(tmpl);
    return tmpl;
  }());
  static const bool removed = std::atexit(removeScratch) == 0;
  (void)removed;
  return dir;
}

std::string put(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = scratch() + "/" + name;
  // Truncation keeps the tail of a longer earlier input out of this one, and the stream closes on
  // return, so the bytes are written out before a program opens the file.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

std::string put(const std::string& name, const std::string& bytes) {
  return put(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

pc::MachineConfig config(const std::string& profile, const std::string& keys, uint32_t seconds) {
  pc::MachineConfig c;
  c.keys = pc::parseKeyScript(keys);
  c.profile = profile;
  c.clock = pc::ClockKind::Virtual;
  c.start = pc::DateTime{2026, 3, 4, 13, 30, 0, 0, 3};
  c.timeLimitSec = seconds;
  c.programHostPath = scratch() + "/vpslides";
  return c;
}

bool runToEnd(pc::Machine& machine, const std::function<void()>& main) {
  std::ostringstream diag;
  return pc::runProgram(machine, [&main](pc::Machine&) { main(); }, diag) != 3;
}

// The order matters: the adapter class must be known before mode480 is chosen, and the picture
// store is allocated after the read block so that it borders the free memory.
ShowRig::ShowRig(const std::string& profile, const std::string& keys, uint32_t seconds) {
  machine = std::make_unique<pc::Machine>(config(profile, keys, seconds), display, out);
  show = std::make_unique<slides::SlideShow>(*machine);
  slides::SlideShow& s = *show;
  textscreen::StartTextServices(s.ts);
  slides::ClassifyAdapter(s);
  if (s.show.output.adapterClass == video::AdapterClass::Vga) s.show.output.mode480 = 18;
  decode::layoutReadBlock(s.pc, s.decode.mem, decode::kMediumCapacity);
  // Rows of 640 bytes, as many as fit up to 1000: 400000 free bytes would give 625.
  const uint32_t rows = std::min<uint32_t>(machine->heap().maxAvail() / 640, 1000);
  s.decode.mem.pictureBuffer = machine->heap().allocate(rows * 640).value_or(pc::FarPtr{});
  s.decode.mem.pictureRows = static_cast<uint16_t>(rows);
  slides::BuildAllowedModes(s);
  // Marked last, since the allocations above move the start of the free memory.
  markFreeMemory();
}

bool ShowRig::obey(const std::string& line) {
  return run([&line](slides::SlideShow& s) { slides::ObeyLine(s, line); });
}

// Once the program has exited or run out of time, ended stays set and later bodies are refused.
// Other exceptions pass through to the caller.
bool ShowRig::run(const std::function<void(slides::SlideShow&)>& body) {
  if (ended) return false;
  try {
    body(*show);
    return true;
  } catch (const pc::ProgramExit&) {
  } catch (const pc::TimeLimitReached&) {
  }
  ended = true;
  return false;
}

namespace {
constexpr uint8_t kFreePattern = 0xA5;
}  // namespace

void ShowRig::markFreeMemory() {
  const pc::Heap& heap = machine->heap();
  std::fill_n(machine->bus().ram(heap.nextFree()), heap.top() - heap.nextFree(), kFreePattern);
}

bool ShowRig::freeMemoryUntouched() {
  const pc::Heap& heap = machine->heap();
  const uint8_t* from = machine->bus().ram(heap.nextFree());
  return std::all_of(from, from + (heap.top() - heap.nextFree()), [](uint8_t b) { return b == kFreePattern; });
}

void ShowRig::decodeAlone(const std::string& name, const uint8_t* data, size_t size, uint8_t kind,
                          const std::function<void(slides::SlideShow&)>& decode) {
  put(name, data, size);
  markFreeMemory();
  obey("F" + dosName(name));
  // If the F line ended the program, run() refuses the decoder, but the memory check below still
  // takes place.
  if (show->show.imageKind == static_cast<decode::ImageKind>(kind)) run(decode);
  if (!freeMemoryUntouched()) std::abort();
}

std::string ShowRig::dosName(const std::string& name) const {
  return machine->dos().dosPath(scratch() + "/" + name);
}

// A rebuilt rig destroys the old one, so callers fetch the reference anew for each input instead
// of keeping it.
ShowRig& sharedRig(const std::string& profile) {
  static std::map<std::string, std::unique_ptr<ShowRig>> rigs;
  std::unique_ptr<ShowRig>& rig = rigs[profile];
  // Machine time adds up over all inputs of a kept rig, hence the largest limit rather than the
  // default 3600 seconds.
  if (!rig || rig->ended) rig = std::make_unique<ShowRig>(profile, "", 0xFFFFFFFF);
  return *rig;
}

// Only the first call writes, so a PIC.GIF that a target puts there afterwards is not replaced.
void putSmallGif() {
  static const bool written = [] {
    put("PIC.GIF", smallGif());
    return true;
  }();
  (void)written;
}

}  // namespace lumi::fuzz

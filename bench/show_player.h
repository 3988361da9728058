// The show's display paths for the benchmarks: a virtual PC with the card of a path, set
// up as the show's start-up leaves it, a GIF open and shown once by the M command's own
// steps; play() decodes it again into the same display. The decoder benchmark and the web
// page's benchmark (native and in the browser) time the same player.
#pragma once

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "decode/detect.h"
#include "decode/gif_parser.h"
#include "decode/read_block.h"
#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "slides/main.h"
#include "slides/script.h"
#include "slides/show.h"
#include "textscreen/services.h"
#include "video/driver.h"
#include "video/show.h"
#include "video/writers.h"

namespace lumi::bench {

// A display path: the card, the M command's letter and, for "S", a driver file whose
// first mode is 640x480 with 256 colours.
struct DisplayPath {
  const char* name;     // column prefix
  const char* profile;  // machine profile
  char letter;          // M command letter
};
inline constexpr DisplayPath kPaths[] = {
    {"mode13", "vga", '8'},    // 320x200, 256 colours, chain 4
    {"planar12", "vga", '9'},  // 640x480, 16 colours, write mode 2 through the latches
    {"planar10", "ega", '7'},  // 640x350, 16 colours, the same on an EGA
    {"cga4", "cga", '1'},      // 320x200, 4 colours, two interleaved banks
    {"driver", "vga", 'S'},    // the driver's 256-colour mode
};

// The decoder's events without the colour set-up: the display path's colour map stays
// as the set-up before the timed runs made it (with the palette, which it programs
// through the ports, waiting for the retrace as the show does: once per picture, not
// part of the row path).
struct KeptColours : decode::DecodeEvents {
  void imageBegins() override {}
  void failed() override {}
  void finished() override {}
};

// A virtual PC of a machine profile with the show set up as its start-up leaves it (a
// driver file loaded when one is named) and a picture open. fast: the cards may take
// their fast ways through runs of writes.
struct ShowMachine {
  ShowMachine(const std::string& profile, const std::string& gif, const std::string& driverFile, bool fast) {
    pc::MachineConfig c;
    c.profile = profile;
    c.clock = pc::ClockKind::Virtual;
    c.timeLimitSec = 0xFFFFFFFF;
    c.memoryKb = 600;
    machine = std::make_unique<pc::Machine>(c, display, out);
    machine->bus().setFastWrites(fast);
    show = std::make_unique<slides::SlideShow>(*machine);
    slides::SlideShow& s = *show;
    textscreen::StartTextServices(s.ts);
    slides::ClassifyAdapter(s);
    s.show.output.mode480 = 18;
    if (!driverFile.empty()) video::LoadDriver(s.output(), machine->dos().dosPath(driverFile));
    decode::layoutReadBlock(s.pc, s.decode.mem, decode::kMediumCapacity);
    const uint32_t rows = std::min<uint32_t>(machine->heap().maxAvail() / 640, 1000);
    s.decode.mem.pictureBuffer = machine->heap().allocate(rows * 640).value_or(pc::FarPtr{});
    s.decode.mem.pictureRows = static_cast<uint16_t>(rows);
    slides::BuildAllowedModes(s);
    slides::ObeyLine(s, "F" + machine->dos().dosPath(gif));
  }

  host::NullDisplay display;
  std::ostringstream out;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<slides::SlideShow> show;
};

// The show on a virtual PC with the card of a display path, set up as its start-up
// leaves it, the picture open and shown once by the M command's own steps. play()
// decodes the picture again into the same display.
struct ShowPlayer : ShowMachine {
  ShowPlayer(const std::string& gif, const DisplayPath& path, const std::string& driverFile, bool fast)
      : ShowMachine(path.profile, gif, path.letter == 'S' ? driverFile : std::string(), fast) {
    slides::SlideShow& s = *show;
    const video::VideoContext vc = s.output();
    decode::rewindToHeader(s.decoder());
    decode::readScreenHeader(s.decoder());
    const std::optional<video::AcceptedLetter> accepted = video::acceptLetter(vc, path.letter);
    if (!accepted) return;
    const video::DisplayPlan plan = video::planDisplay(vc, *accepted);
    video::enterDisplay(vc, plan);
    writer.emplace(vc, plan.display.writerKind);
    decode::readBlocks(s.decoder(), *writer);
    video::finishDisplay(vc);
    ready = s.decode.decodeResult == 0;
  }
  [[gnu::noinline]] uint16_t play() {
    const decode::DecodeContext dc{*machine, show->decode, kept};
    decode::rewindToHeader(dc);
    decode::readScreenHeader(dc);
    decode::readBlocks(dc, *writer);
    return show->decode.decodeResult;
  }
  // What the colour screen shows.
  host::Frame screen() const {
    host::Frame f;
    machine->renderScreen(0, f);
    return f;
  }

  std::optional<video::WriterSink> writer;  // the display's store and show writers
  KeptColours kept;
  bool ready = false;  // the display was set up and the picture shown
};

// Whether a display path shows the picture as the cards' byte-by-byte way does, after a
// timed run's decoding; the reason when not.
inline std::string checkPath(const std::string& gif, const DisplayPath& path, const std::string& driverFile) {
  ShowPlayer fast(gif, path, driverFile, true);
  ShowPlayer slow(gif, path, driverFile, false);
  if (!fast.ready || !slow.ready) return "the display could not be set up";
  if (fast.play() != 0 || slow.play() != 0) return "decoding failed";
  const host::Frame a = fast.screen(), b = slow.screen();
  if (a.width != b.width || a.height != b.height || a.pixels != b.pixels) {
    return "the screen differs from the byte-by-byte way's";
  }
  return {};
}

}  // namespace lumi::bench

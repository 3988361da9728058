// Scan-out speed: how long one rendered frame of each graphics mode takes, from a
// screen full of picture. A 640x480 planar frame has to stay well under 10 ms so that
// a live window keeps up with a picture being drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/video/adapter.h"
#include "pc/video/profiles.h"
#include "pc/video/video_bios.h"

namespace {

using namespace lumi;

// A powered-on machine of one profile, in one mode, with every video byte set.
struct Screen {
  pc::Clock clock{pc::ClockKind::Virtual, pc::DateTime{}};  // moves only when charged
  pc::Bus bus{clock};                                        // memory and ports
  std::vector<std::unique_ptr<pc::Adapter>> cards;           // the profile's cards
  std::unique_ptr<pc::VideoBios> bios;                       // sets the mode

  Screen(const char* profile, uint8_t mode) {
    std::vector<pc::Adapter*> raw;
    bool ps2 = false;
    for (const pc::AdapterSpec& s : pc::findProfile(profile)->cards) {
      cards.push_back(pc::makeAdapter(bus, s));
      raw.push_back(cards.back().get());
      ps2 |= s.kind == pc::CardKind::Vga || s.kind == pc::CardKind::Mcga;
    }
    bios = std::make_unique<pc::VideoBios>(bus, raw, ps2);
    bios->powerOn();
    bios->setMode(mode);
    // Through the map mask's default (all planes) or the CGA window, whatever the mode maps.
    for (uint32_t a = 0xA0000; a < 0xC0000; ++a) bus.write8(a, static_cast<uint8_t>(a * 37 >> 3));
  }
};

void renderMode(benchmark::State& state, const char* profile, uint8_t mode) {
  Screen screen(profile, mode);
  host::Frame frame;
  for (auto _ : state) {
    screen.cards.front()->render(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frame.pixels.size()));
}

void BM_Vga640x480Planar(benchmark::State& s) { renderMode(s, "vga", 0x12); }
void BM_Ega640x350Planar(benchmark::State& s) { renderMode(s, "ega", 0x10); }
void BM_Vga320x200Mode13(benchmark::State& s) { renderMode(s, "vga", 0x13); }
void BM_VgaCga320x200(benchmark::State& s) { renderMode(s, "vga", 4); }
void BM_Cga640x200(benchmark::State& s) { renderMode(s, "cga", 6); }
void BM_Mcga640x480(benchmark::State& s) { renderMode(s, "mcga", 0x11); }
void BM_Pcjr320x200x16(benchmark::State& s) { renderMode(s, "pcjr", 9); }

}  // namespace

BENCHMARK(BM_Vga640x480Planar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ega640x350Planar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vga320x200Mode13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VgaCga320x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cga640x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mcga640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcjr320x200x16)->Unit(benchmark::kMillisecond);

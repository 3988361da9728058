// The colour set-up of one GIF image: chooses the mapping path by the display set-up and
// programs the palette when the image brought new colours; see colour_setup.h.
#include "video/colour_setup.h"

#include <algorithm>
#include <cstddef>

#include "decode/read_block.h"
#include "video/driver.h"
#include "video/palette_file.h"
#include "video/palette_hw.h"

namespace lumi::video {

namespace {

// The map of a display without a colour path of its own: every index stands for itself.
void rawIndices(ColourJob& j) {
  for (int i = 0; i < 256; ++i) j.colourMap[i] = static_cast<uint8_t>(i);
}

// Compares with the count colourSetup noted before mapping, so it tells whether this image took
// new palette slots.
bool added(const ColourState& st) { return st.allocatedCount > st.countBefore; }

void setRegs(const VideoContext& s, const ColourState& st) {
  Palette17 regs{};
  std::copy(st.egaPaletteRegs.begin(), st.egaPaletteRegs.end(), regs.begin());
  setPaletteRegs(s, regs);
}

void readEgaPaletteFile(const VideoContext& s, ColourState& st) {
  if (readPaletteFile(s, s.video.paletteFileName, st.egaPaletteRegs.data(), kEgaPaletteFileSize)) {
    setRegs(s, st);
    // All 16 slots count as taken, so sixteenAlloc gives later images the nearest of them instead
    // of new ones.
    st.allocatedCount = 16;
  }
}

void readDacFile(const VideoContext& s, ColourState& st) {
  // egaPaletteFromTarget sets this flag; it picks the file name, size and slot count together.
  const bool sixteen = st.sixteenColourPalette;
  const uint16_t size = sixteen ? kDac16FileSize : kDac256FileSize;
  if (readPaletteFile(s, dacFileName(s.video.paletteFileName, sixteen), st.dacTable.data(), size)) {
    loadDac(s.pc.bus(), st.dacTable);
    st.allocatedCount = sixteen ? 16 : 256;
  }
}

// The driver's palette calls read their data from PC memory: a block among the
// program's fixed data, so that no memory plan can leave the driver without it.
constexpr pc::FarPtr kDriverPaletteBlock{pc::kProgramDataSegment, 0};
static_assert(sizeof(ColourState::dacTable) <= pc::kProgramDataBytes);

void driverEgaPalette(const VideoContext& s, const ColourState& st) {
  s.pc.bus().writeBlock(kDriverPaletteBlock.linear(), st.egaPaletteRegs.data(), 17);
  driverSetEgaPalette(s, kDriverPaletteBlock);
}

void driverDacPalette(const VideoContext& s, const ColourState& st) {
  s.pc.bus().writeBlock(kDriverPaletteBlock.linear(), st.dacTable.data(), 768);
  driverSetDacPalette(s, kDriverPaletteBlock);
}

void sixteenColourMap(const VideoContext& s, ColourJob& j) {
  const DisplaySetup& d = s.video.display;
  if (d.writerKind == WriterKind::Planar16Dither) {
    rgbDitherCells(j);
    // Every image needs its own cells, but the palette is the same for all, so only the first
    // image programs it.
    if (j.firstImage) {
      std::copy(kDitherPalette.begin(), kDitherPalette.end(), j.st.egaPaletteRegs.begin());
      j.st.allocatedCount = 16;
      // On VGA the DAC values come from targetPalette, limited to allocatedCount entries, so both
      // must be set before applyPalette.
      targetFromEgaRegs(j.st);
      applyPalette(s, j, false);  // the dither palette is fixed: no palette file
    }
    return;
  }
  sixteenAlloc(j);
  if (added(j.st)) applyPalette(s, j, d.paletteFileAllowed);
}

void egaLowResMap(const VideoContext& s, ColourJob& j) {
  egaLowResColours(j);
  if (!j.firstImage) return;
  // The 200-line modes: the 350-line values would show brown (0x14) as light red.
  std::copy(kDefaultEgaPalette200.begin(), kDefaultEgaPalette200.end(), j.st.egaPaletteRegs.begin());
  // Matches the exchange of 0 and the background in the colour map: with background 1, pixels
  // stored as 0 now show the colour register 1 had. Background 0 swaps with itself.
  std::swap(j.st.egaPaletteRegs[0], j.st.egaPaletteRegs[j.st.backgroundColour & 15]);
  applyPaletteVga(s, j, s.video.display.paletteFileAllowed);
}

void cgaFourColourMap(const VideoContext& s, ColourJob& j) {
  const uint8_t p = static_cast<uint8_t>(std::clamp(s.video.display.modeLetter - '1', 0, 3));
  const uint8_t a = cgaFourColourColours(j, p);
  // For later images a is 0 whatever the background is, so it must not reach the registers.
  if (!j.firstImage) return;
  // Palettes 0 and 2 want the intense foreground colours: bit 4 of the background value.
  setCgaColours(s, 0, static_cast<uint8_t>(p == 0 || p == 2 ? a + 16 : a));
  setCgaColours(s, 1, p / 2);
}

void monoMap(const VideoContext& s, ColourJob& j) {
  const DisplaySetup& d = s.video.display;
  if (d.modeId == mode::kCgaMono || d.modeId == mode::kHercules || d.modeId == mode::kVgaMono) {
    if (d.writerKind == WriterKind::HercMonoDouble || d.writerKind == WriterKind::CgaMonoDouble ||
        d.writerKind == WriterKind::VgaMonoDouble) {
      monoCells(j, d.threshold);
    } else {
      monoThresholdColours(j, d.threshold);
    }
    return;
  }
  if (d.writerKind == WriterKind::Planar16Dither) {
    greyCells(j);
  } else {
    greyLevels(j);
  }
  // Values 0 to 7 show black and 8 to 15 white; as greyLevels divides by 48, its change comes at a
  // component sum of 384.
  if (j.firstImage) thresholdPalette(s, j.st, 8);
}

void driverMap(const VideoContext& s, ColourJob& j) {
  const DisplaySetup& d = s.video.display;
  const pc::DriverModeInfo e = driverModeEntry(s, s.video.modeSet.driverMode);
  // A 6-bit DAC gives shift 2, an 8-bit one 0; the clamp keeps the shift within 0..7.
  const uint8_t shift = static_cast<uint8_t>(8 - std::clamp<int>(e.dacBits, 1, 8));
  if (e.colours == 16) {
    // With dacDriver set, the program's own palette code does the work; otherwise the driver is
    // handed a table through PC memory.
    if (d.dacDriver) {
      sixteenAlloc(j);
      if (added(j.st)) applyPalette(s, j, d.paletteFileAllowed);
      return;
    }
    ega64Map(j);
    dacFromTarget(j.st, shift);
    std::copy(kDefaultEgaPalette.begin(), kDefaultEgaPalette.end(), j.st.egaPaletteRegs.begin());
    // ega64Map takes 64 slots on the first image and none later, so the driver's palette call is
    // made once per picture.
    if (!added(j.st)) return;
    if (s.opts.adapterClass == AdapterClass::Ega) {
      driverEgaPalette(s, j.st);
    } else {
      driverDacPalette(s, j.st);
    }
  } else if (e.colours == 256) {
    map256(j);
    if (d.dacDriver) {
      loadDacWithFile(s, j);
    } else {
      dacFromTarget(j.st, shift);
      if (added(j.st)) driverDacPalette(s, j.st);
    }
  } else {
    // A colour count this program does not know: the driver gets the raw colour indices.
    rawIndices(j);
  }
}

}  // namespace

void thresholdPalette(const VideoContext& s, ColourState& st, uint8_t k) {
  // 63 sets all six colour bits, which is full white. k is the first lit value: 0 lights all
  // sixteen, 16 or more none.
  for (uint8_t i = 0; i < 16; ++i) st.egaPaletteRegs[i] = i < k ? 0 : 63;
  st.egaPaletteRegs[16] = 0;
  setRegs(s, st);
}

void loadDacWithFile(const VideoContext& s, ColourJob& j) {
  dacFromTarget(j.st, 2);
  // Read after the conversion, so that the file's values replace the image's; the load below sends
  // whatever dacTable then holds.
  if (j.firstImage) readDacFile(s, j.st);
  loadDac(s.pc.bus(), j.st.dacTable);
}

void applyPalette(const VideoContext& s, ColourJob& j, bool paletteFileAllowed) {
  if (j.vga) {
    Palette17 identity{};
    // With register i pointing at DAC entry i, the DAC alone decides the colours.
    for (uint8_t i = 0; i < 16; ++i) identity[i] = i;
    setPaletteRegs(s, identity);
    loadDacWithFile(s, j);
    return;
  }
  if (j.firstImage && paletteFileAllowed) readEgaPaletteFile(s, j.st);
  setRegs(s, j.st);
}

void applyPaletteVga(const VideoContext& s, ColourJob& j, bool paletteFileAllowed) {
  // applyPalette builds the DAC values from targetPalette, so the register values must be turned
  // into colours there first.
  if (j.vga) targetFromEgaRegs(j.st);
  applyPalette(s, j, paletteFileAllowed);
}

ColourPath colourPathFor(const DisplaySetup& d, AdapterClass adapterClass) {
  if (d.monoFamily) return ColourPath::Mono;
  switch (d.modeId) {
    case mode::kCga4: return ColourPath::CgaFour;
    case mode::kEga320:
    case mode::kEga640x200:
      // A VGA can show the picture's own colours in these modes through its DAC; other adapters
      // are mapped to the standard sixteen.
      return adapterClass == AdapterClass::Vga ? ColourPath::Sixteen : ColourPath::EgaLowRes;
    case mode::kEga640x350:
    case kMode480Id: return ColourPath::Sixteen;
    case mode::kVga256: return ColourPath::Map256;
    case mode::kPcjr16: return ColourPath::Ega64;
    case mode::kPcjr4: return ColourPath::PcjrFour;
    case kDriverModeId: return ColourPath::Driver;
    default: return ColourPath::Raw;
  }
}

void colourSetup(const VideoContext& s) {
  decode::GifValues& g = s.decode.gif;
  ColourState& st = s.video.colour;
  const bool first = !s.decode.firstImageDone;
  if (first) {
    st.globalMappingReady = false;
    st.allocatedCount = 0;
    st.sixteenColourPalette = false;
    st.backgroundColour = g.backgroundIndex;
    // Comes after the background is taken from the header, because it resets that to 0.
    if (g.globalTableFlag == 0) defaultGreyTable(g, st);
  }
  if (g.localTableFlag == 0) {
    // The mapping reads only the current table, so the global one is copied there first.
    g.currentColours = g.globalColours;
    g.currentTable = g.globalTable;
  }
  // Taken after the reset and before any mapping; added() relies on both.
  st.countBefore = st.allocatedCount;
  // An image with global colours needs no work while the colour map still holds their mapping.
  if (g.localTableFlag != 0 || !st.globalMappingReady) {
    uint8_t* map = decode::RowOutputView(s.pc.bus(), s.decode.mem).colourMap();
    ColourJob j{st, g, map, s.video.ditherCells, first, s.opts.adapterClass == AdapterClass::Vga};
    switch (s.video.display.colourPath) {
      case ColourPath::Mono: monoMap(s, j); break;
      case ColourPath::CgaFour: cgaFourColourMap(s, j); break;
      case ColourPath::EgaLowRes: egaLowResMap(s, j); break;
      case ColourPath::Sixteen: sixteenColourMap(s, j); break;
      case ColourPath::Map256:
        map256(j);
        if (added(st)) loadDacWithFile(s, j);
        break;
      case ColourPath::Ega64: ega64Map(j); break;
      case ColourPath::PcjrFour: pcjrFourColours(j); break;
      case ColourPath::Driver: driverMap(s, j); break;
      case ColourPath::Raw: rawIndices(j); break;
    }
  }
  s.decode.firstImageDone = true;
  // A local table has overwritten the colour map, so the next image with global colours must be
  // mapped again. In a picture without a global table the flag stays false and each image is
  // mapped.
  st.globalMappingReady = g.globalTableFlag == 1 && g.localTableFlag == 0;
}

}  // namespace lumi::video

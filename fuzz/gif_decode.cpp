// The GIF decoder alone, as fast as the fuzzer can feed it. One PC is kept for the
// process with a CGA four-colour picture shown once, and every input then goes from the
// file to the picture store only: screen header, block loop, colour mapping, LZW
// decoding and the store half of the writer, as the bench plays a file. The gif target
// takes the whole way to the screen.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/gif_parser.h"
#include "decode/read_block.h"
#include "fuzz/rig.h"
#include "video/writers.h"

namespace {

std::unique_ptr<lumi::fuzz::ShowRig> rig;

void setUp() {
  lumi::fuzz::putSmallGif();
  rig = std::make_unique<lumi::fuzz::ShowRig>("cga");
  rig->obey("F" + rig->dosName("PIC.GIF"));
  rig->obey("M1");
}

void decode(lumi::slides::SlideShow& s) {
  using namespace lumi::decode;
  static constexpr lumi::video::WriterOps kStoreOnly{lumi::video::packPairs, nullptr};
  lumi::pc::Bus& bus = s.pc.bus();
  rewindToHeader(s);
  readScreenHeader(s);
  ReadHeader h = loadHeader(bus, s.show.readBlock);
  const uint16_t firstBlock = h.position;
  rewindToHeader(s);
  h = loadHeader(bus, s.show.readBlock);
  h.position = firstBlock;
  h.highestRow = 0;
  h.widestRight = 0;
  storeHeader(bus, s.show.readBlock, h);
  readBlocks(s, &kStoreOnly);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!rig || rig->ended) setUp();
  rig->decodeAlone("IN.GIF", data, size, 1, decode);
  return 0;
}

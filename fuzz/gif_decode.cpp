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

// The store half of the four-colour writer alone.
class StoreOnly final : public lumi::decode::RowSink {
 public:
  explicit StoreOnly(const lumi::video::VideoContext& out) : out_(out) {}
  void packRow(const uint8_t* pixels, uint16_t n, lumi::pc::FarPtr storeRow, uint16_t column,
               uint16_t halfPitch) override {
    lumi::video::packPairs(out_, pixels, n, storeRow, column, halfPitch);
  }
  void putRow(const uint8_t*, uint16_t, uint16_t, uint16_t, lumi::pc::FarPtr, uint16_t) override {}

 private:
  lumi::video::VideoContext out_;
};

void decode(lumi::slides::SlideShow& s) {
  using namespace lumi::decode;
  StoreOnly rows(s.output());
  rewindToHeader(s.decoder());
  readScreenHeader(s.decoder());
  readBlocks(s.decoder(), rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!rig || rig->ended) setUp();
  rig->decodeAlone("IN.GIF", data, size, 1, decode);
  return 0;
}

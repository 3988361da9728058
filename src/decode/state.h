// State of the picture decoders that lives between commands.
#pragma once

#include <cstdint>

namespace lumi::decode {

struct DecodeState {
  uint16_t paintDataOffset = 512;  // MacPaint data start in the first block: 512 or 640
};

}  // namespace lumi::decode

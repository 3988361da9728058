// What a picture file is, from its first bytes alone: no file, host or image library is
// at hand, so lumiscope on Linux and the web page ask the same function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "lumiscope/view_plan.h"

namespace lumi::lumiscope {

// How many first bytes of a file tell its kind (the show's tests read fewer).
inline constexpr size_t kHeadBytes = 1024;

struct HeadKind {
  SourceKind kind = SourceKind::Gif;
  int width = 0;  // a GIF's logical screen; 0 for the others
  int height = 0;
};

// A GIF (its signature and the whole screen descriptor), an RLE or a MacPaint picture as
// the show tells them; nothing otherwise. `head` holds the file's first `size` bytes (up
// to kHeadBytes are read). RLE and MacPaint have no signature: a photo may hold the RLE
// escape by chance, so a caller that has decoders of its own asks them before it takes
// either.
std::optional<HeadKind> kindFromHead(const uint8_t* head, size_t size);

}  // namespace lumi::lumiscope

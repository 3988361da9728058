// The kind of a file from its first bytes: see picture_head.h.
#include "lumiscope/picture_head.h"

#include <algorithm>
#include <array>

#include "decode/detect.h"

namespace lumi::lumiscope {

std::optional<HeadKind> kindFromHead(const uint8_t* head, size_t size) {
  // The show's tests read zeros behind a short file's end.
  std::array<uint8_t, kHeadBytes> bytes{};
  std::copy_n(head, std::min(size, bytes.size()), bytes.begin());
  uint16_t paintOffset = 0;
  switch (decode::classifyFirstBytes(bytes.data(), paintOffset)) {
    case decode::ImageKind::Gif:
      if (size < 10) return std::nullopt;  // no screen descriptor
      return HeadKind{SourceKind::Gif, bytes[6] | bytes[7] << 8, bytes[8] | bytes[9] << 8};
    case decode::ImageKind::Rle:
      return HeadKind{SourceKind::Rle};
    case decode::ImageKind::MacPaint:
      return HeadKind{SourceKind::MacPaint};
    default:
      return std::nullopt;
  }
}

}  // namespace lumi::lumiscope

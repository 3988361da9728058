// Today's pictures for the show: what a file is (a picture vpslides reads as it is, a
// format lumiscope converts, or nothing it reads) and its conversion into a GIF of the
// show's screen, reduced to a palette by libimagequant with dithering.
//
// Every file may be hostile. It is opened here (regular files only, up to a size) and
// the decoders get the descriptor, never the name. JPEG, PNG, WebP, TIFF and HEIF go
// through libvips, whose loaders for everything else are blocked, as libvips marks them
// untrusted (ImageMagick, SVG, PDF, JPEG XL, JPEG 2000 ...); BMP, binary PNM and TGA go
// through stb_image. A picture whose header claims more pixels than allowed is refused
// before it is decoded.
#pragma once

#include <cstdint>
#include <string>

#include <atomic>

#include "lumiscope/image_library.h"
#include "lumiscope/view_plan.h"

namespace lumi::lumiscope {

// The most pixels a picture may have (--max-pixels). Pictures that are decoded whole in
// memory (BMP, PNM, TGA, HEIF) get an eighth of it; the others are read by rows or
// shrunk while they are read.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 28;
inline constexpr uint64_t kWholePictureShare = 8;
inline constexpr uint64_t kMaxPixelsLimit = uint64_t{1} << 40;  // the most --max-pixels takes
// Larger files are not read.
inline constexpr int64_t kMaxPictureBytes = int64_t{1} << 30;

// What the file is (an image step of its own). False with the reason when it cannot be read, is too large or of no
// kind lumiscope reads; picture.kind, width and height are set otherwise.
bool probePicture(const std::string& path, uint64_t maxPixels, ViewPicture& picture, std::string& error);

// Writes the GIF of `file` (its place and colours) to `target`, an image step of its own. False with the reason
// when the source cannot be decoded or the target written. Once `cancelled` holds, the conversion stops at its
// next piece of work and fails.
bool convertPicture(const PreparedFile& file, uint64_t maxPixels, const std::string& target, std::string& error,
                    const std::atomic<bool>* cancelled = nullptr);

}  // namespace lumi::lumiscope

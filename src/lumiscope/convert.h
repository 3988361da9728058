// Today's pictures for the show, through libvips: what a file is (a picture vpslides
// reads as it is, another format libvips reads, or nothing known) and its conversion into
// a GIF of the show's screen, shrunk while it is read so that a huge picture is never held
// whole, reduced to a palette by libimagequant with dithering.
#pragma once

#include <string>

#include "lumiscope/view_plan.h"

namespace lumi::lumiscope {

// Starts libvips once for the process; false (with a message) when it cannot start.
bool startImageLibrary(const char* argv0, std::string& error);

// What the file is. False with a message naming the file when it cannot be read or is of
// no known kind; picture.kind, width and height are set otherwise.
bool probePicture(const std::string& path, ViewPicture& picture, std::string& error);

// Writes the GIF of `file` (its place and colours) to `target`. False with a message
// when the source cannot be decoded or the target written.
bool convertPicture(const PreparedFile& file, const std::string& target, std::string& error);

}  // namespace lumi::lumiscope

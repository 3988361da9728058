// Program-wide values of the show control: start-up, memory plan, settings and command
// line, script, and the picture file open between an F command and the next. What the
// video output reads of them is kept in its own options record.
#pragma once

#include <cstdint>
#include <string>

#include "decode/state.h"
#include "slides/text_file.h"
#include "video/context.h"

namespace lumi::slides {

struct ShowState {
  uint8_t startError = 0;          // pending start-up error, 1..7, 0 none
  video::OutputOptions output;     // adapter class, screens, sounds, allowed letters, mode options
  uint16_t readBufferKB = 25;      // read buffer size: 2, 25 or 50
  uint32_t memBeforeRows = 0;      // free memory before the store was taken
  uint32_t memAfterRows = 0;       // and after
  bool pictureOpen = false;        // a picture file is open
  decode::ImageKind imageKind = decode::ImageKind::None;  // what detection found in it
  std::string scriptFileName;      // full name of the script
  bool pcjrModes = false;          // PCjr modes Q and R, top 32 KB kept free
  std::string driverSuffix;        // up to 2 characters of the driver file name
  std::string driverFileName;      // full name of the video driver file
  std::string paramText;           // the command-line word being worked on
  std::string pictureFileName;     // name given with the last F command
  uint16_t pictureHandle = 0;      // DOS handle of the open picture
  TextFile scriptFile;             // the open script
  std::string scriptLine;          // the script line just read, at most 255 characters
};

}  // namespace lumi::slides

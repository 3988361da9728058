// Program-wide values of the show control: start-up, memory plan, settings and command
// line, script; and, until the video output keeps its own, the loaded video driver and
// the mode-switch state.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "pc/bus.h"
#include "slides/text_file.h"
#include "video/driver.h"
#include "video/mode_set.h"

namespace lumi::slides {

struct ShowState {
  uint8_t startError = 0;          // pending start-up error, 1..7, 0 none
  uint8_t adapterClass = 0;        // 0 none, 1 Hercules, 2 CGA, 3 EGA, 4 MCGA, 5 VGA
  bool dualScreen = false;         // text on a mono screen, pictures on the second adapter
  uint8_t textScreenKind = 2;      // 1 mono text mode 7, 2 colour text mode 3
  bool graphicsActive = false;     // a picture mode is on the screen
  bool soundsOn = false;           // warning and notice sounds may be given
  uint16_t readBufferKB = 25;      // read buffer size: 2, 25 or 50
  pc::FarPtr readBlock;            // the ReadBuffer (header, data, LZW work area)
  pc::FarPtr rowOutput;            // RowOutput inside the LZW work area
  pc::FarPtr pictureBuffer;        // start of the picture-row store
  uint16_t pictureRows = 0;        // 640-byte rows in the store
  uint32_t memBeforeRows = 0;      // free memory before the store was taken
  uint32_t memAfterRows = 0;       // and after
  bool pictureOpen = false;        // a picture file is open
  uint8_t imageKind = 0;           // 0 none, 1 GIF, 2 RLE, 3 MacPaint
  std::string scriptFileName;      // full name of the script
  std::bitset<256> allowedModes;   // mode letters M may use
  int16_t mode480 = -1;            // BIOS mode of the 640x480 16-colour mode, <= 0 none
  bool panBypass = false;          // no hardware horizontal panning on EGA
  bool pcjrModes = false;          // PCjr modes Q and R, top 32 KB kept free
  int16_t letterScheme = 4;        // older mode-letter numbering 1..3, else none
  std::string driverSuffix;        // up to 2 characters of the driver file name
  std::string driverFileName;      // full name of the video driver file
  std::string paramText;           // the command-line word being worked on
  std::string pictureFileName;     // name given with the last F command
  std::string paletteFileName;     // picture name with ".VPX"
  uint16_t pictureHandle = 0;      // DOS handle of the open picture
  TextFile scriptFile;             // the open script
  std::string scriptLine;          // the script line just read, at most 255 characters
  video::DriverState driver;       // the loaded video driver
  video::ModeSetState modeSet;     // mode-switch state of the video output
};

}  // namespace lumi::slides

// A text file read through MS-DOS handle calls the way a DOS run time reads one: a
// small buffer, lines ended by CR LF, LF or CR, and a Ctrl-Z that ends the text. Every
// failing call other than the open ends the program with the run-time error report.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/dos/errors.h"

namespace lumi::pc {
class Machine;
}

namespace lumi::slides {

struct TextFile {
  uint16_t handle = 0;                 // DOS handle while open
  bool open = false;                   // the handle is ours
  std::array<uint8_t, 128> buffer{};   // bytes read ahead
  uint16_t count = 0;                  // valid bytes in buffer
  uint16_t pos = 0;                    // next byte of buffer
};

// Opens read-only; the DOS error is returned, not reported.
pc::DosError TextOpen(pc::Machine& pc, TextFile& f, const std::string& name);
// True at the end of the file or before a Ctrl-Z.
bool TextEof(pc::Machine& pc, TextFile& f);
// The next line without its line end, cut to maxLength; the rest of a longer line is
// skipped. At the end of the text the line is empty.
std::string TextReadLine(pc::Machine& pc, TextFile& f, size_t maxLength);
// Closes the file and opens `name` again for reading, so that what is on the disk now is
// read from its first byte: a file replaced or rewritten meanwhile is read as it is now.
void TextReopen(pc::Machine& pc, TextFile& f, const std::string& name);
void TextClose(pc::Machine& pc, TextFile& f);

}  // namespace lumi::slides

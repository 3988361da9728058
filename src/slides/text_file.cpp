// Text files over DOS handles: see text_file.h.
#include "slides/text_file.h"

#include "pc/machine/machine.h"

namespace lumi::slides {

namespace {

// Reads text through one small buffer per file: peek refills it once it is used up, and the line
// reader takes bytes by moving pos on. The end test goes through peek too, so it may read from the
// disk but takes nothing from the text.
constexpr uint8_t kCtrlZ = 0x1A;
constexpr int kEnd = -1;

void check(pc::Machine& pc, pc::DosError e) {
  if (e != pc::DosError::None) pc.runtimeError(pc::code(e));
}

// The next byte without taking it, or kEnd at the end of the file.
int peek(pc::Machine& pc, TextFile& f) {
  if (!f.open) pc.runtimeError(pc::code(pc::DosError::FileNotOpen));
  if (f.pos >= f.count) {
    const auto r = pc.dos().read(f.handle, f.buffer.data(), static_cast<uint32_t>(f.buffer.size()));
    check(pc, r.error);
    // The block read replaces the old one, so pos has to go back to 0 with it.
    f.count = static_cast<uint16_t>(r.value);
    f.pos = 0;
    if (f.count == 0) return kEnd;
  }
  return f.buffer[f.pos];
}

}  // namespace

pc::DosError TextOpen(pc::Machine& pc, TextFile& f, const std::string& name) {
  const auto r = pc.dos().open(name, pc::OpenMode::Read);
  if (!r.ok()) return r.error;
  // The record is reset only after a successful open; a failed one leaves f as it was.
  f = TextFile{};
  f.handle = r.value;
  f.open = true;
  return pc::DosError::None;
}

bool TextEof(pc::Machine& pc, TextFile& f) {
  const int c = peek(pc, f);
  return c == kEnd || c == kCtrlZ;
}

std::string TextReadLine(pc::Machine& pc, TextFile& f, size_t maxLength) {
  std::string line;
  for (;;) {
    const int c = peek(pc, f);
    if (c == kEnd || c == kCtrlZ) return line;  // the Ctrl-Z stays: the text has ended
    ++f.pos;
    if (c == '\n') return line;
    if (c == '\r') {
      // If the CR was byte 128 of the buffer, this peek refills it, so an LF that starts the next
      // block still counts as part of the same line end.
      if (peek(pc, f) == '\n') ++f.pos;
      return line;
    }
    if (line.size() < maxLength) line.push_back(static_cast<char>(c));
  }
}

void TextReopen(pc::Machine& pc, TextFile& f, const std::string& name) {
  TextClose(pc, f);
  check(pc, TextOpen(pc, f, name));
}

void TextClose(pc::Machine& pc, TextFile& f) {
  if (!f.open) return;
  f.open = false;
  check(pc, pc.dos().close(f.handle));
}

}  // namespace lumi::slides

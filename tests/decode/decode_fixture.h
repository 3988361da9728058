// A slide show on a fresh virtual PC with a read block and a picture store in its heap,
// a row-recording writer, picture files in a temporary directory, and a small GIF
// writer for streams that encoders do not make (codes are packed by hand) with a plain
// LZW encoder for those they do.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decode/detect.h"
#include "decode/gif_parser.h"
#include "decode/read_block.h"
#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "slides/show.h"

namespace lumi::decode::testing {

using Bytes = std::vector<uint8_t>;
using Codes = std::vector<std::pair<uint16_t, int>>;  // (code, width in bits)

// One call of the show half.
struct ShownRow {
  uint16_t y;       // picture row
  uint16_t column;  // first column
  Bytes pixels;     // the mapped pixels handed over
};

// One call of the store half.
struct StoredRow {
  uint32_t storeRow;  // index of the store row written
  uint16_t column;    // first column
  Bytes pixels;       // the mapped pixels handed over
};

// A show with a row sink that records what the decoder hands it.
struct RecordingShow final : slides::SlideShow, RowSink {
  using SlideShow::SlideShow;
  void packRow(const uint8_t* pixels, uint16_t n, pc::FarPtr storeRow, uint16_t column,
               uint16_t /*halfPitch*/) override {
    const uint32_t index = (storeRow.linear() - decode.mem.pictureBuffer.linear()) / decode.store.rowPitch;
    stored.push_back({index, column, Bytes(pixels, pixels + n)});
  }
  void putRow(const uint8_t* pixels, uint16_t n, uint16_t y, uint16_t column, pc::FarPtr /*storeRow*/,
              uint16_t /*halfPitch*/) override {
    shown.push_back({y, column, Bytes(pixels, pixels + n)});
  }
  std::vector<ShownRow> shown;    // putRow calls in order
  std::vector<StoredRow> stored;  // packRow calls in order
};

// The machine, the show and a scratch directory for picture files.
struct Rig {
  explicit Rig(uint16_t capacity = kMediumCapacity, uint16_t storeRows = 100) {
    pc::MachineConfig config;
    config.profile = "vga";
    config.clock = pc::ClockKind::Virtual;
    config.start = pc::DateTime{2026, 3, 5, 13, 30, 0, 0, 4};
    config.timeLimitSec = 0xFFFFFFFF;  // one idle millisecond per row must never end a run
    config.memoryKb = 600;
    machine = std::make_unique<pc::Machine>(config, display, out);
    show = std::make_unique<RecordingShow>(*machine);
    EXPECT_TRUE(layoutReadBlock(*machine, show->decode.mem, capacity));
    const std::optional<pc::FarPtr> store = machine->heap().allocate(uint32_t{storeRows} * 640);
    EXPECT_TRUE(store.has_value());
    show->decode.mem.pictureBuffer = store.value_or(pc::FarPtr{});
    show->decode.mem.pictureRows = storeRows;
    char tmpl[] = "/tmp/lumiDecXXXXXX";
    EXPECT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  ~Rig() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Writes a picture file and opens it read-only through DOS; returns the handle.
  uint16_t open(const Bytes& bytes) {
    const std::string path = dir + "/p" + std::to_string(files++) + ".gif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return openPath(path);
  }
  uint16_t openPath(const std::string& hostPath) {
    const pc::DosResult<uint16_t> h = machine->dos().open(machine->dos().dosPath(hostPath), pc::OpenMode::Read);
    EXPECT_TRUE(h.ok()) << hostPath;
    return h.value;
  }
  // Opens a file as the script's F command does: handle into the reader, first block read.
  void take(const Bytes& bytes) {
    show->show.imageKind = detectKind(show->decoder(), open(bytes));
    show->show.pictureOpen = true;
  }
  // Shows the taken GIF as the M command does: header, then the block loop from the
  // first block behind the global table, rows to the recorder.
  void showGif() {
    rewindToHeader(show->decoder());
    readScreenHeader(show->decoder());
    readBlocks(show->decoder(), *show);
  }

  pc::Bus& bus() { return machine->bus(); }
  ReadHeader header() { return loadHeader(bus(), show->decode.mem); }
  void setHeader(const ReadHeader& h) { storeHeader(bus(), show->decode.mem, h); }
  RowOutput rowOutput() { return loadRowOutput(bus(), show->decode.mem); }
  void setRowOutput(const RowOutput& r) { storeRowOutput(bus(), show->decode.mem, r); }
  // A screen and store large enough that every row is stored and shown.
  void wideOpen() {
    RowOutput r = rowOutput();
    r.screenWidth = 0xFFFF;
    r.screenHeight = 0xFFFF;
    r.bufferRows = show->decode.mem.pictureRows;
    setRowOutput(r);
  }

  host::NullDisplay display;              // nothing is shown
  std::ostringstream out;                 // the program's standard output
  std::unique_ptr<pc::Machine> machine;   // the PC
  std::unique_ptr<RecordingShow> show;    // the program's state
  std::string dir;                        // scratch directory
  int files = 0;                          // files written so far
};

// Packs (code, width) pairs least significant bit first.
inline Bytes packCodes(const std::vector<std::pair<uint16_t, int>>& codes) {
  Bytes out;
  uint32_t acc = 0;
  int bits = 0;
  for (const auto& [code, width] : codes) {
    acc |= uint32_t{code} << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

// Cuts raster bytes into sub-blocks of at most `most` bytes; the terminator is optional.
inline Bytes subBlocks(const Bytes& data, size_t most = 255, bool terminator = true) {
  Bytes out;
  for (size_t i = 0; i < data.size(); i += most) {
    const size_t n = std::min(most, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

// A plain LZW encoder: a clear code first, then the longest known string each time.
// When the table is full it either starts afresh with a clear code or goes on without
// new entries (the deferred clear code).
inline Codes encode(const Bytes& pixels, int minCodeSize, bool clearWhenFull) {
  const uint16_t clear = static_cast<uint16_t>(1 << minCodeSize);
  Codes out;
  std::map<uint32_t, uint16_t> table;
  int width = minCodeSize + 1;
  uint16_t next = static_cast<uint16_t>(clear + 2);
  out.emplace_back(clear, width);
  auto put = [&](uint16_t code) {
    if (next > (1 << width) && width < 12) ++width;
    out.emplace_back(code, width);
  };
  uint16_t prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint32_t key = uint32_t{prefix} << 8 | pixels[i];
    if (const auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    put(prefix);
    if (next < 4096) {
      table[key] = next++;
    } else if (clearWhenFull) {
      put(clear);
      table.clear();
      width = minCodeSize + 1;
      next = static_cast<uint16_t>(clear + 2);
    }
    prefix = pixels[i];
  }
  put(prefix);
  put(static_cast<uint16_t>(clear + 1));
  return out;
}

inline void putWord(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// "GIF89a", a logical screen and, when colours > 0, a global table of grey ramps.
inline Bytes gifHeader(uint16_t width, uint16_t height, int colours = 4) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  putWord(b, width);
  putWord(b, height);
  int bits = 1;
  while ((1 << bits) < colours) ++bits;
  b.push_back(static_cast<uint8_t>(colours > 0 ? 0x80 | (bits - 1) : 0));
  b.push_back(0);  // background
  b.push_back(0);  // aspect
  for (int i = 0; colours > 0 && i < (1 << bits); ++i) b.insert(b.end(), 3, static_cast<uint8_t>(i));
  return b;
}

// An image descriptor without a local table.
inline Bytes imageDescriptor(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                             bool interlaced = false) {
  Bytes b = {0x2C};
  putWord(b, left);
  putWord(b, top);
  putWord(b, width);
  putWord(b, height);
  b.push_back(interlaced ? 0x40 : 0);
  return b;
}

// A whole one-image GIF from the minimum code size and hand-packed codes.
inline Bytes oneImageGif(uint16_t width, uint16_t height, uint8_t minCodeSize,
                         const std::vector<std::pair<uint16_t, int>>& codes, bool interlaced = false) {
  Bytes b = gifHeader(width, height);
  const Bytes d = imageDescriptor(0, 0, width, height, interlaced);
  b.insert(b.end(), d.begin(), d.end());
  b.push_back(minCodeSize);
  const Bytes raster = subBlocks(packCodes(codes));
  b.insert(b.end(), raster.begin(), raster.end());
  b.push_back(0x3B);
  return b;
}

}  // namespace lumi::decode::testing

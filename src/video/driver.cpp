// Loading and calling the external video driver: see driver.h.
#include "video/driver.h"

#include <array>
#include <string>
#include <optional>
#include <vector>

#include "video/context.h"

namespace lumi::video {

namespace {

// The wrappers below all go through here, and unused arguments are passed to the driver as zero or
// a default far pointer.
void call(const VideoContext& s, uint16_t function, pc::FarPtr data = {}, uint16_t row = 0,
          uint16_t count = 0, uint16_t column = 0) {
  // This one test lets every wrapper be called without checking for a driver first.
  if (!s.video.driver.driverLoaded) return;
  pc::DriverCall c;
  c.function = function;
  c.data = data;
  c.row = row;
  c.count = count;
  c.column = column;
  s.pc.driverCard().call(s.video.driver.image, c);
}

// DOS failures while loading become a runtime error carrying the DOS code; a file that will not
// open is handled apart from this.
void check(const VideoContext& s, pc::DosError e) {
  if (e != pc::DosError::None) s.pc.runtimeError(pc::code(e));
}

}  // namespace

void LoadDriver(const VideoContext& s, const std::string& fileName) {
  DriverState& d = s.video.driver;
  pc::Dos& dos = s.pc.dos();
  // Read-only: the driver is only read, and an installed copy may not be writable.
  const auto opened = dos.open(fileName, pc::OpenMode::Read);
  // A failed open is no error: driverLoaded stays as it was.
  if (!opened.ok()) return;
  const uint16_t h = opened.value;
  const auto size = dos.size(h);
  check(s, size.error);
  // A file larger than the heap could hold is passed over like an unknown one.
  if (size.value == 0 || size.value > s.pc.heap().maxAvail()) {
    // The handle is still open on this early way out, so it is closed here too.
    check(s, dos.close(h));
    return;
  }
  std::vector<uint8_t> bytes(size.value);
  const auto got = dos.read(h, bytes.data(), size.value);
  check(s, got.error);
  // A read can come up short without a DOS error, so the byte count is checked separately.
  if (got.value != size.value) s.pc.runtimeError(pc::code(pc::DosError::DiskReadError));
  check(s, dos.close(h));
  // The test runs on the local copy, so a refused file takes no block of the PC's heap.
  if (!pc::DriverCard::accepts(bytes)) return;

  const std::optional<pc::FarPtr> block = s.pc.heap().allocate(size.value);
  if (!block) return;
  s.pc.bus().writeBlock(block->linear(), bytes.data(), size.value);
  d.image = *block;
  d.imageSize = size.value;
  // The image address and this flag must be set before kInit is sent, because call() uses both.
  d.driverLoaded = true;
  call(s, pc::drvfn::kInit);

  // The count is read after initialising; entries beyond the image are not believed.
  const uint32_t room = (d.imageSize - pc::kDriverModeTableAt) / pc::kDriverModeEntrySize;
  const uint32_t n = s.pc.bus().read8(d.image.linear() + pc::kDriverModeCountAt);
  // With room for 5 whole entries and a count byte of 9, modeCount becomes 5, which keeps
  // driverModeEntry inside the image.
  d.modeCount = static_cast<uint8_t>(n < room ? n : room);
  d.letters.reset();
  // Three modes add "S", "T" and "U"; the second limit keeps the letter index within a byte.
  for (uint32_t i = 0; i < d.modeCount && 'S' + i < 256; ++i) d.letters.set('S' + i);
  s.video.textRestoreDelay = s.opts.dualScreen ? kDriverRestoreDelayDual : kDriverRestoreDelay;
}

pc::DriverModeInfo driverModeEntry(const VideoContext& s, uint8_t i) {
  const DriverState& d = s.video.driver;
  // No driver or an index past the table gives a default entry, so callers need no range test of
  // their own.
  if (!d.driverLoaded || i >= d.modeCount) return {};
  std::array<uint8_t, pc::kDriverModeEntrySize> e{};
  s.pc.bus().readBlock(d.image.linear() + pc::kDriverModeTableAt + i * pc::kDriverModeEntrySize,
                       e.data(), pc::kDriverModeEntrySize);
  return pc::decodeDriverMode(e);
}

void driverSetMode(const VideoContext& s, uint8_t mode) {
  // The mode number is part of the function code: mode 2 is sent as kSetMode + 2.
  call(s, static_cast<uint16_t>(pc::drvfn::kSetMode + mode));
}

void driverSetEgaPalette(const VideoContext& s, pc::FarPtr regs17) {
  call(s, pc::drvfn::kEgaPalette, regs17);
}

void driverSetDacPalette(const VideoContext& s, pc::FarPtr rgb768) {
  call(s, pc::drvfn::kDacPalette, rgb768);
}

void driverPutRow(const VideoContext& s, uint16_t row, uint16_t count, uint16_t column,
                  pc::FarPtr pixels) {
  // The order differs from this function's own parameters: call() takes the pixels ahead of the
  // row.
  call(s, pc::drvfn::kPutRow, pixels, row, count, column);
}

void driverLeaveMode(const VideoContext& s) { call(s, pc::drvfn::kLeave); }

}  // namespace lumi::video

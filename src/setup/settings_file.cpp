// Settings file: see settings_file.h.
//
// Saving goes through a new file beside the old one, so that a full disk or a
// write-protected one leaves the old settings as they were: the new record is created,
// written, flushed and closed under VUPIX.$$$; only then does the old file step aside
// as VUPIX.OLD, the new one take its name, and the old one go. A rename that fails puts
// the old file back.
#include "setup/settings_file.h"

#include <algorithm>

#include "setup/editor.h"
#include "setup/form.h"
#include "textscreen/utilities.h"

namespace lumi::setup {

namespace {

using pc::DosError;

// The directory part of a DOS name, separator included.
std::string directoryOf(const std::string& name) {
  const size_t at = name.find_last_of("\\:");
  return at == std::string::npos ? std::string() : name.substr(0, at + 1);
}

// Ends the program with the run time's report, closing the file first.
[[noreturn]] void readFailed(SetupEditor& e, uint16_t handle, DosError error) {
  e.pc.dos().close(handle);
  e.pc.runtimeError(pc::code(error));
}

[[noreturn]] void writeFailed(SetupEditor& e) {
  finishScreen(e);
  e.pc.console().writeLn(kWriteErrorText);
  textscreen::Buzz(e.ts);
  e.pc.halt(2);
}

// Drops the unfinished new file and reports the failure.
[[noreturn]] void abandonNewFile(SetupEditor& e, const std::string& pending) {
  e.pc.dos().remove(pending);
  writeFailed(e);
}

}  // namespace

std::string pendingSettingsName(const std::string& settingsPath) {
  return directoryOf(settingsPath) + "VUPIX.$$$";
}

std::string previousSettingsName(const std::string& settingsPath) {
  return directoryOf(settingsPath) + "VUPIX.OLD";
}

void loadSettings(SetupEditor& e) {
  SettingsFileState& sf = e.settings;
  pc::Dos& dos = e.pc.dos();
  sf.settingsPath = textscreen::Cut(e.ts.dirs.programDir + kSettingsName, textscreen::kMaxFileName);
  SettingsBytes bytes{};
  uint32_t size = 0;
  // Read-only access: a settings file marked read-only is still shown, and its save
  // then fails without harm.
  const pc::DosResult<uint16_t> opened = dos.open(sf.settingsPath, pc::OpenMode::Read);
  if (opened.ok()) {
    const uint16_t h = opened.value;
    const pc::DosResult<uint32_t> sized = dos.size(h);
    if (!sized.ok()) readFailed(e, h, sized.error);
    size = std::min<uint32_t>(sized.value, kSettingsSize);
    if (size > 0) {
      const pc::DosResult<uint32_t> got = dos.read(h, bytes.data(), size);
      if (!got.ok()) readFailed(e, h, got.error);
      if (got.value != size) readFailed(e, h, DosError::DiskReadError);
    }
    if (DosError closed = dos.close(h); closed != DosError::None) {
      e.pc.runtimeError(pc::code(closed));
    }
  }
  if (size == 0) {
    sf.record = SettingsRecord{};  // blank letters, 120 files, empty strings, false
    sf.mode480 = -1;
    return;
  }
  // A short file leaves the missing bytes 0, colours included.
  sf.record = decodeSettings(bytes);
  e.ts.screen.colours = sf.record.colours;
  sf.mode480 = sf.record.mode480;
  textscreen::RefreshStatusColours(e.ts);
}

void saveSettings(SetupEditor& e) {
  SettingsFileState& sf = e.settings;
  pc::Dos& dos = e.pc.dos();
  sf.record.colours = e.ts.screen.colours;
  sf.record.mode480 = sf.mode480;
  const SettingsBytes bytes = encodeSettings(sf.record);
  const std::string& target = sf.settingsPath;
  const std::string pending = pendingSettingsName(target);
  const std::string previous = previousSettingsName(target);

  // A file that may not be written stays as it is, as a failed re-creation leaves it.
  bool hadFile = false;
  const pc::DosResult<uint16_t> probe = dos.open(target, pc::OpenMode::ReadWrite);
  if (probe.ok()) {
    hadFile = true;
    if (dos.close(probe.value) != DosError::None) writeFailed(e);
  } else if (probe.error != DosError::FileNotFound) {
    writeFailed(e);
  }

  const pc::DosResult<uint16_t> created = dos.create(pending);
  if (!created.ok()) writeFailed(e);
  const uint16_t h = created.value;
  const pc::DosResult<uint32_t> written = dos.write(h, bytes.data(), kSettingsSize);
  if (!written.ok() || written.value != kSettingsSize || dos.commit(h) != DosError::None) {
    dos.close(h);
    abandonNewFile(e, pending);
  }
  if (dos.close(h) != DosError::None) abandonNewFile(e, pending);

  if (hadFile) {
    const DosError stale = dos.remove(previous);
    if (stale != DosError::None && stale != DosError::FileNotFound) abandonNewFile(e, pending);
    if (dos.rename(target, previous) != DosError::None) abandonNewFile(e, pending);
  }
  if (dos.rename(pending, target) != DosError::None) {
    // Without the old file back in place, both copies stay for the user to pick from.
    if (hadFile && dos.rename(previous, target) != DosError::None) writeFailed(e);
    abandonNewFile(e, pending);
  }
  // The new settings are in place; an old copy that will not go is harmless.
  if (hadFile) dos.remove(previous);
}

}  // namespace lumi::setup
